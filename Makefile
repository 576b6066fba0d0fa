# Entry points: `make demo`, `make test`, `make bench`, `make docs`. Each
# installs what is missing, configures, builds what it needs and runs it.
BUILD_DIR ?= build
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
CMAKE_FLAGS ?=

.PHONY: all deps configure build demo test bench docs clean

all: build

deps:
	bash scripts/install-deps

configure: deps
	cmake -S . -B $(BUILD_DIR) $(CMAKE_FLAGS)

# The library, the tests and the examples (the benchmarks only with `make bench`).
build: configure
	cmake --build $(BUILD_DIR) -j $(JOBS)

# The library and the demo only.
demo: configure
	cmake --build $(BUILD_DIR) -j $(JOBS) --target rzxml2_demo
	cd $(BUILD_DIR)/examples && ./rzxml2_demo

test: build
	cd $(BUILD_DIR) && ctest --output-on-failure -j $(JOBS)

bench: configure
	cmake --build $(BUILD_DIR) -j $(JOBS) --target rzxml2_benchmarks
	for b in $(BUILD_DIR)/bench/bench_*; do [ -x "$$b" ] && "$$b"; done

# HTML API documentation in $(BUILD_DIR)/docs/html; fails on any Doxygen warning.
docs: configure
	cmake --build $(BUILD_DIR) --target docs

clean:
	rm -rf $(BUILD_DIR)
