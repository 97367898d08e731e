/*
 * Converts text between UTF-8 and UTF-16 with two system calls each way: the first, given no
 * buffer, only measures, and the second fills a string of exactly that size.
 */
#include "platform/windows/WideText.hpp"

#include <windows.h>

namespace bosco {

std::wstring widen(std::string_view text) {
    // The system's call refuses a length of 0, so empty text is answered here.
    if (text.empty()) {
        return {};
    }
    // The length is passed explicitly, so the view needs no final zero and none is counted: "è" is
    // two bytes in, one unit out.
    const int size = static_cast<int>(text.size());
    std::wstring wide(
        static_cast<std::size_t>(MultiByteToWideChar(CP_UTF8, 0, text.data(), size, nullptr, 0)),
        L'\0');
    MultiByteToWideChar(CP_UTF8, 0, text.data(), size, wide.data(), static_cast<int>(wide.size()));
    return wide;
}

std::string narrow(std::wstring_view text) {
    if (text.empty()) {
        return {};
    }
    const int size = static_cast<int>(text.size());
    std::string bytes(static_cast<std::size_t>(WideCharToMultiByte(CP_UTF8, 0, text.data(), size,
                                                                   nullptr, 0, nullptr, nullptr)),
                      '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.data(), size, bytes.data(), static_cast<int>(bytes.size()),
                        nullptr, nullptr);
    return bytes;
}

} // namespace bosco
