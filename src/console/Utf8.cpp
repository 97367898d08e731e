/*
 * Cuts text into characters and never rejects any: characterBytes sizes the first one from its
 * lead byte, and the count and the prefix walk on by that size.
 */
#include "console/Utf8.hpp"

namespace bosco {

std::size_t utf8Length(unsigned char lead) {
    if (lead >= 0xF0 && lead < 0xF8) {
        return 4;
    }
    if (lead >= 0xE0 && lead < 0xF0) {
        return 3;
    }
    if (lead >= 0xC0 && lead < 0xE0) {
        return 2;
    }
    return 1;
}

std::size_t characterBytes(std::string_view text) {
    if (text.empty()) {
        return 0;
    }
    const std::size_t length = utf8Length(static_cast<unsigned char>(text[0]));
    // A character cut short counts one byte, so a lone C3 is one character.
    if (length > text.size()) {
        return 1;
    }
    for (std::size_t i = 1; i < length; ++i) {
        if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) {
            return 1;
        }
    }
    return length;
}

std::size_t characterCount(std::string_view text) {
    std::size_t count = 0;
    while (!text.empty()) {
        text.remove_prefix(characterBytes(text));
        ++count;
    }
    return count;
}

std::size_t prefixBytes(std::string_view text, std::size_t characters) {
    std::size_t bytes = 0;
    // Each step is at least one byte; a shorter text gives its whole length.
    while (characters-- > 0 && bytes < text.size()) {
        bytes += characterBytes(text.substr(bytes));
    }
    return bytes;
}

} // namespace bosco
