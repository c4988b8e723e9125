# Two entry points: `make run` (build and start the program on the default content)
# and `make test` (build with sanitizers and run every test).
JOBS ?= $(shell nproc)
ARGS ?=
PREFIX ?= /usr/local
DESTDIR ?=

.PHONY: run test build build-test deps bench fuzz install clean

deps:
	@scripts/install-deps

build: deps
	@cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
	@cmake --build build -j $(JOBS)

run: build
	build/kovi5 --root build/root $(ARGS)

build-test: deps
	@cmake -S . -B build-test -G Ninja -DCMAKE_BUILD_TYPE=Debug -DKOVI_SANITIZE=ON >/dev/null
	@cmake --build build-test -j $(JOBS)

test: build-test
	cd build-test && ctest --output-on-failure -j $(JOBS)

# The program, its content, a menu entry and an icon under $(PREFIX) (staged under $(DESTDIR) when given).
install: build
	DESTDIR="$(DESTDIR)" cmake --install build --prefix "$(PREFIX)" --strip

bench: build
	@for b in build/bench/*; do [ -x "$$b" ] && "$$b"; done

# Every fuzz entry under libFuzzer for FUZZ_SECONDS each; what they find lands in build-fuzz/findings/.
FUZZ_SECONDS ?= 60
fuzz:
	@scripts/install-deps fuzz
	@CC=clang-16 CXX=clang++-16 cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKOVI_FUZZ=ON >/dev/null
	@cmake --build build-fuzz --target fuzzers -j $(JOBS)
	@scripts/run-fuzzers build-fuzz $(FUZZ_SECONDS)

clean:
	rm -rf build build-test build-fuzz
