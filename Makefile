# Two entry points: `make run` (build and start the program on the default content)
# and `make test` (build with sanitizers and run every test).
JOBS ?= $(shell nproc)
ARGS ?=
PREFIX ?= /usr/local
DESTDIR ?=

.PHONY: run test build build-program build-test deps bench install fuzz clean

deps:
	@scripts/phase install scripts/install-deps

# What `make run` and `make install` need: the program, its content and the content tool; the tests,
# benchmarks and fuzz replays are built by `make test` and `make bench`.
KOVI_PROGRAM_TARGETS = kovi5 kovi_content kovi5-content

build-program: deps
	@cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
	@cmake --build build -j $(JOBS) --target $(KOVI_PROGRAM_TARGETS)

# Everything of the release build, benchmarks and tests included.
build: deps
	@cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
	@cmake --build build -j $(JOBS)

run: build-program
	build/kovi5 --root build/root $(ARGS)

build-test: deps
	@scripts/phase configure cmake -S . -B build-test -G Ninja -DCMAKE_BUILD_TYPE=Debug -DKOVI_SANITIZE=ON >/dev/null
	@scripts/phase build cmake --build build-test -j $(JOBS)

# The ten slowest tests and the time of each phase are listed at the end, whether or not every test passed.
test: export KOVI_PHASE_LOG := $(CURDIR)/build-test/phase-times
test: build-test
	@cd build-test && { ../scripts/phase tests ctest --output-on-failure -j $(JOBS); status=$$?; \
	  ../scripts/slowest-tests .; echo "The phases:"; ../scripts/phase --summary; exit $$status; }

# The program, its content, a menu entry and an icon under $(PREFIX) (staged under $(DESTDIR) when given).
install: build-program
	DESTDIR="$(DESTDIR)" cmake --install build --prefix "$(PREFIX)" --strip

bench: build-program
	@cmake --build build -j $(JOBS) --target benchmarks
	@for b in build/bench/*; do [ -x "$$b" ] && "$$b"; done

# Every fuzz entry under libFuzzer for FUZZ_SECONDS each; what they find lands in build-fuzz/findings/.
FUZZ_SECONDS ?= 60
fuzz:
	@scripts/install-deps
	@CC=clang-16 CXX=clang++-16 cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKOVI_FUZZ=ON >/dev/null
	@cmake --build build-fuzz --target fuzzers -j $(JOBS)
	@scripts/run-fuzzers build-fuzz $(FUZZ_SECONDS)

clean:
	rm -rf build build-test build-fuzz
