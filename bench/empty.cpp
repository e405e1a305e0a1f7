// empty - the least C++ program that loads the C++ library: the floor of a
// process's cost, beside which bench/run sets kordavin on a small grid.
#include <string>

int main(int argc, char** argv) {
  const std::string name(argc > 0 ? argv[0] : "");
  return name.empty() ? 1 : 0;
}
