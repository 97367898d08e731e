/*
 * Turns the error codes of failed Windows calls into two forms: a short Italian phrase for the
 * player, and an errno value for code that knows nothing of Windows. Both are plain switches
 * without state, so the caller reads GetLastError itself, before another call can change it.
 */
#include "platform/windows/SystemErrors.hpp"

#include <cerrno>

namespace bosco {

// Never returns an empty text: playInFolder passes the result on, and there an empty string means
// success. The phrases have no capital or full stop, since callers put them after a colon.
std::string reasonForError(DWORD error) {
    switch (error) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_DRIVE:
    case ERROR_BAD_NETPATH:
    case ERROR_BAD_NET_NAME:
        return "non esiste";
    case ERROR_DIRECTORY:
        return "non è una cartella";
    case ERROR_ACCESS_DENIED:
    case ERROR_PRIVILEGE_NOT_HELD:
        return "accesso negato";
    case ERROR_INVALID_NAME:
    case ERROR_BAD_PATHNAME:
        return "il nome non è valido";
    case ERROR_FILENAME_EXCED_RANGE:
        return "nome troppo lungo";
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
        return "spazio esaurito";
    case ERROR_WRITE_PROTECT:
        return "il disco è di sola lettura";
    case ERROR_NOT_READY:
        return "l'unità non è pronta";
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
        return "è in uso da un altro programma";
    case ERROR_NETWORK_UNREACHABLE:
    case ERROR_UNEXP_NET_ERR:
    case ERROR_NETNAME_DELETED:
    case ERROR_DEV_NOT_EXIST:
        return "la rete non risponde";
    case ERROR_CANT_RESOLVE_FILENAME:
        return "troppi collegamenti uno dentro l'altro";
    case ERROR_NOT_ENOUGH_MEMORY:
    case ERROR_OUTOFMEMORY:
        return "memoria esaurita";
    case ERROR_CRC:
    case ERROR_FILE_CORRUPT:
    case ERROR_DISK_CORRUPT:
    case ERROR_IO_DEVICE:
        return "errore del disco";
    case ERROR_INVALID_HANDLE:
    case ERROR_NOT_SUPPORTED:
    case ERROR_INVALID_FUNCTION:
        return "non si può usare così";
    case ERROR_BROKEN_PIPE:
    // Windows may give either code when the reading end of a pipe is closed.
    case ERROR_NO_DATA:
        return "chi leggeva ha chiuso";
    default:
        // Error 1460, for example, gives "errore di sistema n. 1460".
        return "errore di sistema n. " + std::to_string(error);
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
        // Never 0, so WindowsHost::print always leaves a real error in errno.
        return EIO;
    }
}

} // namespace bosco
