#include "console/FileServices.hpp"

#include "model/SavedGame.hpp"
#include "world/WorldData.hpp"
#include "world/WorldLoader.hpp"

#include <emscripten.h>

#include <string_view>

// The page keeps each file in the browser's localStorage, byte for byte (one
// character a byte), under its name: web/page.js holds that side. Storage is
// synchronous, so a save is kept, or refused, by the time the game answers.

// The bodies are JavaScript, left as written.
// clang-format off

// The file's bytes into `into`, at most `room` of them; the count, or -1 when
// there is no such file (or no storage at all), -2 when what is kept there
// cannot be a file's bytes.
EM_JS(int, readStored, (const char* name, char* into, std::size_t room), {
    const text = Module["readFile"](UTF8ToString(name));
    if (text === null) {
        return -1;
    }
    const count = Math.min(text.length, room);
    for (let i = 0; i < count; ++i) {
        const byte = text.charCodeAt(i);
        if (byte > 255) {
            return -2;
        }
        HEAPU8[into + i] = byte;
    }
    return count;
});

// 1 when the storage has kept the bytes, 0 when it refused them.
EM_JS(int, store, (const char* name, const char* bytes, std::size_t length), {
    const text = String.fromCharCode.apply(null, HEAPU8.subarray(bytes, bytes + length));
    return Module["writeFile"](UTF8ToString(name), text) ? 1 : 0;
});

// clang-format on

namespace bosco {

FileContents readWholeFile(const std::string& name, std::size_t limit) {
    // One byte more than the limit, so a longer file is known for one.
    std::string text(limit + 1, '\0');
    const int count = readStored(name.c_str(), text.data(), text.size());
    if (count == -1) {
        return {FileContents::Status::MISSING, {}};
    }
    if (count < 0 || static_cast<std::size_t>(count) > limit) {
        return {FileContents::Status::FAILED, {}};
    }
    text.resize(static_cast<std::size_t>(count));
    return {FileContents::Status::READ, std::move(text)};
}

// The storage replaces the old text with the new one at once or not at all:
// no temporary file is needed for a save that never half-happens.
bool replaceFile(const std::string& name, std::string_view bytes) {
    return store(name.c_str(), bytes.data(), bytes.size()) == 1;
}

} // namespace bosco

namespace {

// A file taken from the player's disk: as much of it as the reader takes,
// and one byte more, so an upload too long for it is refused as a file on
// disk would be.
char upload[bosco::READ_LIMIT + 1];

} // namespace

extern "C" {

EMSCRIPTEN_KEEPALIVE std::size_t uploadLimit() {
    return sizeof upload;
}

EMSCRIPTEN_KEEPALIVE char* uploadBuffer() {
    return upload;
}

// Whether the first `length` bytes of the upload are a saved game RIPRENDI
// would take, read by its own reader against the world the game is built
// with: the page replaces the stored save with nothing else.
EMSCRIPTEN_KEEPALIVE int isSavedGame(std::size_t length) {
    if (length > bosco::READ_LIMIT) {
        return 0;
    }
    const bosco::World world = bosco::readWorld(bosco::worldDataText);
    return bosco::parseSavedGame(std::string_view(upload, length), world).has_value() ? 1 : 0;
}
}
