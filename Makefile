# make run   installs what is missing, builds and starts Chess
# make test  installs what is missing, builds and runs every test
BUILD      ?= build
BUILD_TYPE ?= RelWithDebInfo
JOBS       ?= $(shell nproc)
SOURCES     = $(shell git ls-files -co --exclude-standard -- '*.cpp' '*.h' '*.c' 2>/dev/null)

# make install       Chess system-wide in /opt/Tavrin Software/Chess (as root; DESKTOP=1 adds
#                    a desktop shortcut)
# make install-user  Chess for this user in $XDG_DATA_HOME/Programs/Tavrin Software/Chess
.PHONY: install install-user all bootstrap configure build run test asan-test tsan-test fuzz bench format format-check clean

all: build

bootstrap:
	@bash scripts/bootstrap.sh

configure: bootstrap
	@cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=$(BUILD_TYPE) >/dev/null

build: configure
	@cmake --build $(BUILD) -j $(JOBS)

run: build
	cd $(BUILD)/bin && ./Chess

install: build
	bash scripts/install_chess.sh system $(BUILD)

install-user: build
	bash scripts/install_chess.sh user $(BUILD)

test: build
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

# The whole suite once more with AddressSanitizer and UndefinedBehaviorSanitizer, but for the
# tests of real windows on a private X server (their timing is not what this run checks).
asan-test: bootstrap
	@cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DSANITIZE=address,undefined -DBUILD_BENCHMARKS=OFF >/dev/null
	@cmake --build build-asan -j $(JOBS)
	cd build-asan && ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
	  ctest --output-on-failure -j $(JOBS) -E 'EndToEnd|UnderWindowManager'

# The tests labelled `thread` (THREAD_TESTS in their CMakeLists) under ThreadSanitizer; only the
# programs that hold them are built.
tsan-test: bootstrap
	@cmake -S . -B build-tsan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DSANITIZE=thread -DBUILD_BENCHMARKS=OFF >/dev/null
	@cmake --build build-tsan -j $(JOBS) --target thread_tests
	cd build-tsan && TSAN_OPTIONS=halt_on_error=1 ctest --output-on-failure -j $(JOBS) -L thread

# Every libFuzzer target (clang, ASan + UBSan) for FUZZ_SECONDS each, starting from the seeds in
# tests/data/fuzz/<name>; what a run finds is kept in build-fuzz/corpus and build-fuzz/findings.
FUZZ_SECONDS ?= 60
FUZZ_TARGETS  = saved_game fen pgn uci ini registry cmdline form png gif jpeg
fuzz: bootstrap
	@CC=clang CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_FUZZERS=ON -DSANITIZE=address,undefined -DBUILD_BENCHMARKS=OFF >/dev/null
	@cmake --build build-fuzz -j $(JOBS) --target $(addprefix fuzz_,$(FUZZ_TARGETS))
	@for t in $(FUZZ_TARGETS); do \
	  mkdir -p build-fuzz/corpus/$$t build-fuzz/findings/$$t; \
	  echo "== fuzz_$$t for $(FUZZ_SECONDS) s"; \
	  build-fuzz/bin/fuzz_$$t -max_total_time=$(FUZZ_SECONDS) -rss_limit_mb=2048 -print_final_stats=1 \
	    -artifact_prefix=build-fuzz/findings/$$t/ build-fuzz/corpus/$$t tests/data/fuzz/$$t \
	    2>build-fuzz/findings/$$t/log.txt || { tail -40 build-fuzz/findings/$$t/log.txt; exit 1; }; \
	  grep -E '^stat::number_of_executed_units|^Done' build-fuzz/findings/$$t/log.txt; \
	done

bench: bootstrap
	@bash scripts/bootstrap.sh --bench
	@cmake -S . -B build-release -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
	@cmake --build build-release -j $(JOBS)
	@for b in build-release/bin/bench_*; do echo "== $$b"; $$b || exit 1; done

format: bootstrap
	@clang-format -i $(SOURCES)

format-check: bootstrap
	@clang-format --dry-run --Werror $(SOURCES)

clean:
	rm -rf $(BUILD) build-asan build-tsan build-release build-fuzz
