// The built-in line editor. Screen updates use only backspace, carriage return, blanks and
// newlines, so it works on any character terminal. Cursor motion counts characters, not bytes:
// a UTF-8 sequence occupies one cell and moves and deletes as one.
#include "shell/readline.h"

#include "core/util.h"
#include "shell/console.h"

namespace {

std::vector<std::string> history;

// How long to wait after an Escape before taking it as the Escape key itself.
constexpr int ESCAPE_WAIT_MS = 100;

bool is_continuation(unsigned char c) { return (c & 0xC0) == 0x80; }

int cells(const std::string &s, int from, int to) {
    int n = 0;
    for (int i = from; i < to; i++)
        if (!is_continuation(static_cast<unsigned char>(s[i]))) n++;
    return n;
}

int cell_before(const std::string &s, int pos) {
    do pos--;
    while (pos > 0 && is_continuation(static_cast<unsigned char>(s[pos])));
    return pos;
}

int cell_after(const std::string &s, int pos) {
    int n = int(s.size());
    do pos++;
    while (pos < n && is_continuation(static_cast<unsigned char>(s[pos])));
    return pos;
}

// True when the bytes before pos end inside an unfinished UTF-8 sequence; the rest of the
// line is redrawn only once the character is whole, or the terminal would show garbage.
bool sequence_open(const std::string &s, int pos) {
    int lead = pos - 1;
    while (lead > 0 && is_continuation(static_cast<unsigned char>(s[size_t(lead)]))) lead--;
    unsigned char c = static_cast<unsigned char>(s[size_t(lead)]);
    int want = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 1;
    return pos - lead < want;
}

void put_n(std::string &out, char c, int n) {
    if (n > 0) out.append(size_t(n), c);
}

}  // namespace

void add_history(const std::string &line) { history.push_back(line); }

const std::vector<std::string> &history_lines() { return history; }

void key_decoder::feed(int byte, std::vector<int> &out) {
    switch (state_) {
    case state::plain:
        if (byte == 27)
            state_ = state::escape;
        else
            out.push_back(byte);
        return;
    case state::escape:
        if (byte == '[') {
            state_ = state::csi;
            params_.clear();
        } else if (byte == 'O') {
            state_ = state::ss3;
        } else {
            // Escape followed by an ordinary key: the Escape stood alone.
            out.push_back(21);
            state_ = state::plain;
            feed(byte, out);
        }
        return;
    case state::csi:
        if (byte >= 0x20 && byte <= 0x3F) {
            if (params_.size() < 16) params_ += char(byte);
        } else if (byte >= 0x40 && byte <= 0x7E) {
            state_ = state::plain;
            finish_csi(byte, out);
        } else {
            state_ = state::plain;  // not a sequence after all
            feed(byte, out);
        }
        return;
    case state::ss3:
        state_ = state::plain;
        switch (byte) {
        case 'A': out.push_back(16); break;
        case 'B': out.push_back(14); break;
        case 'C': out.push_back(6); break;
        case 'D': out.push_back(2); break;
        case 'H': out.push_back(1); break;
        case 'F': out.push_back(5); break;
        default:
            if (byte < 0x20 || byte == 127) feed(byte, out);
            break;
        }
        return;
    }
}

void key_decoder::finish_csi(int final_byte, std::vector<int> &out) {
    const std::string &p = params_;
    if (p.empty() || p == "1") {
        switch (final_byte) {
        case 'A': out.push_back(16); return;
        case 'B': out.push_back(14); return;
        case 'C': out.push_back(6); return;
        case 'D': out.push_back(2); return;
        case 'H': out.push_back(1); return;
        case 'F': out.push_back(5); return;
        }
    }
    if (p == "1;5" && final_byte == 'C')
        out.push_back(5);
    else if (p == "1;5" && final_byte == 'D')
        out.push_back(1);
    else if (final_byte == '~') {
        if (p == "1" || p == "7")
            out.push_back(1);
        else if (p == "4" || p == "8")
            out.push_back(5);
        else if (p == "3")
            out.push_back(4);
    }
    // Any other sequence (function keys, Page Up, ...) is swallowed whole.
}

void key_decoder::timeout(std::vector<int> &out) {
    if (state_ == state::escape) {
        out.push_back(21);
        state_ = state::plain;
    }
}

void line_editor::start(std::string &out) { out += prompt_; }

// Writes the line from the cursor on, a blank over what a deletion left behind, and returns.
void line_editor::fix_line(std::string &out) {
    out.append(line_, size_t(pos_), std::string::npos);
    out += ' ';
    put_n(out, '\b', cells(line_, pos_, int(line_.size())) + 1);
}

void line_editor::redraw(std::string &out) {
    out += '\r';
    redraw_line(out);
}

void line_editor::redraw_line(std::string &out) {
    out += prompt_;
    out += line_;
    put_n(out, '\b', cells(line_, pos_, int(line_.size())));
}

void line_editor::clear_line(std::string &out) {
    put_n(out, '\b', cells(line_, 0, pos_));
    put_n(out, ' ', cells(line_, 0, int(line_.size())));
    out += '\r';
    out += prompt_;
    line_.clear();
    pos_ = 0;
}

void line_editor::clear_eoline(std::string &out) {
    int n = cells(line_, pos_, int(line_.size()));
    put_n(out, ' ', n);
    put_n(out, '\b', n);
    line_.resize(size_t(pos_));
}

void line_editor::copy_line(const std::string &text, std::string &out) {
    line_ = text.substr(0, size_t(EDIT_LIMIT));
    out += line_;
    pos_ = int(line_.size());
}

void line_editor::back_to(int to, std::string &out) {
    put_n(out, '\b', cells(line_, to, pos_));
    pos_ = to;
}

void line_editor::erase_at(int at, std::string &out) {
    line_.erase(size_t(at), size_t(cell_after(line_, at) - at));
    fix_line(out);
}

line_editor::result line_editor::key(int code, std::string &out) {
    const int len = int(line_.size());
    if ((code >= 32 && code < 127) || (code >= 128 && code <= 255)) {
        if (len >= EDIT_LIMIT) return result::more;
        line_.insert(size_t(pos_), 1, char(code));
        out += char(code);
        pos_++;
        if (pos_ < len + 1 && !sequence_open(line_, pos_)) fix_line(out);
        return result::more;
    }
    switch (code) {
    case 1: back_to(0, out); break;
    case 2:
        if (pos_ > 0) back_to(cell_before(line_, pos_), out);
        break;
    case 5:
        out.append(line_, size_t(pos_), std::string::npos);
        pos_ = len;
        break;
    case 6:
        if (pos_ < len) {
            int next = cell_after(line_, pos_);
            out.append(line_, size_t(pos_), size_t(next - pos_));
            pos_ = next;
        }
        break;
    case 8:
    case 127:
        if (pos_ > 0) {
            back_to(cell_before(line_, pos_), out);
            erase_at(pos_, out);
        }
        break;
    case 4:
        if (len == 0) {
            out += '\n';  // the next prompt starts on a line of its own
            return result::no_line;
        }
        if (pos_ < len) erase_at(pos_, out);
        break;
    case 11: clear_eoline(out); break;
    case 21: clear_line(out); break;
    case 23: {
        int p = pos_;
        while (p > 0 && line_[size_t(p - 1)] == ' ') p--;
        while (p > 0 && line_[size_t(p - 1)] != ' ') p--;
        back_to(p, out);
        clear_eoline(out);
        break;
    }
    case 12:
    case 18:
        out += '\n';
        redraw_line(out);
        break;
    case 16: {
        int n = int(history_.size());
        if (n == 0 || entry_ == 0) break;
        entry_ = entry_ < 0 ? n - 1 : entry_ - 1;
        clear_line(out);
        copy_line(history_[size_t(entry_)], out);
        break;
    }
    case 14:
        if (entry_ < 0) break;
        entry_++;
        clear_line(out);
        if (entry_ < int(history_.size()))
            copy_line(history_[size_t(entry_)], out);
        else
            entry_ = -1;
        break;
    case 10:
    case 13: out += '\n'; return result::line;
    case EOF_CODE:
        line_ = std::string(1, char(EOF_CODE));
        pos_ = 1;
        return result::line;
    default: break;
    }
    return result::more;
}

namespace {

enum class read_end { done, interrupted, suspended, continued };

void show(std::string &out) {
    console_write(out.data(), out.size());
    out.clear();
}

// Feeds keys to the editor until it finishes, Ctrl-C arrives or job control stops or
// continues us; the caller owns the console mode, so it comes back however this returns.
read_end edit_keys(line_editor &ed, key_decoder &dec, line_editor::result &r) {
    std::string out;
    std::vector<int> codes;
    for (;;) {
        int b = console_read_byte(dec.escape_pending() ? ESCAPE_WAIT_MS : -1, &interrupt_pending);
        codes.clear();
        if (b == CONSOLE_INTERRUPTED) {
            if (interrupt_pending) return read_end::interrupted;
            continue;
        }
        if (b == CONSOLE_SUSPEND) return read_end::suspended;
        if (b == CONSOLE_CONTINUED) return read_end::continued;
        if (b == CONSOLE_EOF)
            codes.push_back(EOF_CODE);
        else if (b == CONSOLE_TIMEOUT)
            dec.timeout(codes);
        else
            dec.feed(b, codes);
        for (int code : codes) {
            r = ed.key(code, out);
            if (r != line_editor::result::more) {
                show(out);
                return read_end::done;
            }
        }
        show(out);
    }
}

}  // namespace

bool readline(const char *prompt, std::string &line) {
    line_editor ed(prompt, history);
    key_decoder dec;
    line_editor::result r = line_editor::result::more;
    // Character mode first, then the prompt: keys typed once the prompt shows are never
    // echoed by the terminal's own line discipline.
    console_raw_mode raw;
    std::string out;
    ed.start(out);
    show(out);
    for (;;) {
        read_end how = edit_keys(ed, dec, r);
        if (how == read_end::done) break;
        if (how == read_end::interrupted) {
            // The console is back in its own mode before the command level takes over.
            raw.leave();
            check_interrupt();
            raw.enter();
            continue;
        }
        // The suspend key: the terminal goes back to the shell in the mode it gave us, and
        // we stop (the default action of SIGTSTP, raised again outside the handler). On
        // continue, whether after our own stop or another's (SIGSTOP, then SIGCONT), the
        // terminal is ours again: character mode, then the prompt and the line redrawn.
        if (how == read_end::suspended) {
            raw.leave();
            console_stop();
        }
        raw.enter();
        ed.redraw(out);
        show(out);
    }
    raw.leave();
    if (r == line_editor::result::no_line) return false;
    line = ed.text();
    return true;
}
