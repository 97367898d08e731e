#include "console/FileServices.hpp"
#include "platform/windows/Ending.hpp"
#include "platform/windows/FileCalls.hpp"
#include "platform/windows/StandardStreams.hpp"
#include "platform/windows/WideText.hpp"

#include <aclapi.h>
#include <windows.h>

#include <algorithm>
#include <optional>
#include <string_view>
#include <vector>

namespace bosco {

namespace {

// Closes a handle however the function that opened it is left.
class Handle {
public:
    explicit Handle(HANDLE handle) : handle_(handle) {}
    Handle(Handle&& other) noexcept : handle_(other.handle_) {
        other.handle_ = INVALID_HANDLE_VALUE;
    }
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;
    ~Handle() { close(); }

    HANDLE get() const { return handle_; }
    bool valid() const { return handle_ != INVALID_HANDLE_VALUE; }
    void reset(HANDLE handle) {
        close();
        handle_ = handle;
    }
    bool close() {
        const HANDLE handle = handle_;
        handle_ = INVALID_HANDLE_VALUE;
        return handle == INVALID_HANDLE_VALUE || CloseHandle(handle);
    }

private:
    HANDLE handle_;
};

constexpr DWORD SHARE_ALL = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

bool isMissing(DWORD error) {
    return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND;
}

// What holds a file for a moment: another game reading or replacing it, an
// editor, a scan or a backup that opened it with ordinary sharing.
bool passes(DWORD error) {
    return error == ERROR_SHARING_VIOLATION || error == ERROR_LOCK_VIOLATION;
}

// How one try at a save or a restore ends. AGAIN: something held the file or
// replaced it between two looks, and a later try may well succeed.
enum class Outcome { DONE, FAILED, AGAIN };

// Tries `attempt` again while it ends in AGAIN, for a bounded time: a file
// held for longer than that is taken to be held on purpose.
template <typename Attempt> Outcome patiently(Attempt attempt) {
    const ULONGLONG end = GetTickCount64() + FILE_PATIENCE_MS;
    for (;;) {
        const Outcome outcome = attempt();
        if (outcome != Outcome::AGAIN || GetTickCount64() >= end) {
            return outcome;
        }
        Sleep(10);
    }
}

// Opened for a look at what it is; a directory opens too, and a link is
// opened itself, not followed, unless `follow`.
Handle openToLook(const std::wstring& path, bool follow) {
    const DWORD flags = FILE_FLAG_BACKUP_SEMANTICS | (follow ? 0 : FILE_FLAG_OPEN_REPARSE_POINT);
    return Handle(CreateFileW(path.c_str(), FILE_READ_ATTRIBUTES | READ_CONTROL, SHARE_ALL, nullptr,
                              OPEN_EXISTING, flags, nullptr));
}

// The player's own, or that of the system or of the administrators, who
// can do anything to the player's files anyway.
bool ownedByPlayer(HANDLE file) {
    PSID owner = nullptr;
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    if (GetSecurityInfo(file, SE_FILE_OBJECT, OWNER_SECURITY_INFORMATION, &owner, nullptr, nullptr,
                        nullptr, &descriptor) != ERROR_SUCCESS) {
        return false;
    }
    bool trusted = owner != nullptr && (IsWellKnownSid(owner, WinLocalSystemSid) ||
                                        IsWellKnownSid(owner, WinBuiltinAdministratorsSid));
    HANDLE token = nullptr;
    if (!trusted && owner != nullptr &&
        OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token)) {
        DWORD size = 0;
        GetTokenInformation(token, TokenUser, nullptr, 0, &size);
        std::vector<unsigned char> user(size);
        if (size > 0 && GetTokenInformation(token, TokenUser, user.data(), size, &size)) {
            trusted = EqualSid(reinterpret_cast<TOKEN_USER*>(user.data())->User.Sid, owner);
        }
        CloseHandle(token);
    }
    LocalFree(descriptor);
    return trusted;
}

std::optional<std::wstring> finalPath(HANDLE file) {
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length =
            GetFinalPathNameByHandleW(file, path.data(), static_cast<DWORD>(path.size()), 0);
        if (length == 0) {
            return std::nullopt;
        }
        if (length < path.size()) {
            path.resize(length);
            return path;
        }
        path.resize(length);
    }
}

struct Identity {
    DWORD volume = 0;
    DWORD high = 0;
    DWORD low = 0;
    bool operator==(const Identity&) const = default;
};

Identity identityOf(const BY_HANDLE_FILE_INFORMATION& info) {
    return {info.dwVolumeSerialNumber, info.nFileIndexHigh, info.nFileIndexLow};
}

// The file that a write to a name is meant for, and what it is now.
struct Target {
    std::wstring path;
    std::optional<BY_HANDLE_FILE_INFORMATION> existing; // nothing there yet
};

// A link, a junction or a mount point, where the name leads elsewhere. Any
// other reparse point (a file of OneDrive's kept in the cloud, a
// deduplicated or compressed one) is the file itself, kept by a driver.
bool isLink(HANDLE file) {
    FILE_ATTRIBUTE_TAG_INFO tag{};
    return !GetFileInformationByHandleEx(file, FileAttributeTagInfo, &tag, sizeof tag) ||
           isLinkTag(tag.ReparseTag);
}

// `name` itself or, where it is a link, the file the link leads to, which
// must be a plain file on a disk or nothing yet. The system is asked what
// each one is rather than trusted to refuse a directory, a device (CON, NUL,
// COM1 and their like are names in every folder) or a link another user
// made: not every file system it runs on refuses them all.
Outcome findTarget(const std::wstring& name, Target& target) {
    Handle named = openToLook(name, false);
    if (!named.valid()) {
        const DWORD error = GetLastError();
        if (isMissing(error)) {
            target = Target{name, std::nullopt};
            return Outcome::DONE;
        }
        return passes(error) ? Outcome::AGAIN : Outcome::FAILED;
    }
    BY_HANDLE_FILE_INFORMATION info{};
    if (GetFileType(named.get()) != FILE_TYPE_DISK ||
        !GetFileInformationByHandle(named.get(), &info)) {
        return Outcome::FAILED;
    }
    if ((info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0 || !isLink(named.get())) {
        if ((info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
            return Outcome::FAILED;
        }
        target = Target{name, info};
        return Outcome::DONE;
    }
    // Followed when it is the player's own, to a plain file that is there.
    if (!ownedByPlayer(named.get())) {
        return Outcome::FAILED;
    }
    Handle reached = openToLook(name, true);
    BY_HANDLE_FILE_INFORMATION reachedInfo{};
    if (!reached.valid() || GetFileType(reached.get()) != FILE_TYPE_DISK ||
        !GetFileInformationByHandle(reached.get(), &reachedInfo) ||
        (reachedInfo.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0 ||
        ((reachedInfo.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0 &&
         isLink(reached.get()))) {
        return Outcome::FAILED;
    }
    const auto path = finalPath(reached.get());
    if (!path) {
        return Outcome::FAILED;
    }
    target = Target{*path, reachedInfo};
    return Outcome::DONE;
}

// Opens an existing file as a plain write or read would, the same file that
// was looked at. Not the reparse point itself: a file kept in the cloud is
// read through its driver, and a link put there since the look leads to
// another file, which the comparison refuses.
Outcome openSame(const Target& target, DWORD access, Handle& file) {
    file.reset(
        CreateFileW(target.path.c_str(), access, SHARE_ALL, nullptr, OPEN_EXISTING, 0, nullptr));
    if (!file.valid()) {
        const DWORD error = GetLastError();
        // Missing: removed since the look, which the next look tells.
        return passes(error) || isMissing(error) ? Outcome::AGAIN : Outcome::FAILED;
    }
    BY_HANDLE_FILE_INFORMATION info{};
    if (!GetFileInformationByHandle(file.get(), &info)) {
        file.close();
        return Outcome::FAILED;
    }
    if (identityOf(info) != identityOf(*target.existing)) {
        // Another game put its save in place between the two looks.
        file.close();
        return Outcome::AGAIN;
    }
    return Outcome::DONE;
}

constexpr wchar_t TEMPORARY_MARK[] = L".tmp";
constexpr std::size_t TEMPORARY_DIGITS = 6;

// A name the game gives a save being written beside `target`: the target's
// file name, the mark and up to six digits.
bool isTemporaryName(std::wstring_view name, std::wstring_view stem) {
    if (name.size() <= stem.size() || name.size() > stem.size() + TEMPORARY_DIGITS ||
        name.substr(0, stem.size()) != stem) {
        return false;
    }
    for (const wchar_t c : name.substr(stem.size())) {
        if (c < L'0' || c > L'9') {
            return false;
        }
    }
    return true;
}

// A leftover is removed only when it is a plain file of the player's that no
// one holds open: the open refuses to share anything, so it fails on the file
// of a game that is writing it, which holds it open until it is in place.
void removeIfLeft(const std::wstring& path) {
    const Handle file(CreateFileW(path.c_str(), DELETE | FILE_READ_ATTRIBUTES | READ_CONTROL, 0,
                                  nullptr, OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
    BY_HANDLE_FILE_INFORMATION info{};
    FILE_DISPOSITION_INFO disposition{TRUE};
    if (file.valid() && GetFileInformationByHandle(file.get(), &info) &&
        (info.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) == 0 &&
        ownedByPlayer(file.get())) {
        SetFileInformationByHandle(file.get(), FileDispositionInfo, &disposition,
                                   sizeof disposition);
    }
}

// The temporary files of the player's earlier saves beside `target` that were
// never put in place: those of a game that was killed, or of a power cut.
void removeLeftovers(const std::wstring& target) {
    const auto slash = target.find_last_of(L"\\/");
    const std::wstring folder = slash == std::wstring::npos ? L"" : target.substr(0, slash + 1);
    const std::wstring stem = target.substr(folder.size()) + TEMPORARY_MARK;
    WIN32_FIND_DATAW found{};
    const HANDLE search = FindFirstFileExW((folder + stem + L"*").c_str(), FindExInfoBasic, &found,
                                           FindExSearchNameMatch, nullptr, 0);
    if (search == INVALID_HANDLE_VALUE) {
        return;
    }
    do {
        if (isTemporaryName(found.cFileName, stem)) {
            removeIfLeft(folder + found.cFileName);
        }
    } while (FindNextFileW(search, &found));
    FindClose(search);
}

// A new file beside `target` under a name of its own, until it takes the
// target's place. Until then it is held open, so no other game's save takes
// it for a leftover, and it is removed however the save ends, the console's
// ending events included.
class TemporaryFile {
public:
    explicit TemporaryFile(const std::wstring& target) {
        static unsigned counter = 0;
        for (int attempt = 0; attempt < 100 && !file_.valid(); ++attempt) {
            const auto tag = GetCurrentProcessId() * 7919u + GetTickCount() + ++counter * 104729u;
            name_ = target + TEMPORARY_MARK + std::to_wstring(tag % 1000000u);
            file_.reset(CreateFileW(name_.c_str(), GENERIC_WRITE | DELETE, SHARE_ALL, nullptr,
                                    CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr));
            if (!file_.valid() && GetLastError() != ERROR_FILE_EXISTS) {
                break;
            }
        }
        if (file_.valid()) {
            ending::removeOnEnd(name_.c_str());
        }
    }
    ~TemporaryFile() {
        ending::removeOnEnd(nullptr);
        if (!placed_ && file_.valid()) {
            DeleteFileW(name_.c_str());
        }
    }
    TemporaryFile(const TemporaryFile&) = delete;
    TemporaryFile& operator=(const TemporaryFile&) = delete;

    // Writes `bytes`, makes them durable, and only then moves the file over
    // `target`, the move itself written through: whoever looks finds the old
    // text or the whole new one.
    Outcome replace(const std::wstring& target, std::string_view bytes) {
        if (!file_.valid() || !writeAll(file_.get(), bytes) || !flushFile(file_.get())) {
            return Outcome::FAILED;
        }
        if (!moveFile(name_.c_str(), target.c_str(),
                      MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
            // Denied: the old save is open without sharing its removal, as
            // another game reading it may have it for a moment.
            const DWORD error = GetLastError();
            return passes(error) || error == ERROR_ACCESS_DENIED ? Outcome::AGAIN : Outcome::FAILED;
        }
        placed_ = true;
        file_.close();
        removeLeftovers(target);
        return Outcome::DONE;
    }

private:
    std::wstring name_;
    Handle file_{INVALID_HANDLE_VALUE};
    bool placed_ = false;
};

// One try at a save, which may find the file held or replaced by another
// game between two of its steps.
Outcome trySave(const std::wstring& name, std::string_view bytes) {
    Target target;
    if (const auto found = findTarget(name, target); found != Outcome::DONE) {
        return found;
    }
    if (target.existing) {
        // Where a plain write would be refused, so is the save: a file
        // marked read-only, or one the player may not write.
        if ((target.existing->dwFileAttributes & FILE_ATTRIBUTE_READONLY) != 0) {
            return Outcome::FAILED;
        }
        Handle file(INVALID_HANDLE_VALUE);
        if (const auto opened = openSame(target, GENERIC_WRITE, file); opened != Outcome::DONE) {
            return opened;
        }
    }
    TemporaryFile temporary(target.path);
    return temporary.replace(target.path, bytes);
}

Outcome tryRead(const std::wstring& name, std::size_t limit, FileContents& contents) {
    contents = {FileContents::Status::FAILED, {}};
    Target target;
    if (const auto found = findTarget(name, target); found != Outcome::DONE) {
        return found;
    }
    if (!target.existing) {
        contents.status = FileContents::Status::MISSING;
        return Outcome::DONE;
    }
    Handle file(INVALID_HANDLE_VALUE);
    if (const auto opened = openSame(target, GENERIC_READ, file); opened != Outcome::DONE) {
        return opened;
    }
    LARGE_INTEGER size{};
    if (!GetFileSizeEx(file.get(), &size) ||
        static_cast<unsigned long long>(size.QuadPart) > limit) {
        return Outcome::FAILED;
    }
    char buffer[4096];
    for (;;) {
        // One byte past the limit is enough to know the file is too long.
        const auto wanted = std::min(sizeof buffer, limit + 1 - contents.text.size());
        DWORD got = 0;
        if (!ReadFile(file.get(), buffer, static_cast<DWORD>(wanted), &got, nullptr)) {
            contents.text.clear();
            return Outcome::FAILED;
        }
        if (got == 0) {
            contents.status = FileContents::Status::READ;
            return Outcome::DONE;
        }
        contents.text.append(buffer, got);
        if (contents.text.size() > limit) {
            contents.text.clear();
            return Outcome::FAILED;
        }
    }
}

} // namespace

BOOL(WINAPI* flushFile)(HANDLE file) = FlushFileBuffers;
BOOL(WINAPI* moveFile)(const wchar_t* from, const wchar_t* to, DWORD flags) = MoveFileExW;

bool isLinkTag(DWORD reparseTag) {
    return IsReparseTagNameSurrogate(reparseTag) != 0;
}

FileContents readWholeFile(const std::string& name, std::size_t limit) {
    const auto wide = widen(name);
    FileContents contents;
    if (patiently([&] { return tryRead(wide, limit, contents); }) != Outcome::DONE) {
        return {FileContents::Status::FAILED, {}};
    }
    return contents;
}

bool replaceFile(const std::string& name, std::string_view bytes) {
    const auto wide = widen(name);
    return patiently([&] { return trySave(wide, bytes); }) == Outcome::DONE;
}

} // namespace bosco
