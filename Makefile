# The two set-up commands:
#   make demo   builds what it needs and renders the built-in demo take
#   make test   builds every configuration and runs every test
JOBS ?= $(shell nproc)

.PHONY: all deps deps-extras deps-bench build demo test test-default test-asan test-tsan test-fuzz test-wine test-hosts bench clean

all: build

deps:
	@scripts/ensure-deps.sh

# The Windows build with Wine and the real hosts: installed when we are root.
deps-extras:
	@scripts/ensure-deps.sh --extras

# What the benchmarks compare with and play (the peer plug-in, recorded kits).
deps-bench:
	@scripts/ensure-deps.sh --bench

build: deps
	cmake --preset default >/dev/null
	cmake --build --preset default -j $(JOBS)

# The demo needs only the plug-in and the renderer.
demo: deps
	cmake --preset default >/dev/null
	cmake --build --preset default -j $(JOBS) --target TamborixFREE tamborix-render
	build/default/tools/render/tamborix-render --demo

# The default suite runs last so that its summary closes the output.
test: deps deps-extras test-tsan test-asan test-fuzz test-wine test-default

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

# The Windows DLL and the cross-compiled tests, run under Wine in a fresh
# prefix (scripts/run-wine-tests.sh; each Wine run is bounded by
# scripts/wine-run.sh), and the Windows
# render of the demo take compared with the Linux one. Skipped when the cross
# compiler or Wine is missing.
test-wine:
	@if ! command -v x86_64-w64-mingw32-g++-posix >/dev/null || ! command -v wine >/dev/null; then \
	  echo "test-wine: skipped (no MinGW-w64 or Wine; see scripts/ensure-deps.sh --extras)"; \
	else \
	  cmake --preset default >/dev/null && \
	  cmake --build --preset default -j $(JOBS) --target TamborixFREE TamborixStudio tamborix-render && \
	  cmake --preset mingw >/dev/null && \
	  cmake --build --preset mingw -j $(JOBS) && \
	  scripts/run-wine-tests.sh $(CURDIR)/build/mingw/wine-prefix -j $(JOBS); \
	fi

# Ardour and Qtractor load the Linux plug-in (these tests are also part of
# test-default when the hosts are installed).
test-hosts:
	cmake --preset default >/dev/null
	cmake --build --preset default -j $(JOBS)
	ctest --preset default -L hosts -j $(JOBS)

# Each fuzz target runs for a fixed short time (FUZZ_SECONDS, 30 by default).
FUZZ_SECONDS ?= 30
test-fuzz:
	cmake --preset fuzz -DTAMBORIX_FUZZ_SECONDS=$(FUZZ_SECONDS) >/dev/null
	cmake --build --preset fuzz -j $(JOBS)
	ctest --preset fuzz -j 2

bench: build deps-bench
	scripts/run-benchmarks.sh

clean:
	rm -rf build
