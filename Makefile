# The two commands a newcomer needs: `make demo` and `make test`.
BUILD ?= build
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
CMAKE_FLAGS ?=
# `make install PREFIX=/usr DESTDIR=/tmp/stage` installs into /tmp/stage/usr.
PREFIX ?= /usr/local
DESTDIR ?=

.PHONY: all build configure programs demo test install package bench fuzz clean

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

# --no-tests=error: a build without GoogleTest must not pass for a tested one.
test: build
	cd $(BUILD) && ctest --output-on-failure --no-tests=error -j $(JOBS)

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
	rm -rf $(BUILD)
