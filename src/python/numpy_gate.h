// numpy_gate.h - the one door to NumPy's C API for the module: NumPy
// imported, and pybind11's table of its functions filled, before any
// pybind11 NumPy type is touched.
//
// Contract: NeedNumpy(what) (GIL held) returns once NumPy is imported and
// pybind11's table of its C API is set up; where NumPy cannot be imported
// it raises ModuleNotFoundError "WHAT needs NumPy: ..." with the reason.
// Why it exists: pybind11 fills that table in a function-local static
// whose set-up imports NumPy. An import runs Python code, which lets the
// GIL go; a second thread then reaching the same static waits for it while
// holding the GIL, which the first needs to finish: the process hangs for
// good. Here the import comes first, through Python's own import (whose
// module locks wait without the GIL), and the static is then set up with
// NumPy already in sys.modules, which runs no Python code and so never
// lets the GIL go halfway.
// Cost: one flag test after the first call.
// Tested by tests/python/test_kordavin.py (threads whose first call reads
// an array, in a fresh interpreter with a time limit; NumPy hidden).
#pragma once

namespace kordavin::python {

void NeedNumpy(const char* what);

}  // namespace kordavin::python
