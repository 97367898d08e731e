/*
 * Small exchanges built on Console's reads and pauses; both question loops repeat until an
 * accepted reply, and leave the end of input to the console, which ends the program there.
 */
#include "console/Dialogue.hpp"

namespace bosco {

void waitForSpace(Console& console) {
    console.newLine();
    console.printText("- Premi <spazio> per continuare -");
    while (console.readKey() != " ") {
    }
    console.newLine();
    console.newLine();
}

bool askYesNo(Console& console, std::string_view question) {
    for (;;) {
        console.printText(question);
        const auto answer = console.inputLine(" ", Console::Awaited::YES_NO);
        // An empty answer has no front(); '\0' matches neither letter, so the question comes
        // again.
        char first = answer.empty() ? '\0' : answer.front();
        if (first >= 'a' && first <= 'z') {
            first = static_cast<char>(first - 'a' + 'A');
        }
        if (first == 'S' || first == 'N') {
            return first == 'S';
        }
    }
}

void timedPause(Console& console, int units) {
    if (units > 0) {
        // 2 units make 40 short pauses, 1.875 s.
        console.pause(units * Console::PAUSE_STEPS_PER_UNIT);
    }
}

} // namespace bosco
