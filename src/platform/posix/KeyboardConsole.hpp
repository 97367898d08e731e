#pragma once

#include "console/Console.hpp"
#include "platform/posix/ByteSource.hpp"
#include "platform/posix/KeyDecoder.hpp"

#include <memory>
#include <optional>
#include <string>

namespace bosco {

// The keyboard and the line editor of a terminal: keys come from a byte
// source and the echo goes through the shared column rule. The cursor is only
// ever moved relative to where it stands, never to a screen row, so the
// editor works wherever the screen has scrolled to. Kept apart from the tty
// itself so it can be run on scripted bytes.
class KeyboardConsole : public Console {
public:
    static constexpr std::string_view ESC = "\x1b";
    static constexpr std::string_view CTRL_C = "\x03";
    static constexpr std::string_view CTRL_D = "\x04";
    // The exit status of a program ended by Ctrl-C, as a shell reports it.
    static constexpr int INTERRUPTED = 130;

    explicit KeyboardConsole(std::unique_ptr<ByteSource> source)
        : source_(std::move(source)), keys_(*source_) {}

    void clearScreen() override;

protected:
    // Every byte of text passes here, so the editor knows the text of the
    // line it stands on; the screen gets it through write().
    void emit(std::string_view bytes) final;
    // Bytes for the screen: text, line ends and cursor moves.
    virtual void write(std::string_view bytes) = 0;
    // The screen's real width in columns. The text still breaks after the
    // 80th; a narrower screen wraps it again, and the editor, which erases
    // by moving the cursor, has to know where.
    virtual int screenWidth() const { return WIDTH; }
    // The screen has been someone else's meanwhile (the program was stopped
    // and resumed): the line the program stood on, with the entry typed so
    // far, is shown again from the start of the cursor's line.
    void showAgain();

    std::optional<std::string> readEntry() override;
    std::optional<std::string> readKeyPress() override;
    void wait(int shortPauses) override;

    ByteSource& source() { return *source_; }

private:
    // The entry being typed, with the line it started on.
    struct Entry {
        bool open = false;
        std::string text;
        std::size_t characters = 0;
        std::string lineBefore;
        int startColumn = 0;
    };

    void rewriteEntry(std::string text);
    [[noreturn]] void interrupt();

    std::unique_ptr<ByteSource> source_;
    KeyDecoder keys_;
    // The text written since the last line end.
    std::string line_;
    Entry entry_;
};

} // namespace bosco
