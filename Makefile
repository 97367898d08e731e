BUILD_DIR ?= build
JOBS ?= $(shell nproc 2>/dev/null || echo 2)

.PHONY: all play test test-anywhere test-libcxx test-portable sanitize clean package check-package sbuild install check-install dist icon footprint check-saves \
	bench fuzz web serve test-web measure-web windows windows-zip check-windows-zip test-windows \
	measure-windows \
	test-web-chromium test-web-firefox test-web-webkit screenshots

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

# The suite again with TMPDIR inside a folder of 0700, twice at once, as a
# user who is not root and in a sandbox that leaves root out; the last two
# as root only.
test-anywhere: test
	scripts/suite-anywhere $(BUILD_DIR) $(JOBS)

# The Debian package, by debian/rules from a copy of the tree (dpkg-buildpackage
# writes beside its source): build/debian/bosco_VERSION_ARCH.deb and its
# -dbgsym package. Its times are those of the newest changelog entry, so one
# source always gives the same bytes.
package:
	BUILD_DIR=$(BUILD_DIR) JOBS=$(JOBS) packaging/build-package $(BUILD_DIR)/debian -b

# What the install and the package hold, and that the package is the same
# from another folder: lintian, the autopkgtest, AppStream, the manual pages,
# the hardening, the install in both layouts, the release tarball.
check-package: $(BUILD_DIR)/CMakeCache.txt
	BUILD_DIR=$(BUILD_DIR) JOBS=$(JOBS) packaging/check-package

# The package built as a buildd builds it, by sbuild in a clean chroot made
# by mmdebstrap (unshare mode), in build-sbuild/; not part of CI, which has
# not the time for a chroot of its own.
SBUILD_DIR := build-sbuild
sbuild:
	JOBS=$(JOBS) packaging/sbuild-package $(SBUILD_DIR) $(RELEASE)

# An install as a distribution makes one: make install DESTDIR=stage PREFIX=/usr.
# The prefix is the one given here, and so is the desktop entry's path to the
# game; the game's folder is configured (BOSCO_INSTALL_BINDIR, bin by default).
PREFIX ?= /usr/local
install: $(BUILD_DIR)/CMakeCache.txt
	cmake --build $(BUILD_DIR) --target bosco -j $(JOBS)
	DESTDIR="$(DESTDIR)" cmake --install $(BUILD_DIR) --prefix "$(PREFIX)"

# Both layouts installed into a temporary DESTDIR and their files checked.
check-install: $(BUILD_DIR)/CMakeCache.txt
	BUILD_DIR=$(BUILD_DIR) JOBS=$(JOBS) packaging/check-install

# The release tarball of the last commit, build/bosco-VERSION.tar.xz: git
# archive gives every file the commit's time, root as owner and the tree's
# order, and xz on one thread the same bytes for the same commit.
VERSION = $(shell sed -n '/^project/s/.* VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
dist:
	@$(call need,git,git)
	@$(call need,xz,xz-utils)
	mkdir -p $(BUILD_DIR)
	git archive --format=tar --prefix=bosco-$(VERSION)/ HEAD | xz -9 -T1 >$(BUILD_DIR)/bosco-$(VERSION).tar.xz.new
	mv $(BUILD_DIR)/bosco-$(VERSION).tar.xz.new $(BUILD_DIR)/bosco-$(VERSION).tar.xz
	@echo "$(BUILD_DIR)/bosco-$(VERSION).tar.xz"

# The 256-pixel icon, and Windows' icon of 16, 32, 48 and 256 pixels, each
# drawn from the drawing at its size, kept beside it in the tree: run after
# changing packaging/bosco.svg.
ICON_SIZES := 16 32 48
icon:
	@command -v rsvg-convert >/dev/null || \
	    { echo "make icon needs rsvg-convert: apt-get install librsvg2-bin" >&2; exit 1; }
	rsvg-convert -w 256 -h 256 packaging/bosco.svg -o packaging/bosco.png
	set -e; icons=$$(mktemp -d); trap 'rm -rf "$$icons"' EXIT; \
	for size in $(ICON_SIZES); do \
	    rsvg-convert -w $$size -h $$size packaging/bosco.svg -o $$icons/$$size.png; \
	done; \
	scripts/png-to-ico packaging/windows/bosco.ico $(ICON_SIZES:%=$$icons/%.png) packaging/bosco.png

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

# Four and then eight games saving and restoring in one folder for
# SAVES_SECONDS seconds each, on the disk, a tmpfs and a FUSE folder (bindfs);
# games killed while they save; the game in a sandbox through root's links;
# then what a save costs among 200,000 files against an empty folder. No save
# or restore refused, nothing left behind, a save in the full folder no more
# than twice one in the empty folder. A part that lacks its tool or privilege
# is skipped.
SAVES_SECONDS ?= 10
SAVES_GAMES ?= 4 8
check-saves: $(BUILD_DIR)/bosco
	scripts/concurrent-saves $(BUILD_DIR)/bosco $(SAVES_SECONDS) $(SAVES_GAMES)
	scripts/saves-in-a-big-folder $(BUILD_DIR)/bosco

# The suite and every recorded playthrough once more, built by clang with
# LLVM's C++ library (libc++) in a build of its own, GoogleTest with it; each
# playthrough must print, save and end exactly as with the g++ build.
LIBCXX_DIR := build-libcxx
test-libcxx: $(BUILD_DIR)/bosco
	@$(call need,clang++,clang)
	@echo '#include <version>' | clang++ -stdlib=libc++ -x c++ -fsyntax-only - 2>/dev/null || \
	    { echo "make $@ needs libc++, from the packages libc++-dev and libc++abi-dev" >&2; exit 1; }
	@$(call need_file,/usr/src/googletest/CMakeLists.txt,googletest)
	[ -f $(LIBCXX_DIR)/CMakeCache.txt ] || cmake -S . -B $(LIBCXX_DIR) -DCMAKE_BUILD_TYPE=Release \
	    -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_CXX_FLAGS=-stdlib=libc++ \
	    -DBOSCO_GTEST_FROM_SOURCE=ON
	cmake --build $(LIBCXX_DIR) -j $(JOBS)
	ctest --test-dir $(LIBCXX_DIR) --output-on-failure -j $(JOBS)
	scripts/compare-playthroughs $(BUILD_DIR)/bosco $(LIBCXX_DIR)/bosco $(PLAYTHROUGHS)

# The game built with the portable calls, as the BSDs, macOS and musl have
# them, on this system: a path walk with no O_PATH, a named temporary file
# with flock, no exchange of names, readdir, the kernel's file systems by
# their blocks. None of Linux's own calls may be left in it
# (scripts/portable-calls); then the whole suite, the saves of games at once
# (briefly: the long run is check-saves') and every recorded playthrough,
# which must print, save and end exactly as with the Linux build.
PORTABLE_DIR ?= build-portable
PORTABLE_SAVES_SECONDS ?= 5
test-portable: $(BUILD_DIR)/bosco
	cmake -S . -B $(PORTABLE_DIR) -DCMAKE_BUILD_TYPE=Release -DBOSCO_PORTABLE_POSIX=ON \
	    -DCMAKE_EXPORT_COMPILE_COMMANDS=ON
	cmake --build $(PORTABLE_DIR) -j $(JOBS)
	scripts/portable-calls $(PORTABLE_DIR)
	ctest --test-dir $(PORTABLE_DIR) --output-on-failure -j $(JOBS)
	$(MAKE) check-saves BUILD_DIR=$(PORTABLE_DIR) SAVES_SECONDS=$(PORTABLE_SAVES_SECONDS) \
	    SAVES_GAMES=4
	scripts/compare-playthroughs $(BUILD_DIR)/bosco $(PORTABLE_DIR)/bosco $(PLAYTHROUGHS)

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
	rm -rf $(BUILD_DIR) build-web build-bench $(SANITIZE_DIR) $(FUZZ_DIR) $(WINDOWS_DIR) $(LIBCXX_DIR) $(SBUILD_DIR)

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

# Pictures of the page in ENGINE, as measure-web takes it: a phone with a
# control's message in its bar, a desktop with a line longer than 80
# columns; into $(WEB_DIR)/screenshots/.
screenshots: web
	@$(need_engine_$(ENGINE))
	@$(need_packages)
	cd web && BOSCO_ENGINE=$(ENGINE) node screenshots.mjs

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

# The zip made a second time, in a build of its own, with another umask and
# another environment: the same bytes. Its texts with Windows' line ends,
# LEGGIMI.txt with a BOM.
check-windows-zip: windows-zip
	@$(call need,unzip,unzip)
	rm -rf $(WINDOWS_DIR)-again
	umask 077 && SOURCE_DATE_EPOCH=1 TZ=Pacific/Kiritimati LC_ALL=C \
	    $(MAKE) windows-zip WINDOWS_DIR=$(WINDOWS_DIR)-again
	cmp $(WINDOWS_DIR)/bosco-*-windows.zip $(WINDOWS_DIR)-again/bosco-*-windows.zip
	rm -rf $(WINDOWS_DIR)-again
	[ "$$(unzip -p $(WINDOWS_DIR)/bosco-*-windows.zip LEGGIMI.txt | head -c 3 | od -An -tx1 | \
	    tr -d ' \n')" = efbbbf ] || { echo "check-windows-zip: LEGGIMI.txt has no BOM" >&2; exit 1; }
	cr=$$(printf '\r'); for text in LEGGIMI.txt LICENZA.txt; do \
	    lines=$$(unzip -p $(WINDOWS_DIR)/bosco-*-windows.zip $$text | wc -l); \
	    ended=$$(unzip -p $(WINDOWS_DIR)/bosco-*-windows.zip $$text | grep -c "$$cr\$$"); \
	    [ "$$lines" -eq "$$ended" ] || \
	    { echo "check-windows-zip: $$text has lines without CR LF" >&2; exit 1; }; \
	done

test-windows: windows $(BUILD_DIR)/bosco
	@$(call need_file,/usr/src/googletest/CMakeLists.txt,googletest)
	@$(call need,wine,wine)
	@$(call need,tmux,tmux)
	@$(call need_file,/usr/include/vterm.h,libvterm-dev)
	cmake -S . -B $(WINDOWS_DIR) -DBOSCO_TESTS=ON >/dev/null
	cmake --build $(WINDOWS_DIR) --target bosco_tests -j $(JOBS)
	cmake -S . -B $(BUILD_DIR) >/dev/null
	cmake --build $(BUILD_DIR) --target screen_check -j $(JOBS)
	scripts/windows-tests $(WINDOWS_DIR) $(BUILD_DIR)/bosco $(PLAYTHROUGHS)

# The executable's size, stripped and in the zip, and the times of a game
# under Wine against the native one.
measure-windows: windows-zip $(BUILD_DIR)/bosco
	@$(call need,wine,wine)
	scripts/measure-windows $(WINDOWS_DIR) $(BUILD_DIR)/bosco

FORCE:
