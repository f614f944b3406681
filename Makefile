# A front for CMake. PRESET names one of CMakePresets.json; CMAKE_FLAGS adds to its settings.
PRESET ?= release
BUILD := build/$(PRESET)
SOURCES = $(shell git ls-files '*.h' '*.cpp')

.PHONY: test build configure format check-format clean

test: build
	ctest --test-dir $(BUILD) --output-on-failure --parallel $(shell nproc)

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
