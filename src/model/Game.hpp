#pragma once

#include "console/Console.hpp"
#include "model/GameState.hpp"
#include "world/World.hpp"

#include <span>
#include <string_view>

namespace bosco {

// What the action routines know of the command that selected them.
struct Command {
    int verbCode = 0;
    int nounCode = 0;
    // The lowest-numbered object at hand for the noun, 0 for none; kept from
    // the last command that had a noun.
    int atHandObject = 0;
};

// The context every action routine and event runs in.
struct Game {
    Console& console;
    const World& world;
    GameState state;
    Command command;
    bool quitRequested = false;

    Game(Console& console, const World& world)
        : console(console), world(world), state(GameState::initial(world)) {}

    // One complete response line.
    void say(std::string_view line) {
        console.printText(line);
        console.newLine();
    }
    // Each line, a line of its own.
    void sayLines(std::span<const std::string_view> lines) {
        for (const auto line : lines) {
            say(line);
        }
    }
    void blankLine() { console.newLine(); }

    Location& location(int object) { return state.location(object); }
    bool isCarried(int object) const { return state.location(object) == CARRIED; }
};

// An action routine: the numbered handlers the rules name.
using Routine = void (*)(Game&);

} // namespace bosco
