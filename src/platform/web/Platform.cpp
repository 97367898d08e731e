#include "platform/Platform.hpp"

#include "platform/web/WebConsole.hpp"

#include <cstdio>
#include <string>

namespace bosco {

std::unique_ptr<Console> openConsole() {
    return std::make_unique<WebConsole>();
}

// Reaches the browser's developer console.
void reportFailure(std::string_view line) {
    std::fprintf(stderr, "%.*s\n", static_cast<int>(line.size()), line.data());
}

// The page starts the game with no command line, so nothing below is asked
// for; its one save lives in the browser's storage, in no folder to choose.
bool printForUser(std::string_view text) {
    return std::fwrite(text.data(), 1, text.size(), stdout) == text.size();
}

std::string playIn(const std::string&) {
    return "il gioco nel browser non ha cartelle";
}

std::string playInDataDirectory() {
    return playIn({});
}

} // namespace bosco
