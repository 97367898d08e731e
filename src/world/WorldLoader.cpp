#include "world/WorldLoader.hpp"

#include <charconv>
#include <limits>

namespace bosco {

namespace {

class ItemReader {
public:
    explicit ItemReader(std::string_view text) : text_(text) {}

    // The next item as a text; what stands after a closing quote up to the
    // separator is dropped.
    std::string text(std::string_view expecting) {
        readItem(expecting);
        return item_;
    }

    // The next item as a number: a bare, optional minus and digits; empty is 0.
    long number(std::string_view expecting, long low, long high) {
        readItem(expecting);
        if (quoted_) {
            fail("a quoted item where " + std::string(expecting) + " should be a number");
        }
        return toNumber(item_, expecting, low, high);
    }

    [[noreturn]] void fail(const std::string& what) const {
        throw WorldTextError("line " + std::to_string(line_) + ": " + what);
    }

    long toNumber(std::string_view digits, std::string_view expecting, long low, long high) const {
        if (digits.empty()) {
            return 0;
        }
        long value = 0;
        const auto* end = digits.data() + digits.size();
        const auto [stop, error] = std::from_chars(digits.data(), end, value);
        if (error == std::errc::result_out_of_range ||
            (error == std::errc{} && stop == end && (value < low || value > high))) {
            fail(std::string(expecting) + " out of range: \"" + std::string(digits) + "\"");
        }
        if (error != std::errc{} || stop != end || digits.front() == '+') {
            fail("not a number for " + std::string(expecting) + ": \"" + std::string(digits) +
                 "\"");
        }
        return value;
    }

private:
    static bool isLineEnd(char c) { return c == '\r' || c == '\n'; }

    // Consumes one separator: a comma, or a line end (CR, LF or CR LF).
    void skipSeparator() {
        if (pos_ >= text_.size()) {
            return;
        }
        if (text_[pos_] == ',') {
            ++pos_;
            return;
        }
        if (text_[pos_] == '\r' && pos_ + 1 < text_.size() && text_[pos_ + 1] == '\n') {
            ++pos_;
        }
        ++pos_;
        ++line_;
    }

    void readItem(std::string_view expecting) {
        while (pos_ < text_.size() && (text_[pos_] == ' ' || text_[pos_] == '\t')) {
            ++pos_;
        }
        if (pos_ >= text_.size()) {
            fail("the text ends where " + std::string(expecting) + " should stand");
        }
        quoted_ = text_[pos_] == '"';
        if (quoted_) {
            const auto start = ++pos_;
            while (pos_ < text_.size() && text_[pos_] != '"' && !isLineEnd(text_[pos_])) {
                ++pos_;
            }
            item_.assign(text_.substr(start, pos_ - start));
            if (pos_ < text_.size() && text_[pos_] == '"') {
                ++pos_;
            }
            while (pos_ < text_.size() && text_[pos_] != ',' && !isLineEnd(text_[pos_])) {
                ++pos_;
            }
        } else {
            const auto start = pos_;
            while (pos_ < text_.size() && text_[pos_] != ',' && !isLineEnd(text_[pos_])) {
                ++pos_;
            }
            item_.assign(text_.substr(start, pos_ - start));
            item_.erase(item_.find_last_not_of(' ') + 1);
        }
        skipSeparator();
    }

    std::string_view text_;
    std::size_t pos_ = 0;
    int line_ = 1;
    std::string item_;
    bool quoted_ = false;
};

// A rule key is read as a text so that "FA" can be told from it: leading
// blanks ignored, then the leading run of sign and digits.
RuleKey toRuleKey(const ItemReader& reader, std::string_view item) {
    const auto start = item.find_first_not_of(' ');
    item.remove_prefix(start == std::string_view::npos ? item.size() : start);
    std::size_t length = 0;
    if (length < item.size() && (item[length] == '-' || item[length] == '+')) {
        ++length;
    }
    while (length < item.size() && item[length] >= '0' && item[length] <= '9') {
        ++length;
    }
    auto digits = item.substr(0, length);
    if (!digits.empty() && digits.front() == '+') {
        digits.remove_prefix(1);
    }
    if (digits.empty() || digits == "-") {
        return 0;
    }
    return static_cast<RuleKey>(reader.toNumber(digits, "a rule key",
                                                std::numeric_limits<RuleKey>::min(),
                                                std::numeric_limits<RuleKey>::max()));
}

constexpr long INT16_LOW = std::numeric_limits<std::int16_t>::min();
constexpr long INT16_HIGH = std::numeric_limits<std::int16_t>::max();

void checkRooms(const ItemReader& reader, const World& world) {
    for (int n = 1; n <= world.roomCount(); ++n) {
        const auto& exits = world.room(n).exits;
        bool digits = exits.size() == 12;
        for (char c : exits) {
            digits = digits && c >= '0' && c <= '9';
        }
        if (!digits) {
            reader.fail("room " + std::to_string(n) + ": the exits \"" + exits +
                        "\" are not six two-digit room numbers");
        }
        for (int direction = 1; direction <= LAST_DIRECTION; ++direction) {
            if (world.room(n).exit(direction) > world.roomCount()) {
                reader.fail("room " + std::to_string(n) + ": an exit leads to room " +
                            std::to_string(world.room(n).exit(direction)) +
                            ", which does not exist");
            }
        }
    }
}

} // namespace

int Room::exit(int direction) const {
    if (direction < 1 || direction > LAST_DIRECTION) {
        return 0; // only the six directions have exits
    }
    const auto pair = static_cast<std::size_t>(2 * (direction - 1));
    return (exits[pair] - '0') * 10 + (exits[pair + 1] - '0');
}

World readWorld(std::string_view text) {
    ItemReader reader(text);
    World world;

    auto rows = [&reader](const char* marker, const char* section, auto& table, int capacity,
                          auto readRow) {
        for (;;) {
            auto first = reader.text(std::string("a row or \"") + marker + "\"");
            if (first == marker) {
                return;
            }
            if (static_cast<int>(table.size()) == capacity) {
                reader.fail(std::string("more ") + section + " than the " +
                            std::to_string(capacity) + " the table holds, or \"" + marker +
                            "\" missing");
            }
            table.push_back(readRow(std::move(first)));
        }
    };

    rows("FD", "words", world.vocabulary, MAX_WORDS, [&](std::string word) {
        const auto code = reader.number("a word code", INT16_LOW, INT16_HIGH);
        return WordEntry{std::move(word), static_cast<int>(code)};
    });
    rows("FM", "rooms", world.rooms, MAX_ROOMS, [&](std::string description) {
        return Room{std::move(description), reader.text("a room's exits")};
    });
    rows("FA", "rules", world.rules, MAX_RULES, [&](std::string key) {
        const auto ruleKey = toRuleKey(reader, key);
        const auto code = reader.number("an action code", INT16_LOW, INT16_HIGH);
        return Rule{ruleKey, static_cast<ActionCode>(code)};
    });
    rows("FO", "objects", world.objects, MAX_OBJECTS, [&](std::string description) {
        const auto noun = reader.number("a noun code", INT16_LOW, INT16_HIGH);
        const auto location = reader.number("a location", OUT_OF_PLAY, MAX_ROOMS);
        return GameObject{std::move(description), static_cast<int>(noun),
                          static_cast<Location>(location)};
    });
    checkRooms(reader, world);
    return world;
}

bool checkTableOrder(const World& world, Console& console) {
    bool inOrder = true;
    for (int i = 2; i <= world.wordCount(); ++i) {
        // std::string compares bytes as unsigned values, a proper prefix first.
        if (!(world.word(i).word > world.word(i - 1).word)) {
            console.printText("Errore: ");
            console.printText(world.word(i).word);
            console.printText(" <= ");
            console.printText(world.word(i - 1).word);
            console.newLine();
            inOrder = false;
        }
    }
    for (int i = 2; i <= world.ruleCount(); ++i) {
        if (!(world.rule(i - 1).key < world.rule(i).key)) {
            console.printText("Errore: ");
            console.printNumber(world.rule(i).key);
            console.printText(" <= ");
            console.printNumber(world.rule(i - 1).key);
            console.newLine();
            inOrder = false;
        }
    }
    console.newLine();
    console.newLine();
    return inOrder;
}

LoadedWorld loadWorld(Console& console, std::string_view text) {
    console.newLine();
    console.printText("Un attimo di pazienza...");
    LoadedWorld loaded{readWorld(text)};
    console.newLine();
    console.newLine();
    loaded.inOrder = checkTableOrder(loaded.world, console);
    return loaded;
}

} // namespace bosco
