#include "world/WorldLoader.hpp"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace bosco {

namespace {

constexpr long INT16_LOW = std::numeric_limits<std::int16_t>::min();
constexpr long INT16_HIGH = std::numeric_limits<std::int16_t>::max();
constexpr long KEY_LOW = std::numeric_limits<RuleKey>::min();
constexpr long KEY_HIGH = std::numeric_limits<RuleKey>::max();

// A defect of the text, reported with the line it stands on.
[[noreturn]] void fail(int line, const std::string& what) {
    throw WorldTextError("line " + std::to_string(line) + ": " + what);
}

std::string quoted(std::string_view text) {
    return '"' + std::string(text) + '"';
}

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

// A number item that is not a plain run of a few digits, or a rule key of many
// digits: an optional minus and digits, empty is 0. Leading zeros count for
// nothing, however many.
long toNumber(std::string_view digits, int line, const char* expecting, long low, long high) {
    if (digits.empty()) {
        return 0;
    }
    long value = 0;
    const char* const end = digits.data() + digits.size();
    const auto [stop, error] = std::from_chars(digits.data(), end, value);
    if (stop != end) {
        fail(line, std::string("not a number for ") + expecting + ": " + quoted(digits));
    }
    if (error != std::errc{} || value < low || value > high) {
        fail(line, expecting + std::string(" out of range: ") + quoted(digits));
    }
    return value;
}

// Which bytes end what: a comma or a line end ends a bare item, a double
// quote or a line end a quoted one.
constexpr unsigned char ENDS_ITEM = 1;
constexpr unsigned char ENDS_QUOTE = 2;

constexpr std::array<unsigned char, 256> CHARACTER_CLASS = [] {
    std::array<unsigned char, 256> classes{};
    classes[static_cast<unsigned char>(',')] = ENDS_ITEM;
    classes[static_cast<unsigned char>('"')] = ENDS_QUOTE;
    classes[static_cast<unsigned char>('\r')] = ENDS_ITEM | ENDS_QUOTE;
    classes[static_cast<unsigned char>('\n')] = ENDS_ITEM | ENDS_QUOTE;
    return classes;
}();

bool ends(char c, unsigned char characterClass) {
    return (CHARACTER_CLASS[static_cast<unsigned char>(c)] & characterClass) != 0;
}

// One item of the text, viewed in place.
struct Item {
    std::string_view value;
    int line; // the line it begins on
    bool quoted;
};

// One pass over the text, item by item; an item is a view into the text, so
// only what a table keeps is ever copied. The text the reader walks ends in
// one line end more, its stop: every scan halts at a line end at the latest,
// so no byte is checked against the end of the text, only each item is.
class ItemReader {
public:
    // `stop` points at the reader's own line end, just past the text.
    ItemReader(const char* text, const char* stop) : next_(text), end_(stop) {}

    // The next item as a text; what stands after a closing quote up to the
    // separator is dropped, and so are the trailing blanks of a bare item.
    Item text(const char* expecting) {
        const char* c = next_;
        while (*c == ' ' || *c == '\t') {
            ++c;
        }
        if (c == end_) {
            fail(line_, std::string("the text ends where ") + expecting + " should stand");
        }
        const bool isQuoted = *c == '"';
        const char* start;
        const char* stop;
        if (isQuoted) {
            start = c + 1;
            stop = skipTo(start, ENDS_QUOTE);
            c = *stop == '"' ? skipTo(stop + 1, ENDS_ITEM) : stop;
        } else {
            start = c;
            c = skipTo(c, ENDS_ITEM);
            stop = c;
            while (stop != start && stop[-1] == ' ') {
                --stop;
            }
        }
        const Item item{{start, static_cast<std::size_t>(stop - start)}, line_, isQuoted};
        next_ = afterSeparator(c);
        return item;
    }

    // True, and the reader past it, when the next item reads as `marker`. An
    // item that does not begin with the marker's first character is told
    // apart without being read, so a row is read only once.
    bool takeMarker(std::string_view marker) {
        const char* c = next_;
        while (*c == ' ' || *c == '\t') {
            ++c;
        }
        c += *c == '"' ? 1 : 0;
        if (*c != marker.front()) {
            return false;
        }
        const auto [next, line] = std::pair(next_, line_);
        if (text("a row").value == marker) {
            return true;
        }
        next_ = next;
        line_ = line;
        return false;
    }

    // The line the next item begins on.
    int line() const { return line_; }

    // The next item as a number: a bare, optional minus and digits; empty is 0.
    long number(const char* expecting, long low, long high) {
        long value;
        if (plainNumber(low, high, value)) {
            return value;
        }
        // Blanks around the number, an empty item, many digits, or a defect
        // to report.
        const auto item = text(expecting);
        if (item.quoted) {
            fail(item.line,
                 std::string("a quoted item where ") + expecting + " should be a number");
        }
        return toNumber(item.value, item.line, expecting, low, high);
    }

    // Nearly every number is a few digits and its separator: reads those in
    // one go when they stand next and are in range; else leaves the text as
    // it is, for the general reading. Reading every number as an item first
    // costs the program's start 14% more instructions.
    bool plainNumber(long low, long high, long& value) {
        const char* c = next_;
        const bool negative = *c == '-';
        c += negative ? 1 : 0;
        const char* const digits = c;
        unsigned magnitude = 0;
        for (unsigned digit = static_cast<unsigned char>(*c) - unsigned{'0'}; digit <= 9;
             digit = static_cast<unsigned char>(*++c) - unsigned{'0'}) {
            magnitude = magnitude * 10 + digit;
        }
        // Nine digits at most, so the sum has not wrapped.
        value = negative ? -static_cast<long>(magnitude) : static_cast<long>(magnitude);
        if (c == digits || c - digits > 9 || !ends(*c, ENDS_ITEM) || value < low || value > high) {
            return false;
        }
        next_ = afterSeparator(c);
        return true;
    }

private:
    // Past one separator: a comma, or a line end (CR, LF or CR LF).
    const char* afterSeparator(const char* c) {
        if (*c == ',') {
            return c + 1;
        }
        if (c == end_) {
            return c;
        }
        ++line_;
        return c + (*c == '\r' && c + 1 != end_ && c[1] == '\n' ? 2 : 1);
    }

    // The first character from `c` of the class; the stop is of every class.
    static const char* skipTo(const char* c, unsigned char characterClass) {
        while (!ends(*c, characterClass)) {
            ++c;
        }
        return c;
    }

    const char* next_;
    const char* const end_;
    int line_ = 1;
};

// A rule key is read as a text so that "FA" can be told from it: leading
// blanks ignored, then the leading run of sign and digits. A run of a few
// digits, as every key has, is added up at once; a longer one is read as
// any number is.
RuleKey toRuleKey(const Item& item) {
    auto text = item.value;
    while (text.starts_with(' ')) {
        text.remove_prefix(1);
    }
    const bool negative = text.starts_with('-');
    const std::size_t start = negative || text.starts_with('+') ? 1 : 0;
    std::size_t stop = start;
    while (stop < text.size() && isDigit(text[stop])) {
        ++stop;
    }
    const auto digits = text.substr(start, stop - start);
    if (digits.size() > 9) {
        const std::size_t from = negative ? 0 : start;
        return static_cast<RuleKey>(
            toNumber(text.substr(from, stop - from), item.line, "a rule key", KEY_LOW, KEY_HIGH));
    }
    RuleKey magnitude = 0;
    for (const char digit : digits) {
        magnitude = magnitude * 10 + (digit - '0');
    }
    return negative ? -magnitude : magnitude;
}

bool isExitString(std::string_view exits) {
    return exits.size() == 12 && std::all_of(exits.begin(), exits.end(), isDigit);
}

// The rows of one section, up to its marker in the place of a row's first
// item; `readRow` reads a row, told what its first item is expected to be. A
// section longer than its table is a defect of the text, reported before the
// row is read.
template <typename Row, typename ReadRow>
std::vector<Row> readSection(ItemReader& reader, std::string_view marker, const char* section,
                             int capacity, ReadRow readRow) {
    const auto expecting = "a row or " + quoted(marker);
    std::vector<Row> rows;
    rows.reserve(static_cast<std::size_t>(capacity));
    while (!reader.takeMarker(marker)) {
        if (rows.size() == static_cast<std::size_t>(capacity)) {
            fail(reader.line(), std::string("more ") + section + " than the " +
                                    std::to_string(capacity) + " the table holds, or " +
                                    quoted(marker) + " missing");
        }
        rows.push_back(readRow(expecting.c_str()));
    }
    return rows;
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
    World world;
    // The copy the rows view, with the reader's own line end after it.
    std::shared_ptr<char[]> copy(new char[text.size() + 1]);
    text.copy(copy.get(), text.size());
    copy[text.size()] = '\n';
    ItemReader reader(copy.get(), copy.get() + text.size());
    world.text = std::move(copy);

    world.vocabulary =
        readSection<WordEntry>(reader, "FD", "words", MAX_WORDS, [&](const char* first) {
            const auto word = reader.text(first);
            const auto code = reader.number("a word code", INT16_LOW, INT16_HIGH);
            return WordEntry{word.value, static_cast<int>(code)};
        });

    // An exit can only be checked against the count of rooms once the
    // section is over, so each row's line is kept for the report.
    std::vector<int> roomLines;
    world.rooms = readSection<Room>(reader, "FM", "rooms", MAX_ROOMS, [&](const char* first) {
        const auto description = reader.text(first);
        const auto exits = reader.text("a room's exits").value;
        roomLines.push_back(description.line);
        if (!isExitString(exits)) {
            fail(description.line, "room " + std::to_string(roomLines.size()) + ": the exits " +
                                       quoted(exits) + " are not six two-digit room numbers");
        }
        return Room{description.value, exits};
    });
    for (int room = 1; room <= world.roomCount(); ++room) {
        for (int direction = 1; direction <= LAST_DIRECTION; ++direction) {
            if (const int destination = world.room(room).exit(direction);
                destination > world.roomCount()) {
                fail(roomLines[static_cast<std::size_t>(room - 1)],
                     "room " + std::to_string(room) + ": an exit leads to room " +
                         std::to_string(destination) + ", which does not exist");
            }
        }
    }

    // A key of plain digits is read as a number at once; any other is read as
    // a text first, as the marker is.
    world.rules = readSection<Rule>(reader, "FA", "rules", MAX_RULES, [&](const char* first) {
        long key = 0;
        if (!reader.plainNumber(KEY_LOW, KEY_HIGH, key)) {
            key = toRuleKey(reader.text(first));
        }
        const auto code = reader.number("an action code", INT16_LOW, INT16_HIGH);
        return Rule{static_cast<RuleKey>(key), static_cast<ActionCode>(code)};
    });

    world.objects =
        readSection<GameObject>(reader, "FO", "objects", MAX_OBJECTS, [&](const char* first) {
            const auto description = reader.text(first);
            const auto noun = reader.number("a noun code", INT16_LOW, INT16_HIGH);
            const auto location = reader.number("a location", OUT_OF_PLAY, MAX_ROOMS);
            return GameObject{description.value, static_cast<int>(noun),
                              static_cast<Location>(location)};
        });
    return world;
}

bool checkTableOrder(const World& world, Console& console) {
    bool inOrder = true;
    const auto& words = world.vocabulary;
    for (std::size_t i = 1; i < words.size(); ++i) {
        if (words[i].word <= words[i - 1].word) {
            console.printText("Errore: ");
            console.printText(words[i].word);
            console.printText(" <= ");
            console.printText(words[i - 1].word);
            console.newLine();
            inOrder = false;
        }
    }
    const auto& rules = world.rules;
    for (std::size_t i = 1; i < rules.size(); ++i) {
        if (!(rules[i - 1].key < rules[i].key)) {
            console.printText("Errore: ");
            console.printNumber(rules[i].key);
            console.printText(" <= ");
            console.printNumber(rules[i - 1].key);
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
