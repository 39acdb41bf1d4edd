// The interactive line editor with history.
#pragma once
#include <string>
#include <vector>

// Longest line the editor holds; further characters are ignored.
constexpr int EDIT_LIMIT = 1023;

// The code the editor gets for end of input at the console (a hang-up or a failed read).
// readline then returns a line made of this one character, which read_line takes as the end
// of the session.
constexpr int EOF_CODE = 26;

// Reads one line at the console with editing and history. False when the user asks for end
// of input on an empty line (Ctrl-D); the caller treats that as an empty line.
bool readline(const char *prompt, std::string &line);

// Appends a copy of the line as the newest history entry; duplicates are kept.
void add_history(const std::string &line);

// The history, oldest first.
const std::vector<std::string> &history_lines();

// Turns the bytes a Linux terminal sends into the editor's codes: plain bytes stay, cursor
// keys become their control-key codes, a lone Escape becomes 21 (erase the line).
class key_decoder {
public:
    // Feeds one byte; appends the codes it completes to out (none while a sequence is open).
    void feed(int byte, std::vector<int> &out);
    // No byte followed an Escape in time: the Escape was a key of its own.
    void timeout(std::vector<int> &out);
    // True right after an Escape, while the caller waits briefly for the rest of a sequence.
    bool escape_pending() const { return state_ == state::escape; }

private:
    enum class state { plain, escape, csi, ss3 };
    state state_ = state::plain;
    std::string params_;
    void finish_csi(int final_byte, std::vector<int> &out);
};

// One line being edited; fed editing codes, it writes what the screen must show into out.
class line_editor {
public:
    enum class result { more, line, no_line };
    line_editor(const char *prompt, const std::vector<std::string> &history)
        : prompt_(prompt), history_(history) {}
    // Writes the prompt.
    void start(std::string &out);
    result key(int code, std::string &out);
    // Writes the prompt and the line again from the start of the screen line, the cursor
    // back where it was (after the terminal was given away and taken back).
    void redraw(std::string &out);
    const std::string &text() const { return line_; }
    int cursor() const { return pos_; }

private:
    std::string prompt_;
    const std::vector<std::string> &history_;
    std::string line_;
    int pos_ = 0;
    int entry_ = -1;  // history entry shown, -1 while not browsing

    void fix_line(std::string &out);
    void redraw_line(std::string &out);
    void clear_line(std::string &out);
    void clear_eoline(std::string &out);
    void copy_line(const std::string &text, std::string &out);
    void back_to(int to, std::string &out);
    void erase_at(int at, std::string &out);
};
