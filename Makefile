# The front door: every target installs what it needs first.
.PHONY: all deps demo test sanitize fuzz bench windows windows-test windows-reproducible clean

all: deps
	cmake --preset default
	cmake --build --preset default

deps:
	@cmake/install-deps.sh linux memcheck

demo: all
	build/bin/zanquil-host play --echo scenarios/demo.match

test: all
	ctest --preset default
	$(MAKE) sanitize
	$(MAKE) windows-test

# The shipped Windows module with pluginsdk.dll and zanquil-host.exe,
# cross-built with mingw-w64 into build/windows/bin/.
windows:
	@cmake/install-deps.sh windows
	cmake --preset windows
	cmake --build --preset windows

# The Windows files under Wine: their exports and imports, the version
# resource, and the golden suite through zanquil-host.exe and the DLL.
windows-test: windows
	ctest --preset windows

# Two builds of the Windows files from different folders give the same bytes.
REPRO_DIR := build/windows-repro
windows-reproducible:
	@cmake/install-deps.sh windows
	rm -rf $(REPRO_DIR)
	set -e; for tree in one other/tree; do \
		mkdir -p $(REPRO_DIR)/$$tree/src; \
		tar --exclude=./build --exclude=./.git -cf - . | tar -xf - -C $(REPRO_DIR)/$$tree/src; \
		cmake -S $(REPRO_DIR)/$$tree/src -B $(REPRO_DIR)/$$tree/build -G Ninja -DBUILD_TESTING=OFF \
			--toolchain $(CURDIR)/cmake/toolchains/mingw-w64-x86_64.cmake -DCMAKE_BUILD_TYPE=Release; \
		cmake --build $(REPRO_DIR)/$$tree/build --target ZanquilPlugin zanquil-host; \
	done; \
	for file in ZanquilPlugin.dll pluginsdk.dll zanquil-host.exe; do \
		cmp $(REPRO_DIR)/one/build/bin/$$file $(REPRO_DIR)/other/tree/build/bin/$$file; \
		echo "$$file: the same bytes from both folders"; \
	done

# The module, host and tests again with AddressSanitizer and
# UndefinedBehaviorSanitizer, in a tree of their own; any report fails.
SANITIZE_DIR := build/sanitize
SANITIZE_LOAD_MS := 1000
sanitize: deps
	cmake -S . -B $(SANITIZE_DIR) -G Ninja -DCMAKE_BUILD_TYPE=Debug -DZANQUIL_SANITIZE=ON \
		-DZANQUIL_LOAD_TIME_LIMIT_MS=$(SANITIZE_LOAD_MS)
	cmake --build $(SANITIZE_DIR)
	UBSAN_OPTIONS=print_stacktrace=1 ctest --test-dir $(SANITIZE_DIR) --output-on-failure -j4
	UBSAN_OPTIONS=print_stacktrace=1 $(SANITIZE_DIR)/bin/zanquil-host validate \
		--load-time-limit $(SANITIZE_LOAD_MS)

# The module against the reference model under libFuzzer, in a clang tree of
# its own, from the committed corpus; new inputs are kept in the tree's corpus.
FUZZ_DIR := build/fuzz
FUZZ_SECONDS := 60
fuzz:
	@cmake/install-deps.sh linux fuzz
	cmake -S . -B $(FUZZ_DIR) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
		-DCMAKE_CXX_COMPILER=clang++ -DZANQUIL_FUZZ=ON -DBUILD_TESTING=OFF
	cmake --build $(FUZZ_DIR) --target zanquil_fuzz
	mkdir -p $(FUZZ_DIR)/corpus
	$(FUZZ_DIR)/bin/zanquil_fuzz -max_total_time=$(FUZZ_SECONDS) -artifact_prefix=$(FUZZ_DIR)/ \
		$(FUZZ_DIR)/corpus fuzz/corpus

# Handler benchmarks, plugin against floor, optimised in a tree of their own;
# Google Benchmark's JSON goes to build/bench.json.
BENCH_DIR := build/bench
bench:
	@cmake/install-deps.sh linux bench
	cmake -S . -B $(BENCH_DIR) -G Ninja -DCMAKE_BUILD_TYPE=Release -DZANQUIL_BENCH=ON \
		-DBUILD_TESTING=OFF
	cmake --build $(BENCH_DIR) --target zanquil_bench
	$(BENCH_DIR)/bin/zanquil_bench --benchmark_repetitions=5 \
		--benchmark_enable_random_interleaving=true \
		--benchmark_out=build/bench.json --benchmark_out_format=json

clean:
	rm -rf build
