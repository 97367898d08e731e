/*
 * Holds the game's fixed Italian texts as constant arrays of string views, one element for each
 * printed line, in reading order. No element carries a line end, so whoever prints an array adds
 * them. The arrays take their length from their elements, so a line can be added or removed here
 * without a count to correct. Being inline constexpr, each array is one object however many
 * sources include this header, and its views stay valid for the whole program.
 */
#pragma once

#include <string_view>

// The lines of the routines whose only job is to print them, as the routine
// table binds them to their numbers.
namespace bosco::fixedLines {

// The gravestones say the same thing whether seen from afar or close up,
// so both descriptions share this one line.
inline constexpr std::string_view NAMES_WORN_AWAY =
    "I nomi non si leggono più, il tempo li ha portati via.";

// A text of one line is still an array, of length 1, so short and long texts have the same form.
inline constexpr std::string_view SHOVEL[] = {
    "E' sporca di terra, ma credo sarà utile.",
};
// One sentence runs over the three elements: each break stands for a space, and a reworded piece
// must still read on into the next.
inline constexpr std::string_view WOOD[] = {
    "Più ti guardi intorno e più ti sembra che gli alberi",
    "rachitici muovano i loro rami come artigli",
    "pronti ad afferrarti.",
};
inline constexpr std::string_view TREES[] = {
    "Gli alberi di questo bosco sembrano tutti uguali.",
    "Si protendono sopra di te, come se non volessero",
    "lasciarti andare via.",
};
// The veil of fog named here is what FOG describes, so the two texts have to agree.
inline constexpr std::string_view PATH[] = {
    "E' coperto da un velo di nebbia fitta.",
};
inline constexpr std::string_view MOON[] = {
    "Non riesco a scorgerla.",
    "Solo pochi raggi riescono a filtrare",
    "attraverso la volta degli alberi.",
};
inline constexpr std::string_view FOG[] = {
    "E' un velo spesso e denso, quasi corporeo,",
    "che ricopre ogni cosa.",
};
inline constexpr std::string_view FORK[] = {
    "Orientarsi in questo bosco oscuro è assai difficile.",
};
// Describes only the board and its faded letters; the words carved on it are kept apart in
// SIGN_TEXT.
inline constexpr std::string_view SIGN[] = {
    "E' una tavola di legno infissa su una lunga asta.",
    "Porta delle grandi lettere ormai sbiadite.",
};
// The board is carved unevenly: the blanks are part of its text.
inline constexpr std::string_view SIGN_TEXT[] = {
    "               DICE:",   "          O straniero che attraversi questi luoghi,",
    " stai in guardia,",      "       perché ciò che è stato qui",
    "         ancora VIVE!!",
};
inline constexpr std::string_view CHILD[] = {
    "E' un bambino di circa 10 anni.",
    "Tiene le mani nascoste dietro la schiena",
    "e ti guarda dal basso in alto.",
    "Ha i capelli biondi tagliati a caschetto.",
};
inline constexpr std::string_view COFFIN[] = {
    "Il legno si perde tra vermi di ogni genere,",
    "che lo hanno divorato quasi del tutto.",
};
// The second line plays on the last word of the first, so the two must stay together and in this
// order.
inline constexpr std::string_view MEAT[] = {
    "E' brulicante di vermi e puzza come un cadavere.",
    "D'altronde, è un cadavere.",
};
inline constexpr std::string_view BOX[] = {
    "E' una cassetta di legno umido e marcio.",
};
// The lid is nailed down, a fact BOX leaves out: it speaks only of damp, rotten wood.
inline constexpr std::string_view BOX_LID[] = {
    "Il coperchio è inchiodato.",
};
inline constexpr std::string_view BOX_SHAKEN[] = {
    "Sembra che ci sia qualcosa all'interno.",
};
inline constexpr std::string_view KEY[] = {
    "E' una grossa chiave di ferro.",
};
inline constexpr std::string_view SWAMP[] = {
    "La melma ti ha già afferrato le caviglie.",
    "Canne e alberi contorti sembrano danzarti intorno",
    "una danza macabra. Il fetore è insopportabile.",
};
// The second line calls the signs incomprehensible, and SIGNS refers back to that.
inline constexpr std::string_view MENHIR[] = {
    "E' una grossa pietra piantata diritta verso il cielo.",
    "Vi sono incisi dei segni incomprensibili.",
};
// "Come già detto" leans on the last line of MENHIR: if that one stops calling the signs
// incomprehensible, this opening no longer makes sense.
inline constexpr std::string_view SIGNS[] = {
    "Come già detto sono incomprensibili, ma qualcosa",
    "ti sussurra che appartengono ad un rito raccapricciante.",
};
inline constexpr std::string_view FRUIT_TREE[] = {
    "E l'unico albero in tutto il bosco su cui vedo dei frutti.",
};
// Warns against eating the fruit, where FRUIT_SCENT only tempts.
inline constexpr std::string_view FRUIT[] = {
    "Sono grandi e polposi.",
    "Sembrano buoni da mangiare, ma meglio non fidarsi troppo.",
};
inline constexpr std::string_view WALL[] = {
    "E' un alto muro di mattoni di cemento.",
    "Non si riesce a vedere cosa c'è dall'altra parte.",
};
inline constexpr std::string_view CLEARING[] = {
    "E' uno spazio ripulito da poco tempo,",
    "ma la boscaglia si è già ripresa",
    "quello che le era stato tolto.",
};
// The second element is the shared constant, which must stay declared above the arrays that use
// it. Rewording it changes this text and GRAVESTONES together.
inline constexpr std::string_view CEMETERY[] = {
    "Le lapidi sono sparse tra gli alberi.",
    NAMES_WORN_AWAY,
};
inline constexpr std::string_view GRAVESTONES[] = {
    "Sono ricoperte di muschi e licheni che hanno reso",
    "la loro superficie di un verde malsano.",
    NAMES_WORN_AWAY,
};
inline constexpr std::string_view TALISMAN[] = {
    "E' un piccolo osso ricurvo e forato, con un laccio",
    "per appenderlo al collo.",
};
inline constexpr std::string_view PISTOL[] = {
    "E' un'arma arrugginita e corrosa.",
    "Potrebbe benissimo non funzionare più,",
    "e potrebbe perfino esploderti in faccia",
    "se ti saltasse in mente di usarla.",
};
inline constexpr std::string_view CHAPEL[] = {
    "Al centro della sala si erge un nudo altare di pietra.",
    "Non c'è nient'altro.",
};
inline constexpr std::string_view CLIFF_EDGE[] = {
    "Appena ti avvicini all'orlo del dirupo il terreno ti frana",
    "sotto i piedi, e riesci a stento a tirarti indietro.",
};
inline constexpr std::string_view MOUNTAINS[] = {
    "Le montagne si stagliano all'orizzonte,",
    "più nere del nero della notte.",
};
// The lichens come from the first line of GRAVESTONES, which names them with the mosses.
inline constexpr std::string_view LICHENS[] = {
    "Hanno ricoperto ogni centimetro quadrato delle lapidi.",
};
// Says the same as NAMES_WORN_AWAY in words of its own, so a change to that constant does not
// reach this text.
inline constexpr std::string_view NAMES[] = {
    "Non si riescono più a leggere.",
};
// Plural, for the gravestones; MENHIR_STAYS is the same sentence in the singular, which is why the
// two cannot share one array.
inline constexpr std::string_view GRAVESTONES_STAY[] = {
    "Non si muovono di un millimetro.",
};
inline constexpr std::string_view MENHIR_STAYS[] = {
    "Non si muove di un millimetro.",
};
inline constexpr std::string_view MUSH[] = {
    "Sembra marmellata di frutta.",
    "E ha anche un aspetto invitante.",
};
inline constexpr std::string_view CAVE_INSIDE[] = {
    "E' molto buio qua dentro.",
    "I passi rimbombano tra le pareti di roccia",
    "e gocce d'acqua cadono dalla volta di pietra.",
};
// The narrator speaks in the first person here, as in MOON, while other texts address the player
// as "tu".
inline constexpr std::string_view NO_WAY_OUT[] = {
    "Il mio orientamento non è il massimo.",
    "Da che parte vado?",
};
inline constexpr std::string_view FRUIT_SCENT[] = {
    "Il profumo è inebriante e stuzzica il palato.",
};
// A retort to the player rather than a description, as RIDICULOUS is.
inline constexpr std::string_view TALK_NONSENSE[] = {
    "Non dire fesserie.",
};
inline constexpr std::string_view RIDICULOUS[] = {
    "Non essere ridicolo!",
};
// Agrees with CHAPEL, which already calls the altar bare and made of stone.
inline constexpr std::string_view ALTAR[] = {
    "E' un altare di pietra levigata, senza fregi o ornamenti.",
};

} // namespace bosco::fixedLines
