#pragma once

#include "console/Console.hpp"
#include "model/Game.hpp"

#include <functional>
#include <optional>
#include <string_view>

namespace bosco {

// One turn as the player sees it: the room; the end-of-turn events when the
// last command was understood, as time passes only for those; two blank
// lines; the prompt until a command is typed; the command answered, or the
// complaint that it was not understood. True when it was understood.
bool playTurn(Game& game, bool lastUnderstood);

// A game at its command prompt: all that a save holds, and the object the
// last noun named, which the next command may still act on. Nothing else of
// a game outlasts its prompt: the last command's complaint is printed
// already, and time has passed for it.
struct PromptState {
    GameState state;
    int atHandObject = 0;
};

// Told of every command prompt of a game, before the prompt is shown; an
// empty entry asks again at the same prompt, untold.
using PromptWatcher = std::function<void(const Game&)>;

// The two ways a program starts: from the title, or with its first game
// straight at the command prompt of a kept state, where it reads the world
// as ever (on the same screen, not cleared) and then shows the prompt; a
// start after a death is from the title.
struct ProgramStart {
    std::optional<PromptState> atPrompt;
    PromptWatcher watcher;
};

// Turns until the player quits; a death or the escape leaves it through
// endProgram or restartProgram.
void runTurnLoop(Game& game, const PromptWatcher& watcher = {});

// One program start: the wait line, the world, the title, the game. It ends
// by endProgram, or by restartProgram for another program start.
[[noreturn]] void startProgram(Console& console, std::string_view worldText,
                               const ProgramStart& start = {});

// Program starts until the program ends; the exit status. For the editions
// whose end and restart throw ProgramEnd and ProgramRestart, caught here.
int runProgram(Console& console, std::string_view worldText, ProgramStart start = {});
int runProgram(Console& console);

} // namespace bosco
