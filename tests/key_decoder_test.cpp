/*
 * Checks how KeyDecoder cuts raw terminal bytes into keys. Each case goes through decodeAll, which
 * replays its bursts and collects keys until the decoder reports the end of input, and the
 * resulting list must match exactly.
 */
#include "platform/posix/KeyDecoder.hpp"

#include "KeyboardSupport.hpp"

#include <gtest/gtest.h>

namespace bosco {
namespace {

std::vector<std::string> decodeAll(const std::vector<std::string>& bursts) {
    BurstSource source(bursts);
    KeyDecoder decoder(source);
    std::vector<std::string> keys;
    while (auto key = decoder.nextKey()) {
        keys.push_back(*key);
    }
    return keys;
}

struct DecodeCase {
    const char* name;
    // The break between two strings acts as a pause: "\x1b[" and "A" in separate bursts give two
    // keys, but one arrow key when together.
    std::vector<std::string> bursts;
    std::vector<std::string> keys;
};

// GoogleTest finds this by argument-dependent lookup and shows the case name instead of raw bytes.
void PrintTo(const DecodeCase& c, std::ostream* os) {
    *os << c.name;
}

class TerminalDecoding : public testing::TestWithParam<DecodeCase> {};

TEST_P(TerminalDecoding, SplitsBytesIntoKeys) {
    EXPECT_EQ(decodeAll(GetParam().bursts), GetParam().keys);
}

// Some literals are split because a hex escape takes in every hex digit after it, so "\xc3a" would
// be read as one escape. An unfinished sequence or letter becomes a key by itself, and the byte
// that interrupted it is decoded afresh.
INSTANTIATE_TEST_SUITE_P(
    Cases, TerminalDecoding,
    testing::Values(DecodeCase{"LettersOfAnyLengthAreOneKeyEach", {"aà€😀"}, {"a", "à", "€", "😀"}},
                    DecodeCase{"ArrowsAndFunctionKeys",
                               {"\x1b[A\x1bOD\x1bOP\x1b[11~\x1b[15;2~\x1b[[A"},
                               {"\x1b[A", "\x1bOD", "\x1bOP", "\x1b[11~", "\x1b[15;2~", "\x1b[[A"}},
                    DecodeCase{"LoneEscBeforeALetter", {"\x1b", "["}, {"\x1b", "["}},
                    DecodeCase{"AltLetterIsOneKey",
                               {"\x1b"
                                "a",
                                "b"},
                               {"\x1b"
                                "a",
                                "b"}},
                    DecodeCase{"EscAtTheEndOfInput", {"x\x1b"}, {"x", "\x1b"}},
                    DecodeCase{"SequenceCutByAControlByte", {"\x1b[1\ra"}, {"\x1b[1", "\r", "a"}},
                    DecodeCase{"SequenceCutByAPause", {"\x1b[", "A"}, {"\x1b[", "A"}},
                    DecodeCase{"BrokenLetterGivesUpItsNextByte",
                               {"\xc3"
                                "a\xe2\x82",
                                "b"},
                               {"\xc3", "a", "\xe2\x82", "b"}},
                    DecodeCase{
                        "ControlBytesAreKeys", {"\x03\x04\x7f\r"}, {"\x03", "\x04", "\x7f", "\r"}}),
    [](const auto& info) { return info.param.name; });

} // namespace
} // namespace bosco
