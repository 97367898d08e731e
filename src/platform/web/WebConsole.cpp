#include "platform/web/WebConsole.hpp"

#include <emscripten.h>

#include <chrono>
#include <cstddef>
#include <cstdlib>

// The page's side is web/page.js: it shows the text it is handed, and hands
// back the line the player gives at each wait, once there is one.

EM_JS(void, showText, (const char* bytes, std::size_t length),
      { Module["showText"](UTF8ToString(bytes, length)); });

// Resolves with the length in bytes of the line the player gave for what is
// awaited ("line", "yes-no" or "key"); the line itself is then copied out
// by takeLine.
EM_ASYNC_JS(int, awaitLine, (const char* awaited),
            { return await Module["awaitLine"](UTF8ToString(awaited)); });

EM_JS(void, takeLine, (char* into), { HEAPU8.set(Module["takeLine"](), into); });

// The page waits, or not when it plays a session again after a reload.
EM_ASYNC_JS(void, sleepFor, (double milliseconds), { await Module["pause"](milliseconds); });

// Tells the page that this instance is over, and waits for ever: its stack
// unwinds back to the page, which drops it, and it is never resumed.
EM_ASYNC_JS(void, programOver, (), {
    Module["programOver"]();
    await new Promise(function(){});
});

namespace bosco {

namespace {

const char* pageName(Console::Awaited awaited) {
    switch (awaited) {
    case Console::Awaited::YES_NO:
        return "yes-no";
    case Console::Awaited::KEY:
        return "key";
    case Console::Awaited::LINE:
        break;
    }
    return "line";
}

} // namespace

void WebConsole::flush() {
    if (!shown_) {
        output_.clear();
        shown_ = true;
    }
    if (!output_.empty()) {
        const std::string_view bytes = output_;
        showText(bytes.data(), bytes.size());
        output_.clear();
    }
}

void WebConsole::clearScreen() {
    // What came before stays above the new screen, as in a terminal's
    // scrollback: the line is ended as the pipe ends it.
    if (column_ > 0) {
        newLine();
    }
    emit(CLEAR_MARK);
}

std::optional<std::string> WebConsole::nextLine() {
    std::string line(static_cast<std::size_t>(awaitLine(pageName(awaited_))), '\0');
    takeLine(line.data());
    return line;
}

void WebConsole::wait(int shortPauses) {
    sleepFor(std::chrono::duration<double, std::milli>(shortPauses * SHORT_PAUSE).count());
}

void WebConsole::awaitNewGame() {
    if (column_ > 0) {
        newLine();
    }
    // Set apart from the game's last line, which the page would otherwise
    // run into it as one paragraph.
    emit(OWN_LINE_MARK);
    printText("La partita è finita. Premi un tasto per cominciarne una nuova.");
    // Whatever the key: the page has nothing else to offer.
    readKey();
    newLine();
}

void WebConsole::endInstance() {
    if (column_ > 0) {
        newLine();
    }
    flush();
    programOver();
    // Never reached: the wait above is never over.
    std::abort();
}

} // namespace bosco

// The length of one unit of the game's pauses, which the page's own test
// and measurements time its pauses against.
extern "C" EMSCRIPTEN_KEEPALIVE double pauseUnitMilliseconds() {
    return std::chrono::duration<double, std::milli>(bosco::Console::PAUSE_STEPS_PER_UNIT *
                                                     bosco::Console::SHORT_PAUSE)
        .count();
}
