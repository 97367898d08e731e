#pragma once

// What the console's ending events (Ctrl-C or Ctrl-Break sent to the
// program, the window closed, the session ending) undo before the system
// ends the program: the console's modes, and a file being written that
// nobody must find afterwards. The handler runs on a thread of its own.
#include <windows.h>

namespace bosco::ending {

// Installs the handler, for the program's whole life.
void watch();

// The handler: TRUE when the game takes the event (a Ctrl-C sent to it),
// FALSE once the console is given back, so that the system's own handling
// ends the program (Ctrl-Break, the window closed, the session ending).
BOOL WINAPI onConsoleEvent(DWORD event);

// How the handler gives the console its modes back; nullptr: nothing to see
// to.
void restoreConsoleWith(void (*restore)());

// How a Ctrl-C sent to the program (rather than typed, which the console
// reads as a key) reaches the game instead of ending it at once: the
// console puts the key among what is typed, so the game ends as for a Ctrl-C
// typed. nullptr: the program ends at once.
void interruptWith(void (*interrupt)());

// The file the handler removes, nullptr for none. The text stays where it is
// until it is taken back with nullptr.
void removeOnEnd(const wchar_t* path);

} // namespace bosco::ending
