# A front for CMake. PRESET names one of CMakePresets.json; CMAKE_FLAGS adds to its settings.
PRESET ?= release
BUILD := build/$(PRESET)
SOURCES = $(shell git ls-files '*.h' '*.cpp')

SCENE ?= examples/scenes/playground.xml
BENCH_FLAGS ?= --benchmark_repetitions=5 --benchmark_report_aggregates_only=true

.PHONY: test run bench build configure format check-format clean

test: build
	ctest --test-dir $(BUILD) --output-on-failure --parallel $(shell nproc)

run: configure
	cmake --build $(BUILD) --target run_scene
	$(BUILD)/examples/run_scene $(SCENE)

bench:
	@scripts/require-packages libbenchmark-dev
	$(MAKE) configure CMAKE_FLAGS="$(CMAKE_FLAGS) -DVEK_BUILD_BENCHMARKS=ON"
	cmake --build $(BUILD) --target benchmarks
	$(BUILD)/benchmarks/benchmarks $(BENCH_FLAGS)

build: configure
	cmake --build $(BUILD)

configure:
	@scripts/require-packages g++ cmake ninja-build libgtest-dev
	cmake --preset $(PRESET) $(CMAKE_FLAGS)

format:
	@scripts/require-packages clang-format
	@clang-format -i $(SOURCES)

check-format:
	@scripts/require-packages clang-format
	@clang-format --dry-run --Werror $(SOURCES)

clean:
	rm -rf build
