#pragma once

#include "console/LineConsole.hpp"

#include <deque>
#include <string>
#include <vector>

namespace bosco {

// The console of the tests: input from a list of lines, output captured as
// text, screen clears and pauses recorded instead of performed.
class ScriptedConsole : public LineConsole {
public:
    struct Pause {
        std::size_t offset; // where in output() the pause fell
        int shortPauses;
    };

    explicit ScriptedConsole(std::vector<std::string> input = {})
        : input_(input.begin(), input.end()) {}

    void addInput(std::string line) { input_.push_back(std::move(line)); }
    // A line read before those already waiting.
    void addInputFirst(std::string line) { input_.push_front(std::move(line)); }
    std::size_t pendingInput() const { return input_.size(); }

    const std::string& output() const { return transcript_; }
    // The output written since the last call.
    std::string takeOutput();
    const std::vector<Pause>& pauses() const { return pauses_; }
    // Offsets in output() where the screen was cleared.
    const std::vector<std::size_t>& clears() const { return clears_; }

    void clearScreen() override;

protected:
    void emit(std::string_view bytes) override { transcript_ += bytes; }
    std::optional<std::string> nextLine() override;
    void wait(int shortPauses) override;

private:
    std::deque<std::string> input_;
    std::string transcript_;
    std::size_t taken_ = 0;
    std::vector<Pause> pauses_;
    std::vector<std::size_t> clears_;
};

} // namespace bosco
