// Text data files of 2D plots: the "thru" and "using" options, the user read format (checked
// before any line is read), and the reader that turns lines into points.
#include "plot2d/datafile.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>

#include "core/helpers.h"
#include "core/util.h"
#include "expr/internal.h"

udf_entry ydata_func;

namespace {

int column_value(const char *what) {
    int t = c_token;
    int32_t n = 0;
    if (!checked_int(std::trunc(magnitude_expression()), &n))
        int_error(strprintf("%s out of range", what), t);
    return n;
}

// store2d_point for the common case, inline in the reading loop: no "thru", linear axes and
// values that fit single precision; everything else goes to store2d_point itself.
inline void store_point(curve_plot *cp, int i, double x, double y, double ylow, double yhigh,
                        double width) {
    if (ydata_func.code || is_log_x || is_log_y || !fits_float(x) || !fits_float(y) ||
        !fits_float(ylow) || !fits_float(yhigh) || !fits_float(width)) {
        store2d_point(cp, i, x, y, ylow, yhigh, width);
        return;
    }
    plot_point &p = cp->points[static_cast<size_t>(i)];
    p.state = in_range;
    p.x = static_cast<float>(x);
    p.y = static_cast<float>(y);
    p.ylow = static_cast<float>(ylow);
    p.yhigh = static_cast<float>(yhigh);
    p.z = static_cast<float>(width);
    if (!autoscale_lx) {
        if (!between(x, xmin, xmax)) p.state = out_of_range;
    } else {
        if (x < xmin) xmin = x;
        if (x > xmax) xmax = x;
    }
}

}  // namespace

bool is_missing_field(std::string_view f) {
    if (f.empty() || f == "?" || f == "-") return true;
    if (f[0] == '+' || f[0] == '-') f.remove_prefix(1);
    auto is = [&](std::string_view word) {
        if (f.size() != word.size()) return false;
        for (size_t k = 0; k < f.size(); k++)
            if (std::tolower(static_cast<unsigned char>(f[k])) != word[k]) return false;
        return true;
    };
    return is("nan") || is("inf") || is("infinity");
}

// A line longer than this is no data line (an endless device such as /dev/zero).
constexpr size_t DATA_LINE_LIMIT = size_t(1) << 24;
constexpr size_t DATA_BLOCK = size_t(1) << 16;

void line_reader::reset(FILE *fp) {
    fp_ = fp;
    pos_ = end_ = 0;
    eof_ = false;
}

// Moves the unfinished line to the front and reads the next block after it; false at end of
// file (or a read error, which the caller finds with ferror).
bool line_reader::refill() {
    check_interrupt();
    if (pos_ > 0) {
        std::memmove(buf_.data(), buf_.data() + pos_, end_ - pos_);
        end_ -= pos_;
        pos_ = 0;
    }
    // One byte more than is ever read: room for the NUL after a last line without line end.
    if (buf_.size() < end_ + DATA_BLOCK + 1) {
        if (end_ > DATA_LINE_LIMIT)
            int_error("data line longer than 16777216 characters", WITHOUT_CARET);
        with_memory("data line",
                    [&] { buf_.resize(std::max(2 * buf_.size(), end_ + DATA_BLOCK + 1)); });
    }
    size_t got = std::fread(buf_.data() + end_, 1, buf_.size() - 1 - end_, fp_);
    end_ += got;
    if (got == 0) eof_ = true;
    return got > 0;
}

bool line_reader::next(std::string_view &line) {
    if (!fp_) return false;
    size_t scanned = pos_;  // no line end before here
    for (;;) {
        char *base = buf_.data();
        auto *nl = end_ > scanned
                       ? static_cast<char *>(std::memchr(base + scanned, '\n', end_ - scanned))
                       : nullptr;
        if (nl) {
            size_t len = static_cast<size_t>(nl - (base + pos_));
            if (len > DATA_LINE_LIMIT)
                int_error("data line longer than 16777216 characters", WITHOUT_CARET);
            if (len > 0 && nl[-1] == '\r') len--;
            base[pos_ + len] = '\0';
            line = std::string_view(base + pos_, len);
            pos_ = static_cast<size_t>(nl - base) + 1;
            return true;
        }
        if (!eof_) {
            const size_t unfinished = end_ - pos_;
            if (refill()) {
                scanned = unfinished;  // refill moved the line to the front
                continue;
            }
        }
        {
            if (pos_ == end_) return false;
            // The last line has no line end; a "\r" there is kept, as it ends no line.
            size_t len = end_ - pos_;
            if (len > DATA_LINE_LIMIT)
                int_error("data line longer than 16777216 characters", WITHOUT_CARET);
            buf_[end_] = '\0';
            line = std::string_view(buf_.data() + pos_, len);
            pos_ = end_;
            return true;
        }
    }
}

bool check_data_format(const std::string &fmt, int max_stored, data_format *out, std::string *why) {
    std::string normal;  // every stored conversion rewritten to read a double
    int stored = 0;
    for (size_t i = 0; i < fmt.size(); i++) {
        char c = fmt[i];
        if (c != '%') {
            normal.push_back(c);
            continue;
        }
        if (i + 1 < fmt.size() && fmt[i + 1] == '%') {
            normal += "%%";
            i++;
            continue;
        }
        size_t j = i + 1;
        bool suppress = false;
        if (j < fmt.size() && fmt[j] == '*') {
            suppress = true;
            j++;
        }
        std::string width;
        while (j < fmt.size() && std::isdigit(static_cast<unsigned char>(fmt[j])))
            width.push_back(fmt[j++]);
        if (width.size() > 4 || (!width.empty() && std::atoi(width.c_str()) == 0)) {
            *why = "bad field width in data format";
            return false;
        }
        if (j < fmt.size() && fmt[j] == 'l') j++;
        if (j >= fmt.size() || std::string_view("efgEFG").find(fmt[j]) == std::string_view::npos) {
            *why =
                "data format may only use the conversions %e, %f, %g (with optional * and width)";
            return false;
        }
        normal += '%';
        if (suppress) normal += '*';
        normal += width;
        if (!suppress) {
            normal += 'l';
            stored++;
        }
        normal += 'f';
        i = j;
    }
    if (stored > max_stored) {
        *why = strprintf("data format may store at most %d values", max_stored);
        return false;
    }
    out->text = normal;
    out->stored = stored;
    return true;
}

int scan_data_line(const data_format &fmt, const char *line, float values[5]) {
    double d[5] = {0, 0, 0, 0, 0};
    // The format was checked: at most five stored conversions, each reading a double.
    int n = std::sscanf(line, fmt.text.c_str(), &d[0], &d[1], &d[2], &d[3], &d[4]);
    if (n < 0) n = 0;
    for (int k = 0; k < n && k < 5; k++) {
        double v = d[k];
        // Out-of-range texts become infinite and are caught when the point is stored.
        values[k] = std::isfinite(v) && std::fabs(v) <= 3.4028234663852886e38
                        ? static_cast<float>(v)
                        : static_cast<float>(std::isnan(v) ? NAN : (v > 0 ? INFINITY : -INFINITY));
    }
    return n;
}

namespace {

// The options of a data item after its file name: "thru", and "using" with its columns and
// read format.
struct data_options {
    int col[5] = {1, 2, 3, 4, 5};  // -1 unused, 0 the line counter
    bool using_given = false;
    bool have_format = false;
    data_format format;
};

data_options parse_data_options() {
    data_options o;
    ydata_func.code.reset();
    if (almost_equals(c_token, "thru$")) {
        c_token++;
        dummy_func = &ydata_func;
        ydata_func.code = perm_at();
        dummy_func = nullptr;
    }
    if (almost_equals(c_token, "u$sing")) {
        c_token++;
        if (!END_OF_COMMAND() && !isstring(c_token)) {
            o.using_given = true;
            for (int &c : o.col) c = -1;
            o.col[0] = o.col[1] = column_value("column number");
            int given = 1;
            while (equals(c_token, ":") && given < 5) {
                c_token++;
                o.col[given] = column_value("column number");
                given++;
            }
            if (given == 1) o.col[0] = 1;
        }
        if (!END_OF_COMMAND() && isstring(c_token)) {
            std::string why;
            if (!check_data_format(token_unquoted(c_token), 5, &o.format, &why))
                int_error(why, c_token);
            o.have_format = true;
            c_token++;
        }
    }
    return o;
}

// Which fields a free-format line is read for: the sorted distinct field numbers, and for
// each of the five roles its place in that list.
struct field_plan {
    int list[5] = {0, 0, 0, 0, 0};
    int nlist = 0, maxcol = 0;
    uint64_t wanted = 0;  // bit n: field n is read (fields below 64)
    int pos[5];

    explicit field_plan(const int (&col)[5]) {
        for (int c : col)
            if (c > 0 && std::find(list, list + nlist, c) == list + nlist) list[nlist++] = c;
        for (int i = 1; i < nlist; i++)  // at most five entries: insertion sort
            for (int j = i; j > 0 && list[j - 1] > list[j]; j--) std::swap(list[j - 1], list[j]);
        if (nlist > 0) maxcol = list[nlist - 1];
        for (int k = 0; k < nlist; k++)
            if (list[k] < 64) wanted |= uint64_t(1) << list[k];
        for (int k = 0; k < 5; k++) {
            pos[k] = col[k];
            if (col[k] > 0)
                pos[k] = static_cast<int>(std::find(list, list + nlist, col[k]) - list) + 1;
        }
    }
    bool reads(int field) const {
        return field < 64 ? (wanted >> field) & 1
                          : std::find(list, list + nlist, field) != list + nlist;
    }
};

// Scans the planned fields of a free-format line and puts them into v in role order; returns
// how many roles got a value. A field that is no number ends the scan and sets *bad; a
// missing value keeps its place as NaN and sets *missing.
int read_free_fields(std::string_view line, const field_plan &plan, int counter, double v[5],
                     bool *bad, bool *missing) {
    double field_value[5];
    int converted = 0, field = 0;
    const char *const end = line.data() + line.size();
    field_walker fields(line.data(), end);
    const char *start;
    while (converted < plan.nlist && fields.next(&start)) {
        field++;
        const char *stop;
        if (plan.reads(field)) {
            const char c0 = *start;
            const char c1 = start + 1 < end ? start[1] : '\0';
            auto starts_number = [](char c) { return (c >= '0' && c <= '9') || c == '.'; };
            // A sign before a digit starts a number, never one of the missing-value words.
            if (starts_number(c0) || ((c0 == '-' || c0 == '+') && starts_number(c1))) {
                field_value[converted++] = scan_field(start, end, &stop);
            } else if (stop = fields.field_end(start);
                       is_missing_field(std::string_view(start, size_t(stop - start)))) {
                // Kept in its place, so no other value moves into its role.
                field_value[converted++] = NAN;
                *missing = true;
            } else if (c0 == '-' || c0 == '+') {
                field_value[converted++] = scan_field(start, end, &stop);
            } else {
                *bad = true;
                break;
            }
        } else {
            stop = fields.field_end(start);
        }
        fields.finish(stop);
        if (field >= plan.maxcol) break;
    }
    int m = 0;
    for (int k = 0; k < 5; k++) {
        if (plan.pos[k] < 0) break;
        if (plan.pos[k] == 0)
            v[m++] = counter;
        else if (plan.pos[k] <= converted)
            v[m++] = field_value[plan.pos[k] - 1];
        else
            break;
    }
    return m;
}

// Reads a line through the user's format into v in role order; returns how many roles got
// a value, setting *missing when one is not finite.
int read_formatted_fields(const data_options &o, std::string_view line, int counter, double v[5],
                          bool *missing) {
    float f[5];
    int n = scan_data_line(o.format, line.data(), f);
    int m = 0;
    for (int k = 0; k < 5; k++) {
        if (o.col[k] < 0) break;
        if (o.col[k] == 0)
            v[m++] = counter;
        else if (n >= o.col[k])
            v[m++] = f[o.col[k] - 1];
        else
            break;
        if (!std::isfinite(v[m - 1])) *missing = true;
    }
    return m;
}

// A point from m values in role order: y; x y; x y ydelta; x y ylow yhigh [width]. False for
// any other count.
bool store_values(curve_plot *cp, int index, const double v[5], int m, int counter) {
    double x, y, ylow, yhigh, width = -1;
    switch (m) {
    case 1:
        x = counter;
        y = ylow = yhigh = v[0];
        break;
    case 2:
        x = v[0];
        y = ylow = yhigh = v[1];
        break;
    case 3:
        x = v[0];
        y = v[1];
        ylow = v[1] - v[2];
        yhigh = v[1] + v[2];
        break;
    case 4:
    case 5:
        x = v[0];
        y = v[1];
        ylow = v[2];
        yhigh = v[3];
        if (m == 5) width = v[4];
        break;
    default: return false;
    }
    store_point(cp, index, x, y, ylow, yhigh, width);
    return true;
}

// A point that breaks the curve: undefined, keeping its x where one was read.
void store_break(curve_plot *cp, int index, double x) {
    plot_point &p = cp->points[static_cast<size_t>(index)];
    p = plot_point{};
    p.state = undefined_point;
    if (!std::isnan(x) && !is_log_x && fits_float(x)) p.x = static_cast<float>(x);
}

}  // namespace

void get_data(curve_plot *cp) {
    // Local, so that an error anywhere below closes the file on the way out.
    file_ptr data_fp;
    const int name_token = c_token;
    const std::string filename = data_file_path(token_unquoted(c_token));
    cp->kind = kind_data;
    {
        std::error_code ec;
        if (std::filesystem::is_directory(filename, ec)) {
            errno = EISDIR;
            os_error("can't open data file", name_token);
        }
    }
    data_fp.reset(std::fopen(filename.c_str(), "r"));
    if (!data_fp) os_error("can't open data file", name_token);
    c_token++;

    const data_options opts = parse_data_options();
    const field_plan plan(opts.col);

    // Until the end, no point counts: the array grows with its new points unwritten.
    cp->count = 0;
    line_reader lines(data_fp.get());
    std::string_view line;
    int line_count = 0, index = 0, counter = 0;
    while (lines.next(line)) {
        if ((line_count & 255) == 0) check_interrupt();
        line_count++;
        if (!line.empty() && line[0] == '#') continue;
        if (cp->capacity <= index) {
            // Grow by half: in place, and at most a third of the array left unused.
            if (index == INT32_MAX) out_of_memory("curve points");
            long long want = index + std::max(1, index / 2);
            // Every point below index is written before it is read.
            cp_extend(cp, static_cast<int>(std::min<long long>(want, INT32_MAX)), false);
        }
        if (line.empty()) {
            store_break(cp, index++, NAN);
            continue;
        }

        double v[5] = {0, 0, 0, 0, 0};
        bool bad = false, missing = false;
        const int m = opts.have_format ? read_formatted_fields(opts, line, counter, v, &missing)
                                       : read_free_fields(line, plan, counter, v, &bad, &missing);
        if (bad && opts.using_given) continue;
        if (missing) {
            // A missing value breaks the curve here; the line still counts as a data line.
            store_break(cp, index++, m == 1 ? counter : v[0]);
            counter++;
            continue;
        }
        if (!store_values(cp, index, v, m, counter))
            int_error(strprintf("bad data on line %d", line_count), c_token);
        index++;
        counter++;
    }
    const bool read_failed = std::ferror(data_fp.get()) != 0;
    data_fp.reset();
    if (read_failed) os_error("can't read data file", name_token);
    cp->count = index;
    cp_extend(cp, index);
    cp->count = index;
}
