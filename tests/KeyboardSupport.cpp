/*
 * Splits text into the rows tests expect, trimming trailing blanks from each row.
 */
#include "KeyboardSupport.hpp"

namespace bosco {

std::vector<std::string> rowsAt(std::string_view text, int width) {
    std::vector<std::string> rows;
    std::size_t count = characterCount(text);
    while (count > 0) {
        // At width 50, 120 characters give rows of 50, 30 and 40, not 50, 50 and 20.
        auto line = text.substr(0, prefixBytes(text, Console::WIDTH));
        text.remove_prefix(line.size());
        count -= characterCount(line);
        while (!line.empty()) {
            const auto row = line.substr(0, prefixBytes(line, static_cast<std::size_t>(width)));
            line.remove_prefix(row.size());
            // For an all-blank row, npos + 1 wraps to 0, leaving it empty.
            rows.emplace_back(row.substr(0, row.find_last_not_of(' ') + 1));
        }
    }
    return rows;
}

std::vector<std::string> withoutBlankEnd(std::vector<std::string> rows) {
    while (!rows.empty() && rows.back().empty()) {
        rows.pop_back();
    }
    return rows;
}

} // namespace bosco
