BUILD_DIR ?= build
JOBS ?= $(shell nproc 2>/dev/null || echo 2)

.PHONY: all play test sanitize clean package check-package install icon footprint check-saves \
	bench fuzz web serve test-web measure-web windows windows-zip test-windows measure-windows \
	test-web-chromium test-web-firefox test-web-webkit

all: $(BUILD_DIR)/bosco

$(BUILD_DIR)/CMakeCache.txt:
	cmake -S . -B $(BUILD_DIR) -DCMAKE_BUILD_TYPE=Release

$(BUILD_DIR)/bosco: $(BUILD_DIR)/CMakeCache.txt FORCE
	cmake --build $(BUILD_DIR) --target bosco -j $(JOBS)

play: $(BUILD_DIR)/bosco
	@./$(BUILD_DIR)/bosco

test: $(BUILD_DIR)/CMakeCache.txt
	cmake --build $(BUILD_DIR) -j $(JOBS)
	ctest --test-dir $(BUILD_DIR) --output-on-failure -j $(JOBS)

# The Debian package, from the Release build: build/bosco_VERSION-REL_ARCH.deb.
# Its times are those of the last commit, so one commit always gives the same
# bytes; outside a git tree, the date of the newest entry in the changelog.
# CPack makes the package's folders with the umask it finds, so it is given
# the usual one: a packager's 077 would otherwise ship folders only root reads.
package: export SOURCE_DATE_EPOCH ?= $(shell git log -1 --format=%ct 2>/dev/null || \
    date -d "$$(sed -n 's/^ -- .*>  //p;T;q' packaging/changelog)" +%s)
package: $(BUILD_DIR)/CMakeCache.txt
	cmake --build $(BUILD_DIR) --target bosco bosco_docs -j $(JOBS)
	cd $(BUILD_DIR) && umask 022 && cpack -G DEB

# What the install and the package hold, and that the package is the same
# from a clean tree: lintian, AppStream, the manual page, the hardening.
check-package: $(BUILD_DIR)/CMakeCache.txt
	BUILD_DIR=$(BUILD_DIR) JOBS=$(JOBS) packaging/check-package

PREFIX ?= /usr/local
install: $(BUILD_DIR)/CMakeCache.txt
	cmake --build $(BUILD_DIR) --target bosco bosco_docs -j $(JOBS)
	cmake --install $(BUILD_DIR) --prefix $(PREFIX)

# The 256-pixel icon, made from the drawing and kept beside it in the tree:
# run after changing packaging/bosco.svg.
icon:
	@command -v rsvg-convert >/dev/null || \
	    { echo "make icon needs rsvg-convert: apt-get install librsvg2-bin" >&2; exit 1; }
	rsvg-convert -w 256 -h 256 packaging/bosco.svg -o packaging/bosco.png
	scripts/png-to-ico packaging/bosco.png packaging/windows/bosco.ico

# The whole-process figures (instructions, memory, size, pause) against their
# targets; needs valgrind, GNU time and python3.
footprint:
	BUILD_DIR=$(BUILD_DIR) JOBS=$(JOBS) scripts/footprint

# The suite once more under AddressSanitizer and UBSan, in a build of its
# own; any report fails it.
SANITIZE_DIR := build-sanitize
sanitize: export ASAN_OPTIONS = abort_on_error=1:detect_leaks=1
sanitize: export UBSAN_OPTIONS = print_stacktrace=1:halt_on_error=1
sanitize:
	cmake -S . -B $(SANITIZE_DIR) -DCMAKE_BUILD_TYPE=Debug \
	    -DCMAKE_CXX_FLAGS="-fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer"
	cmake --build $(SANITIZE_DIR) -j $(JOBS)
	ctest --test-dir $(SANITIZE_DIR) --output-on-failure -j $(JOBS)

# Four games saving and restoring in one folder for SAVES_SECONDS seconds,
# then games killed while they save: no save or restore refused, nothing
# left behind.
SAVES_SECONDS ?= 20
check-saves: $(BUILD_DIR)/bosco
	scripts/concurrent-saves $(BUILD_DIR)/bosco $(SAVES_SECONDS) 4

# Not part of `make test`: its own Release build, tests left out.
bench:
	cmake -S . -B build-bench -DCMAKE_BUILD_TYPE=Release -DBOSCO_BENCH=ON -DBOSCO_TESTS=OFF
	cmake --build build-bench --target bosco_bench -j $(JOBS)
	./build-bench/bench/bosco_bench

# libFuzzer on the command line, the world text and the saved game, each for
# FUZZ_SECONDS seconds; clang builds it beside the normal build.
FUZZ_DIR ?= build-fuzz
FUZZ_SECONDS ?= 60
FUZZ_JOBS ?= 4

fuzz:
	cmake -S . -B $(FUZZ_DIR) -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	    -DBOSCO_FUZZ=ON -DBOSCO_TESTS=OFF
	cmake --build $(FUZZ_DIR) -j $(FUZZ_JOBS) --target fuzz_command_line fuzz_world_text fuzz_saved_game
	fuzz/run.sh $(FUZZ_DIR) $(FUZZ_SECONDS)

clean:
	rm -rf $(BUILD_DIR) build-web build-bench $(SANITIZE_DIR) $(FUZZ_DIR) $(WINDOWS_DIR)

# The browser edition, built with Debian's emscripten, whose tools need the
# Node.js modules Debian ships whichever node is first on the PATH. A tool
# that is missing is named with the package that gives it; .ci/run installs
# them all, and the browser test's npm packages with `npm ci`.
WEB_DIR := build-web
EMSCRIPTEN_ENV := NODE_PATH=/usr/share/nodejs
PORT ?= 8000
HOST ?= 127.0.0.1
need = command -v $(1) >/dev/null || { echo "make $@ needs $(1), from the package $(2)" >&2; exit 1; }
need_chromium = command -v chromium >/dev/null || [ -n "$$CHROMIUM" ] || \
	{ echo "make $@ needs chromium, from the package chromium (or its path in CHROMIUM)" >&2; exit 1; }
need_packages = [ web/node_modules/.package-lock.json -nt web/package-lock.json ] || \
	{ echo "make $@ needs the npm packages of web/package-lock.json: cd web && npm ci" >&2; exit 1; }

web:
	@$(call need,emcmake,emscripten)
	@$(call need,node,nodejs)
	[ -f $(WEB_DIR)/CMakeCache.txt ] || $(EMSCRIPTEN_ENV) emcmake cmake -S . -B $(WEB_DIR) \
	    -DCMAKE_BUILD_TYPE=MinSizeRel -DBOSCO_TESTS=OFF
	$(EMSCRIPTEN_ENV) cmake --build $(WEB_DIR) -j $(JOBS)

# The site on http://HOST:PORT/, gzip-compressed, by the site's own server.
serve: web
	HOST=$(HOST) PORT=$(PORT) node web/serve.mjs $(WEB_DIR)/site

# Played beside the native game in a pipe with the same keys, in each engine
# of ENGINES: Chromium through Playwright, Firefox ESR over WebDriver BiDi,
# WebKitGTK's MiniBrowser on an Xvfb screen through WebKitWebDriver. Every
# case has its own deadline; once the last has ended, nothing a stuck one
# left running keeps the run from ending.
ENGINES ?= chromium firefox webkit
test-web: $(addprefix test-web-,$(ENGINES))

need_engine_chromium = $(need_chromium)
need_engine_firefox = command -v firefox-esr >/dev/null || [ -n "$$FIREFOX" ] || \
	{ echo "make $@ needs firefox-esr, from the package firefox-esr (or its path in FIREFOX)" >&2; exit 1; }
need_engine_webkit = $(call need,WebKitWebDriver,webkit2gtk-driver) && $(call need,Xvfb,xvfb)

test-web-chromium test-web-firefox test-web-webkit: test-web-%: web $(BUILD_DIR)/bosco
	@$(need_engine_$*)
	@$(need_packages)
	cd web && BOSCO_ENGINE=$* BOSCO_NATIVE=$(abspath $(BUILD_DIR))/bosco node --test --test-force-exit test/

# The site's size and its times as a benchmark, in ENGINE (chromium, firefox
# or webkit): loading (on a throttled link in Chromium), and a long game of
# LONG_GAME commands. Only checks that compare times of one run fail it.
ENGINE ?= chromium
measure-web: web
	@$(need_engine_$(ENGINE))
	@$(need_packages)
	cd web && BOSCO_ENGINE=$(ENGINE) node measure.mjs

# The Windows edition, cross-built with Debian's mingw-w64 into
# build-windows/bosco.exe, and its suite with GoogleTest built from Debian's
# sources of it; played under Wine beside the native game.
WINDOWS_DIR := build-windows
MINGW := x86_64-w64-mingw32
PLAYTHROUGHS ?= ../shared/playthroughs
need_file = [ -f $(1) ] || { echo "make $@ needs $(1), from the package $(2)" >&2; exit 1; }

windows:
	@$(call need,$(MINGW)-g++-posix,g++-mingw-w64-x86-64-posix)
	@$(call need,$(MINGW)-windres,binutils-mingw-w64-x86-64)
	[ -f $(WINDOWS_DIR)/CMakeCache.txt ] || cmake -S . -B $(WINDOWS_DIR) \
	    -DCMAKE_TOOLCHAIN_FILE=packaging/windows/toolchain.cmake -DCMAKE_BUILD_TYPE=Release
	cmake --build $(WINDOWS_DIR) --target bosco -j $(JOBS)

# bosco-VERSION-windows.zip: the game, how to play it and the licence, with
# Windows' line ends and the times of the last commit.
windows-zip: windows
	@$(call need,zip,zip)
	scripts/windows-zip $(WINDOWS_DIR)

test-windows: windows $(BUILD_DIR)/bosco
	@$(call need_file,/usr/src/googletest/CMakeLists.txt,googletest)
	@$(call need,wine,wine)
	@$(call need,tmux,tmux)
	cmake -S . -B $(WINDOWS_DIR) -DBOSCO_TESTS=ON >/dev/null
	cmake --build $(WINDOWS_DIR) --target bosco_tests -j $(JOBS)
	scripts/windows-tests $(WINDOWS_DIR) $(BUILD_DIR)/bosco $(PLAYTHROUGHS)

# The executable's size, stripped and in the zip, and the times of a game
# under Wine against the native one.
measure-windows: windows-zip $(BUILD_DIR)/bosco
	@$(call need,wine,wine)
	scripts/measure-windows $(WINDOWS_DIR) $(BUILD_DIR)/bosco

FORCE:
