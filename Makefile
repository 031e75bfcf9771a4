# make run   — installs what is missing, builds, starts the app on the demo content
# make test  — installs what is missing, builds, runs every test through ctest
# make soak  — random runs of the whole app checked after every frame:
#              make soak SEEDS=1,2,10-20 FRAMES=200000, or make soak SECONDS=600
# make test-sanitize — the whole ctest suite, the CI soak included, under ASan and UBSan
BUILD ?= build
JOBS ?= $(shell nproc)
PACKAGES = cmake make g++ pkg-config libsdl2-dev libsdl2-image-dev libsdl2-mixer-dev libsdl2-ttf-dev \
           libsimpleini-dev libgtest-dev libgmock-dev libbenchmark-dev fonts-dejavu-core fonts-hosny-amiri

.PHONY: deps configure build run test soak test-sanitize clean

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

run: build
	./$(BUILD)/hadith-reader --content $(BUILD)/demo-content

test: build
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

SANITIZE_BUILD ?= build-sanitize
SOAK_ARGS = $(if $(SEEDS),--seeds $(SEEDS)) $(if $(FRAMES),--frames $(FRAMES)) $(if $(SECONDS),--seconds $(SECONDS))

soak: build
	./$(BUILD)/tests/soak/soak $(SOAK_ARGS)

test-sanitize: deps
	@cmake -S . -B $(SANITIZE_BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DHADITH_SANITIZE=ON > /dev/null
	@cmake --build $(SANITIZE_BUILD) -j $(JOBS)
	cd $(SANITIZE_BUILD) && ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:strict_string_checks=1 \
	  UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 ctest --output-on-failure -j $(JOBS)

clean:
	rm -rf $(BUILD) $(SANITIZE_BUILD)
