#include "console/TypedText.hpp"

#include "console/Utf8.hpp"

namespace bosco {

bool isControlCharacter(std::string_view character) {
    if (character.size() == 1) {
        const auto byte = static_cast<unsigned char>(character[0]);
        return (byte < 0x20 && byte != '\t') || byte == 0x7F;
    }
    // C2 80 to C2 9F.
    return character.size() == 2 && static_cast<unsigned char>(character[0]) == 0xC2 &&
           (static_cast<unsigned char>(character[1]) & 0xE0) == 0x80;
}

bool isTypedCharacter(std::string_view key) {
    if (key.empty() || characterBytes(key) != key.size() || isControlCharacter(key)) {
        return false;
    }
    // C0 and C1 would lead overlong forms; past F4 lies nothing Unicode defines.
    const auto lead = static_cast<unsigned char>(key[0]);
    return key.size() == 1 ? lead < 0x80 : lead >= 0xC2 && lead <= 0xF4;
}

void dropControlCharacters(std::string& line) {
    // Byte by byte, kept bytes written back over the line: a C0 character or
    // DEL is one byte, and a C1 character's lead is taken back when its second
    // byte comes, so no C1 character forms from the bytes around a dropped one.
    std::size_t kept = 0;
    for (const char c : line) {
        if (isControlCharacter(std::string_view(&c, 1))) {
            continue;
        }
        line[kept++] = c;
        if (kept >= 2 && isControlCharacter(std::string_view(line).substr(kept - 2, 2))) {
            kept -= 2;
        }
    }
    line.resize(kept);
}

} // namespace bosco
