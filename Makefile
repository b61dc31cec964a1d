# Thin wrapper over the CMake presets.
JOBS ?= $(shell nproc)

.PHONY: run run-live test bench format deps build-release build-test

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

test: build-test
	ctest --preset test -j $(JOBS)

bench: deps
	cmake --preset bench
	cmake --build --preset bench -j $(JOBS)
	@for b in build/bench/bin/bench_*; do echo "== $$b"; $$b; done

format:
	@git ls-files '*.h' '*.cpp' '*.c' | xargs clang-format -i
