#include "platform/Platform.hpp"

#include "platform/web/WebConsole.hpp"

#include <emscripten.h>

#include <cstddef>

EM_JS(void, reportToPage, (const char* bytes, std::size_t length),
      { Module["reportFailure"](UTF8ToString(bytes, length)); });

namespace bosco {

std::unique_ptr<Console> openConsole() {
    return std::make_unique<WebConsole>();
}

void reportFailure(std::string_view line) {
    reportToPage(line.data(), line.size());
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
