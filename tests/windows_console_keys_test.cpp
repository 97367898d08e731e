/*
 * Feeds made-up console key events to a KeyEventDecoder and compares the strings it returns with
 * the bytes a terminal would send for the same keys. Each case is a row of events and the full
 * list of keys expected from them, so a missing key, an extra one or a change of order fails. The
 * parameterised test passes a row through one decoder in order and joins the results of its calls
 * before comparing.
 */
#include "platform/windows/ConsoleKeys.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace bosco {
namespace {

// The zeroed record leaves the scan code and the control-key state at 0, so a case rests on the
// key code, character, repeat count and direction alone: Ctrl-C below is only 'C' with the
// character 3.
KEY_EVENT_RECORD press(WORD virtualKey, wchar_t character, WORD repeat = 1, BOOL down = TRUE) {
    KEY_EVENT_RECORD event{};
    event.bKeyDown = down;
    event.wRepeatCount = repeat;
    event.wVirtualKeyCode = virtualKey;
    event.uChar.UnicodeChar = character;
    return event;
}

struct KeysCase {
    const char* name;
    std::vector<KEY_EVENT_RECORD> events;
    std::vector<std::string> keys;
};

void PrintTo(const KeysCase& c, std::ostream* os) {
    *os << c.name;
}

class ConsoleKeyEvents : public testing::TestWithParam<KeysCase> {};

// The console's events must give the very keys a terminal's bytes give, for
// the editor knows only those.
TEST_P(ConsoleKeyEvents, BecomeTheEditorsKeys) {
    // One decoder serves the whole row, since the two halves of 😀 come in separate events and the
    // first must be remembered until the second arrives.
    KeyEventDecoder decoder;
    std::vector<std::string> keys;
    for (const auto& event : GetParam().events) {
        for (auto& key : decoder.keysOf(event)) {
            keys.push_back(key);
        }
    }
    EXPECT_EQ(keys, GetParam().keys);
}

// Each name becomes part of a test's name, so it must be unique and made of letters, digits or
// underscores.
INSTANTIATE_TEST_SUITE_P(
    Cases, ConsoleKeyEvents,
    testing::Values(
        KeysCase{"LettersAndAccentedLetters",
                 {press('A', L'a'), press(0, L'\u00e8'), press(0, L'\u20ac')},
                 {"a", "è", "€"}},
        KeysCase{"ACharacterBeyondTheFirstPlaneInTwoHalves",
                 {press(0, L'\xd83d'), press(0, L'\xde00')},
                 {"😀"}},
        KeysCase{"ALoneSecondHalfIsNoKey", {press(0, L'\xde00'), press('B', L'b')}, {"b"}},
        KeysCase{"EditingKeys",
                 {press(VK_BACK, L'\b'), press(VK_RETURN, L'\r'), press(VK_ESCAPE, L'\x1b'),
                  press(VK_TAB, L'\t'), press(VK_LEFT, 0)},
                 {"\b", "\r", "\x1b", "\t", "\x1b[D"}},
        KeysCase{"EscWithoutItsCharacter", {press(VK_ESCAPE, 0)}, {"\x1b"}},
        KeysCase{"KeysThatTypeNothing",
                 {press(VK_UP, 0), press(VK_F1, 0), press(VK_F5, 0), press(VK_DELETE, 0)},
                 {"\x1b[A", "\x1bOP", "\x1b[15~", "\x1b[3~"}},
        KeysCase{"ControlKeys",
                 {press('C', L'\x03'), press('D', L'\x04'), press('Z', L'\x1a')},
                 {"\x03", "\x04", "\x04"}},
        KeysCase{"ModifiersAloneAndReleasesAreNoKeys",
                 {press(VK_SHIFT, 0), press(VK_CONTROL, 0), press('A', L'a', 1, FALSE),
                  press(VK_LWIN, 0)},
                 {}},
        KeysCase{"AnAltNumberCompositionComesWithAltReleased",
                 {press(VK_MENU, 0), press(VK_NUMPAD1, 0), press(VK_MENU, L'\u00e0', 1, FALSE)},
                 {"à"}},
        KeysCase{"AKeyHeldDownRepeats", {press(VK_BACK, L'\b', 3)}, {"\b", "\b", "\b"}}),
    [](const auto& info) { return info.param.name; });

} // namespace
} // namespace bosco
