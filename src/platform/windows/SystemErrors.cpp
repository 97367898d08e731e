/*
 * Turns Windows error numbers into an Italian phrase that ends a longer message, or into an errno
 * value for the shared code. Both functions are plain switches without state, so a caller takes
 * GetLastError() before another system call can change it.
 */
#include "platform/windows/SystemErrors.hpp"

#include <cerrno>

namespace bosco {

std::string reasonForError(DWORD error) {
    switch (error) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_DRIVE:
    case ERROR_BAD_NETPATH:
        return "non esiste";
    case ERROR_DIRECTORY:
        return "non è una cartella";
    case ERROR_ACCESS_DENIED:
        return "accesso negato";
    case ERROR_INVALID_NAME:
        return "il nome non è valido";
    case ERROR_FILENAME_EXCED_RANGE:
        return "nome troppo lungo";
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
        return "spazio esaurito";
    case ERROR_WRITE_PROTECT:
        return "il disco è di sola lettura";
    case ERROR_BROKEN_PIPE:
    case ERROR_NO_DATA:
        return "chi leggeva ha chiuso";
    // Error 32 gives "errore di Windows n. 32". The text is never empty, because playIn returns an
    // empty one for success.
    default:
        return "errore di Windows n. " + std::to_string(error);
    }
}

int errnoFor(DWORD error) {
    switch (error) {
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
        return ENOSPC;
    case ERROR_BROKEN_PIPE:
    case ERROR_NO_DATA:
        return EPIPE;
    case ERROR_INVALID_HANDLE:
        return EBADF;
    default:
        return EIO;
    }
}

} // namespace bosco
