#include "console/FileServices.hpp"

#include <emscripten.h>

#include <cerrno>
#include <cstdio>
#include <memory>

// The page's files live in memory, in a folder that mirrors the browser's
// storage; a save is written there and then through to the storage.
EM_ASYNC_JS(int, syncStorageOut, (), {
    return await new Promise(function(resolve) {
        FS.syncfs(
            false, function(error) { resolve(error ? 0 : 1); });
    });
});

namespace bosco {

namespace {

struct CloseFile {
    void operator()(std::FILE* file) const { std::fclose(file); }
};
using File = std::unique_ptr<std::FILE, CloseFile>;

} // namespace

FileContents readWholeFile(const std::string& name, std::size_t limit) {
    File file(std::fopen(name.c_str(), "rb"));
    if (!file) {
        return {errno == ENOENT ? FileContents::Status::MISSING : FileContents::Status::FAILED, {}};
    }
    FileContents contents{FileContents::Status::READ, {}};
    char buffer[4096];
    while (const auto got = std::fread(buffer, 1, sizeof buffer, file.get())) {
        contents.text.append(buffer, got);
        if (contents.text.size() > limit) {
            return {FileContents::Status::FAILED, {}};
        }
    }
    if (std::ferror(file.get())) {
        return {FileContents::Status::FAILED, {}};
    }
    return contents;
}

bool replaceFile(const std::string& name, std::string_view bytes) {
    const std::string temporary = name + ".tmp";
    File file(std::fopen(temporary.c_str(), "wb"));
    if (!file) {
        return false;
    }
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file.get()) == bytes.size() &&
                         std::fclose(file.release()) == 0 &&
                         std::rename(temporary.c_str(), name.c_str()) == 0;
    if (!written) {
        std::remove(temporary.c_str());
    }
    return written && syncStorageOut() != 0;
}

} // namespace bosco
