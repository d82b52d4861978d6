# The two set-up commands:
#   make demo   builds what it needs and renders the built-in demo take
#   make test   builds every configuration and runs every test
JOBS ?= $(shell nproc)

.PHONY: all deps build demo test test-default test-asan test-tsan bench clean

all: build

deps:
	@scripts/ensure-deps.sh

build: deps
	cmake --preset default >/dev/null
	cmake --build --preset default -j $(JOBS)

demo: build
	build/default/tools/render/tamborix-render --demo

# The default suite runs last so that its summary closes the output.
test: deps test-tsan test-asan test-default

test-default:
	cmake --preset default >/dev/null
	cmake --build --preset default -j $(JOBS)
	ctest --preset default -j $(JOBS)

test-asan:
	cmake --preset asan >/dev/null
	cmake --build --preset asan -j $(JOBS)
	ctest --preset asan -j $(JOBS)

test-tsan:
	cmake --preset tsan >/dev/null
	cmake --build --preset tsan -j $(JOBS)
	ctest --preset tsan -j $(JOBS) --no-tests=ignore

bench: build
	scripts/run-benchmarks.sh

clean:
	rm -rf build
