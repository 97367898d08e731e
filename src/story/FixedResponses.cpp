/*
 * Answers the story's numbered routines that do nothing but print fixed lines. FIXED_RESPONSES
 * binds each text to its routine number, and two more tables are worked out from it at compile
 * time: the bare list of numbers and an index from number to position. A lookup goes from the
 * routine number through POSITIONS to the entry's span of lines, and printLines sends such a span
 * to the game. Because the derived tables follow FIXED_RESPONSES, a new answer needs just its text
 * and one entry in the right place.
 */
#include "story/Routines.hpp"

#include <algorithm>
#include <array>
#include <cstdint>

namespace bosco {

namespace {

using Lines = std::span<const std::string_view>;

// The gravestones say the same thing whether seen from afar or close up,
// so both descriptions share this one line.
constexpr std::string_view NAMES_WORN_AWAY =
    "I nomi non si leggono più, il tempo li ha portati via.";

// A single line is still an array, because the Lines span in the table is made from an array and
// takes its length from it. Lines can therefore be added or removed here without touching the
// table. SHOVEL, KEY and the like are texts in this file, while Routines.cpp uses the same names
// for objects.
constexpr std::string_view SHOVEL[] = {
    "E' sporca di terra, ma credo sarà utile.",
};
constexpr std::string_view WOOD[] = {
    "Più ti guardi intorno e più ti sembra che gli alberi",
    "rachitici muovano i loro rami come artigli",
    "pronti ad afferrarti.",
};
constexpr std::string_view TREES[] = {
    "Gli alberi di questo bosco sembrano tutti uguali.",
    "Si protendono sopra di te, come se non volessero",
    "lasciarti andare via.",
};
constexpr std::string_view PATH[] = {
    "E' coperto da un velo di nebbia fitta.",
};
constexpr std::string_view MOON[] = {
    "Non riesco a scorgerla.",
    "Solo pochi raggi riescono a filtrare",
    "attraverso la volta degli alberi.",
};
constexpr std::string_view FOG[] = {
    "E' un velo spesso e denso, quasi corporeo,",
    "che ricopre ogni cosa.",
};
constexpr std::string_view FORK[] = {
    "Orientarsi in questo bosco oscuro è assai difficile.",
};
constexpr std::string_view SIGN[] = {
    "E' una tavola di legno infissa su una lunga asta.",
    "Porta delle grandi lettere ormai sbiadite.",
};
// The board is carved unevenly: the blanks are part of its text.
constexpr std::string_view SIGN_TEXT[] = {
    "               DICE:",   "          O straniero che attraversi questi luoghi,",
    " stai in guardia,",      "       perché ciò che è stato qui",
    "         ancora VIVE!!",
};
constexpr std::string_view CHILD[] = {
    "E' un bambino di circa 10 anni.",
    "Tiene le mani nascoste dietro la schiena",
    "e ti guarda dal basso in alto.",
    "Ha i capelli biondi tagliati a caschetto.",
};
constexpr std::string_view COFFIN[] = {
    "Il legno si perde tra vermi di ogni genere,",
    "che lo hanno divorato quasi del tutto.",
};
constexpr std::string_view MEAT[] = {
    "E' brulicante di vermi e puzza come un cadavere.",
    "D'altronde, è un cadavere.",
};
constexpr std::string_view BOX[] = {
    "E' una cassetta di legno umido e marcio.",
};
constexpr std::string_view BOX_LID[] = {
    "Il coperchio è inchiodato.",
};
constexpr std::string_view BOX_SHAKEN[] = {
    "Sembra che ci sia qualcosa all'interno.",
};
constexpr std::string_view KEY[] = {
    "E' una grossa chiave di ferro.",
};
constexpr std::string_view SWAMP[] = {
    "La melma ti ha già afferrato le caviglie.",
    "Canne e alberi contorti sembrano danzarti intorno",
    "una danza macabra. Il fetore è insopportabile.",
};
constexpr std::string_view MENHIR[] = {
    "E' una grossa pietra piantata diritta verso il cielo.",
    "Vi sono incisi dei segni incomprensibili.",
};
constexpr std::string_view SIGNS[] = {
    "Come già detto sono incomprensibili, ma qualcosa",
    "ti sussurra che appartengono ad un rito raccapricciante.",
};
constexpr std::string_view FRUIT_TREE[] = {
    "E l'unico albero in tutto il bosco su cui vedo dei frutti.",
};
// The warning is earnest: eatFruit in Routines.cpp always ends in death.
constexpr std::string_view FRUIT[] = {
    "Sono grandi e polposi.",
    "Sembrano buoni da mangiare, ma meglio non fidarsi troppo.",
};
constexpr std::string_view WALL[] = {
    "E' un alto muro di mattoni di cemento.",
    "Non si riesce a vedere cosa c'è dall'altra parte.",
};
constexpr std::string_view CLEARING[] = {
    "E' uno spazio ripulito da poco tempo,",
    "ma la boscaglia si è già ripresa",
    "quello che le era stato tolto.",
};
constexpr std::string_view CEMETERY[] = {
    "Le lapidi sono sparse tra gli alberi.",
    NAMES_WORN_AWAY,
};
constexpr std::string_view GRAVESTONES[] = {
    "Sono ricoperte di muschi e licheni che hanno reso",
    "la loro superficie di un verde malsano.",
    NAMES_WORN_AWAY,
};
constexpr std::string_view TALISMAN[] = {
    "E' un piccolo osso ricurvo e forato, con un laccio",
    "per appenderlo al collo.",
};
// Fired anywhere but in ZOMBIE_GRAVEYARD, the pistol makes firePistol remind the player of this
// warning, so a rewording must keep the danger in it.
constexpr std::string_view PISTOL[] = {
    "E' un'arma arrugginita e corrosa.",
    "Potrebbe benissimo non funzionare più,",
    "e potrebbe perfino esploderti in faccia",
    "se ti saltasse in mente di usarla.",
};
constexpr std::string_view CHAPEL[] = {
    "Al centro della sala si erge un nudo altare di pietra.",
    "Non c'è nient'altro.",
};
constexpr std::string_view CLIFF_EDGE[] = {
    "Appena ti avvicini all'orlo del dirupo il terreno ti frana",
    "sotto i piedi, e riesci a stento a tirarti indietro.",
};
constexpr std::string_view MOUNTAINS[] = {
    "Le montagne si stagliano all'orizzonte,",
    "più nere del nero della notte.",
};
constexpr std::string_view LICHENS[] = {
    "Hanno ricoperto ogni centimetro quadrato delle lapidi.",
};
constexpr std::string_view NAMES[] = {
    "Non si riescono più a leggere.",
};
constexpr std::string_view GRAVESTONES_STAY[] = {
    "Non si muovono di un millimetro.",
};
constexpr std::string_view MENHIR_STAYS[] = {
    "Non si muove di un millimetro.",
};
constexpr std::string_view MUSH[] = {
    "Sembra marmellata di frutta.",
    "E ha anche un aspetto invitante.",
};
constexpr std::string_view CAVE_INSIDE[] = {
    "E' molto buio qua dentro.",
    "I passi rimbombano tra le pareti di roccia",
    "e gocce d'acqua cadono dalla volta di pietra.",
};
constexpr std::string_view NO_WAY_OUT[] = {
    "Il mio orientamento non è il massimo.",
    "Da che parte vado?",
};
constexpr std::string_view FRUIT_SCENT[] = {
    "Il profumo è inebriante e stuzzica il palato.",
};
constexpr std::string_view TALK_NONSENSE[] = {
    "Non dire fesserie.",
};
constexpr std::string_view RIDICULOUS[] = {
    "Non essere ridicolo!",
};
constexpr std::string_view ALTAR[] = {
    "E' un altare di pietra levigata, senza fregi o ornamenti.",
};

// The span owns nothing and points at one of the arrays above. They are constexpr at namespace
// scope, so they last as long as the program and the span can be handed out freely.
struct FixedResponse {
    int routine;
    Lines lines;
};

// Sorted by routine number, so the numbers come out in order.
constexpr std::array FIXED_RESPONSES{
    FixedResponse{10, SHOVEL},
    FixedResponse{12, WOOD},
    FixedResponse{13, TREES},
    FixedResponse{14, PATH},
    FixedResponse{15, MOON},
    FixedResponse{16, FOG},
    FixedResponse{17, FORK},
    FixedResponse{18, SIGN},
    FixedResponse{19, SIGN_TEXT},
    FixedResponse{20, CHILD},
    FixedResponse{28, COFFIN},
    FixedResponse{29, MEAT},
    FixedResponse{31, BOX},
    FixedResponse{32, BOX_LID},
    FixedResponse{33, BOX_SHAKEN},
    FixedResponse{35, KEY},
    FixedResponse{36, SWAMP},
    FixedResponse{37, MENHIR},
    FixedResponse{38, SIGNS},
    FixedResponse{40, FRUIT_TREE},
    FixedResponse{41, FRUIT},
    FixedResponse{42, WALL},
    FixedResponse{44, CLEARING},
    FixedResponse{45, CEMETERY},
    FixedResponse{46, GRAVESTONES},
    FixedResponse{47, TALISMAN},
    FixedResponse{48, PISTOL},
    FixedResponse{49, CHAPEL},
    FixedResponse{56, CLIFF_EDGE},
    FixedResponse{57, MOUNTAINS},
    FixedResponse{62, LICHENS},
    FixedResponse{63, NAMES},
    FixedResponse{64, GRAVESTONES_STAY},
    FixedResponse{65, MENHIR_STAYS},
    FixedResponse{67, MUSH},
    FixedResponse{71, CAVE_INSIDE},
    FixedResponse{74, NO_WAY_OUT},
    FixedResponse{75, FRUIT_SCENT},
    FixedResponse{77, TALK_NONSENSE},
    FixedResponse{78, RIDICULOUS},
    FixedResponse{79, ALTAR},
};

// Plain iterator algorithms: the WebAssembly build's library has no ranges.
static_assert(std::adjacent_find(FIXED_RESPONSES.begin(), FIXED_RESPONSES.end(),
                                 [](const FixedResponse& a, const FixedResponse& b) {
                                     // With >= rather than >, a repeated number stops the build as
                                     // well as one out of order: two entries for 12 give 12 >= 12,
                                     // so adjacent_find stops there and does not return end().
                                     // LAST_FIXED relies on the order, and POSITIONS on there
                                     // being one entry for each number.
                                     return a.routine >= b.routine;
                                 }) == FIXED_RESPONSES.end(),
              "the fixed responses must be strictly ascending by routine");

// fixedResponseNumbers returns a span of int, which needs the numbers side by side in memory; in
// FIXED_RESPONSES each one is followed by its lines.
constexpr auto FIXED_NUMBERS = [] {
    std::array<int, FIXED_RESPONSES.size()> numbers{};
    std::transform(FIXED_RESPONSES.begin(), FIXED_RESPONSES.end(), numbers.begin(),
                   [](const FixedResponse& response) { return response.routine; });
    return numbers;
}();

// Where each routine's lines stand in FIXED_RESPONSES, so that a routine
// finds them at once. Positions rather than the lines themselves: they ask
// for no relocation at every start.
constexpr std::uint8_t NO_LINES = 0xFF;
// The table ascends, so its last entry holds the highest number, 79. This sets both the size of
// POSITIONS and the upper bound in fixedResponse.
constexpr int LAST_FIXED = FIXED_RESPONSES.back().routine;
// Positions run from 0 to size - 1, so with fewer than 255 entries none can equal 0xFF and be
// mistaken for NO_LINES, and each fits in a uint8_t.
static_assert(FIXED_RESPONSES.size() < NO_LINES);

// There are LAST_FIXED + 1 slots, 80 in all, so that 79 itself is a valid index. Routine 10 is the
// first entry and slot 10 holds 0; routine 12 is the second and slot 12 holds 1; slot 11 has no
// entry and keeps NO_LINES.
constexpr auto POSITIONS = [] {
    std::array<std::uint8_t, LAST_FIXED + 1> positions{};
    // The zeros left by {} cannot mark a gap, since 0 is the position of the first entry: an
    // unused number would answer with the SHOVEL text.
    std::fill(positions.begin(), positions.end(), NO_LINES);
    for (std::size_t i = 0; i < FIXED_RESPONSES.size(); ++i) {
        positions[static_cast<std::size_t>(FIXED_RESPONSES[i].routine)] =
            static_cast<std::uint8_t>(i);
    }
    return positions;
}();

} // namespace

// Accepts any int. An empty span means that the number has no fixed lines, and it cannot be
// confused with a real answer, because every entry in the table has at least one line.
std::span<const std::string_view> fixedResponse(int routine) {
    // This has to come before the cast to size_t: -1 would become a huge index, and 80 already
    // lies one past the last slot.
    if (routine < 0 || routine > LAST_FIXED) {
        return {};
    }
    const auto position = POSITIONS[static_cast<std::size_t>(routine)];
    if (position == NO_LINES) {
        return {};
    }
    return FIXED_RESPONSES[position].lines;
}

// The numbers come out ascending and without repeats, as the table's static_assert guarantees. The
// span views a static array, so it stays valid.
std::span<const int> fixedResponseNumbers() {
    return FIXED_NUMBERS;
}

// Keeps the order of the lines. An empty span, such as fixedResponse gives for an unknown number,
// prints nothing.
void printLines(Game& game, std::span<const std::string_view> lines) {
    for (auto line : lines) {
        game.say(line);
    }
}

} // namespace bosco
