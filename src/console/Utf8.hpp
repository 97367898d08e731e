#pragma once

#include <cstddef>
#include <string_view>

// Text is UTF-8 everywhere, and a column is a character (a code point). A
// byte that begins no valid character counts as one character of its own.
namespace bosco {

// How many bytes a UTF-8 character with this lead byte claims to have: 1 for
// ASCII and for any byte that cannot lead one.
std::size_t utf8Length(unsigned char lead);
// The length in bytes of the UTF-8 character that starts `text`.
std::size_t characterBytes(std::string_view text);
// The number of characters of a text.
std::size_t characterCount(std::string_view text);
// The length in bytes of the first `characters` characters of `text`.
std::size_t prefixBytes(std::string_view text, std::size_t characters);

} // namespace bosco
