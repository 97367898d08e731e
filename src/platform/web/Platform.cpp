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

} // namespace bosco
