# Orbcast: `make run` to play, `make test` to run the whole suite.
PRESET ?= dev
ifeq ($(SAN),1)
PRESET := asan
endif
BUILD := build/$(PRESET)
JOBS ?= $(shell nproc)
WERROR ?= 0
ARGS ?=
FUZZ_RUNS ?= 1000000
FUZZ_JOBS ?= 4

.PHONY: all run test bench fuzz deps configure build format clean

all: build

deps:
	@bash tools/install-deps.sh

configure: deps
	@if [ ! -f $(BUILD)/build.ninja ] || [ CMakePresets.json -nt $(BUILD)/build.ninja ]; then \
		cmake --preset $(PRESET) -DORB_WERROR=$(if $(filter 1,$(WERROR)),ON,OFF) >/dev/null; \
	else \
		cmake $(BUILD) -DORB_WERROR=$(if $(filter 1,$(WERROR)),ON,OFF) >/dev/null; fi
	@ln -sf $(BUILD)/compile_commands.json compile_commands.json

build: configure
	@cmake --build $(BUILD) -j $(JOBS)

run: build
	$(BUILD)/orbcast --assets assets $(ARGS)

test: build
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS) --timeout 300

# Every benchmark from the release build, then the window frames and the first frame of
# the release game;
# BENCH_FLAGS=--quick runs each once, briefly, as the test suite does.
BENCH_FLAGS ?= --benchmark_min_time=0.2
bench: deps
	@cmake --preset release >/dev/null
	@cmake --build build/release -j $(JOBS)
	@set -e; for b in build/release/*_bench; do echo "== $$b"; $$b $(BENCH_FLAGS); done; \
		echo "== bench/window_bench.sh"; bash bench/window_bench.sh --game build/release/orbcast \
		$(filter --quick,$(BENCH_FLAGS)); \
		echo "== bench/first_frame_bench.sh"; bash bench/first_frame_bench.sh --game build/release/orbcast \
		$(filter --quick,$(BENCH_FLAGS))

# Each fuzz target for FUZZ_RUNS inputs (10^6) under ASan and UBSan, FUZZ_JOBS at once; needs
# clang (fuzz/debian.txt, installed here when missing).
fuzz: deps
	@JOBS=$(JOBS) FUZZ_RUNS=$(FUZZ_RUNS) FUZZ_JOBS=$(FUZZ_JOBS) bash fuzz/run.sh

format:
	@find engine game app tests bench tools -name '*.h' -o -name '*.cpp' | xargs clang-format -i

clean:
	rm -rf build
