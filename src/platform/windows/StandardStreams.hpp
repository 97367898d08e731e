#pragma once

#include <string_view>

#include <windows.h>

namespace bosco {

// A handle of the console itself, rather than a pipe, a file or nothing.
bool isConsole(HANDLE handle);

// Writes every byte to the handle: a console gets them as UTF-16, so the
// console's code page does not matter; a file or a pipe gets them as they
// are.
// False when the handle takes no more.
bool writeAll(HANDLE handle, std::string_view bytes);

} // namespace bosco
