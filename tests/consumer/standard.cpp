// A consumer built at C++23 (-std=c++23) against the installed library,
// through pkg-config or add_subdirectory: what kordavin's flags bring must
// not lower its standard, and the compile-time version is there.
#include <kordavin/kordavin.h>

static_assert(__cplusplus > 202002L, "built as C++20: a flag of kordavin's overrode the consumer's -std=c++23");
static_assert(KORDAVIN_VERSION_NUMBER >= 10400, "kordavin/version.h is missing or old");

int main() { return kordavin::Solve(kordavin::Grid::FromRows({"0000", "1110", "0000", "0111"})) == 2 ? 0 : 1; }
