#include "platform/terminal/Terminate.hpp"

#include <cstdio>
#include <cstdlib>
#include <exception>

namespace bosco {

void sayWhatWasThrownAndAbort() noexcept {
    const char* what = "nessuna eccezione in corso";
    if (const auto thrown = std::current_exception()) {
        try {
            std::rethrow_exception(thrown);
        } catch (const std::exception& exception) {
            what = exception.what();
        } catch (...) {
            what = "un'eccezione di tipo sconosciuto";
        }
    }
    std::fputs("bosco: errore interno: ", stderr);
    std::fputs(what, stderr);
    std::fputs("\n", stderr);
    std::abort();
}

} // namespace bosco

// g++'s runtime starts with its verbose handler, which names the type thrown
// through the demangler: 49 KB of the static link on Linux, 55 KB on
// Windows, for a game that catches everything it throws. Defined here, in an
// object linked straight into the program, the handler of that name is this
// one, and the runtime's own, with the demangler, stays out of the link; a
// shared libstdc++ finds this one first too. std::set_terminate is not
// called: it falls back on the verbose handler when given none, so calling
// it would keep that one in. Another C++ runtime's handler has another name
// and is left as it is.
namespace __gnu_cxx {
void __verbose_terminate_handler() {
    bosco::sayWhatWasThrownAndAbort();
}
} // namespace __gnu_cxx
