/*
 * Prints the opening of the story straight to the Console: the framed title, the scene in the wood
 * and the lost memory, then, after a wait for the player, the noise that sets the adventure going.
 * It keeps no state and touches no game data; startGame in Story.cpp runs it before setting the
 * first room and the timers.
 */
#include "story/Introduction.hpp"

#include "console/Dialogue.hpp"

#include <string>

namespace bosco {

namespace {

void line(Console& console, std::string_view text) {
    console.printText(text);
    console.newLine();
}

// The title and the author line share a frame: 7 blanks, "---", the text
// centred in 24 columns, "---".
std::string framed(std::string_view text) {
    constexpr std::size_t FIELD = 24;
    const auto length = characterCount(text);
    // The text may have at most 24 characters, since these unsigned subtractions would wrap round.
    // Halving rounds down, so an odd blank goes to the right: "gli autori di bosco" has 19
    // characters and leaves 5 blanks, 2 before it and 3 after.
    const auto left = (FIELD - length) / 2;
    const auto right = FIELD - length - left;
    // Built in one piece: a line of pieces would cost an allocation each.
    std::string line;
    // The room is counted with text.size(), in bytes, and not with length, in characters: an
    // accented letter takes more than one byte in UTF-8.
    line.reserve(7 + 3 + left + text.size() + right + 3);
    line.append(7, ' ').append("---").append(left, ' ').append(text).append(right, ' ');
    line.append("---");
    return line;
}

constexpr std::string_view INTRODUCTION_WOOD[] = {
    "Il bosco è buio e freddo. La luna piena riesce appena",
    "a rischiarare il sentiero che si snoda tra gli alberi.",
    "Una nebbia sottile si stende sul terreno e ondeggia",
    "lenta ad ogni tuo passo, come se respirasse.",
    "Il sentiero, sotto i piedi, sembra morbido e cedevole,",
    "e ogni passo ti pare meno sicuro del precedente.",
};

constexpr std::string_view INTRODUCTION_MEMORY[] = {
    "Per quanto ti sforzi non riesci a ricordare",
    "come sei arrivato fin qui.",
    "Nella tua mente c'è soltanto uno spazio vuoto,",
    "come una pagina strappata da un libro.",
};

} // namespace

void showTitleAndIntroduction(Console& console) {
    console.clearScreen();
    console.newLine();
    console.newLine();
    line(console, framed("FUGA DAL BOSCO"));
    line(console, framed("gli autori di bosco"));
    console.newLine();
    line(console, "         Realizzata con bosco, il motore di avventure");
    line(console, "            scritto dagli stessi autori.");
    console.newLine();
    console.newLine();
    for (auto text : INTRODUCTION_WOOD) {
        line(console, text);
    }
    console.newLine();
    line(console, "Quasi vivo!");
    console.newLine();
    for (auto text : INTRODUCTION_MEMORY) {
        line(console, text);
    }
    console.newLine();
    // Holds the noise back until the player has had time to read the two passages above.
    waitForSpace(console);
    console.newLine();
    line(console, "Un rumore ti riscuote.");
    console.newLine();
    line(console, "Sarà meglio andare via da questo luogo.");
    console.newLine();
    line(console, "E in fretta.");
}

} // namespace bosco
