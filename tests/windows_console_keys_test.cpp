/*
 * Feeds made-up console key records to KeyEventDecoder and compares the strings it gives with
 * those expected. Small builders make the records, a table of named cases lists them in the order
 * the console would send them, and one parameterized test plays each case through a decoder of its
 * own. The order within a case matters, as some keys take several records to form.
 */
#include "platform/windows/ConsoleKeys.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace bosco {
namespace {

// A zero character stands for a key that types nothing by itself, and a zero virtual key for text
// that comes with no key to name. `down` is FALSE for a release. The scan code stays zero
// throughout.
KEY_EVENT_RECORD press(WORD virtualKey, wchar_t character, WORD repeat = 1, BOOL down = TRUE,
                       DWORD state = 0) {
    KEY_EVENT_RECORD event{};
    event.dwControlKeyState = state;
    event.bKeyDown = down;
    event.wRepeatCount = repeat;
    event.wVirtualKeyCode = virtualKey;
    event.uChar.UnicodeChar = character;
    return event;
}

// Windows reports AltGr as these two bits together, so a letter typed with it must not be taken
// for a Ctrl or Alt combination.
constexpr DWORD ALT_GR = RIGHT_ALT_PRESSED | LEFT_CTRL_PRESSED;

// The press that can open an Alt code; its record already carries the Alt bit.
KEY_EVENT_RECORD altDown() {
    return press(VK_MENU, 0, 1, TRUE, LEFT_ALT_PRESSED);
}

// A key pressed with the left Alt held.
KEY_EVENT_RECORD alt(WORD virtualKey, DWORD more = 0) {
    // `more` adds state bits. ENHANCED_KEY marks the separate arrow keys: without it, an arrow
    // pressed with Alt alone is a keypad key and counts as a digit of an Alt code.
    return press(virtualKey, 0, 1, TRUE, LEFT_ALT_PRESSED | more);
}

// `name` also becomes part of the test's name, where GoogleTest takes letters, digits and
// underscores but no spaces.
struct KeysCase {
    const char* name;
    std::vector<KEY_EVENT_RECORD> events;
    std::vector<std::string> keys;
};

// GoogleTest finds this overload through the argument's namespace and shows the case's name
// instead of the struct's raw bytes.
void PrintTo(const KeysCase& c, std::ostream* os) {
    *os << c.name;
}

class ConsoleKeyEvents : public testing::TestWithParam<KeysCase> {};

// The console's events must give the very keys a terminal's bytes give, for
// the editor knows only those.
TEST_P(ConsoleKeyEvents, BecomeTheEditorsKeys) {
    // One decoder serves the whole case because it carries state between records, such as the
    // first half of a surrogate pair.
    KeyEventDecoder decoder;
    std::vector<std::string> keys;
    for (const auto& event : GetParam().events) {
        // One record may give no key, one, or several: a repeat count of 3 on Backspace gives
        // three.
        for (auto& key : decoder.keysOf(event)) {
            keys.push_back(key);
        }
    }
    EXPECT_EQ(keys, GetParam().keys);
}

// The halves D83D and DE00 join as 0x10000 + 0x3D * 0x400 + 0x200 = 0x1F600, one key of four UTF-8
// bytes. With NumLock off, Insert, Down, Down and Left are the keypad's 0, 2, 2 and 4, and 224 is
// 0xE0, "à". That letter comes on the release of Alt, so a release of Alt with a character types,
// while the other releases give nothing. Ctrl-Z gives the same byte as Ctrl-D.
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
        KeysCase{"AKeyHeldDownRepeats", {press(VK_BACK, L'\b', 3)}, {"\b", "\b", "\b"}},
        // Alt+0224 on the keypad, NumLock on: its digits as the keypad's.
        KeysCase{"AnAltCodeWithNumLockOn",
                 {press('N', L'n'), altDown(), alt(VK_NUMPAD0), alt(VK_NUMPAD2), alt(VK_NUMPAD2),
                  alt(VK_NUMPAD4), press(VK_MENU, L'\u00e0', 1, FALSE)},
                 {"n", "à"}},
        // NumLock off: the same keys come as Insert, Down, Down and Left.
        KeysCase{"AnAltCodeWithNumLockOff",
                 {press('N', L'n'), altDown(), alt(VK_INSERT), alt(VK_DOWN), alt(VK_DOWN),
                  alt(VK_LEFT), press(VK_LEFT, 0, 1, FALSE, LEFT_ALT_PRESSED),
                  press(VK_MENU, L'\u00e0', 1, FALSE)},
                 {"n", "à"}},
        // The arrows of their own, Alt held or not, and Ctrl+Alt, are moves.
        KeysCase{"ArrowsWithAltAreStillArrows",
                 {alt(VK_LEFT, ENHANCED_KEY), press(VK_LEFT, 0, 1, TRUE, ENHANCED_KEY),
                  press(VK_LEFT, 0, 1, TRUE, LEFT_ALT_PRESSED | LEFT_CTRL_PRESSED)},
                 {"\x1b[D", "\x1b[D", "\x1b[D"}},
        // AltGr is Ctrl and the right Alt: its letters are typed as they come.
        KeysCase{"AltGrLetters",
                 {press(VK_CONTROL, 0, 1, TRUE, ALT_GR), press(VK_MENU, 0, 1, TRUE, ALT_GR),
                  press('E', L'\u20ac', 1, TRUE, ALT_GR), press(VK_OEM_1, L'[', 1, TRUE, ALT_GR),
                  press(VK_OEM_7, L'#', 1, TRUE, ALT_GR), press(VK_MENU, 0, 1, FALSE, ALT_GR)},
                 {"€", "[", "#"}},
        KeysCase{"ReleasesOfEveryKindAreNoKeys",
                 {press(VK_BACK, L'\b', 1, FALSE), press(VK_RETURN, L'\r', 1, FALSE),
                  press(VK_LEFT, 0, 1, FALSE), press(VK_ESCAPE, L'\x1b', 1, FALSE),
                  press(VK_MENU, 0, 1, FALSE)},
                 {}}),
    [](const auto& info) { return info.param.name; });

} // namespace
} // namespace bosco
