#pragma once

#include <string>
#include <string_view>

namespace bosco {

struct FileContents {
    enum class Status { READ, MISSING, FAILED };
    Status status = Status::FAILED;
    std::string text;
};

// Writes every byte to the descriptor, going on after a signal; false when
// the descriptor takes no more.
bool writeAll(int fd, std::string_view bytes);

// The whole file, or why it could not be had.
FileContents readWholeFile(const std::string& name);

// Writes `bytes` to a temporary file beside `name`, flushes it to the disk
// and only then renames it over `name`, so a failed or interrupted write
// never destroys the file that was there. On failure nothing is left behind.
bool replaceFile(const std::string& name, std::string_view bytes);

} // namespace bosco
