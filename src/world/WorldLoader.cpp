#include "world/WorldLoader.hpp"

#include <array>
#include <limits>
#include <memory>
#include <string>

namespace bosco {

namespace {

constexpr long INT16_LOW = std::numeric_limits<std::int16_t>::min();
constexpr long INT16_HIGH = std::numeric_limits<std::int16_t>::max();
constexpr long KEY_LOW = std::numeric_limits<RuleKey>::min();
constexpr long KEY_HIGH = std::numeric_limits<RuleKey>::max();

std::string quotedText(std::string_view text) {
    std::string quoted;
    quoted.reserve(text.size() + 2);
    quoted += '"';
    quoted += text;
    quoted += '"';
    return quoted;
}

// The reports of a defect are built only when one is found, away from the
// loops that read a sound text.
[[noreturn, gnu::cold, gnu::noinline]] void failAt(int line, const std::string& what) {
    throw WorldTextError("line " + std::to_string(line) + ": " + what);
}

[[noreturn, gnu::cold, gnu::noinline]] void failWith(int line, const char* what,
                                                     const char* expecting, const char* after) {
    failAt(line, std::string(what) + expecting + after);
}

[[noreturn, gnu::cold, gnu::noinline]] void failOnNumber(int line, const char* what,
                                                         const char* expecting, const char* after,
                                                         std::string_view digits) {
    failAt(line, std::string(what) + expecting + after + quotedText(digits));
}

[[noreturn, gnu::cold, gnu::noinline]] void failTooMany(int line, const char* section, int capacity,
                                                        std::string_view marker) {
    failAt(line, std::string("more ") + section + " than the " + std::to_string(capacity) +
                     " the table holds, or " + quotedText(marker) + " missing");
}

// One pass over the text, item by item; an item is a view into the text, so
// only what a table keeps is ever copied.
class ItemReader {
public:
    explicit ItemReader(std::string_view text)
        : next_(text.data()), end_(text.data() + text.size()), watchedFrom_(text.data()) {
        // Every scan stops at a line end at the latest, so up to the last one
        // the scans need not watch for the end of the text.
        for (const char* c = end_; c != next_; --c) {
            if (c[-1] == '\r' || c[-1] == '\n') {
                watchedFrom_ = c;
                break;
            }
        }
    }

    // The next item as a text; what stands after a closing quote up to the
    // separator is dropped.
    std::string_view text(const char* expecting) {
        readItem(expecting);
        return item_;
    }

    // The next item as a number: a bare, optional minus and digits; empty is 0.
    long number(const char* expecting, long low, long high) {
        long value = 0;
        if (plainNumber(low, high, value)) {
            return value;
        }
        readItem(expecting);
        if (quoted_) {
            failWith(itemLine_, "a quoted item where ", expecting, " should be a number");
        }
        return toNumber(item_, expecting, low, high);
    }

    // Nearly every number is a few digits and its separator: reads those in
    // one go when they stand next and are in range; else leaves the text as
    // it is, for the general reading.
    bool plainNumber(long low, long high, long& value) {
        const char* c = next_;
        if (c == end_) {
            return false;
        }
        const bool negative = *c == '-';
        c += negative ? 1 : 0;
        const char* const digits = c;
        unsigned long magnitude = 0;
        if (c < watchedFrom_) {
            // A line end is no digit: the run stops before the end of the text.
            while (isDigit(*c)) {
                magnitude = magnitude * 10 + static_cast<unsigned char>(*c - '0');
                ++c;
            }
        } else {
            while (c != end_ && isDigit(*c)) {
                magnitude = magnitude * 10 + static_cast<unsigned char>(*c - '0');
                ++c;
            }
        }
        // Nine digits at most, so the sum above has not wrapped.
        if (c == digits || c - digits > 9 || (c != end_ && !ends(*c, ENDS_ITEM))) {
            return false;
        }
        value = negative ? -static_cast<long>(magnitude) : static_cast<long>(magnitude);
        if (value < low || value > high) {
            return false;
        }
        itemLine_ = line_;
        next_ = afterSeparator(c);
        return true;
    }

    // The line the last item began on.
    int itemLine() const { return itemLine_; }

    long toNumber(std::string_view digits, const char* expecting, long low, long high) const {
        if (digits.empty()) {
            return 0;
        }
        const char* c = digits.data();
        const char* const stop = c + digits.size();
        const bool negative = *c == '-';
        c += negative ? 1 : 0;
        // Twelve digits are past any range asked for and still far from
        // overflowing a long.
        const bool tooLong = stop - c > 12;
        bool digitsOnly = c != stop;
        unsigned long magnitude = 0;
        for (; c != stop; ++c) {
            const unsigned digit = static_cast<unsigned char>(*c) - static_cast<unsigned>('0');
            digitsOnly = digitsOnly && digit <= 9;
            magnitude = magnitude * 10 + digit;
        }
        if (!digitsOnly) {
            failOnNumber(itemLine_, "not a number for ", expecting, ": ", digits);
        }
        const long value = tooLong ? 0 : static_cast<long>(negative ? 0 - magnitude : magnitude);
        if (tooLong || value < low || value > high) {
            failOnNumber(itemLine_, "", expecting, " out of range: ", digits);
        }
        return value;
    }

private:
    void readItem(const char* expecting) {
        const char* c = next_;
        while (c != end_ && (*c == ' ' || *c == '\t')) {
            ++c;
        }
        itemLine_ = line_;
        if (c == end_) {
            failWith(itemLine_, "the text ends where ", expecting, " should stand");
        }
        quoted_ = *c == '"';
        const char* start;
        const char* stop;
        if (quoted_) {
            start = ++c;
            c = skipTo(c, ENDS_QUOTE);
            stop = c;
            c = skipTo(c, ENDS_ITEM);
        } else {
            start = c;
            c = skipTo(c, ENDS_ITEM);
            stop = c;
            while (stop != start && stop[-1] == ' ') {
                --stop;
            }
        }
        item_ = std::string_view(start, static_cast<std::size_t>(stop - start));
        next_ = afterSeparator(c);
    }

    // Past one separator: a comma, or a line end (CR, LF or CR LF).
    const char* afterSeparator(const char* c) {
        if (c == end_) {
            return c;
        }
        if (*c != ',') {
            if (*c == '\r' && c + 1 != end_ && c[1] == '\n') {
                ++c;
            }
            ++line_;
        }
        return c + 1;
    }

    static constexpr unsigned char ENDS_ITEM = 1;  // a comma or a line end
    static constexpr unsigned char ENDS_QUOTE = 2; // a double quote or a line end

    static constexpr std::array<unsigned char, 256> CHARACTER_CLASS = [] {
        std::array<unsigned char, 256> classes{};
        classes[static_cast<unsigned char>(',')] = ENDS_ITEM;
        classes[static_cast<unsigned char>('"')] = ENDS_QUOTE;
        classes[static_cast<unsigned char>('\r')] = ENDS_ITEM | ENDS_QUOTE;
        classes[static_cast<unsigned char>('\n')] = ENDS_ITEM | ENDS_QUOTE;
        return classes;
    }();

    static bool isDigit(char c) { return c >= '0' && c <= '9'; }

    static bool ends(char c, unsigned char characterClass) {
        return (CHARACTER_CLASS[static_cast<unsigned char>(c)] & characterClass) != 0;
    }

    // The first character from `c` of the class, or the end of the text.
    const char* skipTo(const char* c, unsigned char characterClass) const {
        if (c < watchedFrom_) {
            while (!ends(*c, characterClass)) {
                ++c;
            }
            return c;
        }
        while (c != end_ && !ends(*c, characterClass)) {
            ++c;
        }
        return c;
    }

    const char* next_;
    const char* end_;
    const char* watchedFrom_; // just past the last line end
    int line_ = 1;
    int itemLine_ = 1;
    std::string_view item_;
    bool quoted_ = false;
};

// A rule key is read as a text so that "FA" can be told from it: leading
// blanks ignored, then the leading run of sign and digits.
RuleKey toRuleKey(const ItemReader& reader, std::string_view item) {
    std::size_t start = 0;
    while (start < item.size() && item[start] == ' ') {
        ++start;
    }
    item.remove_prefix(start);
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
    return static_cast<RuleKey>(reader.toNumber(digits, "a rule key", KEY_LOW, KEY_HIGH));
}

bool isExitString(std::string_view exits) {
    if (exits.size() != 12) {
        return false;
    }
    for (char c : exits) {
        if (c < '0' || c > '9') {
            return false;
        }
    }
    return true;
}

// True when `item` ends the section; a section longer than its table is a
// defect of the text, reported before the row is stored.
template <typename Table>
bool sectionEnds(const ItemReader& reader, std::string_view item, std::string_view marker,
                 const Table& table, int capacity, const char* section) {
    if (item == marker) {
        return true;
    }
    if (static_cast<int>(table.size()) == capacity) {
        failTooMany(reader.itemLine(), section, capacity, marker);
    }
    return false;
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
    std::shared_ptr<char[]> copy(new char[text.size()]);
    text.copy(copy.get(), text.size());
    ItemReader reader({copy.get(), text.size()});
    world.text = std::move(copy);
    world.vocabulary.reserve(MAX_WORDS);
    world.rooms.reserve(MAX_ROOMS);
    world.rules.reserve(MAX_RULES);
    world.objects.reserve(MAX_OBJECTS);

    for (;;) {
        const auto word = reader.text("a row or \"FD\"");
        if (sectionEnds(reader, word, "FD", world.vocabulary, MAX_WORDS, "words")) {
            break;
        }
        const auto code = reader.number("a word code", INT16_LOW, INT16_HIGH);
        world.vocabulary.push_back({word, static_cast<int>(code)});
    }

    // An exit can only be checked against the count of rooms once the
    // section is over, so each row's line is kept for the report.
    int roomLines[MAX_ROOMS];
    for (;;) {
        const auto description = reader.text("a row or \"FM\"");
        if (sectionEnds(reader, description, "FM", world.rooms, MAX_ROOMS, "rooms")) {
            break;
        }
        const int line = reader.itemLine();
        const auto exits = reader.text("a room's exits");
        if (!isExitString(exits)) {
            failAt(line, "room " + std::to_string(world.rooms.size() + 1) + ": the exits " +
                             quotedText(exits) + " are not six two-digit room numbers");
        }
        roomLines[world.rooms.size()] = line;
        world.rooms.push_back({description, exits});
    }
    for (int n = 1; n <= world.roomCount(); ++n) {
        for (int direction = 1; direction <= LAST_DIRECTION; ++direction) {
            const int destination = world.rooms[static_cast<std::size_t>(n - 1)].exit(direction);
            if (destination > world.roomCount()) {
                failAt(roomLines[n - 1], "room " + std::to_string(n) + ": an exit leads to room " +
                                             std::to_string(destination) +
                                             ", which does not exist");
            }
        }
    }

    for (;;) {
        long plainKey = 0;
        if (world.rules.size() < MAX_RULES && reader.plainNumber(KEY_LOW, KEY_HIGH, plainKey)) {
            const auto code = reader.number("an action code", INT16_LOW, INT16_HIGH);
            world.rules.push_back({static_cast<RuleKey>(plainKey), static_cast<ActionCode>(code)});
            continue;
        }
        const auto key = reader.text("a row or \"FA\"");
        if (sectionEnds(reader, key, "FA", world.rules, MAX_RULES, "rules")) {
            break;
        }
        const auto ruleKey = toRuleKey(reader, key);
        const auto code = reader.number("an action code", INT16_LOW, INT16_HIGH);
        world.rules.push_back({ruleKey, static_cast<ActionCode>(code)});
    }

    for (;;) {
        const auto description = reader.text("a row or \"FO\"");
        if (sectionEnds(reader, description, "FO", world.objects, MAX_OBJECTS, "objects")) {
            break;
        }
        const auto noun = reader.number("a noun code", INT16_LOW, INT16_HIGH);
        const auto location = reader.number("a location", OUT_OF_PLAY, MAX_ROOMS);
        world.objects.push_back(
            {description, static_cast<int>(noun), static_cast<Location>(location)});
    }
    return world;
}

bool checkTableOrder(const World& world, Console& console) {
    bool inOrder = true;
    const auto& words = world.vocabulary;
    for (std::size_t i = 1; i < words.size(); ++i) {
        if (compareWords(words[i].word, words[i - 1].word) <= 0) {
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
