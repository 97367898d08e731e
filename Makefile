BUILD_DIR ?= build
JOBS ?= $(shell nproc 2>/dev/null || echo 2)

.PHONY: all play test package install clean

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

# The Debian package, from the Release build: build/bosco_VERSION-REL_ARCH.deb
package: $(BUILD_DIR)/CMakeCache.txt
	cmake --build $(BUILD_DIR) --target bosco bosco_docs -j $(JOBS)
	cd $(BUILD_DIR) && cpack -G DEB

PREFIX ?= /usr/local
install: $(BUILD_DIR)/CMakeCache.txt
	cmake --build $(BUILD_DIR) --target bosco bosco_docs -j $(JOBS)
	cmake --install $(BUILD_DIR) --prefix $(PREFIX)

clean:
	rm -rf $(BUILD_DIR)

FORCE:
