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
# The browser build: emscripten's own build folder, with the libraries' Debian sources under
# deps/ (fetched once), the page in web/ and the port `make serve-web` listens on.
WEB_BUILD ?= build-web
WEB_PORT  ?= 8080
export NODE_PATH := /usr/share/nodejs$(if $(NODE_PATH),:$(NODE_PATH))

# The economy report (tools/report): the scene (default: the factory level), how many seeds,
# game seconds a run, and a second scene to set beside it.
SCENE   ?=
SEEDS   ?= 32
SECONDS ?= 3600
COMPARE ?=
PYTHON  ?= /usr/bin/python3

.PHONY: deps configure build run test test-sanitize soak fuzz bench report format check-format \
        clean assets assets-models assets-sounds check-assets web-deps web serve-web test-web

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

report: build
	$(PYTHON) tools/report/report.py --program $(BUILD)/app/shoefactory --out $(BUILD)/report \
	  --seeds $(SEEDS) --seconds $(SECONDS) $(if $(SCENE),--scene $(SCENE)) \
	  $(if $(COMPARE),--compare $(COMPARE))

format: deps
	scripts/check-format --fix

check-format: deps
	scripts/check-format

# The committed assets, made again from their scripts (the authoring tools are needed only
# here: Blender for the models, sox and oggenc for the sounds); building and running never need
# them, and check-assets (also a CTest test) says when one is stale.
assets: assets-models assets-sounds

assets-models:
	@scripts/install-deps --assets-models
	scripts/make-assets

assets-sounds:
	@scripts/install-deps --assets-sounds
	assets/sounds/make.sh

check-assets:
	scripts/check-assets

bench: build
	@for b in $(BUILD)/bench/bench_*; do echo "== $$b"; $$b; done

web-deps:
	@scripts/install-web-deps
	@scripts/fetch-web-sources $(WEB_BUILD)/deps

$(WEB_BUILD)/build.ninja: | web-deps
	emcmake cmake -S . -B $(WEB_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Release -DSF_WERROR=$(WERROR) \
	  -DSF_WEB_DEPS=$(abspath $(WEB_BUILD))/deps

# The page in $(WEB_BUILD)/web: index.html, shoefactory.js, .wasm and .data (level and font).
web: deps web-deps $(WEB_BUILD)/build.ninja
	cmake --build $(WEB_BUILD) -j $(JOBS)

serve-web: web
	@echo "serve-web: http://127.0.0.1:$(WEB_PORT)/"
	python3 -m http.server $(WEB_PORT) --bind 127.0.0.1 --directory $(WEB_BUILD)/web

# The page in headless chromium, and the Node build's summaries against the native program's.
test-web: build web
	cd tests/web && { [ -d node_modules/playwright-core ] || PLAYWRIGHT_SKIP_BROWSER_DOWNLOAD=1 npm ci --no-audit --no-fund; }
	cd tests/web && SF_WEB_DIR=$(abspath $(WEB_BUILD))/web SF_NATIVE=$(abspath $(BUILD))/app/shoefactory \
	  SF_WEB_NODE=$(abspath $(WEB_BUILD))/app/web/shoefactory_node.js node --test --test-concurrency=1

clean:
	rm -rf $(BUILD) $(SAN_BUILD) $(SOAK_BUILD) $(FUZZ_BUILD) $(WEB_BUILD)
