# The front door: every target installs what it needs first.
.PHONY: all deps demo test lint sanitize fuzz bench windows windows-test windows-reproducible clean

# The jobs the test trees build and run with, shared among them all: as
# many as the machine has cores, or fewer (make test JOBS=4).
JOBS := $(shell nproc 2>/dev/null || echo 2)

all: deps
	cmake --preset default
	cmake --build --preset default

deps:
	@cmake/install-deps.sh linux memcheck

# Only the module and zanquil-host, and only what they need installed, in a
# tree of their own: build/ stays as the default preset makes it, tests and all.
demo:
	@cmake/install-deps.sh demo
	cmake --preset demo
	cmake --build --preset demo
	build/demo/bin/zanquil-host play --echo scenarios/demo.match

# The three trees build side by side, so that one's last, slow steps overlap
# the others' work, JOBS jobs among them. Then the Linux suites run one after
# the other while the Windows suite, which mostly waits on Wine, runs beside
# them, JOBS jobs among them again. Every suite runs, whatever another's
# result; each line comes as it is made, after its suite's name, and the
# last lines say how each suite ended (cmake/test-suites.sh).
test: deps
	@cmake/install-deps.sh windows
	cmake/test-suites.sh $(JOBS)

# clang-tidy over the project's own sources with the root .clang-tidy, from
# the default tree's compile database; the test suite runs it too.
lint: deps
	cmake --preset default >/dev/null
	cmake/lint.py build

# The shipped Windows module with pluginsdk.dll and zanquil-host.exe,
# cross-built with mingw-w64 into build/windows/bin/, and the Wine prefix
# that build/windows/wine-run runs them in, ready to use.
windows:
	@cmake/install-deps.sh windows
	cmake --preset windows
	cmake --build --preset windows
	build/windows/wine-run --prepare

# The Windows files under Wine: their exports and imports, the version
# resource, and the golden suite through zanquil-host.exe and the DLL.
windows-test: windows
	ctest --preset windows -j $(JOBS)

# Two builds of the Windows files from different folders give the same bytes:
# each copy of the source builds its own 'windows-reproducible' preset, both
# from the one pugixml source this tree fetched.
REPRO_DIR := build/windows-repro
REPRO_BIN := build/windows-reproducible/bin
windows-reproducible:
	@cmake/install-deps.sh windows
	rm -rf $(REPRO_DIR)
	set -e; for tree in one other/tree; do \
		mkdir -p $(REPRO_DIR)/$$tree/src; \
		tar --exclude=./build --exclude=./.git -cf - . | tar -xf - -C $(REPRO_DIR)/$$tree/src; \
		(cd $(REPRO_DIR)/$$tree/src && \
			cmake --preset windows-reproducible -DZANQUIL_PUGIXML_SOURCE_DIR=$(CURDIR)/build/deps/pugixml && \
			cmake --build --preset windows-reproducible); \
	done; \
	for file in ZanquilPlugin.dll pluginsdk.dll zanquil-host.exe; do \
		cmp $(REPRO_DIR)/one/src/$(REPRO_BIN)/$$file $(REPRO_DIR)/other/tree/src/$(REPRO_BIN)/$$file; \
		echo "$$file: the same bytes from both folders"; \
	done

# The module, host and tests again with AddressSanitizer and
# UndefinedBehaviorSanitizer, in a tree of their own; any report fails. The
# suite runs validate on the shipped module there too.
sanitize: deps
	cmake --preset sanitize
	cmake --build --preset sanitize
	ctest --preset sanitize -j $(JOBS)

# The module against the reference model under libFuzzer, in a clang tree of
# its own (the 'fuzz' preset's), from the committed corpus; new inputs are
# kept in the tree's corpus.
FUZZ_DIR := build/fuzz
FUZZ_SECONDS := 60
fuzz:
	@cmake/install-deps.sh linux fuzz
	cmake --preset fuzz
	cmake --build --preset fuzz
	mkdir -p $(FUZZ_DIR)/corpus
	$(FUZZ_DIR)/bin/zanquil_fuzz -max_total_time=$(FUZZ_SECONDS) -artifact_prefix=$(FUZZ_DIR)/ \
		$(FUZZ_DIR)/corpus fuzz/corpus

# Handler benchmarks, plugin against floor, optimised in a tree of their own
# (the 'bench' preset's). First every floor is proven to make its plugin
# case's calls; then instructions per event under callgrind go to
# build/bench-instructions.json, Google Benchmark's timings to
# build/bench.json, and their picture to build/bench.svg. Debian's python3,
# which sees Debian's matplotlib, draws it.
BENCH_DIR := build/bench
BENCH_PYTHON := /usr/bin/python3
bench:
	@cmake/install-deps.sh linux bench
	cmake --preset bench
	cmake --build --preset bench
	$(BENCH_DIR)/bin/zanquil_bench --check
	$(BENCH_PYTHON) bench/instructions.py $(BENCH_DIR)/bin/zanquil_bench build/bench-instructions.json
	$(BENCH_DIR)/bin/zanquil_bench --benchmark_repetitions=5 \
		--benchmark_enable_random_interleaving=true \
		--benchmark_out=build/bench.json --benchmark_out_format=json
	$(BENCH_PYTHON) bench/ratios.py build/bench.json
	$(BENCH_PYTHON) bench/plot.py build/bench.json build/bench.svg

clean:
	rm -rf build
