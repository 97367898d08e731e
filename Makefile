BUILD_DIR ?= build
JOBS ?= $(shell nproc 2>/dev/null || echo 2)

.PHONY: all play test fuzz clean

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
	rm -rf $(BUILD_DIR)

FORCE:
