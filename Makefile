# The front door: `make run`, `make test`, `make bench`; `make install`, `make package` and
# `make tour` for installing, packaging and the illustrated tour; `make web` for the page.
BUILD_DIR ?= build
ASAN_BUILD_DIR ?= build-asan
BENCH_BUILD_DIR ?= build-bench
WEB_BUILD_DIR ?= build-web
JOBS ?= $(shell nproc)
WERROR ?= OFF

CONFIGURE = cmake -S . -DLIFTMAP_WERROR=$(WERROR) -Wno-dev
CONFIGURE_EXTRA =
WITH_DISPLAY = scripts/with-display
# intercept_tls_get_addr=0: the sanitizer runtime of GCC up to 13 takes a dynamic TLS block
# whose start happens to lie at a certain offset in its page for one with an old glibc header
# and reads a bogus range from before it; the leak check's tracer then crashes at exit ("Tracer
# caught signal 11") in whichever test's heap layout hits it, Mesa's driver being loaded with
# dlopen. Without the interception dynamic TLS is not scanned for pointers, which can only add
# leak reports, never hide one.
SANITIZER_ENV = \
  ASAN_OPTIONS=detect_leaks=1:abort_on_error=0:halt_on_error=1:intercept_tls_get_addr=0 \
  LSAN_OPTIONS=suppressions=$(CURDIR)/tests/lsan.supp:print_suppressions=0 \
  UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1

.PHONY: all deps build run test test-main test-sanitize bench format clean

all: build

deps:
	@scripts/install-deps

configure: deps
	@$(CONFIGURE) -B $(BUILD_DIR) $(CONFIGURE_EXTRA) >/dev/null

build: configure
	@cmake --build $(BUILD_DIR) -j$(JOBS)

# Only the program and the demo that scripts/run-liftmap plays when there is no display;
# `make test` builds the rest.
run: configure
	@cmake --build $(BUILD_DIR) -j$(JOBS) --target liftmap liftmap_demo
	@scripts/run-liftmap $(BUILD_DIR)

test: test-main test-sanitize

# The browser tier compares the page (make web) with the desktop program in headless Chromium;
# its packages come first, so that the configure step finds Node.js and npm.
test-main: CONFIGURE_EXTRA = -DLIFTMAP_WEB_PAGE=$(CURDIR)/$(WEB_BUILD_DIR)/liftmap.html
test-main: browser-deps build web
	@$(WITH_DISPLAY) ctest --test-dir $(BUILD_DIR) --output-on-failure -j$(JOBS)

# The unit and render tiers again, built with AddressSanitizer and UndefinedBehaviorSanitizer;
# LeakSanitizer runs at every test's exit and any report fails the test.
test-sanitize: deps
	@$(CONFIGURE) -B $(ASAN_BUILD_DIR) -DCMAKE_BUILD_TYPE=Debug -DLIFTMAP_SANITIZE=ON >/dev/null
	@cmake --build $(ASAN_BUILD_DIR) -j$(JOBS)
	@$(SANITIZER_ENV) $(WITH_DISPLAY) ctest --test-dir $(ASAN_BUILD_DIR) --output-on-failure \
	  -j$(JOBS) -L 'unit|render|soak'

bench:
	@scripts/install-deps --bench
	@$(CONFIGURE) -B $(BENCH_BUILD_DIR) -DCMAKE_BUILD_TYPE=Release -DLIFTMAP_BUILD_TESTS=OFF \
	  -DLIFTMAP_BUILD_BENCH=ON >/dev/null
	@cmake --build $(BENCH_BUILD_DIR) -j$(JOBS)
	@scripts/run-bench $(BENCH_BUILD_DIR)

.PHONY: configure release install package tour web browser-deps bench-web

browser-deps:
	@scripts/install-deps --browser

# The page's frames in headless Chromium beside the desktop's under llvmpipe, on the same points.
bench-web: web
	@scripts/install-deps --bench --browser
	@$(CONFIGURE) -B $(BENCH_BUILD_DIR) -DCMAKE_BUILD_TYPE=Release -DLIFTMAP_BUILD_TESTS=OFF \
	  -DLIFTMAP_BUILD_BENCH=ON >/dev/null
	@cmake --build $(BENCH_BUILD_DIR) -j$(JOBS) --target frame_bench
	@scripts/run-web-bench $(BENCH_BUILD_DIR) $(WEB_BUILD_DIR)

# The one-file page build-web/liftmap.html: the program over the web platform of web/, built
# by Debian's emscripten. The machine's Node.js may lack Debian's module folder, where
# emscripten's own scripts find their parser.
WEB_ENV = NODE_PATH=/usr/share/nodejs$${NODE_PATH:+:$$NODE_PATH}
web:
	@scripts/install-deps --web
	@$(WEB_ENV) emcmake cmake -S web -B $(WEB_BUILD_DIR) -DLIFTMAP_WERROR=$(WERROR) -Wno-dev >/dev/null
	@$(WEB_ENV) cmake --build $(WEB_BUILD_DIR) -j$(JOBS)

# Installing and packaging: a Release tree of its own without the test tiers, compiled and
# linked with Debian's build flags (hardening included), as a Debian package would be.
RELEASE_BUILD_DIR ?= build-release
PREFIX ?= /usr/local
DESTDIR ?=
DEB_BUILD_FLAGS = DEB_BUILD_MAINT_OPTIONS=hardening=+all dpkg-buildflags --get
RELEASE_CXXFLAGS = $(shell $(DEB_BUILD_FLAGS) CPPFLAGS) $(shell $(DEB_BUILD_FLAGS) CXXFLAGS)
RELEASE_LDFLAGS = $(shell $(DEB_BUILD_FLAGS) LDFLAGS)

release: deps
	@$(CONFIGURE) -B $(RELEASE_BUILD_DIR) -DCMAKE_BUILD_TYPE=Release -DLIFTMAP_BUILD_TESTS=OFF \
	  -DCMAKE_CXX_FLAGS="$(RELEASE_CXXFLAGS)" -DCMAKE_EXE_LINKER_FLAGS="$(RELEASE_LDFLAGS)" \
	  >/dev/null
	@cmake --build $(RELEASE_BUILD_DIR) -j$(JOBS)

# `make install PREFIX=/usr DESTDIR=/tmp/stage`; a system prefix needs root.
install: release
	@DESTDIR="$(DESTDIR)" cmake --install $(RELEASE_BUILD_DIR) --prefix "$(PREFIX)" --strip

# One .deb in $(RELEASE_BUILD_DIR)/package/.
package: release
	@rm -f $(RELEASE_BUILD_DIR)/package/*.deb
	@cpack -G DEB --config $(RELEASE_BUILD_DIR)/CPackConfig.cmake -B $(RELEASE_BUILD_DIR)/package \
	  >/dev/null
	@ls $(RELEASE_BUILD_DIR)/package/*.deb

# The tour's pictures in docs/images/tour/ and the icons in data/icons/, drawn by liftmap on a
# virtual X server of their own.
tour: configure
	@cmake --build $(BUILD_DIR) -j$(JOBS) --target liftmap liftmap_tour
	@scripts/make-tour $(BUILD_DIR)

format:
	@git ls-files '*.cpp' '*.h' | xargs clang-format -i

clean:
	rm -rf $(BUILD_DIR) $(ASAN_BUILD_DIR) $(BENCH_BUILD_DIR) $(RELEASE_BUILD_DIR) $(WEB_BUILD_DIR)
