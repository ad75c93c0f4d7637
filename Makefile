# The two commands a new machine needs: `make run` and `make test`.
BUILD      ?= build
SAN_BUILD  ?= build-sanitize
FUZZ_BUILD ?= build-fuzz
JOBS       ?= $(shell nproc)
CMAKE_ARGS ?=
RUN_ARGS   ?=
WERROR     := $(if $(CI),ON,OFF)
# The soak: game seconds of autoplay under the sanitizers, its frame time, and the wall-clock
# seconds it may take before ctest fails it. It has an optimised sanitizer build of its own:
# at -O0 eight game hours take over half an hour.
SOAK_BUILD    ?= build-soak
SOAK_SECONDS  ?= 28800
SOAK_FRAME_DT ?= 0.02
SOAK_BUDGET   ?= 1200
FUZZ_SECONDS  ?= 60

.PHONY: deps configure build run test test-sanitize soak fuzz bench format check-format clean \
        assets assets-sounds assets-models check-assets

deps:
	@scripts/install-deps

$(BUILD)/build.ninja: | deps
	cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Release -DSF_WERROR=$(WERROR) $(CMAKE_ARGS)

build: deps $(BUILD)/build.ninja
	cmake --build $(BUILD) -j $(JOBS)

run: build
	$(BUILD)/app/shoefactory $(RUN_ARGS)

test: build
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS) -LE soak

test-sanitize: deps
	cmake -S . -B $(SAN_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Debug -DSF_WERROR=$(WERROR) -DSF_SANITIZE=ON -DSF_BENCH=OFF $(CMAKE_ARGS)
	cmake --build $(SAN_BUILD) -j $(JOBS)
	cd $(SAN_BUILD) && ctest --output-on-failure -j $(JOBS) -LE soak

soak: deps
	cmake -S . -B $(SOAK_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DSF_WERROR=$(WERROR) -DSF_SANITIZE=ON -DSF_BENCH=OFF $(CMAKE_ARGS)
	cmake --build $(SOAK_BUILD) -j $(JOBS) --target soak_tests
	cd $(SOAK_BUILD) && SF_SOAK_SECONDS=$(SOAK_SECONDS) SF_SOAK_FRAME_DT=$(SOAK_FRAME_DT) \
	  ctest --output-on-failure -L soak --timeout $(SOAK_BUDGET)

fuzz: deps
	FUZZ_BUILD=$(FUZZ_BUILD) JOBS=$(JOBS) scripts/fuzz-scenefile $(FUZZ_SECONDS)

format: deps
	scripts/check-format --fix

check-format: deps
	scripts/check-format

# The committed assets, made again from their scripts (the authoring tools are needed only here).
assets: assets-sounds assets-models

assets-sounds:
	@scripts/install-deps --assets-sounds
	assets/sounds/make.sh

# The models, from their Blender scripts; check-assets (also a CTest test) says when one is
# stale against its script, with no Blender.
assets-models:
	@scripts/install-deps --assets-models
	scripts/make-assets

check-assets:
	scripts/check-assets

bench: build
	@for b in $(BUILD)/bench/bench_*; do echo "== $$b"; $$b; done

clean:
	rm -rf $(BUILD) $(SAN_BUILD) $(SOAK_BUILD) $(FUZZ_BUILD)
