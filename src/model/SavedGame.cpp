/*
 * Writes the game state as text and reads it back. formatSavedGame and parseSavedGame must agree
 * on the order of the numbers, since the text holds no names or counts; the world tells how many
 * locations to expect. saveGame and restoreGame add the file access and tell the player of
 * failures. A successful save or restore prints nothing here.
 */
#include "model/SavedGame.hpp"

#include "console/FileServices.hpp"

#include <charconv>
#include <cstdint>
#include <limits>

namespace bosco {

namespace {

constexpr std::string_view LINE_END = "\r\n";

// The numbers of a saved game, read one at a time: blanks before a number
// are skipped, a number runs up to a comma, a blank or a line end, and the
// blanks after it and one comma or line end are passed over.
class NumberReader {
public:
    explicit NumberReader(std::string_view text) : text_(text) {}

    // Gives nullopt for a missing or malformed number, but has already moved past it. One
    // separator is consumed per call, so "4,,5" reads as 4, then as a failure for the empty place
    // between the commas.
    std::optional<int> next() {
        skipBlanks();
        const auto start = pos_;
        while (pos_ < text_.size() && !isSeparator(text_[pos_])) {
            ++pos_;
        }
        const auto digits = text_.substr(start, pos_ - start);
        skipBlanks();
        if (pos_ < text_.size() && text_[pos_] == ',') {
            // CR LF must be tested as a pair before the single characters; otherwise the LF left
            // behind would make the next number look empty.
            ++pos_;
        } else if (text_.substr(pos_).starts_with(LINE_END)) {
            pos_ += LINE_END.size();
        } else if (pos_ < text_.size() && (text_[pos_] == '\n' || text_[pos_] == '\r')) {
            ++pos_;
        }
        static_assert(SAVED_VALUE_MIN == std::numeric_limits<std::int16_t>::min() &&
                      SAVED_VALUE_MAX == std::numeric_limits<std::int16_t>::max());
        // The 16-bit type does the range check: from_chars reports an error for 32768 instead of
        // storing it.
        std::int16_t value = 0;
        const auto* end = digits.data() + digits.size();
        const auto [stop, error] = std::from_chars(digits.data(), end, value);
        // Demanding that the parse stops at the end refuses "12x", which from_chars alone would
        // accept as 12.
        if (digits.empty() || error != std::errc{} || stop != end) {
            return std::nullopt;
        }
        return value;
    }

private:
    static bool isSeparator(char c) {
        return c == ',' || c == ' ' || c == '\t' || c == '\r' || c == '\n';
    }
    void skipBlanks() {
        while (pos_ < text_.size() && (text_[pos_] == ' ' || text_[pos_] == '\t')) {
            ++pos_;
        }
    }

    std::string_view text_;
    std::size_t pos_ = 0;
};

} // namespace

std::string formatSavedGame(const GameState& state) {
    std::string text;
    for (const Location location : state.locations) {
        // The sign has a column of its own, blank for zero and above: 7 becomes " 7 " and -7
        // becomes "-7 ", each before the line end.
        text += location < 0 ? "-" : " ";
        text += std::to_string(location < 0 ? -location : location);
        text += " ";
        text += LINE_END;
    }
    // The last line holds 16 numbers: the room, five timers and ten reserved values. Unlike the
    // locations, they have no blanks around them.
    text += std::to_string(state.currentRoom);
    auto append = [&text](int value) {
        text += ',';
        text += std::to_string(value);
    };
    for (const int value : {state.wolfTimer, state.noiseAheadTimer, state.watcherTimer,
                            state.noiseBehindTimer, state.spareTimer}) {
        append(value);
    }
    for (const int value : state.reservedValues) {
        append(value);
    }
    text += LINE_END;
    return text;
}

std::optional<GameState> parseSavedGame(std::string_view text, const World& world) {
    NumberReader reader(text);
    GameState state;
    for (int object = 1; object <= world.objectCount(); ++object) {
        const auto location = reader.next();
        // Negative locations are valid down to OUT_OF_PLAY, so the sign of an object that cannot
        // be taken survives a restore.
        if (!location || *location < OUT_OF_PLAY || *location > MAX_ROOMS) {
            return std::nullopt;
        }
        state.locations.push_back(*location);
    }
    // Same order as in formatSavedGame; swapping two entries would silently exchange their values
    // in existing saves.
    int* const values[] = {&state.currentRoom,  &state.wolfTimer,        &state.noiseAheadTimer,
                           &state.watcherTimer, &state.noiseBehindTimer, &state.spareTimer};
    for (int* value : values) {
        const auto number = reader.next();
        if (!number) {
            return std::nullopt;
        }
        *value = *number;
    }
    for (int& value : state.reservedValues) {
        const auto number = reader.next();
        if (!number) {
            return std::nullopt;
        }
        value = *number;
    }
    // Rooms count from 1, so the 0 of a fresh GameState is refused too. Text after the last number
    // is not looked at.
    if (state.currentRoom < 1 || state.currentRoom > world.roomCount()) {
        return std::nullopt;
    }
    return state;
}

void saveGame(Game& game) {
    if (!replaceFile(std::string(SAVE_FILE_NAME), formatSavedGame(game.state))) {
        game.say("- Non riesco a salvare la partita.");
    }
}

void restoreGame(Game& game) {
    const auto file = readWholeFile(std::string(SAVE_FILE_NAME));
    if (file.status == FileContents::Status::MISSING) {
        game.say("- Non trovo nessuna partita salvata.");
        return;
    }
    // A file that exists but could not be read gets the same answer as one that does not parse.
    auto state = file.status == FileContents::Status::READ ? parseSavedGame(file.text, game.world)
                                                           : std::nullopt;
    if (!state) {
        game.say("- La partita salvata è illeggibile.");
        return;
    }
    // The state is replaced only after the whole text has parsed, so a failed restore leaves the
    // current game as it was. The command and quitRequested lie outside the state and are kept.
    game.state = std::move(*state);
}

} // namespace bosco
