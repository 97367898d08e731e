#include "platform/terminal/CommandLine.hpp"

#include <gtest/gtest.h>

#include <string>

namespace bosco {
namespace {

std::string repeated(std::string_view text, std::size_t times) {
    std::string result;
    for (std::size_t i = 0; i < times; ++i) {
        result += text;
    }
    return result;
}

// A value of the command line or of the environment in a diagnostic: what
// a terminal would obey or turn around is shown byte by byte, any other
// character as it is, and a value past the bound ends in an ellipsis.
TEST(Shown, EscapesWhatATerminalWouldObeyAndCutsAnOverlongValue) {
    const struct {
        const char* name;
        std::string text;
        std::string escaped;
    } cases[] = {
        {"plain text and accents", "Caffè/bosco", "Caffè/bosco"},
        {"a character of four bytes", "\xf0\x9f\x8c\xb2", "\xf0\x9f\x8c\xb2"},
        {"C0 controls", "a\x1b[2J\x07\rb", "a\\x1b[2J\\x07\\x0db"},
        {"line end and tab", "a\nb\tc", "a\\nb\\tc"},
        {"DEL",
         "a\x7f"
         "b",
         "a\\x7fb"},
        {"a raw C1 byte",
         "a\x9b"
         "31m",
         "a\\x9b31m"},
        {"C1 as UTF-8",
         "a\xc2\x9b"
         "b\xc2\x85",
         "a\\xc2\\x9bb\\xc2\\x85"},
        {"the first character past C1", "\xc2\xa0", "\xc2\xa0"},
        {"right-to-left override", "gioco\xe2\x80\xaetxt.exe", "gioco\\xe2\\x80\\xaetxt.exe"},
        {"embeddings and overrides", "\xe2\x80\xaa\xe2\x80\xab\xe2\x80\xac\xe2\x80\xad",
         "\\xe2\\x80\\xaa\\xe2\\x80\\xab\\xe2\\x80\\xac\\xe2\\x80\\xad"},
        {"isolates", "\xe2\x81\xa6\xe2\x81\xa7\xe2\x81\xa8\xe2\x81\xa9",
         "\\xe2\\x81\\xa6\\xe2\\x81\\xa7\\xe2\\x81\\xa8\\xe2\\x81\\xa9"},
        {"marks", "\xe2\x80\x8e\xe2\x80\x8f\xd8\x9c", "\\xe2\\x80\\x8e\\xe2\\x80\\x8f\\xd8\\x9c"},
        // Beside the bidirectional ones, and no business of a terminal's.
        {"their neighbours", "\xe2\x80\x8d\xe2\x80\xa9\xe2\x80\xaf\xe2\x81\xa5\xd8\x9b",
         "\xe2\x80\x8d\xe2\x80\xa9\xe2\x80\xaf\xe2\x81\xa5\xd8\x9b"},
        {"a stray continuation byte",
         "a\x80"
         "b",
         "a\\x80b"},
        {"a Latin-1 byte", "caff\xe8", "caff\\xe8"},
        {"a sequence cut short", "a\xe2\x80", "a\\xe2\\x80"},
        {"an overlong form of a slash", "\xc0\xaf", "\\xc0\\xaf"},
        {"an overlong form of CSI", "\xe0\x82\x9b", "\\xe0\\x82\\x9b"},
        {"a surrogate", "\xed\xa0\x80", "\\xed\\xa0\\x80"},
        {"past the last code point", "\xf4\x90\x80\x80", "\\xf4\\x90\\x80\\x80"},
        {"at the bound", std::string(512, 'a'), std::string(512, 'a')},
        {"one past the bound", std::string(513, 'a'), std::string(512, 'a') + "…"},
        {"a 120 KB value", std::string(120 * 1024, 'a'), std::string(512, 'a') + "…"},
        // The bound counts characters, not bytes.
        {"wide characters at the bound", repeated("è", 512), repeated("è", 512)},
        {"wide characters past it", repeated("è", 513), repeated("è", 512) + "…"},
        // An escape is shown whole or not at all.
        {"an escape across the bound", std::string(510, 'a') + "\x1b", std::string(510, 'a') + "…"},
        {"an escape that ends at the bound", std::string(508, 'a') + "\x1b",
         std::string(508, 'a') + "\\x1b"},
        {"nothing", "", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(shown(c.text), c.escaped) << c.name;
    }
}

} // namespace
} // namespace bosco
