#include "console/FileServices.hpp"
#include "platform/posix/Descriptors.hpp"
#include "platform/posix/EndingSignals.hpp"
#include "platform/posix/FileCalls.hpp"
#include "platform/posix/FileSync.hpp"
#include "platform/posix/PathLooks.hpp"
#include "platform/posix/PathWalk.hpp"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <ctime>
#include <string>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace bosco {

int (*syncFile)(int fd) = ::fsync;

namespace {

int openatItself(int directory, const char* name, int flags, mode_t mode) {
    return ::openat(directory, name, flags, mode);
}

} // namespace

int (*openFile)(int directory, const char* name, int flags, mode_t mode) = openatItself;

namespace {

// How often a save or a restore looks again when another game replaced the
// file between two of its steps: each try takes microseconds on a local
// disk, and another game's save would have to land inside every one of them;
// on a slow network or FUSE folder the waits between tries (below) let games
// that keep meeting fall out of step.
constexpr int TRIES = 100;

bool sameFile(const struct stat& one, const struct stat& other) {
    return one.st_dev == other.st_dev && one.st_ino == other.st_ino;
}

// What `name` in `directory` is, a link not followed: looked at as the path
// walk looks at each name.
bool lookAt(int directory, const char* name, struct stat& info) {
    walking::Look look;
    if (!walking::lookAt(directory, name, look)) {
        return false;
    }
    info = look.info;
    return true;
}

// What a look at a name answers when another game's rename landed between
// two steps: the name is gone for a moment (ENOENT), or a network or FUSE
// file system finds that the file it had looked up is no longer there
// (ESTALE, or ENOENT for the file itself). Another look finds the new file.
bool replacedMeanwhile(int error) {
    return error == ENOENT || error == ESTALE;
}

// The kernel's rule for a file in a directory where anyone may add a name but
// only its owner may take it away, as /tmp (fs.protected_regular): another
// user's file there is not opened to be written, but for the directory
// owner's. Whoever made it could read it, replace it or take it away at any
// time, and so choose what a restore reads. Only both bits at once make such
// a directory: a sticky one that only its group may write (1770), or one
// that anyone may write but that is not sticky (0777), is shared by whoever
// may write in it anyway, and there a plain write goes through.
bool isSomeoneElsesInASharedDirectory(const PathEnd& end) {
    struct stat directory {};
    if (::fstat(end.directory.get(), &directory) != 0) {
        return true;
    }
    const bool shared = (directory.st_mode & (S_ISVTX | S_IWOTH)) == (S_ISVTX | S_IWOTH);
    return shared && end.info.st_uid != ::geteuid() && end.info.st_uid != directory.st_uid;
}

// Some network and FUSE file systems cannot sync a directory, and answer
// EINVAL or ENOTSUP: there the names are as durable as the file system makes
// them, and nothing more can be done. Any other failure (EIO above all) may
// have lost the new name, and the save has not been made.
bool syncDirectory(int fd) {
    return syncFile(fd) == 0 || errno == EINVAL || errno == ENOTSUP;
}

// The umask, which can only be read by setting it: set back at once, which is
// safe since the game runs one thread.
mode_t currentUmask() {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return mask;
}

// The names a save gives its new file while it is not yet in place: short,
// so that a target of any length the system allows can be saved, and of one
// form, so that a later save can find those that a killed game left. A save
// tries first a few names drawn from its target's name, the same in every
// game, and the next save to that target looks at those few names for what
// a killed game or a power cut left, instead of reading the whole folder;
// two games saving at once take two of them. Only more games than that at
// once draw names at random, which the first save of a later run finds.
constexpr char TEMPORARY_PREFIX[] = ".bosco-";
constexpr std::size_t TEMPORARY_NAME_SIZE = sizeof TEMPORARY_PREFIX - 1 + 8;
constexpr unsigned KNOWN_NAMES = 16;

std::string temporaryName(std::uint32_t bits) {
    std::string name = TEMPORARY_PREFIX;
    for (int digit = 0; digit < 8; ++digit, bits >>= 4) {
        name += "0123456789abcdef"[bits & 0xF];
    }
    return name;
}

// Bits that differ from one call to the next and from one game to another.
std::uint32_t randomBits() {
    static_assert(sizeof(unsigned) >= 4);
    static unsigned calls = 0;
    const auto now = static_cast<unsigned long long>(
        std::chrono::steady_clock::now().time_since_epoch().count());
    return static_cast<std::uint32_t>(now ^ (now >> 32)) ^ (++calls * 0x9E3779B9u);
}

// Before the `tries`th look at a file that another game's save replaced in
// the middle of the last one: none before the first, then a wait of up to
// 20 microseconds times 2 to the number of tries (5 ms at most), drawn at
// random, so that games that keep meeting on a slow network or FUSE folder
// fall out of step.
void waitBeforeTry(int tries) {
    if (tries > 0) {
        const timespec wait{0,
                            static_cast<long>(randomBits() % (1u << std::min(tries, 8))) * 20000};
        ::nanosleep(&wait, nullptr);
    }
}

// The `n`th name a save to `target` tries: FNV-1a of the target's name and
// `n`, which every build of the game computes alike, for the known ones.
std::string nthTemporaryName(const std::string& target, unsigned n) {
    if (n >= KNOWN_NAMES) {
        return temporaryName(randomBits());
    }
    std::uint32_t hash = 2166136261u;
    for (const char byte : target) {
        hash = (hash ^ static_cast<unsigned char>(byte)) * 16777619u;
    }
    return temporaryName((hash ^ n) * 16777619u);
}

bool isTemporaryName(const std::string& name) {
    return name.size() == TEMPORARY_NAME_SIZE && name.starts_with(TEMPORARY_PREFIX);
}

// The temporary names of earlier versions of the game: the target's own name
// and six random characters after ".tmp". They held no lock, so only one
// that nobody has written for a while is taken for a leftover.
bool isEarlierTemporaryName(const std::string& name, const std::string& target) {
    return name.size() == target.size() + 10 && name.starts_with(target) &&
           name.compare(target.size(), 4, ".tmp") == 0;
}
constexpr time_t SETTLED_SECONDS = 60;

bool untouchedFor(const struct stat& info, time_t seconds) {
    timespec now{};
    return ::clock_gettime(CLOCK_REALTIME, &now) == 0 && info.st_mtime <= now.tv_sec - seconds;
}

// Removes `name` in `directory` when it is a file that a save of the player
// left: the player's own plain file that no game holds, and with `settled`
// one left alone for a while too.
void removeIfLeft(int directory, const char* name, bool settled = false) {
    struct stat info {};
    if (!lookAt(directory, name, info) || !S_ISREG(info.st_mode) ||
        info.st_uid != ::geteuid() || (settled && !untouchedFor(info, SETTLED_SECONDS))) {
        return;
    }
    // Locked as its maker locks it, so that of several games that find it at
    // once one alone removes it: another, after it, would remove by that
    // name whatever file a new save has made there meanwhile.
    const FileDescriptor file(
        ::openat(directory, name, O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    struct stat opened {};
    if (!file.valid() || ::fstat(file.get(), &opened) != 0 || !sameFile(opened, info) ||
        !files::lockWhole(file.get(), true)) {
        return;
    }
    // Still that file under that name: no game holds it, none will.
    struct stat now {};
    if (lookAt(directory, name, now) && sameFile(now, opened)) {
        ::unlinkat(directory, name, 0);
    }
}

// What the earlier saves to `target` that were never finished left: a game
// that was killed, a power cut, also one right after an exchange, which
// leaves the old save under the temporary name. Only the known names are
// looked at; the whole folder is read once a run (below).
void removeLeftovers(int directory, const std::string& target) {
    for (unsigned n = 0; n < KNOWN_NAMES; ++n) {
        removeIfLeft(directory, nthTemporaryName(target, n).c_str());
    }
}

// Once a run, for the folder the game saves in, what no known name finds:
// the temporary files of earlier versions, and those of more games at once
// than there are known names. The folder stays open for the rest of the run,
// so that no other folder can come to have its identity.
int sweptDirectory = -1;

void sweepOnce(int directory, const std::string& target) {
    struct stat info {};
    struct stat last {};
    if (::fstat(directory, &info) != 0 ||
        (::fstat(sweptDirectory, &last) == 0 && sameFile(info, last))) {
        return;
    }
    if (sweptDirectory >= 0) {
        ::close(sweptDirectory);
    }
    sweptDirectory = ::fcntl(directory, F_DUPFD_CLOEXEC, 0);
    const FileDescriptor listing(::openat(directory, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!listing.valid()) {
        return;
    }
    struct Sweep {
        int directory;
        const std::string& target;
    } sweep{directory, target};
    files::forEachName(
        listing.get(),
        [](const char* name, void* context) {
            const auto& [directory, target] = *static_cast<Sweep*>(context);
            if (isTemporaryName(name)) {
                removeIfLeft(directory, name);
            } else if (isEarlierTemporaryName(name, target)) {
                removeIfLeft(directory, name, true);
            }
        },
        &sweep);
}

// Where the system allows it, a file with no name at all until it takes its
// place, so that nothing of it is left when the game is killed or the power
// fails; elsewhere a file of its own name beside the target. Either holds a
// lock for as long as it lives: a file of that name that nobody holds was
// left by a game that ended before its save did, and a later save removes it.
class TemporaryFile {
public:
    TemporaryFile(int directory, const std::string& target)
        : directory_(directory), target_(target) {
        file_.reset(files::openUnnamed(directory));
        if (file_.valid()) {
            files::lockWhole(file_.get(), true);
            ::fstat(file_.get(), &mine_);
            return;
        }
        // Not on this system or file system: a named file instead.
        if (errno != EOPNOTSUPP) {
            error_ = errno;
            return;
        }
        for (unsigned n = 0; n < KNOWN_NAMES + TRIES; ++n) {
            // Made and noted at one go, so that no signal comes in between.
            const ending::Deferred deferred;
            name_ = nthTemporaryName(target, n);
            file_.reset(openFile(directory, name_.c_str(),
                                 O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
            // Another game's save may have taken the new file for a leftover
            // before it was locked, and removed it already or be about to:
            // the file is that game's to remove, the name may soon be a
            // third game's, and another name is tried. Once locked and still
            // under its name, it is this save's alone.
            if (file_.valid() && files::lockWhole(file_.get(), true) &&
                ::fstat(file_.get(), &mine_) == 0 && holdsMine()) {
                ending::removeOnEnd(directory, name_.c_str());
                return;
            }
            if (!file_.valid() && errno != EEXIST) {
                break;
            }
            file_.reset(-1);
        }
        error_ = errno;
        name_.clear();
    }
    ~TemporaryFile() {
        if (!name_.empty() && holdsMine()) {
            ::unlinkat(directory_, name_.c_str(), 0);
        }
        ending::removeOnEnd(-1, nullptr);
    }
    TemporaryFile(const TemporaryFile&) = delete;
    TemporaryFile& operator=(const TemporaryFile&) = delete;

    bool made() const { return file_.valid(); }
    int fd() const { return file_.get(); }
    // Why it could not be made.
    int error() const { return error_; }

    // Writes `bytes` and makes them durable; only then does the file take
    // the place of `target`, and the directory is made durable too before
    // the save is done: whoever looks, even after a power cut, finds the
    // old text or the whole new one. EEXIST: the target, new when the save
    // began, has been made meanwhile.
    int replace(const std::string& target, bool targetIsNew, std::string_view bytes) {
        if (!writeAll(fd(), bytes) || syncFile(fd()) != 0) {
            return errno == EEXIST ? EIO : errno;
        }
        if (name_.empty() && targetIsNew) {
            // A new save goes straight under its name, or not at all.
            if (!giveName(target)) {
                return errno;
            }
        } else {
            if (name_.empty() && !nameForNow()) {
                return errno;
            }
            // Exchanged where the file system can, so that the old save
            // stays at hand under the temporary name until the new one is
            // durable.
            // The name is taken by its own file alone, unless a file system's
            // locks failed another game that took it for a leftover: then
            // the name may be a third game's by now, which is not to be
            // put in the target's place.
            if (!holdsMine()) {
                return ENOENT;
            }
            exchanged_ = exchangeFiles(directory_, name_.c_str(), directory_, target.c_str()) == 0;
            if (!exchanged_) {
                if (files::renameOnto(directory_, name_.c_str(), directory_, target.c_str()) != 0) {
                    return errno == EEXIST ? EIO : errno;
                }
                name_.clear();
                ending::removeOnEnd(-1, nullptr);
            }
        }
        FileDescriptor directory(::openat(directory_, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        if (!file_.close() || !directory.valid() || !syncDirectory(directory.get())) {
            takeBack(target, targetIsNew);
            return EIO;
        }
        if (exchanged_) {
            // The old save, now under the temporary name.
            ::unlinkat(directory_, name_.c_str(), 0);
            name_.clear();
            ending::removeOnEnd(-1, nullptr);
        }
        removeLeftovers(directory_, target);
        sweepOnce(directory_, target);
        return 0;
    }

private:
    // The new save could not be made durable: the old one takes its place
    // again, or a new one goes, so that the save that says it failed leaves
    // what was there. Only a file system that cannot exchange two names
    // keeps the new text, in place of an old one that is gone.
    void takeBack(const std::string& target, bool targetIsNew) {
        if (exchanged_) {
            exchangeFiles(directory_, name_.c_str(), directory_, target.c_str());
        } else if (targetIsNew) {
            ::unlinkat(directory_, target.c_str(), 0);
        }
    }

    // Whether `name_` still names this file.
    bool holdsMine() const {
        struct stat now {};
        return lookAt(directory_, name_.c_str(), now) && sameFile(now, mine_);
    }

    bool giveName(const std::string& name) {
        return files::nameUnnamed(fd(), directory_, name.c_str());
    }

    // A name of its own for the moment between its link and its rename.
    bool nameForNow() {
        for (unsigned n = 0; n < KNOWN_NAMES + TRIES; ++n) {
            const ending::Deferred deferred;
            name_ = nthTemporaryName(target_, n);
            if (giveName(name_)) {
                ending::removeOnEnd(directory_, name_.c_str());
                return true;
            }
            if (errno != EEXIST) {
                break;
            }
        }
        name_.clear();
        return false;
    }

    int directory_;
    std::string target_;
    FileDescriptor file_;
    std::string name_; // while it has one
    int error_ = 0;
    bool exchanged_ = false; // the old save under `name_`
    struct stat mine_ {};    // this file's identity
};

// The new file gets what the old one has, as a write into the old one would
// have kept it: its owner and group, where the player may give them (root
// may), its permissions and its extended attributes, the ACL among them.
// Where any of it cannot be given, or the new file would let anyone do more
// than the old one did, it is no stand-in for the old file.
bool takeOver(int fd, int oldFd, const struct stat& old) {
    struct stat now {};
    if (::fstat(fd, &now) != 0) {
        return false;
    }
    if ((now.st_uid != old.st_uid || now.st_gid != old.st_gid) &&
        ::fchown(fd, old.st_uid, old.st_gid) != 0) {
        return false;
    }
    // The attributes after the owner, which a change of owner may clear.
    if (::fchmod(fd, old.st_mode & 0777) != 0 || !files::takeOverAttributes(fd, oldFd) ||
        ::fstat(fd, &now) != 0) {
        return false;
    }
    errno = EPERM;
    return (now.st_mode & ~old.st_mode & 07777) == 0;
}

// Where no new file can stand beside the old one (the directory is not the
// player's to write), take its owner or its attributes, or take its place
// (the old one is a mount point), the old file is written over as a plain
// write would: the whole text from its start, the rest cut off, then
// made durable. The ending signals wait meanwhile, so none leaves half a
// save; a full disk on the way still can, with no older copy to fall back on.
bool writeInPlace(int fd, std::string_view bytes) {
    const ending::Deferred deferred;
    return writeAll(fd, bytes) && ::ftruncate(fd, static_cast<off_t>(bytes.size())) == 0 &&
           syncFile(fd) == 0;
}

enum class Outcome { DONE, FAILED, AGAIN };

// EEXIST: another game made the save that was new; ENOENT: another game's
// save took the temporary file for a leftover in the moment between its
// making and its lock. Either way the save begins again.
Outcome outcomeOf(int error) {
    return error == 0                                    ? Outcome::DONE
           : error == EEXIST || replacedMeanwhile(error) ? Outcome::AGAIN
                                                         : Outcome::FAILED;
}

// What was opened against what was looked at: DONE when it is that very
// file, still of a single name. AGAIN when another game's save replaced it
// in between: another file under the name, or that file with no name left.
// FAILED for a second name: a save would write into another file's text, or
// part it from its twin, and a restore read what another name's owner wrote.
Outcome lookAtWhatWasOpened(const struct stat& opened, const struct stat& looked) {
    if (!sameFile(opened, looked) || opened.st_nlink == 0) {
        return Outcome::AGAIN;
    }
    return opened.st_nlink == 1 ? Outcome::DONE : Outcome::FAILED;
}

// One try at a save, which may find that another game replaced the file
// between two of its steps.
Outcome trySave(const PathEnd& end, std::string_view bytes) {
    const int directory = end.directory.get();
    if (!end.found) {
        TemporaryFile temporary(directory, end.name);
        if (!temporary.made() || ::fchmod(temporary.fd(), 0666 & ~currentUmask()) != 0) {
            return Outcome::FAILED;
        }
        return outcomeOf(temporary.replace(end.name, true, bytes));
    }
    if (!S_ISREG(end.info.st_mode) || isSomeoneElsesInASharedDirectory(end)) {
        return Outcome::FAILED;
    }
    // Opened as a plain write opens it, so that the kernel says whether the
    // player may write it: its permissions, its owner, a read-only disk.
    // What is opened must be what was looked at, or the rules above were
    // kept for another file: one swapped in meanwhile is looked at afresh.
    FileDescriptor old(openFile(directory, end.name.c_str(),
                                O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0));
    struct stat info {};
    if (!old.valid()) {
        return replacedMeanwhile(errno) || errno == ELOOP ? Outcome::AGAIN : Outcome::FAILED;
    }
    if (::fstat(old.get(), &info) != 0) {
        return replacedMeanwhile(errno) ? Outcome::AGAIN : Outcome::FAILED;
    }
    if (const auto opened = lookAtWhatWasOpened(info, end.info); opened != Outcome::DONE) {
        return opened;
    }
    // Held while the old save waits under a temporary name, after an
    // exchange, so that no other game takes it for a leftover meanwhile.
    files::lockWhole(old.get(), true);
    {
        TemporaryFile temporary(directory, end.name);
        const bool takenOver = temporary.made() && takeOver(temporary.fd(), old.get(), info);
        // A network or FUSE file system looks the old file up by its name
        // again, and finds it replaced meanwhile by another game's save.
        if (temporary.made() && !takenOver && replacedMeanwhile(errno)) {
            return Outcome::AGAIN;
        }
        if (takenOver) {
            const int error = temporary.replace(end.name, false, bytes);
            // EBUSY or EXDEV: the name is a mount point of its own, a single
            // file bound there (a container's volume), which no rename can
            // replace; only a write into it saves, and only into the
            // player's own file, since whoever bound another's there chose
            // which file the player writes.
            if ((error != EBUSY && error != EXDEV) || info.st_uid != ::geteuid()) {
                return outcomeOf(error);
            }
        } else if (!temporary.made() && temporary.error() != EACCES && temporary.error() != EPERM) {
            return Outcome::FAILED;
        }
    }
    return files::onADisk(old.get()) && writeInPlace(old.get(), bytes) ? Outcome::DONE
                                                                       : Outcome::FAILED;
}

} // namespace

FileContents readWholeFile(const std::string& name, std::size_t limit) {
    // Only what a save would write is read: a FIFO, a device or a directory
    // is turned away before it is opened, so a FIFO's writer is neither
    // waited for nor let go. Looking again at what was opened covers a file
    // swapped in between, as another game's save does: then the look is
    // taken again, at whatever whole save is there now.
    for (int tries = 0; tries < TRIES; waitBeforeTry(++tries)) {
        const auto end = walkTo(name);
        if (!end && replacedMeanwhile(errno)) {
            continue;
        }
        if (!end) {
            return {FileContents::Status::FAILED, {}};
        }
        if (!end->found) {
            return {FileContents::Status::MISSING, {}};
        }
        // Read as it would be written: what a neighbour planted in /tmp
        // would choose the player's game.
        if (!S_ISREG(end->info.st_mode) || isSomeoneElsesInASharedDirectory(*end) ||
            static_cast<unsigned long long>(end->info.st_size) > limit) {
            return {FileContents::Status::FAILED, {}};
        }
        const FileDescriptor file(
            openFile(end->directory.get(), end->name.c_str(),
                     O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0));
        struct stat info {};
        if (!file.valid() && !replacedMeanwhile(errno) && errno != ELOOP) {
            return {FileContents::Status::FAILED, {}};
        }
        if (file.valid() && ::fstat(file.get(), &info) != 0 && !replacedMeanwhile(errno)) {
            return {FileContents::Status::FAILED, {}};
        }
        if (!file.valid()) {
            continue;
        }
        if (const auto opened = lookAtWhatWasOpened(info, end->info); opened != Outcome::DONE) {
            if (opened == Outcome::FAILED) {
                return {FileContents::Status::FAILED, {}};
            }
            continue;
        }
        FileContents contents{FileContents::Status::READ, {}};
        char buffer[4096];
        for (;;) {
            // One byte past the limit is enough to know the file is too long.
            const auto wanted = std::min(sizeof buffer, limit + 1 - contents.text.size());
            const auto got = ::read(file.get(), buffer, wanted);
            if (got < 0 && errno == EINTR) {
                continue;
            }
            if (got < 0 && errno == ESTALE) {
                break;
            }
            if (got < 0) {
                return {FileContents::Status::FAILED, {}};
            }
            // Less than the file held when it was opened: written over in
            // place meanwhile, or a network file system's stale answer.
            if (got == 0 && contents.text.size() < static_cast<std::size_t>(info.st_size)) {
                break;
            }
            if (got == 0) {
                return contents;
            }
            contents.text.append(buffer, static_cast<std::size_t>(got));
            if (contents.text.size() > limit) {
                return {FileContents::Status::FAILED, {}};
            }
        }
    }
    return {FileContents::Status::FAILED, {}};
}

bool replaceFile(const std::string& name, std::string_view bytes) {
    const ending::Watch watch;
    const ending::SizeLimitFailsWrites sizeLimit;
    for (int tries = 0; tries < TRIES; waitBeforeTry(++tries)) {
        const auto end = walkTo(name);
        if (!end && replacedMeanwhile(errno)) {
            continue;
        }
        if (!end) {
            return false;
        }
        switch (trySave(*end, bytes)) {
        case Outcome::DONE:
            return true;
        case Outcome::FAILED:
            return false;
        case Outcome::AGAIN:
            break;
        }
    }
    return false;
}

} // namespace bosco
