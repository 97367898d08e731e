#include "platform/terminal/Terminate.hpp"

#include <gtest/gtest.h>

#include <csignal>
#include <exception>
#include <ostream>
#include <stdexcept>
#include <string>
#include <version>

namespace bosco {
namespace {

// An exception that escapes, or nothing at all: one line on standard error
// that says what, and the program ends by SIGABRT, as the runtime's own
// handler would end it.
struct EscapeCase {
    const char* name;
    void (*escape)();
    std::string said;
};

[[noreturn]] void throwFrom(void (*thrower)()) noexcept {
    thrower();
    std::abort();
}

const EscapeCase ESCAPES[] = {
    {"AStandardException",
     [] { throwFrom([] { throw std::runtime_error("la lanterna si è spenta"); }); },
     "bosco: errore interno: la lanterna si è spenta\n"},
    {"SomethingElse", [] { throwFrom([] { throw 42; }); },
     "bosco: errore interno: un'eccezione di tipo sconosciuto\n"},
    {"NothingThrown", [] { std::terminate(); },
     "bosco: errore interno: nessuna eccezione in corso\n"},
};

// g++'s runtime starts with the game's handler, as the game does, shared or
// linked in (scripts/footprint checks that the runtime's own is not in the
// static link); another runtime is given it, so the cases hold for both.
void useTheGamesHandler() {
#ifndef __GLIBCXX__
    std::set_terminate(sayWhatWasThrownAndAbort);
#endif
}

void PrintTo(const EscapeCase& c, std::ostream* os) {
    *os << c.name;
}

class Escape : public testing::TestWithParam<EscapeCase> {};

TEST_P(Escape, SaysWhatInOneLineAndAborts) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            useTheGamesHandler();
            GetParam().escape();
        },
        testing::KilledBySignal(SIGABRT), testing::Eq(GetParam().said));
}

INSTANTIATE_TEST_SUITE_P(Cases, Escape, testing::ValuesIn(ESCAPES),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace bosco
