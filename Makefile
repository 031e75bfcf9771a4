# make run   — installs what is missing, builds, starts the app on the demo content
# make test  — installs what is missing, builds, runs every test through ctest
# make soak  — random runs of the whole app checked after every frame:
#              make soak SEEDS=1,2,10-20 FRAMES=200000, or make soak SECONDS=600
# make test-sanitize — the whole ctest suite, the CI soak included, under ASan and UBSan
# make fuzz  — builds the libFuzzer targets with clang in $(FUZZ_BUILD) and runs each
#              for FUZZ_SECONDS over its corpus in fuzz/corpus/<target>/
# make bench — installs what is missing, builds the benchmarks (Release, build-bench/), prints every figure
#              (BENCH_BEFORE=BIN also measures an older build in the real-window section, WEB_BEFORE=SITE an
#              older browser build's site in the semantic layer's)
# make web   — builds the app for the browser (Emscripten) and its site, with the demo pack, in $(WEB_BUILD)/site/
#              (installable: its manifest and icons; kept offline: its service worker); make web EDITION=DIR
#              builds the site of the edition whose source is DIR instead (its pack, name, colours and icon)
# make web-serve — serves that site on http://$(WEB_BIND):$(WEB_PORT)/ as a static host should (compressed
#              copies, cache lifetimes; WEB_BIND=0.0.0.0 for a phone on the network) with tools/web_serve.sh,
#              the server the phone benchmark measures the site through
# make install PREFIX=/usr/local [DESTDIR=...] — builds and installs the app, its tools, demo pack and desktop files
# make package — builds the Debian package into $(BUILD)/package/
# make check-install — as root: installs into a temporary DESTDIR, validates the desktop files, builds the
#              package, runs lintian, installs it, runs it headless and removes it (packaging/check-install.sh)
# The builds' own makes do not say each folder they enter and leave.
MAKEFLAGS += --no-print-directory
BUILD ?= build
BENCH_BUILD ?= build-bench
WEB_BUILD ?= build-web
JOBS ?= $(shell nproc)
PACKAGES = cmake make g++ pkg-config libsdl2-dev libsdl2-image-dev libsdl2-mixer-dev libsdl2-ttf-dev \
           libsimpleini-dev libgtest-dev libgmock-dev libbenchmark-dev fonts-dejavu-core fonts-hosny-amiri \
           libpango1.0-dev libcairo2-dev libfontconfig-dev libpng-dev libsndfile1-dev libogg-dev nlohmann-json3-dev \
           fonts-noto-core libglib2.0-dev dbus at-spi2-core gir1.2-atspi-2.0 python3-gi

.PHONY: deps configure build run test soak test-sanitize fuzz bench install package check-install clean web web-serve

deps:
	@missing=$$(for p in $(PACKAGES); do dpkg-query -W -f='$${Status}' $$p 2>/dev/null | grep -q 'install ok installed' || echo $$p; done); \
	if [ -n "$$missing" ]; then \
	  if [ "$$(id -u)" = 0 ]; then \
	    echo "installing: $$missing"; \
	    apt-get update -qq && DEBIAN_FRONTEND=noninteractive apt-get install -y -qq $$missing; \
	  else \
	    echo "missing packages; run: sudo apt-get install -y $$missing"; exit 1; \
	  fi; \
	fi

configure: deps
	@cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo > /dev/null

build: configure
	@cmake --build $(BUILD) -j $(JOBS)

# ARGS passes more options to the app, such as ARGS="--script FILE". The
# build makes the demo pack too. The command is not echoed, so that a start
# prints only what the app has to say.
run: build
	@./$(BUILD)/hadith-reader --content $(BUILD)/demo-content $(ARGS)

# The tests include the browser build's, in the three engines a phone has:
# Chromium and Firefox ESR driven by puppeteer-core (from npm, installed beside
# the site; it downloads nothing), WebKitGTK by its WebDriver, which runs its
# MiniBrowser on a private X display (Xvfb); each plays into a private
# PulseAudio server whose output the sound test records (parec).
WEB_NODE = $(WEB_BUILD)/node
WEB_TEST_PACKAGES = chromium firefox-esr webkit2gtk-driver xvfb pulseaudio pulseaudio-utils \
                    $(if $(shell command -v npm),,nodejs npm)
test: PACKAGES += $(WEB_PACKAGES) $(WEB_TEST_PACKAGES)
test: web $(WEB_NODE)/installed
	@cmake -S . -B $(BUILD) -DHADITH_WEB_SITE=$(CURDIR)/$(WEB_BUILD)/site \
	  -DHADITH_WEB_NODE_MODULES=$(CURDIR)/$(WEB_NODE)/node_modules > /dev/null
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

$(WEB_NODE)/installed: tests/web/package.json tests/web/package-lock.json
	@mkdir -p $(WEB_NODE)
	@cp tests/web/package.json tests/web/package-lock.json $(WEB_NODE)/
	@cd $(WEB_NODE) && npm ci --no-audit --no-fund --loglevel=error
	@touch $@

SANITIZE_BUILD ?= build-sanitize
SOAK_ARGS = $(if $(SEEDS),--seeds $(SEEDS)) $(if $(FRAMES),--frames $(FRAMES)) $(if $(SECONDS),--seconds $(SECONDS))

soak: build
	./$(BUILD)/tests/soak/soak $(SOAK_ARGS)

# The sanitizer run checks for leaks everywhere except in the end-to-end
# tests (the tests labelled e2e and scenario): those bring up SDL's own video
# and audio drivers, which load system drivers (EGL, DRI) that keep memory to
# the end and are unloaded before the leak check can name them. They still run
# under ASan and UBSan, without the leak check, in a second pass.
SANITIZE_NO_LEAK_LABELS = ^(e2e|scenario)$$
ASAN_FLAGS = abort_on_error=1:strict_string_checks=1:detect_stack_use_after_return=1
SANITIZE_ENV = UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 LSAN_OPTIONS=suppressions=$(CURDIR)/tests/soak/lsan.supp

test-sanitize: deps
	@cmake -S . -B $(SANITIZE_BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DHADITH_SANITIZE=ON > /dev/null
	@cmake --build $(SANITIZE_BUILD) -j $(JOBS)
	@set -e; cd $(SANITIZE_BUILD); \
	ASAN_OPTIONS=$(ASAN_FLAGS):detect_leaks=1 $(SANITIZE_ENV) \
	  ctest --output-on-failure -j $(JOBS) -LE '$(SANITIZE_NO_LEAK_LABELS)'; \
	ASAN_OPTIONS=$(ASAN_FLAGS):detect_leaks=0 $(SANITIZE_ENV) \
	  ctest --output-on-failure -j $(JOBS) -L '$(SANITIZE_NO_LEAK_LABELS)'

# New inputs go to $(FUZZ_BUILD)/corpus/<target>/, crashes to $(FUZZ_BUILD)/artifacts/<target>/;
# the committed corpus is only read.
FUZZ_BUILD ?= build-fuzz
FUZZ_SECONDS ?= 20
fuzz: PACKAGES += clang libclang-rt-dev
fuzz: deps
	@cmake -S . -B $(FUZZ_BUILD) -DCMAKE_CXX_COMPILER=clang++ -DHADITH_FUZZ=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo > /dev/null
	@cmake --build $(FUZZ_BUILD) -j $(JOBS) --target fuzz_targets
	@set -e; for bin in $(FUZZ_BUILD)/fuzz/*_fuzz; do \
	  name=$$(basename $$bin _fuzz); \
	  mkdir -p $(FUZZ_BUILD)/corpus/$$name $(FUZZ_BUILD)/artifacts/$$name; \
	  echo "fuzzing $$name for $(FUZZ_SECONDS) s"; \
	  seeds=; if [ -d fuzz/corpus/$$name ]; then seeds=fuzz/corpus/$$name; fi; \
	  $$bin -max_total_time=$(FUZZ_SECONDS) -print_final_stats=1 -artifact_prefix=$(FUZZ_BUILD)/artifacts/$$name/ \
	    $(FUZZ_BUILD)/corpus/$$name $$seeds; \
	done

# The phone section's page audit (Lighthouse, pinned in bench/web/, on
# Debian's Chromium: it downloads no browser) is installed beside the tests'.
WEB_BENCH_NODE = $(WEB_BUILD)/bench-node
bench: PACKAGES += libsamplerate0-dev $(WEB_PACKAGES) $(WEB_TEST_PACKAGES)
bench: deps web $(WEB_NODE)/installed $(WEB_BENCH_NODE)/installed
	@cmake -S . -B $(BENCH_BUILD) -DCMAKE_BUILD_TYPE=Release -DHADITH_BENCH=ON > /dev/null
	@cmake --build $(BENCH_BUILD) -j $(JOBS)
	@BENCH_BUILD=$(BENCH_BUILD) BENCH_BEFORE=$(BENCH_BEFORE) WEB_BEFORE=$(WEB_BEFORE) WEB_SITE=$(CURDIR)/$(WEB_BUILD)/site \
	  WEB_NODE_MODULES=$(CURDIR)/$(WEB_NODE)/node_modules \
	  WEB_BENCH_NODE_MODULES=$(CURDIR)/$(WEB_BENCH_NODE)/node_modules sh bench/run.sh

$(WEB_BENCH_NODE)/installed: bench/web/package.json bench/web/package-lock.json
	@mkdir -p $(WEB_BENCH_NODE)
	@cp bench/web/package.json bench/web/package-lock.json $(WEB_BENCH_NODE)/
	@cd $(WEB_BENCH_NODE) && npm ci --no-audit --no-fund --loglevel=error
	@touch $@

# The browser build. Debian's emcc needs the Node.js modules of Debian's
# packages (acorn) whichever Node.js comes first on the PATH.
WEB_BIND ?= 127.0.0.1
WEB_PORT ?= 8023
# The site's web forms: WebP (libwebp), the sounds' pieces (libsndfile), the
# fonts cut down to WOFF2 (Debian's fontTools, run by Debian's python3), the
# compressed copies (brotli, gzip).
WEB_PACKAGES = emscripten libwebp-dev libvorbis-dev python3-fonttools python3-brotli brotli
WEB_PYTHON ?= /usr/bin/python3
EMSCRIPTEN_ENV = NODE_PATH=/usr/share/nodejs
# The edition the site is built from: the demo's by default, else
# EDITION=DIR, an edition's source, built by hadith-pack into $(WEB_BUILD)/edition-pack.
EDITION ?=
WEB_EDITION = $(if $(EDITION),$(EDITION),$(BUILD)/demo-edition-source)
WEB_PACK = $(if $(EDITION),$(WEB_BUILD)/edition-pack,$(BUILD)/demo-content)
# After the app: the pack in its web forms and everything else of the site
# (tools/web_site.sh says what).
WEB_SITE = $(WEB_BUILD)/site
web: PACKAGES += $(WEB_PACKAGES)
web: build
	@$(EMSCRIPTEN_ENV) emcmake cmake -S . -B $(WEB_BUILD) -DCMAKE_BUILD_TYPE=Release > /dev/null
	@$(EMSCRIPTEN_ENV) cmake --build $(WEB_BUILD) -j $(JOBS)
	@cmake --build $(BUILD) --target demo_content hadith-pack hadith-web-pack hadith-web-rules hadith-web-manifest make_app_icon -j $(JOBS)
	@$(if $(EDITION),./$(BUILD)/tools/pack/hadith-pack build --quiet $(EDITION) $(WEB_PACK))
	@WEB_PYTHON=$(WEB_PYTHON) sh tools/web_site.sh $(BUILD) $(WEB_PACK) $(WEB_EDITION) $(WEB_SITE)
	@echo "the site is in $(WEB_SITE)"

web-serve: web
	@sh tools/web_serve.sh $(WEB_SITE) $(WEB_BIND) $(WEB_PORT)

PREFIX ?= /usr/local
install: build
	DESTDIR="$(DESTDIR)" cmake --install $(BUILD) --prefix $(PREFIX)

# The package's dependencies are read from the binaries (dpkg-shlibdeps, and
# file to find them); the check adds the validators and lintian.
PACKAGE_TOOLS = dpkg-dev file
CHECK_TOOLS = desktop-file-utils appstream lintian
package: PACKAGES += $(PACKAGE_TOOLS)
package: build
	cmake --build $(BUILD) --target package

check-install: PACKAGES += $(PACKAGE_TOOLS) $(CHECK_TOOLS)
check-install: build
	bash packaging/check-install.sh $(BUILD)

clean:
	rm -rf $(BUILD) $(SANITIZE_BUILD) $(FUZZ_BUILD) $(BENCH_BUILD) $(WEB_BUILD)
