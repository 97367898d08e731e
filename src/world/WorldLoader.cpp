#include "world/WorldLoader.hpp"

#include <array>
#include <cstdint>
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

// A defect of the text, reported with the line it stands on.
[[noreturn]] void failAt(int line, const std::string& what) {
    throw WorldTextError("line " + std::to_string(line) + ": " + what);
}

[[noreturn]] void failWith(int line, const char* what, const char* expecting, const char* after) {
    failAt(line, std::string(what) + expecting + after);
}

[[noreturn]] void failOnNumber(int line, const char* what, const char* expecting, const char* after,
                               std::string_view digits) {
    failAt(line, std::string(what) + expecting + after + quotedText(digits));
}

[[noreturn]] void failTooMany(int line, const char* section, int capacity,
                              std::string_view marker) {
    failAt(line, std::string("more ") + section + " than the " + std::to_string(capacity) +
                     " the table holds, or " + quotedText(marker) + " missing");
}

[[noreturn]] void failOnExits(int line, std::size_t room, std::string_view exits) {
    failAt(line, "room " + std::to_string(room) + ": the exits " + quotedText(exits) +
                     " are not six two-digit room numbers");
}

[[noreturn]] void failOnDestination(int line, int room, int destination) {
    failAt(line, "room " + std::to_string(room) + ": an exit leads to room " +
                     std::to_string(destination) + ", which does not exist");
}

// A number item that is not a plain run of digits, or a rule key's digits:
// an optional minus and digits, empty is 0.
long toNumber(std::string_view digits, int line, const char* expecting, long low, long high) {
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
        failOnNumber(line, "not a number for ", expecting, ": ", digits);
    }
    const long value = tooLong ? 0 : static_cast<long>(negative ? 0 - magnitude : magnitude);
    if (tooLong || value < low || value > high) {
        failOnNumber(line, "", expecting, " out of range: ", digits);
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

// One pass over the text, item by item; an item is a view into the text, so
// only what a table keeps is ever copied. The text the reader walks ends in
// one line end more, its stop: every scan halts at a line end at the latest,
// so no byte is checked against the end of the text, only each item is.
class ItemReader {
public:
    // `stop` points at the reader's own line end, just past the text.
    ItemReader(const char* text, const char* stop) : next_(text), end_(stop) {}

    // The next item as a text; what stands after a closing quote up to the
    // separator is dropped.
    std::string_view text(const char* expecting) {
        const char* c = next_;
        while (*c == ' ' || *c == '\t') {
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
        next_ = afterSeparator(c);
        return {start, static_cast<std::size_t>(stop - start)};
    }

    // The next item as a number: a bare, optional minus and digits; empty is 0.
    long number(const char* expecting, long low, long high) {
        long value;
        if (plainNumber(low, high, value)) {
            return value;
        }
        // Blanks around the number, an empty item, or a defect to report.
        const auto item = text(expecting);
        if (quoted_) {
            failWith(itemLine_, "a quoted item where ", expecting, " should be a number");
        }
        return toNumber(item, itemLine_, expecting, low, high);
    }

    // Nearly every number is a few digits and its separator: reads those in
    // one go when they stand next and are in range; else leaves the text as
    // it is, for the general reading.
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
        itemLine_ = line_;
        next_ = afterSeparator(c);
        return true;
    }

    // The line the last item began on.
    int itemLine() const { return itemLine_; }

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
    int itemLine_ = 1;
    bool quoted_ = false;
};

// A rule key is read as a text so that "FA" can be told from it: leading
// blanks ignored, then the leading run of sign and digits.
RuleKey toRuleKey(std::string_view item, int line) {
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
    return static_cast<RuleKey>(toNumber(digits, line, "a rule key", KEY_LOW, KEY_HIGH));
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

// A section longer than its table is a defect of the text, reported before
// the row is stored.
void checkCapacity(const ItemReader& reader, std::size_t rows, int capacity, const char* section,
                   std::string_view marker) {
    if (rows == static_cast<std::size_t>(capacity)) {
        failTooMany(reader.itemLine(), section, capacity, marker);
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
    World world;
    // The reader's own line end.
    std::shared_ptr<char[]> copy(new char[text.size() + 1]);
    text.copy(copy.get(), text.size());
    copy[text.size()] = '\n';
    ItemReader reader(copy.get(), copy.get() + text.size());
    world.text = std::move(copy);

    // Each table is as long as it may grow before its rows are written in
    // place, and cut to the rows read once its section is over.
    auto& vocabulary = world.vocabulary;
    vocabulary.resize(MAX_WORDS);
    std::size_t words = 0;
    for (WordEntry* const row = vocabulary.data();; ++words) {
        const auto word = reader.text("a row or \"FD\"");
        if (word == "FD") {
            break;
        }
        checkCapacity(reader, words, MAX_WORDS, "words", "FD");
        row[words].word = word;
        row[words].code = static_cast<int>(reader.number("a word code", INT16_LOW, INT16_HIGH));
    }
    vocabulary.resize(words);

    // An exit can only be checked against the count of rooms once the
    // section is over, so each row's line is kept for the report.
    int roomLines[MAX_ROOMS];
    auto& rooms = world.rooms;
    rooms.resize(MAX_ROOMS);
    std::size_t roomCount = 0;
    for (Room* const row = rooms.data();; ++roomCount) {
        const auto description = reader.text("a row or \"FM\"");
        if (description == "FM") {
            break;
        }
        checkCapacity(reader, roomCount, MAX_ROOMS, "rooms", "FM");
        const int line = reader.itemLine();
        const auto exits = reader.text("a room's exits");
        if (!isExitString(exits)) {
            failOnExits(line, roomCount + 1, exits);
        }
        roomLines[roomCount] = line;
        row[roomCount].description = description;
        row[roomCount].exits = exits;
    }
    rooms.resize(roomCount);
    for (int n = 1; n <= world.roomCount(); ++n) {
        for (int direction = 1; direction <= LAST_DIRECTION; ++direction) {
            const int destination = world.rooms[static_cast<std::size_t>(n - 1)].exit(direction);
            if (destination > world.roomCount()) {
                failOnDestination(roomLines[n - 1], n, destination);
            }
        }
    }

    auto& rules = world.rules;
    rules.resize(MAX_RULES);
    std::size_t ruleCount = 0;
    for (Rule* const row = rules.data();; ++ruleCount) {
        // A key of plain digits cannot be the marker, so it is read as a
        // number at once; anything else is read as a text first.
        long key = 0;
        const bool plain = reader.plainNumber(KEY_LOW, KEY_HIGH, key);
        std::string_view item;
        if (!plain) {
            item = reader.text("a row or \"FA\"");
            if (item == "FA") {
                break;
            }
        }
        checkCapacity(reader, ruleCount, MAX_RULES, "rules", "FA");
        row[ruleCount].key = plain ? static_cast<RuleKey>(key) : toRuleKey(item, reader.itemLine());
        row[ruleCount].code =
            static_cast<ActionCode>(reader.number("an action code", INT16_LOW, INT16_HIGH));
    }
    rules.resize(ruleCount);

    auto& objects = world.objects;
    objects.resize(MAX_OBJECTS);
    std::size_t objectCount = 0;
    for (GameObject* const row = objects.data();; ++objectCount) {
        const auto description = reader.text("a row or \"FO\"");
        if (description == "FO") {
            break;
        }
        checkCapacity(reader, objectCount, MAX_OBJECTS, "objects", "FO");
        row[objectCount].description = description;
        row[objectCount].noun =
            static_cast<int>(reader.number("a noun code", INT16_LOW, INT16_HIGH));
        row[objectCount].initialLocation =
            static_cast<Location>(reader.number("a location", OUT_OF_PLAY, MAX_ROOMS));
    }
    objects.resize(objectCount);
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
