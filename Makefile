# Thin wrapper over the CMake presets.
JOBS ?= $(shell nproc)

.PHONY: run run-live test bench fuzz format deps build-release build-test build-fuzz

deps:
	@scripts/install-deps

build-release: deps
	cmake --preset release
	cmake --build --preset release -j $(JOBS)

# The program against the local stand-in, replaying a scripted earthquake.
run: build-release
	VARNEK_BUILD_DIR=build/release scripts/demo

# The program against the real service.
run-live: build-release
	./build/release/bin/varnek

build-test: deps
	cmake --preset test
	cmake --build --preset test -j $(JOBS)

# Every test, among them the replay of each fuzz target's committed corpus,
# which holds every input that once crashed, so none comes back.
test: build-test
	ctest --preset test -j $(JOBS)

build-fuzz: deps
	cmake --preset fuzz
	cmake --build --preset fuzz -j $(JOBS)

# Every fuzz target for FUZZ_SECONDS each, FUZZ_JOBS side by side; stops at
# the first crash, its input kept in build/fuzz/artifacts/<target>/.
FUZZ_SECONDS ?= 60
FUZZ_JOBS ?= $(JOBS)
fuzz: build-fuzz
	scripts/fuzz-run $(FUZZ_SECONDS) $(FUZZ_JOBS)

bench: deps
	cmake --preset bench
	cmake --build --preset bench -j $(JOBS)
	@for b in build/bench/bin/bench_*; do echo "== $$b"; $$b; done

format:
	@git ls-files '*.h' '*.cpp' '*.c' | xargs clang-format -i
