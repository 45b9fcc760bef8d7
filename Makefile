# The front door: every target installs what it needs first.
.PHONY: all deps demo test sanitize clean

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

clean:
	rm -rf build
