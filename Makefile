# The two commands a newcomer needs: `make demo` and `make test`.
BUILD ?= build
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
CMAKE_FLAGS ?=
# `make install PREFIX=/usr DESTDIR=/tmp/stage` installs into /tmp/stage/usr.
PREFIX ?= /usr/local
DESTDIR ?=

.PHONY: all build configure programs demo test test-plain test-sanitize install package bench fuzz clean

all: build

configure:
	cmake -S . -B $(BUILD) $(CMAKE_FLAGS)

# Everything, the tests included (when GoogleTest is installed).
build: configure
	cmake --build $(BUILD) -j $(JOBS)

# The programs and the language files only: what the demo runs and what is installed.
programs: configure
	cmake --build $(BUILD) -j $(JOBS) --target morvex_programs

demo: programs
	sh examples/run-demo.sh $(BUILD)

# Every test twice: in the ordinary build, then built with AddressSanitizer
# and UBSan. This is what CI runs.
test: test-plain
	$(MAKE) test-sanitize

# --no-tests=error: a build without GoogleTest must not pass for a tested one.
test-plain: build
	cd $(BUILD) && ctest --output-on-failure --no-tests=error -j $(JOBS)

# The sanitizer build (Debug: it compiles fastest) in a directory of its own.
# The first report ends the program it happened in: a test fails when its
# own process reports, or when a program it runs reports on its standard
# error (tests/testutil/run_morvex.h), whatever that program's exit code.
SANITIZE_BUILD ?= build-sanitize
test-sanitize:
	cmake -S . -B $(SANITIZE_BUILD) -DMORVEX_SANITIZE=ON -DCMAKE_BUILD_TYPE=Debug $(CMAKE_FLAGS)
	cmake --build $(SANITIZE_BUILD) -j $(JOBS)
	cd $(SANITIZE_BUILD) && \
	  ASAN_OPTIONS=halt_on_error=1:detect_leaks=1:check_initialization_order=1 \
	  UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 \
	  ctest --output-on-failure --no-tests=error -j $(JOBS)

install: programs
	DESTDIR="$(DESTDIR)" cmake --install $(BUILD) --prefix "$(PREFIX)" --strip

# A Debian package (CPack), written to $(BUILD)/package/.
package: programs
	cd $(BUILD) && cpack --config CPackConfig.cmake

bench:
	cmake -S . -B build-bench -DCMAKE_BUILD_TYPE=Release -DMORVEX_BENCH=ON
	cmake --build build-bench -j $(JOBS)
	sh bench/run-all.sh build-bench

fuzz:
	CXX=clang++ cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DMORVEX_FUZZ=ON
	cmake --build build-fuzz -j $(JOBS)

clean:
	rm -rf $(BUILD) $(SANITIZE_BUILD)
