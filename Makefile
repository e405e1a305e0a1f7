# Front door. `make run` builds kordavin alone (a C++20 compiler and CMake are
# all it needs) and solves the bundled example; `make test` installs what the
# tests lack (.ci/deps), then builds everything and runs every test.
# The build variants are the presets of CMakePresets.json; PRESET picks one,
# CMAKE_FLAGS adds cache settings (CI adds -DKORDAVIN_WERROR=ON).
PRESET ?= release
CMAKE_FLAGS ?=
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
FUZZ_SECONDS ?= 60

.PHONY: all build run test lint clang asan tsan valgrind fuzz install clean

all: build

build:
	cmake --preset $(PRESET) $(CMAKE_FLAGS)
	cmake --build --preset $(PRESET) -j $(JOBS)

# Solves examples/kordavin07.in in a scratch folder and prints the answer.
run:
	cmake --preset $(PRESET) $(CMAKE_FLAGS)
	cmake --build --preset $(PRESET) -j $(JOBS) --target kordavin
	@scratch=$$(mktemp -d) && cp examples/kordavin07.in "$$scratch/" && \
	  (cd "$$scratch" && "$(CURDIR)/build/kordavin") && \
	  echo "answer: $$(cat "$$scratch/kordavin.out")"; status=$$?; rm -rf "$$scratch"; exit $$status

test:
	.ci/deps test
	cmake --preset $(PRESET) -DKORDAVIN_TESTS=ON $(CMAKE_FLAGS)
	cmake --build --preset $(PRESET) -j $(JOBS)
	ctest --preset $(PRESET) -j $(JOBS)

# The layers of the sources (.ci/floors: no circle of includes, each file
# of src/search includes only lower layers, the library and the module
# never include src/draw or src/programs), the sources' format (.clang-format)
# and clang-tidy's checks (.clang-tidy) on src/ and reference/, with the
# release build's compile commands (their g++-only warning flags aside):
# any finding fails.
lint:
	.ci/floors
	git ls-files '*.cpp' '*.h' | xargs clang-format --dry-run -Werror
	test -f build/compile_commands.json || $(MAKE) build
	git ls-files 'src/*.cpp' 'reference/*.cpp' | xargs -P $(JOBS) -n 1 clang-tidy -p build --quiet --extra-arg=-Wno-unknown-warning-option

# The whole suite built with clang.
clang:
	$(MAKE) test PRESET=clang

# The whole suite again under AddressSanitizer and UndefinedBehaviorSanitizer.
asan:
	$(MAKE) test PRESET=asan

# Every test of the executables that start threads (the side thread's, the
# engine's, the route's and the library's), under ThreadSanitizer.
tsan:
	$(MAKE) test PRESET=tsan

# The whole suite under valgrind memcheck: the tests, and the binary that the
# end-to-end tests run; any error or leak fails.
valgrind:
	$(MAKE) test PRESET=valgrind

# Both libFuzzer targets for FUZZ_SECONDS each (clang, ASan + UBSan).
fuzz:
	tests/fuzz/run $(FUZZ_SECONDS)

install: build
	cmake --install build $(if $(PREFIX),--prefix $(PREFIX))

clean:
	rm -rf build build-*
