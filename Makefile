# The two commands: `make run` and `make test`. Both set up whatever is missing first.
BUILD_DIR ?= build
NINJA_JOBS ?= 2
SETUP_STAMP := $(BUILD_DIR)/.setup-done
PAGE_SOURCES := $(shell find ui -path ui/dist -prune -o -type f -print 2>/dev/null) vite.config.ts config/endpoints.json package-lock.json

WINDOWS_BUILD_DIR ?= build-windows

.PHONY: run test build bench run-browser setup page native clean windows

setup: $(SETUP_STAMP)

$(SETUP_STAMP): scripts/setup.sh package-lock.json
	@scripts/setup.sh
	@mkdir -p $(BUILD_DIR) && touch $@

page: setup ui/dist/index.html

ui/dist/index.html: $(PAGE_SOURCES)
	NODE_ENV=production npx vite build --logLevel warn

native: setup page
	@[ -f $(BUILD_DIR)/build.ninja ] || cmake -S . -B $(BUILD_DIR) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
	ninja -C $(BUILD_DIR) -j $(NINJA_JOBS)

build: native

run: build
	@scripts/run-overlay.sh

run-browser: page
	@scripts/run-browser.sh

test: build windows
	@scripts/test-all.sh

# The Windows executable (+ WebView2Loader.dll beside it) and its installer, cross-built with
# mingw-w64; the libraries it needs are cross-built once into the build folder.
windows: setup page
	@PNJ_WINDOWS_DEPS=$(CURDIR)/$(WINDOWS_BUILD_DIR)/deps scripts/setup-windows.sh
	@[ -f $(WINDOWS_BUILD_DIR)/build.ninja ] || cmake -S . -B $(WINDOWS_BUILD_DIR) -G Ninja -DCMAKE_BUILD_TYPE=Release \
	  -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake -DPNJ_WINDOWS_DEPS=$(CURDIR)/$(WINDOWS_BUILD_DIR)/deps >/dev/null
	ninja -C $(WINDOWS_BUILD_DIR) -j $(NINJA_JOBS)

bench: build
	@scripts/bench.sh

# The fuzz targets of fuzz/ under the sanitizers, each for its own budget (README) or FUZZ_SECONDS; `make test` runs them briefly.
.PHONY: fuzz
fuzz: setup
	@scripts/fuzz.sh

clean:
	rm -rf $(BUILD_DIR) ui/dist

# The overlay as a desktop application: per user by default (~/.local), or PREFIX=/usr/local as
# root for every user. AUTOSTART=1 also starts it at log-in (the user's XDG autostart folder).
# A player's install comes from the release build: BUILD_DIR=build-release (see README).
PREFIX ?= $(HOME)/.local
.PHONY: install uninstall

install: build
	cmake --install $(BUILD_DIR) --prefix "$(PREFIX)" --component desktop
	$(if $(filter 1,$(AUTOSTART)),cmake --install $(BUILD_DIR) --prefix "$(PREFIX)" --component autostart)

uninstall: build
	cmake -D PREFIX="$(PREFIX)" -P $(BUILD_DIR)/desktop/uninstall.cmake
