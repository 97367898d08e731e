#pragma once

#include <string>
#include <string_view>

// Which typed characters reach the game: every one but the control
// characters, which would reach the screen raw. The page applies the same
// rule in its own script (web/page.js), and its test holds the two together.
namespace bosco {

// A C0 control character but the tab, DEL, or a C1 control character.
bool isControlCharacter(std::string_view character);

// A key that goes into a typed entry as it stands: exactly one character,
// ASCII or any other UTF-8 letter or sign, and no control character. An
// escape sequence or a byte that begins no character is a key, not text.
bool isTypedCharacter(std::string_view key);

// Drops the control characters from a typed line; a byte that begins no
// character stays. The bytes on either side of a dropped one never come
// together as a control character.
void dropControlCharacters(std::string& line);

} // namespace bosco
