// The 2D renderer: final ranges, margins and scaling, tics with labels and grid, the frame,
// titles, labels, arrows, the key, and the curves in their styles clipped at the border.
#include "plot2d/graphics.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <numbers>
#include <string>

#include "core/helpers.h"
#include "core/settings.h"
#include "core/utf8.h"
#include "core/util.h"
#include "settings/format.h"
#include "term/term.h"

// The state map_x and map_y work from. do_plot sets the ranges, boundary then sets the plot area
// in device units, and the scales come last, so nothing may be mapped earlier. On a log axis the
// ranges are logarithms. A reversed axis has its min above its max, which is why the code below
// sorts the two before comparing.
unsigned int xleft, xright, ybot, ytop;
double x_min, x_max, y_min, y_max;
double xscale, yscale;

namespace {

const char *const month_names[12] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                     "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
const char *const day_names[7] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};

// Bounds the tic loops, so a tiny increment against a wide range, or a very long list of user
// tics, still ends after a limited amount of drawing.
constexpr int MAX_TICS = 10000;
unsigned int dev(long long v) { return device_coord(int64_t{v}); }
unsigned int dev_d(double d) { return device_coord(d); }

// Text widths count characters, not bytes: a UTF-8 label takes one cell per character.
long long len_of(const std::string &s) { return static_cast<long long>(utf8_length(s.c_str())); }
long long H() { return current_term().h_char; }
long long V() { return current_term().v_char; }

// The bounds may come in either order, so a reversed axis can pass its min and max as they are. A
// NaN fails both comparisons and comes back unchanged.
double clamp_to(double v, double a, double b) {
    double lo = std::min(a, b), hi = std::max(a, b);
    return v < lo ? lo : (v > hi ? hi : v);
}

// Types below -2 are raised to -2. In this renderer -2 draws the frame and tics, -1 the grid and
// zero axes, 0 the arrows, and a curve brings its own type.
void set_linetype(int t) { current_term().linetype(std::max(t, -2)); }
void move(unsigned int x, unsigned int y) { current_term().move(x, y); }
void vector(unsigned int x, unsigned int y) { current_term().vector(x, y); }
void put_text(long long x, long long y, const std::string &s) {
    current_term().put_text(dev(x), dev(y), s.c_str());
}

// Ends the picture before reporting, so the device is back in text mode.
[[noreturn]] void render_error(const std::string &msg) {
    term_end_picture();
    int_error(msg, WITHOUT_CARET);
}

}  // namespace

// Turns a user coordinate into the axis units that map_x and map_y expect. log_base_log is the
// natural logarithm of the base, so with base 10 a coord of 1000 gives 6.908 / 2.303 = 3. A coord
// of zero or below has no logarithm and ends the plot with an error that names the object and
// axis.
double LogScale(double coord, bool is_log, double log_base_log, const char *what,
                const char *axis) {
    if (!is_log) return coord;
    if (coord <= 0)
        render_error(
            strprintf("%s has %s coord of %g; must be above 0 for log scale!", what, axis, coord));
    return std::log(coord) / log_base_log;
}

namespace {

// The picture's width, which texts that the terminal cannot justify are kept within.
long long picture_width = 0;

// Sets the plot area from the terminal's character and tic sizes. With 10-unit characters, an
// h_tic of 5, a picture 640 wide and no ylabel, left is 80 and right is 640 - 20 - 5 = 615. A
// nonzero scaling takes the terminal's full size; otherwise xsize and ysize are applied here.
void boundary(int scaling) {
    const term_entry &t = current_term();
    const long long h = t.h_char, v = t.v_char;
    long long left = ylabel.empty() ? 8 * h : 10 * h;
    // The product is clamped while still a double, because converting a double that the integer
    // type cannot hold is undefined. A negative factor gives 0, which the empty-area check below
    // then catches.
    auto scaled = [](unsigned int size, float factor) {
        double d = static_cast<double>(size) * static_cast<double>(factor);
        return static_cast<long long>(std::clamp(d, 0.0, static_cast<double>(DEVICE_MAX)));
    };
    picture_width = scaling ? static_cast<long long>(t.xmax) : scaled(t.xmax, xsize);
    long long right = picture_width - 2 * h - static_cast<long long>(t.h_tic);
    // text_angle is called for its answer here, but the call may also turn the text, so the angle
    // is put back to 0 before this function ends.
    const bool can_rotate = current_term().text_angle(1) != 0;
    long long bot;
    // Integer arithmetic in text lines: with characters 12 high the bottom margin is 19 without an
    // xlabel, 31 with one, and 43 with one on a terminal that cannot rotate text.
    if (xlabel.empty())
        bot = (3 * v) / 2 + 1;
    else
        bot = can_rotate ? (5 * v) / 2 + 1 : (7 * v) / 2 + 1;
    // The taller top margin makes room for whatever do_plot may write above the frame: the title,
    // the date, or a ylabel that has to be written horizontally because the terminal cannot rotate
    // it.
    long long margin =
        (!title.empty() || timedate || (!ylabel.empty() && !can_rotate)) ? (3 * v) / 2 : v / 2;
    long long top = (scaling ? static_cast<long long>(t.ymax) : scaled(t.ymax, ysize)) - margin - 1;
    current_term().text_angle(0);
    // Checked on the signed values, before they become unsigned device coordinates. An area
    // without width or height would make the scales zero or negative and turn the picture over.
    // The picture has already been started, hence render_error.
    if (right <= left || top <= bot)
        render_error("plot area is empty: the picture is too small for its margins");
    xleft = dev(left);
    xright = dev(right);
    ybot = dev(bot);
    ytop = dev(top);
}

// Given to a tick function for an unlabelled mark: an empty format yields an empty text. A null
// format is different and selects the axis's own format.
const std::string empty_format;
double spoke_radius = 0;  // largest x tic of a polar grid

// Draws 36 spokes, one for each 10 degrees, out to the radius place, and writes the degrees at 0,
// 90, 180 and 270. Those texts sit at 1.05 times the radius, just outside the outermost circle.
// Line type -2 is restored for what follows.
void draw_spokes(double place) {
    set_linetype(-1);
    for (int a = 0; a < 360; a += 10) {
        const double r = a * std::numbers::pi / 180;
        move(map_x(1e-8), map_y(1e-8));
        vector(map_x(-place * std::cos(r)), map_y(-place * std::sin(r)));
        if (a % 90 == 0) {
            std::string deg = strprintf("%d", a);
            put_text(map_x(-1.05 * place * std::cos(r)) + (len_of(deg) * H()) / 2,
                     map_y(-1.05 * place * std::sin(r)), deg);
        }
    }
    set_linetype(-2);
}

void xtick(double place, const std::string *format, double incr, double ticscale);
void ytick(double place, const std::string *format, double incr, double ticscale);

// Computed tics; both axes share the loop, which always ends.
void draw_tics(bool is_x, double start, double incr, double end) {
    const double amin = is_x ? x_min : y_min, amax = is_x ? x_max : y_max;
    const double larger = std::max(amin, amax), smaller = std::min(amin, amax);
    // SCALE_LIMIT stands for an open end and means up to the upper limit of the axis. An explicit
    // end beyond the axis is cut back to it.
    if (end == SCALE_LIMIT) end = larger;
    end = std::min(end, larger);
    // Steps are added up in floating point, so the last tic can land just past its limit: 0.1 +
    // 0.1 + 0.1 is slightly more than 0.3. One hundredth of a step of slack keeps that tic without
    // letting a further one in.
    const double lo = smaller - incr * 0.01, hi = larger + incr * 0.01;
    end += incr * 0.01;
    const bool is_log = is_x ? is_log_x : is_log_y;
    const double base = is_x ? base_log_x : base_log_y;
    const double lbl = is_x ? log_base_log_x : log_base_log_y;
    auto tick = is_x ? xtick : ytick;
    double t = start;
    int drawn = 0;
    // Two limits are needed. n counts steps, including those outside the axis that draw nothing,
    // while drawn also counts the minor tics, of which one step can add several.
    for (int n = 0; t <= end && n < MAX_TICS && drawn < MAX_TICS; n++) {
        check_interrupt();
        if (lo <= t && t <= hi) {
            tick(t, is_x ? &xformat : &yformat, incr, 1.0);
            drawn++;
        }
        // Minor tics make sense only when one step is one power of the base. With base 10, a span
        // under 5 powers marks 2 to 9, a span under 10 marks 2, 5 and 8, and a longer one marks
        // none, as 10 is not below the base. After the tic at t = 1 (value 10), i = 2 lands at
        // 1.301, which is 20. The span includes the slack, so exactly 5 powers counts as 5.01.
        if (is_log && incr == 1.0) {
            const double span = end - start;
            const int first = span < 5 ? 2 : (span < 10 ? 2 : 10);
            const int step = span < 5 ? 1 : (span < 10 ? 3 : 5);
            // The base is limited before the conversion because a huge one would not fit an int.
            const int ibase = static_cast<int>(std::min(base, 1e6));
            for (int i = first; i < ibase && drawn < MAX_TICS; i += step) {
                double place = t + std::log(static_cast<double>(i)) / lbl;
                if (lo <= place && place <= hi) {
                    tick(place, &empty_format, incr, 0.5);
                    drawn++;
                }
            }
        }
        // An increment of zero, a negative one or a NaN leaves just the tic at start. The test on
        // next catches an increment too small to change t, such as 1 added to 1e17, where the loop
        // would otherwise draw the same tic again until MAX_TICS.
        if (!(incr > 0)) break;
        const double next = t + incr;
        if (next == t) break;
        t = next;
    }
}

void draw_series_tics(bool is_x, double start, double incr, double end) {
    // A series is given in user units, while the limits of a log axis are logarithms. So the
    // limits are raised back to user units to bound the loop, which steps in user units, and each
    // value's logarithm gives its place. With base 10, a series from 10 by 10 puts tics at 1,
    // 1.301, 1.477 and so on.
    const double amin = is_x ? x_min : y_min, amax = is_x ? x_max : y_max;
    const bool is_log = is_x ? is_log_x : is_log_y;
    const double base = is_x ? base_log_x : base_log_y;
    const double lbl = is_x ? log_base_log_x : log_base_log_y;
    const double umin = is_log ? std::pow(base, amin) : amin;
    const double umax = is_log ? std::pow(base, amax) : amax;
    const double ularger = std::max(umin, umax);
    end = end == SCALE_LIMIT ? ularger : std::min(end, ularger);
    const double lo = std::min(amin, amax) - incr * 0.01, hi = std::max(amin, amax) + incr * 0.01;
    end += incr * 0.01;
    const double step = is_log ? std::log(incr) / lbl : incr;
    auto tick = is_x ? xtick : ytick;
    double v = start;
    for (int n = 0; v <= end && n < MAX_TICS; n++) {
        check_interrupt();
        // Values at or below zero are passed over rather than ending the loop, so a series that
        // starts at 0 still gets its positive tics on a log axis.
        if (!is_log || v > 0) {
            const double place = is_log ? std::log(v) / lbl : v;
            if (lo <= place && place <= hi) tick(place, is_x ? &xformat : &yformat, step, 1.0);
        }
        if (!(incr > 0)) break;
        const double next = v + incr;
        if (next == v) break;
        v = next;
    }
}

// Marks are in user units and may come in any order, so each is tested on its own. A mark without
// a label is passed on as null and gets the axis format, while a label that is present serves as
// the format itself.
void draw_set_tics(bool is_x, const tic_mark *mark) {
    const double amin = is_x ? x_min : y_min, amax = is_x ? x_max : y_max;
    const bool is_log = is_x ? is_log_x : is_log_y;
    const double lbl = is_x ? log_base_log_x : log_base_log_y;
    const double step = (amax - amin) / 10;
    auto tick = is_x ? xtick : ytick;
    for (int n = 0; mark && n < MAX_TICS; mark = mark->next.get(), n++) {
        if (is_log && !(mark->position > 0)) continue;
        const double place = is_log ? std::log(mark->position) / lbl : mark->position;
        // A mark this close to an end of the axis counts as being on it, which forgives rounding
        // in the logarithm: on an axis from 0 to 50 the tolerance is 0.05. The absolute value is
        // needed because step is negative on a reversed axis.
        const double near = std::fabs(step * 0.01);
        if (between(place, amin, amax) || std::fabs(place - amin) < near ||
            std::fabs(place - amax) < near)
            tick(place, mark->label ? &*mark->label : nullptr, step, 1.0);
    }
}

void draw_name_tics(bool is_x, bool months) {
    const double amin = is_x ? x_min : y_min, amax = is_x ? x_max : y_max;
    // Names only make sense for modest ranges; clamping keeps the integer arithmetic exact.
    const double lim = 1e15;
    // Truncation goes toward zero, so a positive fraction has to move up one to stay on the axis:
    // 2.3 becomes 2 and then 3, while -2.3 becomes -2 and is already inside.
    double first = std::trunc(std::clamp(amin, -lim, lim));
    if (first < amin) first += 1;
    const double last = std::trunc(std::clamp(amax, -lim, lim));
    const long long f = static_cast<long long>(first), l = static_cast<long long>(last);
    // Long ranges skip names so that labels do not crowd. Months 1 to 36 give a step of 36 / 12 =
    // 3, and the same range of days gives 36 / 14 = 2. Short ranges divide to 0 and are raised to
    // 1, without which the loop would not advance.
    long long step = (l - f + 1) / (months ? 12 : 14);
    if (step < 1) step = 1;
    auto tick = is_x ? xtick : ytick;
    int n = 0;
    for (long long m = f; m <= l && n < MAX_TICS; m += step, n++) {
        check_interrupt();
        std::string name;
        // Months count from 1 and days from 0. The remainder of a negative number is negative in
        // C++, so 12 or 7 is added and the remainder taken again: month 0 gives index 11, Dec,
        // month 13 gives Jan, and day -1 gives Sat.
        if (months)
            name = month_names[(((m - 1) % 12) + 12) % 12];
        else
            name = day_names[((m % 7) + 7) % 7];
        tick(static_cast<double>(m), &name, static_cast<double>(step), 1.0);
    }
}

// The label value of a tic: user units, and |r| + rmin on the radial axis of a polar plot.
double tic_value(double place, bool is_log, double base) {
    // polar_xform takes rmin off each radius before plotting, so it is added back for the label.
    // With rmin 2, the tics at 3 and at -3 both read 5.
    if (polar) {
        double r = std::fabs(place) + rmin;
        return is_log ? std::pow(base, r) : r;
    }
    return is_log ? std::pow(base, place) : place;
}

// Draws the grid line, the mark and the label of one y tic. place is in axis units, so a logarithm
// on a log axis, and tic_value turns it back for the label. ticscale shortens minor tics, and incr
// serves only as the measure of what counts as zero.
void ytick(double place, const std::string *format, double incr, double ticscale) {
    const term_entry &t = current_term();
    const long long ticsize = static_cast<long long>(t.h_tic * ticscale);
    // Adding steps across zero can leave something like 3e-17 where 0 is meant, and the label
    // would show it. Whatever is under a hundredth of a step becomes exactly 0.
    if (std::fabs(place) < incr * 0.01) place = 0;
    if (grid) {
        set_linetype(-1);
        if (!polar) {
            move(xleft, map_y(place));
            vector(xright, map_y(place));
        } else {
            // The polar grid line is a circle through place, drawn as 360 chords of one degree.
            // Angle 0 is the point (0, place) where the pen already stands, and including 360
            // closes the circle.
            move(map_x(0), map_y(place));
            for (int a = 0; a <= 360; a++) {
                const double r = a * std::numbers::pi / 180;
                vector(map_x(place * std::sin(r)), map_y(place * std::cos(r)));
            }
        }
        set_linetype(-2);
    }
    const unsigned int Y = map_y(place);
    // A polar plot carries its y tics on the vertical line through the origin instead of on the
    // left edge of the frame.
    const long long xl = polar ? map_x(1e-8) : xleft;
    if (!polar) {
        // Inward tics are drawn on both sides of the frame, outward ones on the left side alone.
        // The polar branch below has a single axis line, so there tic_in adds the inner half to a
        // mark that is drawn outward anyway.
        if (tic_in) {
            move(xleft, Y);
            vector(dev(xleft + ticsize), Y);
            move(xright, Y);
            vector(dev(xright - ticsize), Y);
        } else {
            move(xleft, Y);
            vector(dev(xleft - ticsize), Y);
        }
    } else {
        if (tic_in) {
            move(dev(xl), Y);
            vector(dev(xl + ticsize), Y);
        }
        move(dev(xl), Y);
        vector(dev(xl - ticsize), Y);
    }
    const std::string &fmt = format ? *format : yformat;
    const std::string text =
        fmt.empty() ? std::string() : safe_format(fmt, tic_value(place, is_log_y, base_log_y));
    // The label ends one character left of the axis. If the terminal cannot right-justify, the
    // start is worked out from the length: four characters of width 8 start (4 + 1) * 8 = 40 units
    // to the left.
    if (current_term().justify_text(2))
        put_text(xl - H(), Y, text);
    else
        put_text(xl - (len_of(text) + 1) * H(), Y, text);
}

// The x counterpart of ytick, with the label centred one text line below the axis. For a polar
// grid it draws no line but raises spoke_radius, which do_plot clears before the x tics and hands
// to draw_spokes after them.
void xtick(double place, const std::string *format, double incr, double ticscale) {
    const term_entry &t = current_term();
    const long long ticsize = static_cast<long long>(t.v_tic * ticscale);
    if (std::fabs(place) < incr * 0.01) place = 0;
    if (grid) {
        set_linetype(-1);
        if (!polar) {
            move(map_x(place), ybot);
            vector(map_x(place), ytop);
        } else {
            // The spokes are drawn once, at the outermost x tic, after all x tics.
            spoke_radius = std::max(spoke_radius, std::fabs(place));
        }
        set_linetype(-2);
    }
    const unsigned int X = map_x(place);
    const long long yb = polar ? map_y(1e-8) : ybot;
    if (!polar) {
        if (tic_in) {
            move(X, ybot);
            vector(X, dev(ybot + ticsize));
            move(X, ytop);
            vector(X, dev(ytop - ticsize));
        } else {
            move(X, ybot);
            vector(X, dev(ybot - ticsize));
        }
    } else {
        if (tic_in) {
            move(X, dev(yb));
            vector(X, dev(yb + ticsize));
        }
        move(X, dev(yb));
        vector(X, dev(yb - ticsize));
    }
    const std::string &fmt = format ? *format : xformat;
    const std::string text =
        fmt.empty() ? std::string() : safe_format(fmt, tic_value(place, is_log_x, base_log_x));
    if (current_term().justify_text(1))
        put_text(X, yb - V(), text);
    else
        put_text(X - (len_of(text) * H()) / 2, yb - V(), text);
}

void draw_axis_tics(bool is_x, double step) {
    const tic_definition &def = is_x ? xticdef : yticdef;
    const double amin = is_x ? x_min : y_min, amax = is_x ? x_max : y_max;
    switch (def.kind) {
    // step matters for computed tics alone. Starting at a multiple of it puts the tics on round
    // values: for a range of 0.3 to 9.7 and a step of 2 the loop runs from 0, and draw_tics leaves
    // out the 0 because it lies off the axis.
    case TIC_COMPUTED: {
        const double lo = std::min(amin, amax), hi = std::max(amin, amax);
        draw_tics(is_x, std::floor(lo / step) * step, step, std::ceil(hi / step) * step);
        break;
    }
    case TIC_SERIES: draw_series_tics(is_x, def.start, def.increment, def.end); break;
    case TIC_USER: draw_set_tics(is_x, def.first_mark.get()); break;
    case TIC_MONTH: draw_name_tics(is_x, true); break;
    case TIC_DAY: draw_name_tics(is_x, false); break;
    default:
        render_error(is_x ? "unknown tic type in xticdef in do_plot"
                          : "unknown tic type in yticdef in do_plot");
    }
}

// Extends an autoscaled range to whole tic steps.
void extend_to_steps(double *lo, double *hi, double step) {
    // The ends move outward in either direction of the axis: with a step of 2, 0.3 to 9.7 becomes
    // 0 to 10, and a reversed 9.7 to 0.3 becomes 10 to 0. do_plot has to do this before it
    // computes the scales.
    if (*lo < *hi) {
        *lo = std::floor(*lo / step) * step;
        *hi = std::ceil(*hi / step) * step;
    } else {
        *lo = std::ceil(*lo / step) * step;
        *hi = std::floor(*hi / step) * step;
    }
}

void key_line_sample(long long kx, long long ky) {
    move(dev(kx + H()), dev(ky));
    vector(dev(kx + 4 * H()), dev(ky));
}

// Draws the two end caps of an error bar at the ends of the line made by key_line_sample, so the
// offsets of 1 and 4 characters must agree in both functions.
void key_bar_sample(long long kx, long long ky) {
    const long long half = current_term().h_tic / 2;
    move(dev(kx + H()), dev(ky + half));
    vector(dev(kx + H()), dev(ky - half));
    move(dev(kx + 4 * H()), dev(ky + half));
    vector(dev(kx + 4 * H()), dev(ky - half));
}

// Walks the points while remembering the state of the previous one, since the pair decides what is
// drawn. vector continues from the pen's position, so a segment that enters the frame needs a move
// first, and an undefined point breaks the line because the next point starts with a move.
void plot_lines(const curve_plot *cp) {
    const plot_point *pts = cp->points.data();
    int prev = undefined_point;
    for (int i = 0; i < cp->count; i++) {
        if ((i & 1023) == 0) check_interrupt();
        const plot_point &p = pts[i];
        const unsigned int X = map_x(p.x), Y = map_y(p.y);
        double ex, ey, lx[2], ly[2];
        switch (p.state) {
        case in_range:
            if (prev == in_range) {
                vector(X, Y);
            } else if (prev == out_of_range) {
                if (clip_lines1) {
                    edge_intersect(pts, i, &ex, &ey);
                    move(map_x(ex), map_y(ey));
                    vector(X, Y);
                } else {
                    move(X, Y);
                }
            } else {
                // There is no previous point to join, so the pen is set here. The vector to the
                // same place asks for a mark even if the next point is undefined and this one
                // would otherwise leave nothing.
                move(X, Y);
                vector(X, Y);
            }
            break;
        case out_of_range:
            if (prev == in_range) {
                if (clip_lines1) {
                    edge_intersect(pts, i, &ex, &ey);
                    vector(map_x(ex), map_y(ey));
                }
            } else if (prev == out_of_range) {
                // Both ends are outside, yet the segment may still cross the frame: from (-5, 5)
                // to (15, 5) it passes right through an area of 0 to 10. That part is drawn only
                // with clip_lines2 set.
                if (clip_lines2 && two_edge_intersect(pts, i, lx, ly)) {
                    move(map_x(lx[0]), map_y(ly[0]));
                    vector(map_x(lx[1]), map_y(ly[1]));
                }
            }
            break;
        default: break;
        }
        prev = p.state;
    }
}

// Joins points by a horizontal piece at the old y followed by a vertical one at the new x: from
// (0, 1) to (2, 3) the path goes through (2, 1). Entry and exit points come from the step versions
// of the edge functions, which must follow the same path.
void plot_steps(const curve_plot *cp) {
    const plot_point *pts = cp->points.data();
    int prev = undefined_point;
    unsigned int Y1 = 0;  // device y of the last in-range point
    for (int i = 0; i < cp->count; i++) {
        if ((i & 1023) == 0) check_interrupt();
        const plot_point &p = pts[i];
        const unsigned int X = map_x(p.x), Y = map_y(p.y);
        double ex, ey, lx[2], ly[2];
        switch (p.state) {
        case in_range:
            if (prev == in_range) {
                vector(X, Y1);
                vector(X, Y);
            } else if (prev == out_of_range) {
                if (clip_lines1) {
                    edge_intersect_steps(pts, i, &ex, &ey);
                    move(map_x(ex), map_y(ey));
                    vector(X, map_y(ey));
                    vector(X, Y);
                } else {
                    move(X, Y);
                }
            } else {
                move(X, Y);
                vector(X, Y);
            }
            Y1 = Y;
            break;
        case out_of_range:
            if (prev == in_range) {
                // Leaves along the horizontal piece at Y1 and then goes vertically to the border.
                // When the path leaves through a side, edge_intersect_steps returns the old y and
                // the second vector has no length.
                if (clip_lines1) {
                    edge_intersect_steps(pts, i, &ex, &ey);
                    vector(map_x(ex), Y1);
                    vector(map_x(ex), map_y(ey));
                }
            } else if (prev == out_of_range) {
                if (clip_lines2 && two_edge_intersect_steps(pts, i, lx, ly)) {
                    move(map_x(lx[0]), map_y(ly[0]));
                    vector(map_x(lx[1]), map_y(ly[0]));
                    vector(map_x(lx[1]), map_y(ly[1]));
                }
            }
            break;
        default: break;
        }
        prev = p.state;
    }
}

void plot_points(const curve_plot *cp) {
    const term_entry &t = current_term();
    const int pt = std::max(cp->point_type, -1);
    for (int i = 0; i < cp->count; i++) {
        if ((i & 1023) == 0) check_interrupt();
        const plot_point &p = cp->points[static_cast<size_t>(i)];
        if (p.state != in_range) continue;
        const long long X = map_x(p.x), Y = map_y(p.y);
        // With clip_points set, a symbol nearer to the frame than one tic length is left out, so
        // that it does not reach across the border. The signed type keeps the subtraction from
        // wrapping round at small device coordinates.
        if (clip_points && !(static_cast<long long>(xleft) + t.h_tic <= X &&
                             X <= static_cast<long long>(xright) - t.h_tic &&
                             static_cast<long long>(ybot) + t.v_tic <= Y &&
                             Y <= static_cast<long long>(ytop) - t.v_tic))
            continue;
        current_term().point(dev(X), dev(Y), pt);
    }
}

void plot_dots(const curve_plot *cp) {
    for (int i = 0; i < cp->count; i++) {
        if ((i & 1023) == 0) check_interrupt();
        const plot_point &p = cp->points[static_cast<size_t>(i)];
        if (p.state == in_range) current_term().point(map_x(p.x), map_y(p.y), -1);
    }
}

// Draws a line from the base to each point. y0 is the device y of zero, already held within the
// frame by do_plot. In a polar plot the lines start at the origin (x0, y0) instead of straight
// below the point.
void plot_impulses(const curve_plot *cp, unsigned int x0, unsigned int y0) {
    for (int i = 0; i < cp->count; i++) {
        if ((i & 1023) == 0) check_interrupt();
        const plot_point &p = cp->points[static_cast<size_t>(i)];
        double y = p.y;
        if (p.state == out_of_range) {
            // A point outside in y alone still gets its line, cut at the border. The limits are
            // rounded to float like the stored coordinate: 0.1 as a float is slightly more than
            // 0.1 as a double, so a point exactly at an x_max of 0.1 would otherwise count as
            // outside.
            if (!between(p.x, static_cast<float>(x_min), static_cast<float>(x_max))) continue;
            y = clamp_to(y, y_min, y_max);
        } else if (p.state != in_range) {
            continue;
        }
        const unsigned int X = map_x(p.x), Y = map_y(y);
        move(polar ? x0 : X, y0);
        vector(X, Y);
    }
}

void plot_bars(const curve_plot *cp) {
    const long long w = current_term().h_tic / 2;
    for (int i = 0; i < cp->count; i++) {
        if ((i & 1023) == 0) check_interrupt();
        const plot_point &p = cp->points[static_cast<size_t>(i)];
        if (p.state == undefined_point || !between(p.x, x_min, x_max)) continue;
        const long long X = map_x(p.x);
        // Maps one end of a bar, moving an end outside the frame to the border on its side. The
        // product makes the test work for both directions: with y_min 10 and y_max 0, a v of -1
        // gives (-1) * (-10) > 0 and so y_max.
        auto end_of = [](double v, bool *inside) {
            *inside = between(v, y_min, y_max);
            if (*inside) return map_y(v);
            return map_y((v - y_max) * (y_max - y_min) > 0 ? y_max : y_min);
        };
        bool in_low, in_high;
        const unsigned int YL = end_of(p.ylow, &in_low), YH = end_of(p.yhigh, &in_high);
        // A bar with both ends outside is still drawn if they lie on opposite sides, since it then
        // crosses the whole frame. With both beyond the same border, YL equals YH and nothing is
        // drawn.
        if (in_low || in_high || YL != YH) {
            move(dev(X), YL);
            vector(dev(X), YH);
            move(dev(X - w), YL);
            vector(dev(X + w), YL);
            move(dev(X - w), YH);
            vector(dev(X + w), YH);
        }
    }
}

void plot_boxes(const curve_plot *cp, unsigned int y0) {
    const plot_point *pts = cp->points.data();
    for (int i = 0; i < cp->count; i++) {
        if ((i & 1023) == 0) check_interrupt();
        const plot_point &p = pts[i];
        if (p.state == undefined_point) continue;
        double dl, dr;
        // The box width comes from the first source that has one: a z of 0 or more as the full
        // width, then boxwidth, then half the distance to each neighbour. For x values 1, 2 and 4
        // the boxes run from 0.5 to 1.5, 1.5 to 3 and 3 to 5, as an end point mirrors the side it
        // has. A lone point gets no width.
        if (p.z >= 0) {
            dl = -p.z / 2.0;
            dr = p.z / 2.0;
        } else if (boxwidth >= 0) {
            dl = -boxwidth / 2;
            dr = boxwidth / 2;
        } else {
            const bool has_prev = i > 0 && pts[i - 1].state != undefined_point;
            const bool has_next = i + 1 < cp->count && pts[i + 1].state != undefined_point;
            dl = has_prev ? (pts[i - 1].x - static_cast<double>(p.x)) / 2 : 0;
            dr = has_next ? (pts[i + 1].x - static_cast<double>(p.x)) / 2 : -dl;
            if (!has_prev) dl = -dr;
        }
        const unsigned int XL = map_x(clamp_to(p.x + dl, x_min, x_max));
        const unsigned int XR = map_x(clamp_to(p.x + dr, x_min, x_max));
        const unsigned int Y = map_y(clamp_to(p.y, y_min, y_max));
        move(XL, y0);
        vector(XL, Y);
        vector(XR, Y);
        vector(XR, y0);
        vector(XL, y0);
    }
}

// A coordinate equal to -SCALE_LIMIT is treated below as lying infinitely far under the axis.
// Points hold floats, so the constant must be rounded to float too or the comparison for equality
// could fail.
bool is_log_zero(float v) { return v == static_cast<float>(-SCALE_LIMIT); }

// Expects lo and hi to be practically equal. 0 becomes -1 to 1, 10 becomes 9 to 11, and -10
// becomes -11 to -9; negative values swap the factors so that lo stays below hi.
void widen_empty_range(char axis, double *lo, double *hi) {
    fprintf(stderr, "Warning: empty %c range [%g:%g], ", axis, *lo, *hi);
    if (*lo == 0) {
        *lo = -1;
        *hi = 1;
    } else if (*lo < 0) {
        *lo *= 1.1;
        *hi *= 0.9;
    } else {
        *lo *= 0.9;
        *hi *= 1.1;
    }
    fprintf(stderr, "adjusting to [%g:%g]\n", *lo, *hi);
}

}  // namespace

unsigned int map_x(double v) { return dev_d((v - x_min) * xscale + xleft + 0.5); }
unsigned int map_y(double v) { return dev_d((v - y_min) * yscale + ybot + 0.5); }

// Multiplies |n| times and takes the reciprocal at the end for a negative n, so 10 to the -2 is 1
// / 100. An n of 0 gives 1.
double dbl_raise(double x, int n) {
    double v = 1.0;
    for (int i = 0; i < std::abs(n); i++) v *= x;
    return n < 0 ? 1.0 / v : v;
}

// Splits the width of the range into a leading number v from 1 to 10 and a power of ten, then
// picks 0.2, 0.5 or 1 of that power. A range of 0 to 30 has n = 1 and v = 3, so the step is 5; a
// width of 0.04 has n = -2 and v = 4, so the step is 0.005.
double make_tics(double range_lo, double range_hi, bool logscale, double base) {
    const double r = std::fabs(range_lo - range_hi);
    const double l = std::log10(r);
    // Ranges are finite and non-empty here; the clamp only guards the conversion.
    const double lc = std::isfinite(l) ? std::clamp(l, -400.0, 400.0) : 0.0;
    int n = static_cast<int>(std::trunc(lc));
    // trunc goes toward zero, so a width below 1 needs one less to make f nonnegative: -1.398
    // becomes -1 and then -2, leaving f = 0.602.
    if (lc < 0) n -= 1;
    // On a log axis the width is in powers of the base and the step is at least one power. With
    // base 10, a width of 6 powers gives a step of 1 and a width of 30 gives 10.
    if (logscale) {
        double step = dbl_raise(base, n);
        return step < 1 ? 1 : step;
    }
    const double f = lc - n;
    const double v = std::pow(10.0, f);
    double step = v <= 2 ? 0.2 : (v <= 5 ? 0.5 : 1.0);
    return step * dbl_raise(10.0, n);
}

// Finds where the segment from points[i - 1] to points[i] crosses the frame; i must be at least 1,
// with one end in range and the other out. The cases go from the plain crossing to ones that come
// from rounding, so their order matters. If none fits, the plot ends with an error.
bool edge_intersect(const plot_point *points, int i, double *ex, double *ey) {
    const plot_point &p = points[i - 1], &c = points[i];
    const double px = p.x, py = p.y, cx = c.x, cy = c.y;
    if (cy == py) {
        *ey = cy;
        if (between(x_max, px, cx)) {
            *ex = x_max;
            return true;
        }
        if (between(x_min, px, cx)) {
            *ex = x_min;
            return true;
        }
    } else if (cx == px) {
        *ex = cx;
        if (between(y_max, py, cy)) {
            *ey = y_max;
            return true;
        }
        if (between(y_min, py, cy)) {
            *ey = y_min;
            return true;
        }
    } else {
        // Interpolates along the segment at each horizontal border: from (2, 0) to (4, 20) with y
        // from 0 to 10, the border 10 gives x = 2 + 2 / 20 * 10 = 3. Borders equal to an end are
        // passed over, or here the border 0 would return the starting point (2, 0) as the
        // crossing.
        const double ys[2] = {y_min, y_max};
        for (double b : ys) {
            if (between(b, py, cy) && b != py && b != cy) {
                const double x = px + (cx - px) / (cy - py) * (b - py);
                if (between(x, x_min, x_max)) {
                    *ex = x;
                    *ey = b;
                    return true;
                }
            }
        }
        const double xs[2] = {x_min, x_max};
        for (double b : xs) {
            if (between(b, px, cx) && b != px && b != cx) {
                const double y = py + (cy - py) / (cx - px) * (b - px);
                if (between(y, y_min, y_max)) {
                    *ex = b;
                    *ey = y;
                    return true;
                }
            }
        }
    }
    // If one end is infinitely low in x, the segment is taken as horizontal at the other end's y
    // and meets the lower x limit. If it is infinitely low in y, the segment is taken as vertical,
    // also when both of its coordinates are. The smaller limit is used because a reversed axis has
    // it in x_max or y_max.
    const double xlow = std::min(x_min, x_max), ylow = std::min(y_min, y_max);
    if (is_log_zero(p.x) && !is_log_zero(p.y)) {
        *ex = xlow;
        *ey = cy;
        return true;
    }
    if (is_log_zero(c.x) && !is_log_zero(c.y)) {
        *ex = xlow;
        *ey = py;
        return true;
    }
    if (is_log_zero(p.y)) {
        *ex = cx;
        *ey = ylow;
        return true;
    }
    if (is_log_zero(c.y)) {
        *ex = px;
        *ey = ylow;
        return true;
    }
    // No border lies strictly between the ends. An end may lie on the border itself (the
    // in-range end exactly, or the outside end after rounding to single precision): accept
    // borders that touch an end. Failing that, the outside end lies inside a frame widened by
    // offsets and is its own crossing.
    if (cx != px && cy != py) {
        const double ys[2] = {y_min, y_max};
        for (double b : ys)
            if (between(b, py, cy)) {
                const double x = px + (cx - px) / (cy - py) * (b - py);
                if (between(x, x_min, x_max)) {
                    *ex = x;
                    *ey = b;
                    return true;
                }
            }
        const double xs[2] = {x_min, x_max};
        for (double b : xs)
            if (between(b, px, cx)) {
                const double y = py + (cy - py) / (cx - px) * (b - px);
                if (between(y, y_min, y_max)) {
                    *ex = b;
                    *ey = y;
                    return true;
                }
            }
    }
    const plot_point &out = c.state == out_of_range ? c : p;
    if (between(out.x, x_min, x_max) && between(out.y, y_min, y_max)) {
        *ex = out.x;
        *ey = out.y;
        return true;
    }
    // Both ends outside the frame: the in-range end was classified in double precision and
    // fell just outside when stored in single precision. Its nearest frame point is the crossing.
    const plot_point &in = c.state == out_of_range ? p : c;
    if (std::isfinite(in.x) && std::isfinite(in.y)) {
        *ex = clamp_to(in.x, x_min, x_max);
        *ey = clamp_to(in.y, y_min, y_max);
        return true;
    }
    render_error("error in edge_intersect");
}

// For two out-of-range ends, finds the part of the segment inside the frame, or returns false if
// it misses. i must be at least 1. The order of the two crossings follows the borders, not the
// direction of the curve, which is harmless for a single straight stroke.
bool two_edge_intersect(const plot_point *points, int i, double lx[2], double ly[2]) {
    const plot_point &p = points[i - 1], &c = points[i];
    const double px = p.x, py = p.y, cx = c.x, cy = c.y;
    if (cy == py) {
        // Testing x_min alone is enough: the y is in range and both ends are outside, so a segment
        // that passes x_min has to come out beyond x_max. The vertical case below relies on the
        // same argument.
        if (between(cy, y_min, y_max) && between(x_min, px, cx)) {
            lx[0] = x_min;
            ly[0] = cy;
            lx[1] = x_max;
            ly[1] = cy;
            return true;
        }
        return false;
    }
    if (cx == px) {
        if (between(cx, x_min, x_max) && between(y_min, py, cy)) {
            lx[0] = cx;
            ly[0] = y_min;
            lx[1] = cx;
            ly[1] = y_max;
            return true;
        }
        return false;
    }
    int found = 0;
    // A line through a corner meets two borders there, so up to four crossings can turn up. The
    // output arrays hold two, and further ones are counted without being stored.
    auto add = [&](double x, double y) {
        if (found < 2) {
            lx[found] = x;
            ly[found] = y;
        }
        found++;
    };
    const double ys[2] = {y_min, y_max};
    for (double b : ys)
        if (between(b, py, cy)) {
            const double x = px + (cx - px) / (cy - py) * (b - py);
            if (between(x, x_min, x_max)) add(x, b);
        }
    const double xs[2] = {x_min, x_max};
    for (double b : xs)
        if (between(b, px, cx)) {
            const double y = py + (cy - py) / (cx - px) * (b - px);
            if (between(y, y_min, y_max)) add(b, y);
        }
    if (found > 0) {
        // A single crossing is stored twice, so that the caller can draw from the first to the
        // second without a special case.
        if (found == 1) {
            lx[1] = lx[0];
            ly[1] = ly[0];
        }
        return true;
    }
    if (is_log_zero(p.x) || is_log_zero(c.x)) {
        const double y = is_log_zero(p.x) ? cy : py;
        if (between(y, y_min, y_max) && between(x_max, px, cx)) {
            lx[0] = x_min;
            ly[0] = y;
            lx[1] = x_max;
            ly[1] = y;
            return true;
        }
    }
    if (is_log_zero(p.y) || is_log_zero(c.y)) {
        const double x = is_log_zero(p.y) ? cx : px;
        if (between(x, x_min, x_max) && between(y_max, py, cy)) {
            lx[0] = x;
            ly[0] = y_min;
            lx[1] = x;
            ly[1] = y_max;
            return true;
        }
    }
    return false;
}

// Follows the path of plot_steps, horizontal at the old y and then vertical at the new x. With
// both axes from 0 to 10, a step from (-2, 5) to (3, 8) enters at the side, at (0, 5), while one
// from (-2, 15) to (3, 8) comes down through the top at (3, 10).
void edge_intersect_steps(const plot_point *points, int i, double *ex, double *ey) {
    const plot_point &p = points[i - 1], &c = points[i];
    const double xhi = std::max(x_min, x_max), xlo = std::min(x_min, x_max);
    const double yhi = std::max(y_min, y_max), ylo = std::min(y_min, y_max);
    if (c.state == in_range) {
        if (between(p.y, y_min, y_max)) {
            *ex = p.x > xhi ? xhi : xlo;
            *ey = p.y;
        } else {
            *ex = c.x;
            *ey = p.y > yhi ? yhi : ylo;
        }
    } else {
        // On the way out the vertical piece is tested first: if the new x is on the axis, the
        // whole horizontal piece is inside and the path leaves at the top or bottom. Otherwise it
        // leaves through a side at the old y.
        if (between(c.x, x_min, x_max)) {
            *ex = c.x;
            *ey = c.y > yhi ? yhi : ylo;
        } else {
            *ex = c.x > xhi ? xhi : xlo;
            *ey = p.y;
        }
    }
}

bool two_edge_intersect_steps(const plot_point *points, int i, double lx[2], double ly[2]) {
    const plot_point &p = points[i - 1], &c = points[i];
    const double xhi = std::max(x_min, x_max), xlo = std::min(x_min, x_max);
    const double yhi = std::max(y_min, y_max), ylo = std::min(y_min, y_max);
    // Rejects steps whose bounding box misses the frame. The cases further down rely on this: once
    // it has passed, a piece that lies within the frame's band and has both ends outside must
    // reach across.
    if (std::max(p.x, c.x) < xlo || std::min(p.x, c.x) > xhi || std::max(p.y, c.y) < ylo ||
        std::min(p.y, c.y) > yhi)
        return false;
    const bool py_in = between(p.y, y_min, y_max), cx_in = between(c.x, x_min, x_max);
    if (!py_in && !cx_in) return false;
    // The corner of the step is inside, so the path enters through a side and leaves through the
    // top or bottom. From (-2, 5) to (3, 15) in a frame of 0 to 10 this gives (0, 5) and (3, 10),
    // which plot_steps joins by way of (3, 5).
    if (py_in && cx_in) {
        lx[0] = p.x < xlo ? xlo : xhi;
        ly[0] = p.y;
        lx[1] = c.x;
        ly[1] = c.y < ylo ? ylo : yhi;
        return true;
    }
    if (py_in) {
        lx[0] = xlo;
        ly[0] = p.y;
        lx[1] = xhi;
        ly[1] = p.y;
        return true;
    }
    lx[0] = c.x;
    ly[0] = ylo;
    lx[1] = c.x;
    ly[1] = yhi;
    return true;
}

// Replaces each point's angle and radius by x and y in place, so it must run just once on a set of
// points. In degrees with rmin 1, angle 90 and radius 3 become (0, 2). With autoscaling the ranges
// are collected afresh from the converted points and autoscale_lx is switched on; otherwise the x
// range is copied from the y range to keep both axes alike.
void polar_xform(curve_plot *first, int count) {
    const double factor = angles_format == 1 ? std::numbers::pi / 180 : 1.0;
    if (autoscale_ly) {
        x_min = y_min = SCALE_LIMIT;
        x_max = y_max = -SCALE_LIMIT;
        autoscale_lx = true;
    } else {
        x_min = y_min;
        x_max = y_max;
    }
    int converted = 0;
    curve_plot *cp = first;
    for (int n = 0; cp && n < count; cp = cp->next.get(), n++) {
        for (int i = 0; i < cp->count; i++) {
            plot_point &p = cp->points[static_cast<size_t>(i)];
            if (p.state == undefined_point) continue;
            const double r = p.y - rmin, th = p.x * factor;
            const double x = r * std::cos(th), y = r * std::sin(th);
            p.x = static_cast<float>(x);
            p.y = static_cast<float>(y);
            converted++;
            if (!autoscale_ly) {
                p.state =
                    between(x, x_min, x_max) && between(y, y_min, y_max) ? in_range : out_of_range;
            } else {
                p.state = in_range;
                x_min = std::min(x_min, x);
                x_max = std::max(x_max, x);
                y_min = std::min(y_min, y);
                y_max = std::max(y_max, y);
            }
        }
    }
    // With no point converted, the ranges still hold their SCALE_LIMIT starting values when
    // autoscaled. They are left alone so that do_plot can recognise them and report that there is
    // nothing to plot.
    if (converted > 0) {
        if (autoscale_lx && (std::fabs(x_max - x_min) < zero || x_max == x_min))
            widen_empty_range('x', &x_min, &x_max);
        if (autoscale_ly && (std::fabs(y_max - y_min) < zero || y_max == y_min))
            widen_empty_range('y', &y_min, &y_max);
    }
}

std::string date_stamp_text() {
    std::time_t now = std::time(nullptr);
    // SOURCE_DATE_EPOCH fixes the stamp so that repeated runs give identical output. It counts
    // only if the whole text is one number in range; an empty or malformed value leaves the
    // current time. errno is cleared first because strtoll sets it on overflow but does not reset
    // it.
    if (const char *sde = std::getenv("SOURCE_DATE_EPOCH")) {
        char *end = nullptr;
        errno = 0;
        long long v = std::strtoll(sde, &end, 10);
        if (end != sde && *end == '\0' && errno == 0) now = static_cast<std::time_t>(v);
    }
    const char *text = std::ctime(&now);
    if (!text) return std::string();
    // ctime ends its text with a newline after 24 characters; the cut drops it, as it has no place
    // in a label.
    return std::string(text, strnlen(text, 24));
}

// Draws up to count curves from the list. The order is fixed by dependencies: polar conversion and
// offsets settle the ranges, tic steps may extend them, the terminal then supplies the plot area,
// and only after that can the scales be computed and anything be drawn. Curves come last and so
// lie over the grid, tics and labels.
void do_plot(curve_plot *first, int count, double xmin_in, double xmax_in, double ymin_in,
             double ymax_in) {
    x_min = xmin_in;
    x_max = xmax_in;
    y_min = ymin_in;
    y_max = ymax_in;
    if (polar) polar_xform(first, count);
    // A limit still at its starting value means that no point has contributed to it. The picture
    // has not been started yet, so these checks can call int_error directly.
    if (y_min == SCALE_LIMIT || y_max == -SCALE_LIMIT || x_min == SCALE_LIMIT ||
        x_max == -SCALE_LIMIT)
        int_error("all points undefined!", WITHOUT_CARET);

    // Offsets widen the range at the end that is lower or upper in value. On a reversed axis from
    // 10 to 0, a boff of 1 and a toff of 2 give 12 to -1.
    if (y_min < y_max) {
        y_min -= boff;
        y_max += toff;
    } else {
        y_max -= boff;
        y_min += toff;
    }
    if (x_min < x_max) {
        x_min -= loff;
        x_max += roff;
    } else {
        x_max -= loff;
        x_min += roff;
    }
    // The empty-range checks come first: a step computed from an empty range is meaningless.
    if (std::fabs(x_max - x_min) < zero || x_max == x_min)
        int_error("x_min should not equal x_max!", WITHOUT_CARET);
    if (std::fabs(y_max - y_min) < zero || y_max == y_min)
        int_error("y_min should not equal y_max!", WITHOUT_CARET);
    double ystep = 1, xstep = 1;
    if (ytics && yticdef.kind == TIC_COMPUTED) {
        ystep = make_tics(y_min, y_max, is_log_y, base_log_y);
        if (autoscale_ly) extend_to_steps(&y_min, &y_max, ystep);
    }
    if (xtics && xticdef.kind == TIC_COMPUTED) {
        xstep = make_tics(x_min, x_max, is_log_x, base_log_x);
        if (autoscale_lx) extend_to_steps(&x_min, &x_max, xstep);
    }
    // Tested again because the ends may have been moved to tic steps, and the scales below divide
    // by these differences.
    if (std::fabs(x_max - x_min) < zero || x_max == x_min)
        int_error("x_min should not equal x_max!", WITHOUT_CARET);
    if (std::fabs(y_max - y_min) < zero || y_max == y_min)
        int_error("y_min should not equal y_max!", WITHOUT_CARET);

    term_entry &t = current_term();
    const int scaling = term_start_picture();
    boundary(scaling);

    // One coordinate is made a double first, so the subtraction is not done in unsigned
    // arithmetic. A reversed axis gets a negative scale, which makes map_x and map_y run the other
    // way.
    yscale = (static_cast<double>(ytop) - ybot) / (y_max - y_min);
    xscale = (static_cast<double>(xright) - xleft) / (x_max - x_min);

    set_linetype(-1);
    // The zero line is found in double and held within the frame, since y0 is the base of impulses
    // and boxes even when zero is off the axis. On a log axis the coordinate 0 stands for the
    // value 1, so the base is there and no zero axis is drawn.
    const double y0d = (0 - y_min) * yscale + ybot + 0.5;
    unsigned int y0;
    if (y0d < ybot) {
        y0 = ybot;
    } else if (y0d >= ytop) {
        y0 = ytop;
    } else {
        y0 = map_y(0.0);
        if (xzeroaxis && !is_log_y) {
            move(xleft, y0);
            vector(xright, y0);
        }
    }
    const unsigned int x0 = map_x(0.0);
    const double x0d = (0 - x_min) * xscale + xleft + 0.5;
    if (yzeroaxis && !is_log_x && x0d >= xleft && x0d < xright) {
        move(x0, ybot);
        vector(x0, ytop);
    }

    set_linetype(-2);
    if (ytics) draw_axis_tics(false, ystep);
    // Cleared here because it is kept between plots, and an earlier polar grid would otherwise set
    // the length of the spokes.
    spoke_radius = 0;
    if (xtics) draw_axis_tics(true, xstep);
    if (grid && polar && spoke_radius > 0) draw_spokes(spoke_radius);

    set_linetype(-2);
    if (draw_border) {
        move(xleft, ybot);
        vector(xright, ybot);
        vector(xright, ytop);
        vector(xleft, ytop);
        vector(xleft, ybot);
    }

    if (!ylabel.empty()) {
        const long long xo = ylabel_xoffset * H(), yo = ylabel_yoffset * V();
        // A terminal that can rotate gets the label upright, centred along the frame's height; any
        // other gets it horizontally above the top left corner, for which boundary has left room.
        // The angle is reset afterwards so that later texts are level.
        if (t.text_angle(1)) {
            const long long ymid = (static_cast<long long>(ytop) + ybot) / 2 + yo;
            if (t.justify_text(1))
                put_text(xo + V(), ymid, ylabel);
            else
                put_text(xo + V(), ymid - (len_of(ylabel) * H()) / 2, ylabel);
        } else {
            t.justify_text(0);
            put_text(xo, static_cast<long long>(ytop) + yo + V(), ylabel);
        }
        t.text_angle(0);
    }
    // Centres a text on the frame. Without the terminal's help the start is shifted by half the
    // length and passed through text_start_within, since a long title could otherwise begin left
    // of the picture.
    auto centred = [&](const std::string &s, long long xo, long long y) {
        const long long xmid = (static_cast<long long>(xleft) + xright) / 2 + xo;
        if (t.justify_text(1))
            put_text(xmid, y, s);
        else
            put_text(text_start_within(xmid - (len_of(s) * H()) / 2, len_of(s), picture_width), y,
                     s);
    };
    if (!xlabel.empty())
        centred(xlabel, xlabel_xoffset * H(),
                static_cast<long long>(ybot) + xlabel_yoffset * V() - 2 * V());
    if (!title.empty())
        centred(title, title_xoffset * H(),
                static_cast<long long>(ytop) + title_yoffset * V() + V());
    if (timedate) {
        const long long xo = time_xoffset * H(), yo = time_yoffset * V();
        const std::string tdate = date_stamp_text();
        t.justify_text(0);
        // Rotation is only asked about here, and the date is written level in both cases. A
        // rotated ylabel leaves the top left corner free for it; a level one occupies that corner,
        // so the date goes three lines below the frame.
        if (t.text_angle(1)) {
            t.text_angle(0);
            put_text(xo, static_cast<long long>(ytop) + yo + V(), tdate);
        } else {
            t.text_angle(0);
            put_text(xo, static_cast<long long>(ybot) + yo - 3 * V(), tdate);
        }
    }

    for (const user_label *l = first_label.get(); l; l = l->next.get()) {
        const double lx = LogScale(l->x, is_log_x, log_base_log_x, "label", "x");
        const double ly = LogScale(l->y, is_log_y, log_base_log_y, "label", "y");
        const long long X = map_x(lx), Y = map_y(ly);
        // Left-justified text needs no shift, so it is written as it is even if the terminal
        // refuses to justify. For the others the start is moved back by half the length or by all
        // of it.
        if (t.justify_text(l->justification) || l->justification == 0)
            put_text(X, Y, l->text);
        else if (l->justification == 1)
            put_text(X - (len_of(l->text) * H()) / 2, Y, l->text);
        else
            put_text(X - len_of(l->text) * H(), Y, l->text);
    }

    set_linetype(0);
    for (const user_arrow *a = first_arrow.get(); a; a = a->next.get()) {
        const unsigned int sx = map_x(LogScale(a->sx, is_log_x, log_base_log_x, "arrow", "x"));
        const unsigned int sy = map_y(LogScale(a->sy, is_log_y, log_base_log_y, "arrow", "y"));
        const unsigned int ex = map_x(LogScale(a->ex, is_log_x, log_base_log_x, "arrow", "x"));
        const unsigned int ey = map_y(LogScale(a->ey, is_log_y, log_base_log_y, "arrow", "y"));
        t.arrow(sx, sy, ex, ey, a->head);
    }

    long long kx = 0, ky = 0;
    // kx is where the key texts end and the samples begin. In the default corner, with xright 600,
    // an h_tic of 5 and characters 10 wide, kx is 545 and the line sample runs from 555 to 585,
    // inside the frame. For a key of 1 the position is in user coordinates and goes through
    // LogScale.
    if (key == -1) {
        kx = static_cast<long long>(xright) - t.h_tic - 5 * H();
        ky = static_cast<long long>(ytop) - t.v_tic - V();
    } else if (key == 1) {
        kx = map_x(LogScale(key_x, is_log_x, log_base_log_x, "key", "x"));
        ky = map_y(LogScale(key_y, is_log_y, log_base_log_y, "key", "y"));
    }

    curve_plot *cp = first;
    for (int n = 0; cp && n < count; cp = cp->next.get(), n++) {
        check_interrupt();
        const bool entry = key != 0 && cp->title && !cp->title->empty();
        // Even a curve without a key entry draws in its own line type.
        set_linetype(cp->line_type);
        if (entry) {
            const std::string &s = *cp->title;
            if (t.justify_text(2)) {
                put_text(kx, ky, s);
            } else {
                // Written where it fits, even across the plot area's left edge.
                const long long sx = kx - len_of(s) * H();
                if (sx >= 0) put_text(sx, ky, s);
            }
        }
        const bool data = cp->kind == kind_data;
        switch (cp->style) {
        case STYLE_LINES:
            if (entry) key_line_sample(kx, ky);
            plot_lines(cp);
            break;
        case STYLE_POINTS:
            if (entry) t.point(dev(kx + 2 * H()), dev(ky), std::max(cp->point_type, -1));
            plot_points(cp);
            break;
        case STYLE_LINESPOINTS:
            if (entry) key_line_sample(kx, ky);
            plot_lines(cp);
            if (entry) t.point(dev(kx + 2 * H()), dev(ky), std::max(cp->point_type, -1));
            plot_points(cp);
            break;
        case STYLE_IMPULSES:
            if (entry) key_line_sample(kx, ky);
            plot_impulses(cp, x0, y0);
            break;
        case STYLE_DOTS:
            if (entry) t.point(dev(kx + 2 * H()), dev(ky), -1);
            plot_dots(cp);
            break;
        case STYLE_ERRORBARS:
            if (entry) t.point(dev(kx + 2 * H()), dev(ky), std::max(cp->point_type, -1));
            plot_points(cp);
            // Function curves carry no error values, so they get the points without bars.
            if (data) {
                if (entry) {
                    key_line_sample(kx, ky);
                    key_bar_sample(kx, ky);
                }
                plot_bars(cp);
            }
            break;
        case STYLE_BOXERROR:
            if (data) {
                if (entry) key_bar_sample(kx, ky);
                plot_bars(cp);
            }
            // The bars are drawn first and the boxes of the same curve follow, for function curves
            // too, which skip the bars.
            [[fallthrough]];
        case STYLE_BOXES:
            if (entry) key_line_sample(kx, ky);
            plot_boxes(cp, y0);
            break;
        default:
            if (entry) key_line_sample(kx, ky);
            plot_steps(cp);
            break;
        }
        // Moves down one text line for the next entry. Curves without a title take no line, so the
        // key has no gaps.
        if (entry) ky -= V();
    }

    term_end_picture();
}
