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

} // namespace bosco
