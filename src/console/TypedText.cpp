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
    std::string kept;
    kept.reserve(line.size());
    for (std::string_view rest = line; !rest.empty();) {
        const auto character = rest.substr(0, characterBytes(rest));
        rest.remove_prefix(character.size());
        if (isControlCharacter(character)) {
            continue;
        }
        kept += character;
        // A lead byte kept before a dropped character, and a stray byte after it.
        if (kept.size() >= 2 &&
            isControlCharacter(std::string_view(kept).substr(kept.size() - 2))) {
            kept.resize(kept.size() - 2);
        }
    }
    line = std::move(kept);
}

} // namespace bosco
