BUILD_DIR ?= build
JOBS ?= $(shell nproc 2>/dev/null || echo 2)

.PHONY: all play test bench clean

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

# Not part of `make test`: its own Release build, tests left out.
bench:
	cmake -S . -B build-bench -DCMAKE_BUILD_TYPE=Release -DBOSCO_BENCH=ON -DBOSCO_TESTS=OFF
	cmake --build build-bench --target bosco_bench -j $(JOBS)
	./build-bench/bench/bosco_bench

clean:
	rm -rf $(BUILD_DIR)

FORCE:
