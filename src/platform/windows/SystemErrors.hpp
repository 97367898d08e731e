#pragma once

#include <string>

#include <windows.h>

namespace bosco {

// Why a call of the system failed, in Italian, for a Windows error: the
// common ones in words, any other by its number.
std::string reasonForError(DWORD error);

// The errno value by which the shared code reports a failed write.
int errnoFor(DWORD error);

} // namespace bosco
