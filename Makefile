# The front door: every target installs what it needs first.
.PHONY: all deps demo test clean

all: deps
	cmake --preset default
	cmake --build --preset default

deps:
	@cmake/install-deps.sh linux

demo: all
	build/bin/zanquil-host play --echo scenarios/demo.match

test: all
	ctest --preset default

clean:
	rm -rf build
