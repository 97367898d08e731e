/*
 * Runs the story's scripted actions: each routine checks what the player carries or how far things
 * have gone, prints its passage and changes the shared Game state. Progress is mostly kept in
 * object locations rather than in flags, so a dug grave, an opened coffin or an unlocked gate is
 * recognised by where its object stands. Objects that change form, such as corpse and meat or
 * fruit and mush, hand their location on before they leave. feedWolves starts wolfTimer, which
 * Story.cpp counts down and the den and wolf routines read. Fatal scenes end in playerDies, which
 * does not come back.
 */
#include "story/Routines.hpp"

#include "console/Dialogue.hpp"
#include "story/Story.hpp"
#include "story/StoryPlaces.hpp"

namespace bosco {

using namespace objects;
using namespace rooms;

namespace {

// Scenery is fixed in its room by a negative location.
constexpr Location fixedIn(int room) {
    // The sign tells scenery from things lying about: digGrave puts GRAVE at -CEMETERY, while
    // openCoffin leaves CORPSE at plain CEMETERY. A test for scenery has to use fixedIn too, or it
    // never matches.
    return -room;
}

// Every pause of the story lets a scene sink in for the same time.
constexpr int SCENE_PAUSE = 3;

// Each of these five lines is said by two routines; NO_TOOL, for instance, by digWrongPlace and
// digGrave.
constexpr std::string_view PICK_IT_UP = "Prima raccoglilo.";
constexpr std::string_view NO_TOOL = "Non ho l'attrezzo adatto.";
constexpr std::string_view NO_MATCHES = "Non hai dei fiammiferi.";
constexpr std::string_view EMPTY = "E' vuoto.";
constexpr std::string_view AS_YOU_WISH = "Come vuoi.";

constexpr std::string_view MESSAGE_LOOK[] = {
    "E' stato scritto da una mano tremante, con un inchiostro",
    "del colore del sangue rappreso.",
    "",
    "Che sia proprio sangue?",
};
constexpr std::string_view CAVE_MOUTH_DARKNESS[] = {
    "Oltre l'imboccatura il buio è totale.",
    "Senti la gola che ti si stringe.",
    "Forse è solo la paura a farti credere che qualcosa,",
    "immerso in quell'oscurità, ti stia osservando.",
};
constexpr std::string_view CHILD_STRANGLES[] = {
    "Ti avvicini con cautela. Il bambino ti sorride",
    "e aspetta che tu gli sia accanto.",
    "Poi, all'improvviso, ti afferra la gola e ti affonda",
    "i pollici nella trachea.",
    "Annaspi in cerca di un respiro che non arriva,",
    "mentre il bambino continua a ripetere:",
    "- Aiutami! Aiutami!",
    "Ma prima ci vorrebbe qualcuno",
    "che aiutasse te.",
    "",
    "Un ultimo sussulto, poi più nulla.",
};
constexpr std::string_view GRAVE_DUG[] = {
    "-OK! Mi sembra un buon posto per scavare.",
    "Scavo, scavo, scavo...",
    "Ehi! Ho trovato qualcosa!",
};
constexpr std::string_view COFFIN_OPENS[] = {
    "Si apre senza alcuno sforzo.",
    "Dentro giace un cadavere semidecomposto.",
};
constexpr std::string_view CORPSE_ROTS[] = {
    "Del cadavere non resta altro che un mucchio",
    "di carne in decomposizione.",
};
constexpr std::string_view WOLVES_FEED[] = {
    "Appena posi la carne, i lupi balzano fuori dalla tana,",
    "affamati, e cominciano a farla a brandelli.",
};
constexpr std::string_view BOX_BREAKS[] = {
    "Le assi di legno si frantumano al primo colpo.",
    "Dentro c'è una chiave.",
};
constexpr std::string_view SWAMP_SWALLOWS[] = {
    "Il tuo corpo sprofonda sempre più nella melma.",
    "Più ti agiti per uscirne, più ti risucchia giù.",
    "Non ti resta che attendere la tua ingloriosa fine,",
    "mentre il fango ti riempie la bocca e i polmoni.",
};
constexpr std::string_view POISON_CRAMPS[] = {
    "Cadi a terra in preda alle convulsioni.",
    "Crampi atroci ti torturano lo stomaco.",
    "Il dolore si fa sempre più acuto.",
};
constexpr std::string_view WOLVES_LEAP[] = {
    "Il buio è fitto.",
    "All'improvviso ti sembra di scorgere due luci",
    "che brillano nell'oscurità.",
    "Poi quattro.",
    "Senti un ringhio rabbioso, un attimo prima che i lupi",
    "ti saltino addosso e ti affondino i denti nella gola.",
};
constexpr std::string_view EVIL_FORCE[] = {
    "C'e come una forza maligna che mi impedisce",
    "di andare in quella direzione.",
};
constexpr std::string_view ZOMBIES_DEVOUR[] = {
    "Gli zombi ti sono addosso. Cerchi di divincolarti,",
    "ma sono troppi. Sei ancora vivo quando",
    "cominciano a divorarti.",
};
constexpr std::string_view PISTOL_EXPLODES[] = {
    "La pistola esplode con un botto fragoroso.",
    "Le schegge volano in ogni direzione.",
};
constexpr std::string_view SPLINTER[] = {
    "Una delle schegge ti fa scoppiare l'occhio destro",
    "e ti trapassa il cervello.",
};
constexpr std::string_view ZOMBIES_NOT_FUSSY[] = {
    "Gli zombi non vanno tanto per il sottile:",
    "ti divorano lo stesso, morto come sei.",
};
constexpr std::string_view GARDEN[] = {
    "Oltrepassi la soglia e ti trovi nel giardino.",
    "Davanti a te si erge una casa dall'aspetto rassicurante.",
    "Sei contento di esserti lasciato alle spalle",
    "un luogo spaventoso come quel bosco malsano.",
    "",
    "Ma questo è solo l'inizio...",
};
constexpr std::string_view MESSAGE_TEXT[] = {
    "Dice solo:",
    "Aiutami!",
};
constexpr std::string_view CHILD_GREETS[] = {
    "- Ciao",
    "ti risponde il bimbo.",
};

} // namespace

void lookAtMessage(Game& game) {
    if (!game.isCarried(MESSAGE)) {
        game.say(PICK_IT_UP);
        return;
    }
    game.sayLines(MESSAGE_LOOK);
}

void lookAtCaveMouth(Game& game) {
    // The wolves fill the mouth of every cave while they eat, not only theirs.
    if (game.state.wolfTimer > 0) {
        game.say("I lupi stanno divorando la carne.");
        return;
    }
    game.sayLines(CAVE_MOUTH_DARKNESS);
}

void talkToChild(Game& game) {
    game.say("Stai per dirgli qualcosa, ma lui ti anticipa:");
    childInvitation(game);
}

// Both talkToChild and greetChild lead here. A refusal changes nothing in the game state, while a
// yes goes on to childAttack and death.
void childInvitation(Game& game) {
    game.blankLine();
    if (!askYesNo(game.console, "-Vuoi giocare con me")) {
        return;
    }
    game.blankLine();
    childAttack(game);
}

void childAttack(Game& game) {
    game.sayLines(CHILD_STRANGLES);
    playerDies(game);
}

void digWrongPlace(Game& game) {
    if (!game.isCarried(SHOVEL)) {
        game.say(NO_TOOL);
        return;
    }
    game.say("Non mi sembra il luogo adatto.");
}

// The location of GRAVE doubles as the record that the digging is done: the first successful dig
// sets it, and later calls stop at the first test.
void digGrave(Game& game) {
    // A dug grave answers before the shovel is even looked for.
    if (game.location(GRAVE) == fixedIn(CEMETERY)) {
        game.say("Ho già scavato! Non farmi stancare inutilmente!");
        return;
    }
    if (!game.isCarried(SHOVEL)) {
        game.say(NO_TOOL);
        return;
    }
    game.sayLines(GRAVE_DUG);
    game.location(GRAVE) = fixedIn(CEMETERY);
}

void lookIntoGrave(Game& game) {
    game.say("C'è dentro una bara dal legno marcio.");
    // Once opened, the closed coffin is gone for good.
    if (game.location(CLOSED_COFFIN) == PHANTOM_ROOM) {
        return;
    }
    // Looking again while the coffin is shut sets the same value. After openCoffin this line would
    // put a closed coffin back beside the open one, which is what the test above prevents.
    game.location(CLOSED_COFFIN) = fixedIn(CEMETERY);
}

void openCoffin(Game& game) {
    // The corpse leaves play only when the coffin is first opened: after that
    // it is lying about, has turned into meat, or has been eaten.
    if (game.location(CORPSE) != OUT_OF_PLAY) {
        game.say("E' già aperta.");
        return;
    }
    game.sayLines(COFFIN_OPENS);
    // Moving the corpse out of OUT_OF_PLAY is also what marks the coffin as opened for the test at
    // the top.
    game.location(CORPSE) = CEMETERY;
    game.location(OPEN_COFFIN) = fixedIn(CEMETERY);
    game.location(CLOSED_COFFIN) = PHANTOM_ROOM;
}

void lookAtCorpse(Game& game) {
    game.sayLines(CORPSE_ROTS);
    // The meat must take over the corpse's place before the corpse is moved; the other way round
    // it would land in PHANTOM_ROOM.
    game.location(MEAT) = game.location(CORPSE);
    // PHANTOM_ROOM and not OUT_OF_PLAY: openCoffin reads OUT_OF_PLAY as a coffin never opened, and
    // would bring out a second corpse.
    game.location(CORPSE) = PHANTOM_ROOM;
}

// Corpse and meat are both cleared away, so it does not matter which of the two was offered.
void feedWolves(Game& game) {
    game.sayLines(WOLVES_FEED);
    game.location(WOLVES) = DEN_MOUTH;
    game.location(CORPSE) = PHANTOM_ROOM;
    game.location(MEAT) = PHANTOM_ROOM;
    // runEndOfTurnEvents takes one off at each run. The sixth run brings 7 down to 1, when the
    // wolves go back and kill a player standing in DEN; the seventh brings it to 0 and takes
    // WOLVES out of play.
    game.state.wolfTimer = 7;
}

void breakBox(Game& game) {
    // The box stays whole in the table, so it can be broken again, and each
    // time the key drops into the room, even out of the player's hands.
    game.sayLines(BOX_BREAKS);
    game.location(KEY) = game.state.currentRoom;
}

void sinkInSwamp(Game& game) {
    game.sayLines(SWAMP_SWALLOWS);
    playerDies(game);
}

void eatFruit(Game& game) {
    // The words follow what is left of the fruit, not the noun typed.
    const bool mush = game.location(FRUIT) == OUT_OF_PLAY;
    game.say(mush ? "Mmmmh! E' veramente gustosa e vellutata!"
                  : "Mmmmh! Sono veramente gustosi ed appaganti!");
    game.say("Che sapore sorprendente!");
    game.blankLine();
    timedPause(game.console, SCENE_PAUSE);
    game.say("Però...");
    game.blankLine();
    timedPause(game.console, SCENE_PAUSE);
    game.say(mush ? "Forse non era poi così innocua." : "Forse non erano poi così innocui.");
    poisonDeath(game, SCENE_PAUSE);
}

// Common end of eatFruit and drinkFromChalice, which differ in the pause they ask for. It is
// declared noreturn, so playerDies has to stay its last step.
void poisonDeath(Game& game, int pauseUnits) {
    game.blankLine();
    timedPause(game.console, pauseUnits);
    game.sayLines(POISON_CRAMPS);
    playerDies(game);
}

// fillChalice takes CHALICE out of play and puts FULL_CHALICE in its place, so the absence of the
// empty one means that the chalice is full.
void lookAtChalice(Game& game) {
    game.say("E' un calice di metallo dorato.");
    game.say(game.location(CHALICE) == OUT_OF_PLAY ? "Adesso è pieno di pappetta poltigliosa."
                                                   : EMPTY);
}

void enterDenNorth(Game& game) {
    // Even at 1 the wolves are still out: the player gets in, and by the
    // time they come back the timer has run out.
    if (game.state.wolfTimer > 0) {
        game.state.currentRoom = DEN;
        return;
    }
    wolvesAttack(game);
}

// Reached in two ways: by entering the den while wolfTimer is not running, and from the wolves'
// event in Story.cpp when the timer falls to 1 with the player still in DEN.
void wolvesAttack(Game& game) {
    game.blankLine();
    game.sayLines(WOLVES_LEAP);
    playerDies(game);
}

// Follows the countdown started by feedWolves: from 7 to 2 the wolves are eating, at 1 they are on
// their way back, and at 0 they are gone from view.
void lookAtWolves(Game& game) {
    if (game.state.wolfTimer > 1) {
        game.say("Stanno divorando velocemente la carne.");
    } else if (game.state.wolfTimer == 1) {
        game.say("Stanno tornando dentro la loro tana.");
    } else {
        game.say("Qui non ne vedo.");
    }
}

void crossEvilForce(Game& game) {
    // Only the talisman in hand protects: lying on the ground it does nothing.
    if (game.isCarried(TALISMAN)) {
        game.state.currentRoom = GARDEN_ENTRANCE;
        game.say("La forza maligna pare svanita.");
        return;
    }
    // Without the talisman the player just stays in the same room; nothing is lost by trying.
    game.sayLines(EVIL_FORCE);
}

void zombiesAttack(Game& game) {
    game.say("Niente da fare!");
    game.sayLines(ZOMBIES_DEVOUR);
    game.blankLine();
    timedPause(game.console, SCENE_PAUSE);
    // Completes the last line of ZOMBIES_DEVOUR, where the player is still alive, so the pause has
    // to stay between the two.
    game.say("Ma non per molto.");
    playerDies(game);
}

// Whoever carries the pistol and fires it dies, whatever the room; the room decides only which
// lines come last.
void firePistol(Game& game) {
    if (!game.isCarried(PISTOL)) {
        game.say("Non hai un'arma.");
        return;
    }
    game.sayLines(PISTOL_EXPLODES);
    game.blankLine();
    timedPause(game.console, SCENE_PAUSE);
    game.sayLines(SPLINTER);
    if (game.state.currentRoom == ZOMBIE_GRAVEYARD) {
        game.sayLines(ZOMBIES_NOT_FUSSY);
        // There is no return here because playerDies never comes back. If it did, the ending below
        // would be played as well.
        playerDies(game);
    }
    game.blankLine();
    timedPause(game.console, SCENE_PAUSE);
    game.say("Eppure mi pareva di averti avvertito.");
    playerDies(game);
}

void enterGarden(Game& game) {
    // The gate's state is the location of CLOSED_GATE, which openGate changes. lookAtGate makes
    // the same test, so the two must be changed together.
    if (game.location(CLOSED_GATE) == fixedIn(GARDEN_ENTRANCE)) {
        game.say("Il cancello è chiuso.");
        return;
    }
    // The only way to win: the story ends here, with nothing more to ask.
    game.sayLines(GARDEN);
    endProgram(0);
}

void lookAtGate(Game& game) {
    game.say(game.location(CLOSED_GATE) == fixedIn(GARDEN_ENTRANCE) ? "E' chiuso." : "E' aperto.");
}

void openGate(Game& game) {
    if (!game.isCarried(KEY)) {
        game.say("Non hai la chiave!");
        return;
    }
    // An open gate is opened again: same line, same locations.
    game.say("Fatto!");
    // Taking CLOSED_GATE away is what lets enterGarden through; OPEN_GATE then stands in its place
    // as scenery.
    game.location(CLOSED_GATE) = OUT_OF_PLAY;
    game.location(OPEN_GATE) = fixedIn(GARDEN_ENTRANCE);
}

void readMessage(Game& game) {
    if (!game.isCarried(MESSAGE)) {
        game.say(PICK_IT_UP);
        return;
    }
    game.sayLines(MESSAGE_TEXT);
}

void crushFruit(Game& game) {
    game.say("I frutti si riducono in breve ad una poltiglia.");
    // The mush appears wherever the fruit was, so this copy must come before FRUIT goes out of
    // play. That second step is also what eatFruit reads to choose its words.
    game.location(MUSH) = game.location(FRUIT);
    game.location(FRUIT) = OUT_OF_PLAY;
}

void drinkFromChalice(Game& game) {
    if (!game.isCarried(CHALICE) && !game.isCarried(FULL_CHALICE)) {
        game.say("Prima prendilo.");
        return;
    }
    // One of the two chalices is in hand by now. If it is not the empty one it must be
    // FULL_CHALICE, so everything below deals with the poisoned drink.
    if (game.isCarried(CHALICE)) {
        game.say(EMPTY);
        return;
    }
    game.blankLine();
    // A refusal leaves the chalice full and the game as it was.
    if (!askYesNo(game.console, "Vuoi morire ancora")) {
        return;
    }
    game.say(AS_YOU_WISH);
    // Whoever insists has already had time to think: no pause here.
    poisonDeath(game, 0);
}

void fillChalice(Game& game) {
    if (!game.isCarried(CHALICE)) {
        game.say("Non ho un calice");
        return;
    }
    if (!game.isCarried(MUSH)) {
        game.say("Non so cosa metterci.");
        return;
    }
    game.say("Ci metto dentro la pappetta poltigliosa.");
    // The full chalice takes the place of the empty one, so the copy has to come before CHALICE is
    // cleared. The mush is used up in the same step.
    game.location(FULL_CHALICE) = game.location(CHALICE);
    game.location(MUSH) = OUT_OF_PLAY;
    game.location(CHALICE) = OUT_OF_PLAY;
}

void commitSuicide(Game& game) {
    game.say(AS_YOU_WISH);
    game.say("Aaaaarghhh...");
    playerDies(game);
}

// Entering the den follows the same rule as going north into it: the wolves must be out eating, or
// the player dies.
void enterDen(Game& game) {
    enterDenNorth(game);
}

// Unlike enterDenNorth, this looks at no timer and always lets the player in.
void enterCave(Game& game) {
    game.state.currentRoom = CAVE;
}

// Differs from talkToChild only in its opening words.
void greetChild(Game& game) {
    game.sayLines(CHILD_GREETS);
    childInvitation(game);
}

void burnMessage(Game& game) {
    // The matches are checked first, so a player with neither matches nor message hears about the
    // matches.
    if (!game.isCarried(MATCHES)) {
        game.say(NO_MATCHES);
        return;
    }
    if (!game.isCarried(MESSAGE)) {
        game.say("Non hai un messaggio.");
        return;
    }
    // The matches are many: burning the message does not use them up.
    game.say("Il messaggio brucia che è una bellezza.");
    game.location(MESSAGE) = OUT_OF_PLAY;
}

// Lighting them changes nothing in the game, so it can be repeated at will.
void lightMatches(Game& game) {
    game.say(game.isCarried(MATCHES) ? "Fanno una fiamma languida e breve." : NO_MATCHES);
}

} // namespace bosco
