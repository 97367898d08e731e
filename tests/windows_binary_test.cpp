#include "platform/windows/WideText.hpp"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include <windows.h>

namespace bosco {
namespace {

std::string_view resource(HMODULE module, int id, const wchar_t* type) {
    const HRSRC found = FindResourceW(module, MAKEINTRESOURCEW(id), type);
    if (found == nullptr) {
        return {};
    }
    const HGLOBAL loaded = LoadResource(module, found);
    return {static_cast<const char*>(LockResource(loaded)), SizeofResource(module, found)};
}

// What Windows reads of bosco.exe before it runs it: the manifest that lets
// it take long paths and run as the player, and an icon for every size
// Explorer and the taskbar show.
TEST(WindowsBinary, HasItsManifestAndItsIconAtEverySize) {
    const HMODULE game = LoadLibraryExW(widen(BOSCO_BINARY).c_str(), nullptr,
                                        LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
    if (game == nullptr) {
        GTEST_SKIP() << "the game's executable cannot be opened from here: " << BOSCO_BINARY;
    }
    const auto manifest = resource(game, 1, MAKEINTRESOURCEW(24));
    EXPECT_NE(manifest.find("<longPathAware xmlns=\"http://schemas.microsoft.com/SMI/2016/"
                            "WindowsSettings\">true</longPathAware>"),
              std::string_view::npos)
        << manifest;
    EXPECT_NE(manifest.find("level=\"asInvoker\""), std::string_view::npos) << manifest;

    // The icon's group: three words, then 14 bytes an image, its width
    // first (0 for 256).
    const auto group = resource(game, 1, MAKEINTRESOURCEW(14));
    ASSERT_GE(group.size(), 6u);
    const auto count = static_cast<unsigned char>(group[4]) | static_cast<unsigned char>(group[5])
                                                                  << 8;
    ASSERT_EQ(group.size(), 6u + 14u * count);
    std::vector<int> widths;
    for (int i = 0; i < count; ++i) {
        const int width = static_cast<unsigned char>(group[6 + 14 * i]);
        widths.push_back(width == 0 ? 256 : width);
    }
    EXPECT_EQ(widths, (std::vector<int>{16, 32, 48, 256}));
    FreeLibrary(game);
}

} // namespace
} // namespace bosco
