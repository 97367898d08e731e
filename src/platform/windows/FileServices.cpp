#include "console/FileServices.hpp"
#include "platform/windows/Ending.hpp"
#include "platform/windows/StandardStreams.hpp"
#include "platform/windows/WideText.hpp"

#include <aclapi.h>
#include <windows.h>

#include <optional>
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

// `name` itself or, where it is a link, the file the link leads to, which
// must be a plain file on a disk or nothing yet. The system is asked what
// each one is rather than trusted to refuse a directory, a device (CON, NUL,
// COM1 and their like are names in every folder) or a link another user
// made: not every file system it runs on refuses them all.
std::optional<Target> findTarget(const std::wstring& name) {
    Handle named = openToLook(name, false);
    if (!named.valid()) {
        if (isMissing(GetLastError())) {
            return Target{name, std::nullopt};
        }
        return std::nullopt;
    }
    BY_HANDLE_FILE_INFORMATION info{};
    if (GetFileType(named.get()) != FILE_TYPE_DISK ||
        !GetFileInformationByHandle(named.get(), &info)) {
        return std::nullopt;
    }
    if ((info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0) {
        if ((info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
            return std::nullopt;
        }
        return Target{name, info};
    }
    // A link, a junction or a mount point: followed when it is the
    // player's own, to a plain file that is there.
    if (!ownedByPlayer(named.get())) {
        return std::nullopt;
    }
    Handle reached = openToLook(name, true);
    BY_HANDLE_FILE_INFORMATION reachedInfo{};
    if (!reached.valid() || GetFileType(reached.get()) != FILE_TYPE_DISK ||
        !GetFileInformationByHandle(reached.get(), &reachedInfo) ||
        (reachedInfo.dwFileAttributes &
         (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) != 0) {
        return std::nullopt;
    }
    const auto path = finalPath(reached.get());
    if (!path) {
        return std::nullopt;
    }
    return Target{*path, reachedInfo};
}

// Opens an existing file as a plain write or read would, the same file that
// was looked at, or nothing.
Handle openSame(const Target& target, DWORD access) {
    Handle file(CreateFileW(target.path.c_str(), access, SHARE_ALL, nullptr, OPEN_EXISTING,
                            FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
    BY_HANDLE_FILE_INFORMATION info{};
    if (file.valid() && (!GetFileInformationByHandle(file.get(), &info) ||
                         identityOf(info) != identityOf(*target.existing))) {
        file.close();
    }
    return file;
}

// A new file beside `target` under a name of its own, until it takes the
// target's place. Until then it is removed however the save ends, the
// console's ending events included.
class TemporaryFile {
public:
    explicit TemporaryFile(const std::wstring& target) {
        static unsigned counter = 0;
        for (int attempt = 0; attempt < 100 && !file_.valid(); ++attempt) {
            const auto tag = GetCurrentProcessId() * 7919u + GetTickCount() + ++counter * 104729u;
            name_ = target + L".tmp" + std::to_wstring(tag % 1000000u);
            file_.reset(CreateFileW(name_.c_str(), GENERIC_WRITE | DELETE, FILE_SHARE_DELETE,
                                    nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr));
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
        if (!placed_) {
            file_.close();
            DeleteFileW(name_.c_str());
        }
    }
    TemporaryFile(const TemporaryFile&) = delete;
    TemporaryFile& operator=(const TemporaryFile&) = delete;

    // Writes `bytes`, makes them durable, and only then moves the file over
    // `target`, the move itself written through: whoever looks finds the old
    // text or the whole new one.
    bool replace(const std::wstring& target, std::string_view bytes) {
        placed_ = file_.valid() && writeAll(file_.get(), bytes) && FlushFileBuffers(file_.get()) &&
                  file_.close() && moveInPlace(target);
        return placed_;
    }

private:
    // Another game reading or replacing the file at that moment holds it
    // open for a few milliseconds: the move is tried again for a while
    // before the save is given up, as it is for a file held open for long.
    bool moveInPlace(const std::wstring& target) {
        for (int attempt = 0;; ++attempt) {
            if (MoveFileExW(name_.c_str(), target.c_str(),
                            MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
                return true;
            }
            const DWORD error = GetLastError();
            if (attempt == 20 ||
                (error != ERROR_SHARING_VIOLATION && error != ERROR_ACCESS_DENIED)) {
                return false;
            }
            Sleep(5);
        }
    }

    std::wstring name_;
    Handle file_{INVALID_HANDLE_VALUE};
    bool placed_ = false;
};

} // namespace

FileContents readWholeFile(const std::string& name, std::size_t limit) {
    const auto target = findTarget(widen(name));
    if (!target) {
        return {FileContents::Status::FAILED, {}};
    }
    if (!target->existing) {
        return {FileContents::Status::MISSING, {}};
    }
    const Handle file = openSame(*target, GENERIC_READ);
    LARGE_INTEGER size{};
    if (!file.valid() || !GetFileSizeEx(file.get(), &size) ||
        static_cast<unsigned long long>(size.QuadPart) > limit) {
        return {FileContents::Status::FAILED, {}};
    }
    FileContents contents{FileContents::Status::READ, {}};
    char buffer[4096];
    for (;;) {
        // One byte past the limit is enough to know the file is too long.
        const auto wanted = std::min(sizeof buffer, limit + 1 - contents.text.size());
        DWORD got = 0;
        if (!ReadFile(file.get(), buffer, static_cast<DWORD>(wanted), &got, nullptr)) {
            return {FileContents::Status::FAILED, {}};
        }
        if (got == 0) {
            return contents;
        }
        contents.text.append(buffer, got);
        if (contents.text.size() > limit) {
            return {FileContents::Status::FAILED, {}};
        }
    }
}

bool replaceFile(const std::string& name, std::string_view bytes) {
    const auto target = findTarget(widen(name));
    if (!target) {
        return false;
    }
    if (target->existing) {
        // Where a plain write would be refused, so is the save: a file
        // marked read-only, or one the player may not write.
        if ((target->existing->dwFileAttributes & FILE_ATTRIBUTE_READONLY) != 0 ||
            !openSame(*target, GENERIC_WRITE).valid()) {
            return false;
        }
    }
    TemporaryFile temporary(target->path);
    return temporary.replace(target->path, bytes);
}

} // namespace bosco
