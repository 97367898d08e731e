// Draws what console_screens recorded of the Windows console edition, and
// what the Linux terminal edition sends for the same keys, with libvterm, a
// terminal emulator of its own, and compares them screen by screen:
//   screen_check FOLDER
// Every case of ScreenCases.hpp: the frames of the terminal sequences drawn,
// and the rows of the console itself where the game made its moves by the
// console's calls. Prints the first screen that differs in each case; the
// exit status is the number of cases that differ (0: all alike).
#include "ScreenCases.hpp"
#include "platform/terminal/LineEditor.hpp"

#include <vterm.h>

#include <fstream>
#include <iostream>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace bosco {
namespace {

using namespace screens;

// The line editor as the Linux terminal edition runs it, its bytes kept a
// frame a key.
class ReferenceEditor final : public LineEditor {
public:
    explicit ReferenceEditor(const ScreenCase& c)
        : keys_(keysOf(c), [this] { takeFrame(); }), width_(c.width) {}

    void clearScreen() override {
        if (!windowChecked_) {
            windowChecked_ = true;
            askForWideWindow();
        }
        LineEditor::clearScreen();
    }
    void finish() {
        flush();
        takeFrame();
    }
    std::vector<std::string> frames;

protected:
    void write(std::string_view bytes) override { output_.append(bytes); }
    void flush() override {
        shown_ += output_;
        output_.clear();
    }
    int screenWidth() const override { return width_; }
    KeySource& keySource() override { return keys_; }

private:
    void takeFrame() {
        frames.push_back(shown_);
        shown_.clear();
    }

    FramedKeys keys_;
    int width_;
    bool windowChecked_ = false;
    std::string shown_;
};

std::string utf8(uint32_t c) {
    std::string out;
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
    return out;
}

// A terminal ROWS high and `width` wide, drawn from a frame at a time; its
// screen as the rows' text, trailing blanks dropped.
class Terminal {
public:
    explicit Terminal(int width) : width_(width), vt_(vterm_new(ROWS, width), vterm_free) {
        vterm_set_utf8(vt_.get(), 1);
        screen_ = vterm_obtain_screen(vt_.get());
        vterm_screen_reset(screen_, 1);
    }
    std::string draw(std::string_view bytes) {
        vterm_input_write(vt_.get(), bytes.data(), bytes.size());
        std::string rows;
        for (int row = 0; row < ROWS; ++row) {
            std::string text;
            for (int col = 0; col < width_; ++col) {
                VTermScreenCell cell{};
                vterm_screen_get_cell(screen_, VTermPos{row, col}, &cell);
                text += cell.chars[0] == 0 ? std::string(" ") : utf8(cell.chars[0]);
            }
            text.erase(text.find_last_not_of(' ') + 1);
            rows += text + '\n';
        }
        return rows;
    }

private:
    int width_;
    std::unique_ptr<VTerm, void (*)(VTerm*)> vt_;
    VTermScreen* screen_ = nullptr;
};

// A terminal's output processing adds a return before each line feed.
std::string asATtySendsIt(std::string_view bytes) {
    std::string sent;
    for (const char c : bytes) {
        if (c == '\n') {
            sent += '\r';
        }
        sent += c;
    }
    return sent;
}

std::vector<std::string> framesIn(const std::string& path, bool& found) {
    std::ifstream in(path, std::ios::binary);
    found = static_cast<bool>(in);
    const std::string all{std::istreambuf_iterator<char>(in), {}};
    std::vector<std::string> frames;
    std::size_t start = 0;
    for (auto end = all.find(FRAME_END); end != std::string::npos;
         end = all.find(FRAME_END, start)) {
        frames.push_back(all.substr(start, end - start));
        start = end + 1;
    }
    return frames;
}

// The first screen where `theirs` is not `ours`, told; true when all alike.
bool sameScreens(const std::string& what, const std::vector<std::string>& ours,
                 const std::vector<std::string>& theirs) {
    for (std::size_t i = 0; i < ours.size() || i < theirs.size(); ++i) {
        if (i >= ours.size() || i >= theirs.size() || ours[i] != theirs[i]) {
            std::cout << what << ": screen " << i << " of " << ours.size() << " differs\n"
                      << "--- Linux:\n"
                      << (i < ours.size() ? ours[i] : "(none)\n") << "--- Windows:\n"
                      << (i < theirs.size() ? theirs[i] : "(none)\n");
            return false;
        }
    }
    return true;
}

} // namespace
} // namespace bosco

int main(int argc, char** argv) {
    using namespace bosco;
    if (argc != 2) {
        std::cerr << "usage: screen_check FOLDER\n";
        return 255;
    }
    const std::string folder = argv[1];
    int differing = 0;
    for (const auto& c : screens::screenCases()) {
        ReferenceEditor editor(c);
        screens::playCase(editor);
        Terminal onLinux(c.width);
        std::vector<std::string> ours;
        for (const auto& frame : editor.frames) {
            ours.push_back(onLinux.draw(asATtySendsIt(frame)));
        }
        const auto name = screens::caseName(c);
        bool found = false;
        Terminal windows(c.width);
        std::vector<std::string> drawn;
        for (const auto& frame : framesIn(folder + "/sequences-" + name, found)) {
            drawn.push_back(windows.draw(frame));
        }
        const bool sequencesAlike = found && sameScreens("sequences " + name, ours, drawn);
        const auto calls = framesIn(folder + "/calls-" + name, found);
        const bool callsAlike = found && sameScreens("calls " + name, ours, calls);
        differing += sequencesAlike && callsAlike ? 0 : 1;
    }
    std::cout << "screen_check: " << screens::screenCases().size() - differing << " of "
              << screens::screenCases().size() << " cases drawn alike\n";
    return differing;
}
