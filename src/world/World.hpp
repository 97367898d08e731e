#pragma once

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string_view>
#include <vector>

namespace bosco {

inline constexpr int MAX_WORDS = 154;
inline constexpr int MAX_ROOMS = 98;
inline constexpr int MAX_RULES = 162;
inline constexpr int MAX_OBJECTS = 50;

// Word codes.
inline constexpr int NO_WORD = 0;
inline constexpr int LAST_DIRECTION = 6; // 1..6: north, south, east, west, up, down
inline constexpr int FILLER_CODE = 7;
inline constexpr int ANY_NOUN = 99;

// Locations.
inline constexpr int CARRIED = 0;
inline constexpr int OUT_OF_PLAY = -99;
inline constexpr int PHANTOM_ROOM = 32; // the room no exit leads to

using RuleKey = std::int32_t;
using ActionCode = std::int16_t;
using Location = int;

inline constexpr RuleKey ruleKey(int room, int verb, int noun) {
    return room * 10000 + verb * 100 + noun;
}

// The texts of the rows are views into the World's own copy of its text.
// The vocabulary is in std::string_view's own order: bytes compared as
// unsigned values, a proper prefix first.
struct WordEntry {
    std::string_view word;
    int code = 0;
};

struct Room {
    std::string_view description;
    std::string_view exits; // six two-digit room numbers: N, S, E, W, up, down
    int exit(int direction) const;
};

struct Rule {
    RuleKey key = 0;
    ActionCode code = 0;
};

struct GameObject {
    std::string_view description;
    int noun = 0;
    Location initialLocation = OUT_OF_PLAY;
};

// The four tables, read once per program start and never changed after.
// Rows are numbered from 1 as the game names them.
struct World {
    // The text the rows view, copied once, shared by the copies of a World.
    std::shared_ptr<const char[]> text;
    std::vector<WordEntry> vocabulary;
    std::vector<Room> rooms;
    std::vector<Rule> rules;
    std::vector<GameObject> objects;

    int wordCount() const { return static_cast<int>(vocabulary.size()); }
    int roomCount() const { return static_cast<int>(rooms.size()); }
    int ruleCount() const { return static_cast<int>(rules.size()); }
    int objectCount() const { return static_cast<int>(objects.size()); }

    const WordEntry& word(int n) const { return vocabulary.at(n - 1); }
    const Room& room(int n) const { return rooms.at(n - 1); }
    const Rule& rule(int n) const { return rules.at(n - 1); }
    const GameObject& object(int n) const { return objects.at(n - 1); }
};

// A fault of a world text: a missing marker, too many rows, a bad number.
struct WorldTextError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

} // namespace bosco
