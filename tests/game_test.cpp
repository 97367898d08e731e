/*
 * Runs the whole text adventure in memory: runProgram reads scripted entries instead of a
 * keyboard, and the tests compare the recorded screen text, screen clears, unread entries and exit
 * status with what a player should see. Session covers ordinary games: its constructor plays the
 * script to the end, so a test body only inspects the result, and play() cuts away the title and
 * introduction. The start-up tests that need other keys or a broken world text call runProgram
 * directly. The last test records the state at each command prompt of one long game and starts new
 * games from those states.
 */
#include "interpreter/TurnLoop.hpp"
#include "support/ScriptedConsole.hpp"
#include "world/World.hpp"
#include "world/WorldData.hpp"

#include "TestSupport.hpp"

#include <gtest/gtest.h>

#include <sstream>

namespace bosco {
namespace {

// Plays a whole program through the scripted console: two spaces for the
// pause prompts of the title, then the given lines.
struct Session {
    ScriptedConsole console;
    int status = -1;

    // The game is over by the time the constructor returns. A script needs no closing "fine",
    // because running out of entries also ends the program, with status 0. The status stays -1
    // only until runProgram returns; if that throws, the exception leaves the constructor and
    // there is no Session to inspect.
    explicit Session(std::vector<std::string> commands) : console(withTitleKeys(commands)) {
        status = runProgram(console);
    }

    // Static because the constructor calls it while initialising console, before the Session is
    // complete, and because the resume test builds a console of its own with it. The vector is
    // taken by value, so the caller's list stays without the two keys; the resume test relies on
    // that when it counts entries back from the end.
    static std::vector<std::string> withTitleKeys(std::vector<std::string> commands) {
        commands.insert(commands.begin(), {" ", " "});
        return commands;
    }

    // What came after the title screen and the introduction.
    std::string play() const {
        // Cuts just after the second pause prompt, the one that follows "E in fretta."; the first
        // pause prompt cannot match because other text stands before it. The marker takes two of
        // the three line ends after the prompt, which is why the expected texts begin with "\n"
        // before "Sei". If the marker is missing the result is empty, so a comparison with
        // expected play fails instead of substr throwing.
        const auto& out = console.output();
        const std::string_view end = "E in fretta.\n\n\n- Premi <spazio> per continuare -\n\n";
        const auto at = out.find(end);
        return at == std::string::npos ? std::string{} : out.substr(at + end.size());
    }
};

TEST(StartUp, TitleScreenAndIntroductionLayout) {
    Session session({});
    const auto& out = session.console.output();
    ASSERT_EQ(session.console.clears().size(), 2u); // before the wait line, before the title
    // Each entry of clears() serves as an offset into the output, the length of the text written
    // before that clear. The second one therefore splits the wait message from the title screen.
    EXPECT_EQ(out.substr(0, session.console.clears()[1]), "\nUn attimo di pazienza...\n\n\n\n");

    const auto lines = linesOf(out.substr(session.console.clears()[1]));
    // Must stop the test if it fails: the code below indexes the lines directly and builds a range
    // that ends at begin() + 40, which is only valid with at least 40 lines.
    ASSERT_GE(lines.size(), 40u);
    EXPECT_EQ(lines[0], "");
    EXPECT_EQ(lines[1], "");
    // Between the dashes there are 24 columns. The title has 14 characters, leaving 10 blanks, 5
    // on each side; the next line has 19, leaving 5, split as 2 before and 3 after.
    EXPECT_EQ(lines[2], "       ---     FUGA DAL BOSCO     ---");
    // The odd blank of the centring goes after the text.
    EXPECT_EQ(lines[3], "       ---  gli autori di bosco   ---");
    EXPECT_EQ(lines[4], "");
    // Pins the indent to exactly nine blanks: starts_with alone would also accept ten. The &&
    // matters as well, since index 9 is only looked at once the line is known to have nine
    // characters.
    EXPECT_TRUE(lines[5].starts_with(std::string(9, ' ')) && lines[5][9] != ' ');
    EXPECT_TRUE(lines[6].starts_with(std::string(12, ' ')) && lines[6][12] != ' ');
    EXPECT_EQ(lines[7], "");
    EXPECT_EQ(lines[8], "");
    EXPECT_TRUE(lines[9].starts_with("Il bosco è buio e freddo."));
    for (int i = 9; i < 15; ++i) {
        EXPECT_FALSE(lines[static_cast<std::size_t>(i)].empty());
    }
    EXPECT_EQ(lines[15], "");
    EXPECT_EQ(lines[16], "Quasi vivo!");
    EXPECT_EQ(lines[17], "");
    EXPECT_TRUE(lines[18].starts_with("Per quanto ti sforzi non riesci a ricordare"));
    for (int i = 18; i < 22; ++i) {
        EXPECT_FALSE(lines[static_cast<std::size_t>(i)].empty());
    }
    const std::vector<std::string> rest(lines.begin() + 22, lines.begin() + 40);
    EXPECT_EQ(rest, (std::vector<std::string>{
                        "", "", "- Premi <spazio> per continuare -", "", "",
                        "Un rumore ti riscuote.", "", "Sarà meglio andare via da questo luogo.", "",
                        "E in fretta.", "", "", "- Premi <spazio> per continuare -", "", "",
                        "Sei in un bosco sconosciuto.", "", ""}));
    // The input ran out at the first prompt: the line is ended, status 0.
    EXPECT_TRUE(out.ends_with("Cosa devo fare ? \n"));
    EXPECT_EQ(session.status, 0);
}

// The words of the world text must come in ascending order. ALTARE after ALTO breaks this at the
// fourth letter, A before O, and the message names the later word first. The fault is reported on
// the screen and through status 1, not by an exception. One clear and two unread keys show that
// the program stopped before the title screen and its pause prompts.
TEST(StartUp, AnOrderErrorStopsBeforeTheTitle) {
    ScriptedConsole console({" ", " "});
    EXPECT_EQ(runProgram(console, "ALTO,5\rALTARE,83\rFD,FM,FA,FO"), 1);
    EXPECT_EQ(console.output(), "\nUn attimo di pazienza...\n\nErrore: ALTARE <= ALTO\n\n\n\n");
    EXPECT_EQ(console.clears().size(), 1u);
    EXPECT_EQ(console.pendingInput(), 2u);
}

TEST(StartUp, ADefectiveWorldTextNeverStartsAGame) {
    ScriptedConsole console({" ", " "});
    // Unlike the order error above, this defect leaves runProgram as an exception, so there is no
    // status to check. The last record ends at FA, where the text in the test above goes on to FO.
    // Both keys are still unread afterwards, so no pause prompt was reached.
    EXPECT_THROW(runProgram(console, "NORD,1\rFD,FM,FA"), WorldTextError);
    EXPECT_EQ(console.pendingInput(), 2u);
}

TEST(StartUp, OnlyTheSpaceBarLeavesThePausePrompt) {
    // Built without Session, which would put its own two blanks in front of these keys. The two
    // blanks at the end answer the two pause prompts; nothing is left for the first command
    // prompt, so the program ends there with status 0.
    ScriptedConsole console({"", "x", "\x1b[A", " ", " "});
    EXPECT_EQ(runProgram(console), 0);
    EXPECT_NE(console.output().find("Sei in un bosco sconosciuto."), std::string::npos);
}

TEST(TurnLoop, ATypicalTurnOnTheScreen) {
    // The article "il" is skipped, so the order is understood as verb and object. Taking the
    // message also changes the room: the second description of the crossroads no longer has the
    // "Vedo" line. The typed entries appear in the expected text because the scripted console
    // echoes them.
    Session session({"nord", "prendi il messaggio", "fine", "s"});
    EXPECT_EQ(session.play(), "\nSei in un bosco sconosciuto.\n\n\n"
                              "Cosa devo fare ? nord\n\n"
                              "\nSei ad un bivio.\n"
                              "Vedo un messaggio accartocciato.\n\n\n"
                              "Cosa devo fare ? prendi il messaggio\n\n"
                              "Fatto.\n"
                              "\nSei ad un bivio.\n\n\n"
                              "Cosa devo fare ? fine\n\n"
                              "Vuoi smettere di giocare ? s\n"
                              "\n");
    EXPECT_EQ(session.status, 0);
}

TEST(TurnLoop, ComplaintsAndAnEmptyLine) {
    // An empty entry is not a turn: the command prompt comes back at once without the room being
    // described again, whereas a complaint is followed by the description. The question after
    // "fine" is repeated on an empty answer, "n" returns to the game, and a capital "S" is
    // accepted like "s".
    Session session({"", "vai a nord", "prendi", "", "fine", "", "n", "fine", "S"});
    EXPECT_EQ(session.play(), "\nSei in un bosco sconosciuto.\n\n\n"
                              "Cosa devo fare ? \n"
                              "Cosa devo fare ? vai a nord\n\n"
                              "- Non conosco il verbo 'VAI'.\n"
                              "\nSei in un bosco sconosciuto.\n\n\n"
                              "Cosa devo fare ? prendi\n\n"
                              "- Ma non dire scemenze.\n"
                              "\nSei in un bosco sconosciuto.\n\n\n"
                              "Cosa devo fare ? \n"
                              "Cosa devo fare ? fine\n\n"
                              "Vuoi smettere di giocare ? \n"
                              "Vuoi smettere di giocare ? n\n"
                              "\nSei in un bosco sconosciuto.\n\n\n"
                              "Cosa devo fare ? fine\n\n"
                              "Vuoi smettere di giocare ? S\n"
                              "\n");
}

// Each line typed at the first prompt, in room 1, and the answer printed
// right after it.
TEST(TurnLoop, EveryKindOfAnswerToALine) {
    // The cases depend on how a line is cut into words. Articles and quotes alone leave nothing,
    // hence "Beh ?". A first word ending in "re" is taken for an infinitive, even the noun
    // "cadavere". A full stop stays part of the word. A comma outside quotes ends the entry, so
    // "prendi pala, chiave" acts like "prendi pala", but inside quotes it stays, giving 'PALA,'.
    // Unknown words are quoted back in capitals, except accented letters: "città" becomes 'CITTà'.
    // A known word that is no verb, such as "pala", gets a different complaint from an unknown
    // one.
    const struct {
        const char* typed;
        const char* answer;
    } cases[] = {
        {"il la", "- Beh ?"},
        {"'' '", "- Beh ?"},
        {"prendere la pala", "- Dammi del tu, per favore."},
        {"cadavere", "- Dammi del tu, per favore."},
        {"re", "- Dammi del tu, per favore."},
        {"vai a nord", "- Non conosco il verbo 'VAI'."},
        {"nord.", "- Non conosco il verbo 'NORD.'."},
        {"città", "- Non conosco il verbo 'CITTà'."},
        {"prendi xyz pala", "- Non conosco la parola 'XYZ'."},
        {"pala", "- Ma non dire scemenze."},
        {"salva pala", "- Ma non dire scemenze."},
        {"lascia", "- Ma non dire scemenze."},
        {"ascolta", "- Ma non dire scemenze."},
        {"prendi pala", "- Qui non ne vedo."},
        {"prendi pala, chiave", "- Qui non ne vedo."},
        {"  \"guarda pala\", e poi", "- Qui non ne vedo."},
        {"\"guarda pala, ora\"", "- Non conosco la parola 'PALA,'."},
        {"guarda nord", "Non noto nulla di particolare."},
        {"sud", "- Di li' non puoi andare."},
    };
    for (const auto& c : cases) {
        // A new game for each case, so that no entry can affect the answer to the next one.
        Session session({c.typed, "fine", "s"});
        // The expected text runs on into the next room description, which proves that the answer
        // is a single line with nothing after it and that the player is still in the starting
        // room.
        const auto expected = std::string("Cosa devo fare ? ") + c.typed + "\n\n" + c.answer +
                              "\n\nSei in un bosco sconosciuto.\n";
        EXPECT_NE(session.play().find(expected), std::string::npos) << c.typed;
    }
}

TEST(StandardVerbs, TakeDropInventoryAndMoves) {
    // Three moves north lead to the shovel. From there the script tries each order in both states:
    // taking what is already carried, dropping what is no longer carried, and asking for the
    // shovel from the next room after leaving it behind. "?" and "p" are checked as short forms of
    // "inventario" and "prendi". "lascia bosco" uses a word the game knows but that is not
    // carried, so it gets the same answer as a second drop.
    Session session({"n", "n", "n", "?", "prendi pala", "p pala", "inventario", "lascia pala",
                     "lascia pala", "lascia bosco", "guarda", "guarda pala", "sud", "prendi pala",
                     "ovest", "fine", "s"});
    EXPECT_EQ(session.play(),
              "\nSei in un bosco sconosciuto.\n\n\n"
              "Cosa devo fare ? n\n\n"
              "\nSei ad un bivio.\nVedo un messaggio accartocciato.\n\n\n"
              "Cosa devo fare ? n\n\n"
              "\nSei in un bosco tetro.\nVedo un bambino in piedi che mi osserva.\n\n\n"
              "Cosa devo fare ? n\n\n"
              "\nSei in un vicolo cieco. Il sentiero s'interrompe.\n"
              "Vedo una pala arrugginita.\n\n\n"
              "Cosa devo fare ? ?\n\n"
              "Possiedi:\n\n- Un bel nulla.\n"
              "\nSei in un vicolo cieco. Il sentiero s'interrompe.\n"
              "Vedo una pala arrugginita.\n\n\n"
              "Cosa devo fare ? prendi pala\n\nFatto.\n"
              "\nSei in un vicolo cieco. Il sentiero s'interrompe.\n\n\n"
              "Cosa devo fare ? p pala\n\n- Gia' fatto.\n"
              "\nSei in un vicolo cieco. Il sentiero s'interrompe.\n\n\n"
              "Cosa devo fare ? inventario\n\nPossiedi:\n\n- una pala arrugginita.\n"
              "\nSei in un vicolo cieco. Il sentiero s'interrompe.\n\n\n"
              "Cosa devo fare ? lascia pala\n\nFatto.\n"
              "\nSei in un vicolo cieco. Il sentiero s'interrompe.\n"
              "Vedo una pala arrugginita.\n\n\n"
              "Cosa devo fare ? lascia pala\n\n- Non ce l'hai.\n"
              "\nSei in un vicolo cieco. Il sentiero s'interrompe.\n"
              "Vedo una pala arrugginita.\n\n\n"
              "Cosa devo fare ? lascia bosco\n\n- Non ce l'hai.\n"
              "\nSei in un vicolo cieco. Il sentiero s'interrompe.\n"
              "Vedo una pala arrugginita.\n\n\n"
              "Cosa devo fare ? guarda\n\nNon noto nulla di particolare.\n"
              "\nSei in un vicolo cieco. Il sentiero s'interrompe.\n"
              "Vedo una pala arrugginita.\n\n\n"
              "Cosa devo fare ? guarda pala\n\nE' sporca di terra, ma credo sarà utile.\n"
              "\nSei in un vicolo cieco. Il sentiero s'interrompe.\n"
              "Vedo una pala arrugginita.\n\n\n"
              "Cosa devo fare ? sud\n\n"
              "\nSei in un bosco tetro.\nVedo un bambino in piedi che mi osserva.\n\n\n"
              "Cosa devo fare ? prendi pala\n\n- Qui non ne vedo.\n"
              "\nSei in un bosco tetro.\nVedo un bambino in piedi che mi osserva.\n\n\n"
              "Cosa devo fare ? ovest\n\n- Di li' non puoi andare.\n"
              "\nSei in un bosco tetro.\nVedo un bambino in piedi che mi osserva.\n\n\n"
              "Cosa devo fare ? fine\n\nVuoi smettere di giocare ? s\n\n");
}

// Every room's line as the walk reaches it, and every exit as the table
// gives it: walking each exit lands in the room it names.
TEST(StandardVerbs, AWalkThroughTheWood) {
    // One move and the line that must open the description of the room it leads to. The steps form
    // a single path, so inserting or removing one changes the starting room of those after it.
    struct Step {
        const char* command;
        const char* roomLine;
    };
    const Step walk[] = {
        {"n", "Sei ad un bivio."},
        {"e", "Sei in un bosco dai rami contorti."},
        {"s", "Sei in una piccola radura."},
        {"n", "Sei in un bosco dai rami contorti."},
        {"e", "Sei in un cimitero che si estende verso nord."},
        {"s", "Sei in una cappella."},
        {"n", "Sei in un cimitero che si estende verso nord."},
        {"n", "Sei in un cimitero che si estende verso sud e verso ovest."},
        {"o", "Sei in un cimitero che si estende verso est."},
        {"n", "Sei in un bosco tenebroso."},
        {"n", "Sei di fronte ad un muro."},
        {"e", "Sei sull'orlo di un dirupo."},
        {"w", "Sei di fronte ad un muro."},
        {"s", "Sei in un bosco tenebroso."},
        {"s", "Sei in un cimitero che si estende verso est."},
        {"e", "Sei in un cimitero che si estende verso sud e verso ovest."},
        {"s", "Sei in un cimitero che si estende verso nord."},
        {"o", "Sei in un bosco dai rami contorti."},
        {"o", "Sei ad un bivio."},
        {"o", "Sei in un bosco umido."},
        {"o", "Sei all'imboccatura di una grotta."},
        {"est", "Sei in un bosco umido."},
        {"nord", "Sei davanti ad un menhir."},
        {"n", "Sei ad un bivio."},
        {"o", "Sei all'imboccatura di una grotta."},
        {"o", "Sei dentro la grotta."},
        {"b", "Sei dentro la grotta."},
        {"sali", "Sei dentro la grotta."},
        {"e", "Sei all'imboccatura di una grotta."},
        {"n", "Sei sotto un maestoso albero."},
        {"e", "Sei di fronte ad un muro."},
        {"s", "Sei ad un bivio."},
        {"s", "Sei davanti ad un menhir."},
        {"s", "Sei in un bosco umido."},
        {"o", "Sei all'imboccatura di una grotta."},
        {"s", "Sei in una fetida palude."},
        {"o", "Sei in una maleodorante palude."},
        {"s", "Sei in una putrida palude."},
        {"s", "Sei di fronte ad una casupola fatiscente."},
        {"s", "Sei dentro la casupola."},
        {"s", "Sei di fronte ad una casupola fatiscente."},
        {"n", "Sei in una putrida palude."},
        {"e", "Sei in una pestilenziale palude."},
        {"n", "Sei in una fetida palude."},
    };
    std::vector<std::string> commands;
    for (const auto& step : walk) {
        commands.push_back(step.command);
    }
    commands.insert(commands.end(), {"fine", "s"});
    Session session(commands);
    std::vector<std::string> roomLines;
    for (const auto& line : linesOf(session.play())) {
        // Keeps only the room lines; the blank after "Sei" is part of the match. Prompts, echoed
        // commands and the "Vedo" lines for objects are dropped, so moving an object does not
        // disturb this test.
        if (line.starts_with("Sei ")) {
            roomLines.push_back(line);
        }
        // Needed because different rooms can share a line. Inside the cave "b" and "sali" both
        // lead to "Sei dentro la grotta.", and a refused move would describe the current room
        // again with that same line, so comparing the lines alone would not notice it.
        EXPECT_NE(line, "- Di li' non puoi andare.");
    }
    // One line more than there are moves, because the starting room is described before the first
    // command: 44 steps give 45 lines. That is also why step i is compared with line i + 1 below.
    // Stopping here on a mismatch keeps that index in range.
    ASSERT_EQ(roomLines.size(), std::size(walk) + 1);
    for (std::size_t i = 0; i < std::size(walk); ++i) {
        EXPECT_EQ(roomLines[i + 1], walk[i].roomLine) << "after " << walk[i].command;
    }
}

TEST(Presentation, RoomTwentyOneWrapsStraightAfterSei) {
    // From room 17 east: the graveyard's trap, described in full and wrapped.
    Session session({"n", "e", "e", "e"});
    const auto lines = linesOf(session.play());
    const auto at = std::find_if(lines.begin(), lines.end(), [](const std::string& line) {
        return line.starts_with("Sei ancora nel cimitero.");
    });
    ASSERT_NE(at, lines.end());
    EXPECT_EQ(characterCount(*at), 80u);
    EXPECT_EQ(characterCount(*(at + 1)), 80u);
    // The whole description has 4 + 174 + 1 = 179 characters, the 4 being "Sei " with its blank.
    // Two full rows of 80 take 160 of them, which leaves 19 for the third. Rows are measured in
    // characters and not bytes, because an accented letter takes two bytes in UTF-8 but one
    // column.
    EXPECT_EQ(characterCount(*(at + 2)), 4u + 174u + 1u - 160u);
    EXPECT_TRUE((at + 2)->ends_with("."));
}

constexpr std::string_view PROMPT = "Cosa devo fare ? ";

// A game started at a command prompt from the state kept there plays on
// exactly as the game it was kept from, from every prompt of a winning walk
// with complaints, an empty entry and the list of what is carried among its
// commands, long enough for the first timer's line to fall within it:
// the same screen from that prompt to the end.
TEST(StartAtPrompt, PlaysOnAsTheGameItWasKeptFrom) {
    std::vector<std::string> commands(20, "inventario");
    commands.insert(commands.end(), {"n",
                                     "n",
                                     "xyzzy",
                                     "n",
                                     "prendi la pala",
                                     "s",
                                     "prendi la luna",
                                     "s",
                                     "e",
                                     "",
                                     "e",
                                     "n",
                                     "scava",
                                     "guarda la fossa",
                                     "apri la bara",
                                     "prendi il cadavere",
                                     "s",
                                     "o",
                                     "o",
                                     "inventario",
                                     "o",
                                     "o",
                                     "lascia il cadavere",
                                     "lascia",
                                     "nord",
                                     "rompi la cassetta",
                                     "prendi la chiave",
                                     "prendi",
                                     "s",
                                     "e",
                                     "n",
                                     "n",
                                     "o",
                                     "entra",
                                     "scendi",
                                     "prendi il talismano",
                                     "sali",
                                     "e",
                                     "n",
                                     "e",
                                     "est",
                                     "nord",
                                     "apri il cancello",
                                     "nord"});
    // What is needed to replay the rest of the game from one prompt. The entries left are stored
    // as a count from the end of the script, so the two title keys at its front do not shift it.
    struct Kept {
        PromptState state;
        std::size_t shownFrom; // where its prompt starts on the screen
        std::size_t linesLeft;
    };
    std::vector<Kept> kept;
    ScriptedConsole whole(Session::withTitleKeys(commands));
    ProgramStart start;
    // Called at a command prompt before the prompt is written and before its entry is read. The
    // output length is therefore the offset of the prompt itself, and the pending count still
    // includes the entry about to be typed. The object at hand is kept beside the game state
    // because it lives in the command, not in the state. The lambda holds references to kept and
    // whole, so both must outlive the run below.
    start.watcher = [&](const Game& game) {
        kept.push_back(
            {{game.state, game.command.atHandObject}, whole.output().size(), whole.pendingInput()});
    };
    const int status = runProgram(whole, worldDataText, start);
    // Guards against an empty proof: if the watcher were hardly ever called, the loop below would
    // pass with little or nothing compared. With 64 entries in the script, at least 33 prompts
    // must have been recorded.
    ASSERT_GT(kept.size(), commands.size() / 2);
    for (const auto& at : kept) {
        // Hands over just the entries the first game had not yet read, without title keys, since a
        // game started at a prompt shows no pause prompts. The subtraction stays inside the vector
        // because the two title keys have been read by the first command prompt, so at most the 64
        // commands are pending. The cast gives the iterator arithmetic a signed count.
        ScriptedConsole resumed(std::vector<std::string>(
            commands.end() - static_cast<std::ptrdiff_t>(at.linesLeft), commands.end()));
        EXPECT_EQ(runProgram(resumed, worldDataText, {.atPrompt = at.state, .watcher = {}}),
                  status);
        const auto& out = resumed.output();
        // Whatever the resumed game writes ahead of its first prompt is left out of the
        // comparison; from the prompt on, the text must match to the last character. The offsets
        // differ between the two runs, so the prompt is searched for here, while the first run
        // uses its recorded position.
        const auto prompt = out.find(PROMPT);
        ASSERT_NE(prompt, std::string::npos);
        EXPECT_EQ(out.substr(prompt), whole.output().substr(at.shownFrom))
            << "from the prompt with " << at.linesLeft << " lines left";
    }
}

} // namespace
} // namespace bosco
