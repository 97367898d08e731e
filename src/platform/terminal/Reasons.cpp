/*
 * Turns an errno value into an Italian phrase by searching a fixed table from the top, with a
 * numbered text for a value that has no row.
 */
#include "platform/terminal/Reasons.hpp"

#include <cerrno>

namespace bosco {

namespace {

struct Reason {
    int error;
    // Points at a string literal, so the table owns no memory; reasonFor copies the text into the
    // string it returns.
    const char* text;
};

// The errors a folder, a save or an output stream meets in practice.
constexpr Reason REASONS[] = {
    {ENOENT, "non esiste"},
    {ENOTDIR, "non è una cartella"},
    {EISDIR, "è una cartella"},
    {EACCES, "accesso negato"},
    {EPERM, "operazione non permessa"},
    {EEXIST, "esiste già"},
    {ENAMETOOLONG, "nome troppo lungo"},
    {ELOOP, "troppi collegamenti simbolici"},
    {ENOSPC, "spazio esaurito"},
    {EROFS, "il disco è di sola lettura"},
    {EFBIG, "file troppo grande"},
    {EIO, "errore del dispositivo"},
    {EBADF, "descrittore di file non valido"},
    {EPIPE, "chi leggeva ha chiuso"},
    {ENOMEM, "memoria esaurita"},
    {EMFILE, "troppi file aperti"},
    {ENFILE, "troppi file aperti nel sistema"},
    {EBUSY, "risorsa occupata"},
    {EINVAL, "argomento non valido"},
    {ENXIO, "dispositivo inesistente"},
    {ENODEV, "dispositivo inesistente"},
};

} // namespace

std::string reasonFor(int error) {
    for (const auto& reason : REASONS) {
        if (reason.error == error) {
            return reason.text;
        }
    }
    // The result is never empty: 0, which has no row, gives "errore di sistema n. 0".
    return "errore di sistema n. " + std::to_string(error);
}

} // namespace bosco
