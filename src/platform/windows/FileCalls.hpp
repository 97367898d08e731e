#pragma once

#include <windows.h>

namespace bosco {

// A seam for the tests: the two calls that make a save durable and put it in
// place, FlushFileBuffers and MoveFileExW in the game. A test stands in to
// see what is asked of them, or to make them fail for a while as a file held
// open by another program does.
extern BOOL(WINAPI* flushFile)(HANDLE file);
extern BOOL(WINAPI* moveFile)(const wchar_t* from, const wchar_t* to, DWORD flags);

// Whether a reparse point is a link to somewhere else (a symbolic link, a
// junction, a mount point) rather than a file or folder that a driver keeps
// in its own way, as OneDrive's files that stay in the cloud until read.
bool isLinkTag(DWORD reparseTag);

// How long a save or a restore waits for another game or another program
// that holds the file for a moment, in milliseconds.
inline constexpr ULONGLONG FILE_PATIENCE_MS = 2000;

} // namespace bosco
