#pragma once

#include "console/Console.hpp"

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The command line of the editions started from a shell or a desktop menu:
// the same options and texts on every system, the folders and the streams
// being each system's own.
namespace bosco {

// What the command line asks of its system.
class CommandLineHost {
public:
    virtual ~CommandLineHost() = default;
    // Makes `directory` the one the game plays in, where its save goes: an
    // empty text when done, else why it could not be (as reasonFor says).
    virtual std::string playIn(const std::string& directory) = 0;
    // The same for the player's own folder of this game's data, made (for
    // the player alone) when it is missing: an empty text, or the whole
    // sentence of why not, naming the folder as `shown` does.
    virtual std::string playInDataDirectory() = 0;
    // Where that folder is, as --help shows it: two lines at the most, the
    // second indented to the options' descriptions.
    virtual std::string_view dataDirectoryHelp() const = 0;
    // Text asked for before any game, on standard output; false when it
    // could not be written, with errno saying why.
    virtual bool print(std::string_view text) = 0;
    // One line (its line end added) on standard error: why the program
    // cannot go on.
    virtual void report(std::string_view line) = 0;
};

// A text of the command line or of the environment as a diagnostic shows
// it: its control characters (C0, DEL, C1, the bidirectional ones) and any
// byte that is not UTF-8 escaped (\x1b, \n, \xe2\x80\xae), so that it can
// neither drive the terminal, nor forge a line of its own, nor turn the rest
// of the line around; and a value too long for one diagnostic cut with "…".
std::string shown(std::string_view text);

// The exit status of a command line used wrongly or of a folder that cannot
// be had, as for other command-line programs.
inline constexpr int USAGE_ERROR = 2;

// Follows the options in their order, as make and tar follow their -C: an
// exit status when the program ends here, nothing when the game starts.
// The arguments are UTF-8, the program's name left out.
std::optional<int> followCommandLine(const std::vector<std::string>& arguments,
                                     CommandLineHost& host);

// Program starts on `console` until the program ends: the exit status. A
// defect of the built-in world text, or any other failure, is reported once
// the console has given the terminal its own settings back.
int playToTheEnd(std::unique_ptr<Console> console, CommandLineHost& host);

} // namespace bosco
