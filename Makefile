# make run   — installs what is missing, builds, starts the app on the demo content
# make test  — installs what is missing, builds, runs every test through ctest
BUILD ?= build
JOBS ?= $(shell nproc)
PACKAGES = cmake make g++ pkg-config libsdl2-dev libsdl2-image-dev libsdl2-mixer-dev libsdl2-ttf-dev \
           libsimpleini-dev libgtest-dev libgmock-dev libbenchmark-dev fonts-dejavu-core fonts-hosny-amiri

.PHONY: deps configure build run test clean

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

# ARGS passes more options to the app, such as ARGS="--script FILE".
run: build
	@if cmake --build $(BUILD) --target help | grep -qw demo_content; then \
	  cmake --build $(BUILD) --target demo_content -j $(JOBS); \
	fi
	./$(BUILD)/hadith-reader --content $(BUILD)/demo-content $(ARGS)

test: build
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

clean:
	rm -rf $(BUILD)
