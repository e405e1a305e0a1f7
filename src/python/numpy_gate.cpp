// numpy_gate.cpp - NumPy imported before pybind11's NumPy types. See
// numpy_gate.h.
#include "python/numpy_gate.h"

#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>

#include <string>

namespace kordavin::python {

namespace py = pybind11;

void NeedNumpy(const char* what) {
  // Read and written with the GIL held only, and nothing below lets it go
  // once the import has returned, so one thread sets it up at a time.
  static bool ready = false;
  if (ready) return;
  try {
    py::module_::import("numpy");
  } catch (py::error_already_set& e) {
    if (!e.matches(PyExc_ImportError)) throw;
    const std::string reason = py::str(e.value());
    PyErr_SetString(PyExc_ModuleNotFoundError, (std::string(what) + " needs NumPy: " + reason).c_str());
    throw py::error_already_set();
  }
  py::detail::npy_api::get();
  ready = true;
}

}  // namespace kordavin::python
