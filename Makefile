BUILD_DIR ?= build
JOBS ?= $(shell nproc 2>/dev/null || echo 2)

.PHONY: all play test footprint clean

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

# The whole-process figures (instructions, memory, size, pause) against their
# targets; needs valgrind, GNU time and python3.
footprint:
	BUILD_DIR=$(BUILD_DIR) JOBS=$(JOBS) scripts/footprint

clean:
	rm -rf $(BUILD_DIR)

FORCE:
