#pragma once

#include <signal.h>

// What a signal that ends the program undoes first: the terminal's settings
// and a file being written that nobody must find afterwards. The handler
// does only what is safe in a signal handler (the terminal's restore and an
// unlink) and then ends the process with the very signal it caught, so that
// whoever started the program learns how it ended.
namespace bosco::ending {

// While one lives (they nest), every signal whose default action ends the
// process is caught, the real-time ones too, but for those that were not at
// their default when it was made: a program started under nohup, or after
// trap '' INT, keeps them ignored, and a handler found in place (a fuzzer's,
// say) stays in place.
class Watch {
public:
    Watch();
    ~Watch();
    Watch(const Watch&) = delete;
    Watch& operator=(const Watch&) = delete;
};

// While one lives, the ending signals wait; one that came meanwhile ends the
// program as soon as it is gone.
class Deferred {
public:
    Deferred();
    ~Deferred();
    Deferred(const Deferred&) = delete;
    Deferred& operator=(const Deferred&) = delete;

private:
    sigset_t previous_;
};

// While one lives, a write past the file-size limit fails (EFBIG) instead of
// ending the program with SIGXFSZ, which is ignored meanwhile.
class SizeLimitFailsWrites {
public:
    SizeLimitFailsWrites();
    ~SizeLimitFailsWrites();
    SizeLimitFailsWrites(const SizeLimitFailsWrites&) = delete;
    SizeLimitFailsWrites& operator=(const SizeLimitFailsWrites&) = delete;

private:
    struct sigaction previous_;
};

// Whether the process has a file-size limit (`ulimit -f`), as it had when
// first asked: without one, no write of its own can bring SIGXFSZ.
bool fileSizeLimited();

// How the handler gives the terminal its settings back; the function must be
// safe in a signal handler itself. nullptr: no terminal to see to.
void restoreTerminalWith(void (*restore)());

// The file the handler removes, `name` in the directory open as `directory`;
// nullptr for none. The text stays where it is until it is taken back with
// nullptr.
void removeOnEnd(int directory, const char* name);

// Whether a watch takes `signal`: one whose default action ends the process
// and that can be caught. Those sent from outside, the timers' and the
// limits', those of a crash and the real-time ones all end it; the few just
// below SIGRTMIN belong to the C library itself, which turns away any
// attempt to catch or block them.
bool isEnding(int signal);

// Installs `action` for `signal` unless the signal is ignored now, keeping
// what was there in `previous`; false when it was left ignored.
bool catchUnlessIgnored(int signal, const struct sigaction& action, struct sigaction& previous);

} // namespace bosco::ending
