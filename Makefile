# Front door. `make run` solves the bundled example; `make test` runs every test.
BUILD ?= build
CMAKE_FLAGS ?=
JOBS ?= $(shell nproc 2>/dev/null || echo 2)

.PHONY: all build run test asan tsan valgrind fuzz install clean
FUZZ_SECONDS ?= 60

all: build

build:
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=Release $(CMAKE_FLAGS)
	cmake --build $(BUILD) -j $(JOBS)

# Solves examples/kordavin07.in in a scratch folder and prints the answer.
run: build
	@scratch=$$(mktemp -d) && cp examples/kordavin07.in "$$scratch/" && \
	  (cd "$$scratch" && "$(CURDIR)/$(BUILD)/kordavin") && \
	  echo "answer: $$(cat "$$scratch/kordavin.out")"; status=$$?; rm -rf "$$scratch"; exit $$status

test: build
	ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS)

# The whole suite again under AddressSanitizer and UndefinedBehaviorSanitizer.
asan:
	$(MAKE) test BUILD=build-asan CMAKE_FLAGS="-DKORDAVIN_SANITIZE=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo $(CMAKE_FLAGS)"

# The engine tests, which run the search on two threads, under ThreadSanitizer.
tsan:
	cmake -S . -B build-tsan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKORDAVIN_TSAN=ON $(CMAKE_FLAGS)
	cmake --build build-tsan -j $(JOBS)
	ctest --test-dir build-tsan --output-on-failure -j $(JOBS) -R 'Lee|Families'

# The whole suite under valgrind memcheck: the tests, and the binary that the
# end-to-end tests run; any error or leak fails.
valgrind:
	$(MAKE) test BUILD=build-valgrind CMAKE_FLAGS="-DKORDAVIN_VALGRIND=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo $(CMAKE_FLAGS)"

# Both libFuzzer targets for FUZZ_SECONDS each (clang, ASan + UBSan).
fuzz:
	tests/fuzz/run $(FUZZ_SECONDS)

install: build
	cmake --install $(BUILD) $(if $(PREFIX),--prefix $(PREFIX))

clean:
	rm -rf build build-*
