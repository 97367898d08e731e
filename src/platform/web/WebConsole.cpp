#include "platform/web/WebConsole.hpp"

#include <emscripten.h>

#include <cstddef>

// The page's side lives in web/: Module.keyboard queues the bytes the widget
// sends, Module.screen takes the bytes for the widget.

EM_JS(int, takeTypedByte, (), { return Module.keyboard.take(); });

// Resolves with 1 when a byte has come, with 0 when `milliseconds` have gone
// by first; a negative `milliseconds` waits for the byte alone.
EM_ASYNC_JS(int, awaitTypedByte, (double milliseconds),
            { return await Module.keyboard.arrival(milliseconds); });

EM_JS(void, writeToScreen, (const char* bytes, std::size_t length),
      { Module.screen(HEAPU8.slice(bytes, bytes + length)); });

namespace bosco {

namespace {

// The keys of the page's widget. The wait for one hands control back to the
// page until a key comes or the deadline passes, so a pause ends on time.
class WidgetSource : public ByteSource {
public:
    int nextByte(std::optional<Clock::time_point> deadline) override {
        for (;;) {
            if (const int byte = takeTypedByte(); byte >= 0) {
                return byte;
            }
            double milliseconds = -1;
            if (deadline) {
                const auto left =
                    std::chrono::duration<double, std::milli>(*deadline - Clock::now());
                if (left.count() <= 0) {
                    return TIMEOUT;
                }
                milliseconds = left.count();
            }
            // A timer may fire a little early: the loop looks at the clock again.
            awaitTypedByte(milliseconds);
        }
    }
};

} // namespace

WebConsole::WebConsole() : KeyboardConsole(std::make_unique<WidgetSource>()) {}

void WebConsole::write(std::string_view bytes) {
    for (auto end = bytes.find('\n'); end != std::string_view::npos; end = bytes.find('\n')) {
        output_.append(bytes.substr(0, end));
        output_.append("\r\n");
        bytes.remove_prefix(end + 1);
    }
    output_.append(bytes);
}

void WebConsole::flush() {
    if (!output_.empty()) {
        const std::string_view bytes = output_;
        writeToScreen(bytes.data(), bytes.size());
        output_.clear();
    }
}

bool WebConsole::startAgain() {
    if (column_ > 0) {
        newLine();
    }
    printText("La partita è finita. Premi un tasto per cominciarne una nuova.");
    flush();
    // Whatever the key, Ctrl-D included: the page has nothing else to offer.
    readKeyPress();
    newLine();
    return true;
}

} // namespace bosco
