// The set options whose arguments need more than a line, each entered with the cursor on its
// keyword, and the small parsers (styles, ranges, offsets) that the plot commands share.
#include <cfloat>
#include <cmath>
#include <cstdio>

#include "core/helpers.h"
#include "core/settings.h"
#include "core/util.h"
#include "expr/eval.h"
#include "expr/internal.h"
#include "settings/format.h"
#include "settings/option_parts.h"
#include "settings/options.h"
#include "settings/setshow.h"

namespace {

// Checked conversion of a value already known to lie in a small range.
int small_int(double d) {
    // The result of checked_int is dropped, so callers must range-check first: set_dgrid3d passes
    // at most 1000, and set_cntrparam tests points against INT32_MAX.
    int32_t v = 0;
    checked_int(d, &v);
    return v;
}

// Releases the user's tic marks before the kind changes, so that a computed, month or day axis
// keeps no list from an earlier setting. The other fields of the definition are not touched.
void clear_marks(tic_definition &def, int kind) {
    free_marklist(def.first_mark);
    def.kind = kind;
}

// Reads up to n comma-separated fields; an empty field keeps its value.
void load_fields(double *vals, int n) {
    // The caller fills vals with the current settings and checks them afterwards. For ",30" the
    // first pass finds a comma and keeps vals[0], the second steps over it and stores 30 in
    // vals[1], and the rest stay as they were.
    for (int i = 0; i < n && !END_OF_COMMAND(); i++) {
        if (i > 0) {
            if (!equals(c_token, ",")) int_error("',' expected", c_token);
            c_token++;
        }
        // A comma or the end of the command here means an empty field. The comma is not consumed,
        // because the next pass expects to find it.
        if (!END_OF_COMMAND() && !equals(c_token, ",")) vals[i] = real_expression();
    }
}

// Dummy names are stored whole; only a name can serve as one.
std::string dummy_name(const char *missing) {
    if (END_OF_COMMAND() || !isletter(c_token)) int_error(missing, c_token);
    return token_text(c_token++);
}

// Reads n [, m] for samples and isosamples; both must exceed 1.
void load_samples(int *n_out, int *m_out) {
    c_token++;
    // Fractions are cut before the check, so 10.7 counts as 10 while 1.9 becomes 1 and is refused.
    // A single number serves for both values.
    double n = std::trunc(magnitude_expression());
    double m = n;
    if (!END_OF_COMMAND()) {
        if (!equals(c_token, ",")) int_error("',' expected", c_token);
        c_token++;
        m = std::trunc(magnitude_expression());
    }
    // Written as a negated test so that a NaN is refused too, since every ordered comparison with
    // NaN is false.
    if (!(n > 1 && m > 1)) int_error("sampling rate must be > 1; sampling unchanged", c_token);
    int32_t ni, mi;
    // Both conversions must succeed before either output is written, so the callers' variables are
    // filled together or the command ends in an error.
    if (!checked_int(n, &ni) || !checked_int(m, &mi))
        int_error("sampling rate too large; sampling unchanged", c_token);
    *n_out = ni;
    *m_out = mi;
}

// Size factors above this would only push the picture off any device.
constexpr double SIZE_LIMIT = 100;

}  // namespace

void set_autoscale(bool on) {
    c_token++;
    if (END_OF_COMMAND()) {
        // Without an axis name the u and v flags keep their state; they change only when named.
        autoscale_x = autoscale_y = autoscale_z = autoscale_t = autoscale_r = on;
        return;
    }
    if (equals(c_token, "xy") || equals(c_token, "yx"))
        autoscale_x = autoscale_y = on;
    else if (equals(c_token, "r"))
        autoscale_r = on;
    else if (equals(c_token, "t"))
        autoscale_t = on;
    // u and v too: "set urange" clears their flags, and nothing else could set them again.
    else if (equals(c_token, "u"))
        autoscale_u = on;
    else if (equals(c_token, "v"))
        autoscale_v = on;
    else if (equals(c_token, "x"))
        autoscale_x = on;
    else if (equals(c_token, "y"))
        autoscale_y = on;
    else if (equals(c_token, "z"))
        autoscale_z = on;
    else
        return;  // not ours: left for the end-of-command check
    // Reached only when one of the names above matched, so exactly one word is consumed.
    c_token++;
}

void set_boxwidth() {
    c_token++;
    // A negative width stands for automatic; show_boxwidth tests for it with boxwidth < 0.
    boxwidth = END_OF_COMMAND() ? -1 : magnitude_expression();
}

void set_clip(bool on) {
    c_token++;
    if (END_OF_COMMAND()) {
        // The bare forms are not mirror images: switching on affects point clipping alone,
        // switching off clears the line modes as well.
        if (on)
            clip_points = true;
        else
            clip_points = clip_lines1 = clip_lines2 = false;
        return;
    }
    if (almost_equals(c_token, "p$oints"))
        clip_points = on;
    else if (almost_equals(c_token, "o$ne"))
        clip_lines1 = on;
    else if (almost_equals(c_token, "t$wo"))
        clip_lines2 = on;
    else
        int_error("expecting 'points', 'one', or 'two'", c_token);
    c_token++;
}

void set_mapping() {
    c_token++;
    // The codes 0, 1 and 2 are the ones show_mapping turns back into words. The keyword is
    // consumed only in the branch that matched it, so the bare form leaves the cursor at the end
    // of the command.
    if (END_OF_COMMAND())
        mapping3d = 0;
    else if (almost_equals(c_token, "ca$rtesian"))
        mapping3d = 0, c_token++;
    else if (almost_equals(c_token, "s$pherical"))
        mapping3d = 1, c_token++;
    else if (almost_equals(c_token, "cy$lindrical"))
        mapping3d = 2, c_token++;
    else
        int_error("expecting 'cartesian', 'spherical', or 'cylindrical'", c_token);
}

void set_contour() {
    c_token++;
    // The code 1 means base, 2 surface and 3 both. show_contour takes 0 as no contours at all, a
    // value this function never stores.
    if (END_OF_COMMAND())
        draw_contour = 1;
    else if (almost_equals(c_token, "ba$se"))
        draw_contour = 1, c_token++;
    else if (almost_equals(c_token, "s$urface"))
        draw_contour = 2, c_token++;
    else if (almost_equals(c_token, "bo$th"))
        draw_contour = 3, c_token++;
    else
        int_error("expecting 'base', 'surface', or 'both'", c_token);
}

void set_cntrparam() {
    c_token++;
    // The bare form restores the defaults: 5 points, linear segments, order 4 and 5 automatic
    // levels. The entries of levels_list stay, but show_contour does not read them for kind 0.
    if (END_OF_COMMAND()) {
        contour_pts = 5;
        contour_kind = 0;
        contour_order = 4;
        contour_levels = 5;
        levels_kind = 0;
        return;
    }
    if (almost_equals(c_token, "p$oints")) {
        c_token++;
        // The position is kept so that the error points at the number itself, not at whatever
        // follows it.
        int start = c_token;
        double n = std::trunc(real_expression());
        // The value is already truncated, so 0.5 arrives as 0 and is refused. The upper bound is
        // what entitles small_int to ignore the result of its conversion.
        if (!(n >= 1) || n > INT32_MAX)
            int_error("contour points must be >= 1; points unchanged", start);
        contour_pts = small_int(n);
    } else if (almost_equals(c_token, "li$near")) {
        c_token++;
        contour_kind = 0;
    } else if (almost_equals(c_token, "c$ubicspline")) {
        c_token++;
        contour_kind = 1;
    } else if (almost_equals(c_token, "b$spline")) {
        c_token++;
        contour_kind = 2;
    } else if (almost_equals(c_token, "le$vels")) {
        c_token++;
        if (almost_equals(c_token, "di$screte")) {
            c_token++;
            if (END_OF_COMMAND()) int_error("expecting discrete level", c_token);
            // Levels are collected here first, so a bad expression or a missing comma halfway
            // through leaves the levels in force intact.
            double list[MAX_DISCRETE_LEVELS];
            int count = 0;
            for (;;) {
                // Tested before each read: a full list is accepted when the command ends there,
                // and the error comes only when a comma promises one more level.
                if (count == MAX_DISCRETE_LEVELS)
                    int_error("too many discrete levels (at most 30)", c_token);
                list[count++] = real_expression();
                if (END_OF_COMMAND()) break;
                if (!equals(c_token, ","))
                    int_error("expecting comma to separate discrete levels", c_token);
                c_token++;
            }
            for (int i = 0; i < count; i++) levels_list[i] = list[i];
            levels_kind = 2;
            // The count and the list must agree for discrete levels, so both are stored together
            // with the kind, after the whole list has been parsed.
            contour_levels = count;
        } else if (almost_equals(c_token, "in$cremental")) {
            c_token++;
            double start = real_expression();
            if (!equals(c_token, ","))
                int_error("expecting comma to separate start,incr levels", c_token);
            c_token++;
            double incr = real_expression();
            // The increment is the divisor when the number of levels is worked out from a stop
            // value, so zero has to be refused before that.
            if (incr == 0) int_error("increment cannot be 0", c_token);
            // Without a stop value the number of levels already in force is kept.
            int levels = contour_levels;
            if (!END_OF_COMMAND()) {
                if (!equals(c_token, ","))
                    int_error("expecting comma to separate incr,stop levels", c_token);
                c_token++;
                int stop_token = c_token;
                // The stop value is turned into a count and not stored itself. Start 0, increment
                // 2 and stop 9 give 4.5, cut to 4 levels, and show_contour then reports the end as
                // 0 + 2 * 4 = 8.
                double count = std::trunc((real_expression() - start) / incr);
                int32_t v;
                if (!checked_int(count, &v)) int_error("too many contour levels", stop_token);
                levels = v;
            }
            levels_kind = 1;
            // For incremental levels only the first two entries of the list have a meaning: the
            // start and the step.
            levels_list[0] = start;
            levels_list[1] = incr;
            contour_levels = levels;
        } else if (almost_equals(c_token, "au$to")) {
            c_token++;
            int levels = contour_levels;
            // The count is optional, so "levels auto" alone changes the kind and keeps the number.
            if (!END_OF_COMMAND()) levels = int_expression();
            levels_kind = 0;
            contour_levels = levels;
        } else {
            // A bare number changes the count of automatic or incremental levels. For discrete
            // levels it is refused, because the count must match the number of values stored in
            // levels_list.
            if (levels_kind == 2)
                int_error("Levels type is discrete, ignoring new number of contour levels",
                          c_token);
            contour_levels = int_expression();
        }
    } else if (almost_equals(c_token, "o$rder")) {
        c_token++;
        double order = std::trunc(real_expression());
        // The order is cut to a whole number before the test, so 10.9 passes as 10 and 1.9 fails
        // as 1.
        if (!(order >= 2 && order <= 10))
            int_error("bspline order must be in [2..10] range.", c_token);
        contour_order = small_int(order);
    } else {
        int_error("expecting 'linear', 'cubicspline', 'bspline', 'points', 'levels' or 'order'",
                  c_token);
    }
}

// Only the option word is stepped over here. The cursor must stay on "style" because get_style
// begins by skipping that word.
void set_style(int *style) {
    c_token++;
    if (!almost_equals(c_token, "s$tyle")) int_error("expecting keyword 'style'", c_token);
    *style = get_style();
}

void set_dgrid3d() {
    c_token++;
    // Starting from the current settings lets fields be left out: ",,4" changes the norm and keeps
    // both sizes.
    double vals[3] = {double(dgrid3d_row_fineness), double(dgrid3d_col_fineness),
                      double(dgrid3d_norm_value)};
    load_fields(vals, 3);
    // Truncation comes before the range tests, so 1000.9 is accepted as 1000 rows.
    for (double &v : vals) v = std::trunc(v);
    if (!(vals[0] >= 2 && vals[0] <= 1000))
        int_error("Row size must be in [2:1000] range; size unchanged", c_token);
    if (!(vals[1] >= 2 && vals[1] <= 1000))
        int_error("Col size must be in [2:1000] range; size unchanged", c_token);
    if (!(vals[2] >= 1 && vals[2] <= 100))
        int_error("Norm must be in [1:100] range; norm unchanged", c_token);
    // All three values have passed their tests by now, so an error in any of them leaves the whole
    // grid setting as it was.
    dgrid3d_row_fineness = small_int(vals[0]);
    dgrid3d_col_fineness = small_int(vals[1]);
    dgrid3d_norm_value = small_int(vals[2]);
    // Gridding is switched on by the bare command too, which then uses the sizes already stored.
    dgrid3d = true;
}

void set_dummy() {
    c_token++;
    if (END_OF_COMMAND()) int_error("expecting dummy variable name", c_token);
    // Works on copies, so an error in the second name does not leave the first one changed. A
    // leading comma keeps the first name: ",v" replaces only the second.
    std::string first = dummy_var[0], second = dummy_var[1];
    if (!equals(c_token, ",")) first = dummy_name("expecting dummy variable name");
    if (!END_OF_COMMAND() && equals(c_token, ",")) {
        c_token++;
        second = dummy_name("expecting second dummy variable name");
    }
    dummy_var[0] = first;
    dummy_var[1] = second;
}

void set_format() {
    c_token++;
    bool fx = false, fy = false, fz = false;
    if (equals(c_token, "x")) {
        fx = true;
        c_token++;
    } else if (equals(c_token, "y")) {
        fy = true;
        c_token++;
    } else if (equals(c_token, "z")) {
        fz = true;
        c_token++;
    } else if (equals(c_token, "xy") || equals(c_token, "yx")) {
        fx = fy = true;
        c_token++;
    } else if (END_OF_COMMAND() || isstring(c_token)) {
        // With no axis word the format applies to all three axes. Any other word leaves the three
        // flags false and is rejected below as not being a string.
        fx = fy = fz = true;
    }
    // Given no string, the chosen axes go back to this default.
    std::string fmt = "%g";
    if (!END_OF_COMMAND()) {
        if (!isstring(c_token)) int_error("expecting format string", c_token);
        // The text is cut to the limit before it is checked, so what format_is_safe approves is
        // exactly what gets stored.
        fmt = token_unquoted(c_token).substr(0, FORMAT_LIMIT);
        std::string why;
        if (!format_is_safe(fmt, &why)) int_error(why, c_token);
        c_token++;
    }
    if (fx) xformat = fmt;
    if (fy) yformat = fmt;
    if (fz) zformat = fmt;
}

void set_logscale() {
    c_token++;
    bool lx = true, ly = true, lz = true;
    double base = 10;
    if (!END_OF_COMMAND()) {
        // Axes are picked letter by letter from one word, so "xz" selects x and z and leaves y
        // alone.
        lx = chr_in_str(c_token, 'x');
        ly = chr_in_str(c_token, 'y');
        lz = chr_in_str(c_token, 'z');
        c_token++;
        if (!END_OF_COMMAND()) {
            base = magnitude_expression();
            // The base is tested before any axis is changed, and the negated form refuses NaN as
            // well.
            if (!(base >= 1.1)) int_error("log base must be >= 1.1; logscale unchanged", c_token);
        }
    }
    if (lx) {
        is_log_x = true;
        base_log_x = base;
        // The natural logarithm is kept beside the base, about 2.302585 for base 10, so the two
        // must be changed together.
        log_base_log_x = std::log(base);
    }
    if (ly) {
        is_log_y = true;
        base_log_y = base;
        log_base_log_y = std::log(base);
    }
    if (lz) {
        is_log_z = true;
        base_log_z = base;
        log_base_log_z = std::log(base);
    }
}

void set_nologscale() {
    c_token++;
    if (END_OF_COMMAND()) {
        // The bare form clears only the flags; the bases stay stored. Naming an axis also zeroes
        // its base and the logarithm of it.
        is_log_x = is_log_y = is_log_z = false;
        return;
    }
    if (chr_in_str(c_token, 'x')) is_log_x = false, base_log_x = 0, log_base_log_x = 0;
    if (chr_in_str(c_token, 'y')) is_log_y = false, base_log_y = 0, log_base_log_y = 0;
    if (chr_in_str(c_token, 'z')) is_log_z = false, base_log_z = 0, log_base_log_z = 0;
    c_token++;
}

void set_offsets() {
    c_token++;
    if (END_OF_COMMAND())
        loff = roff = toff = boff = 0;
    else
        load_offsets(&loff, &roff, &toff, &boff);
}

void set_parametric(bool on) {
    c_token++;
    // Repeating the mode already in force must not go further, or it would overwrite dummy names
    // chosen with set_dummy.
    if (parametric == on) return;
    parametric = on;
    // A real change of mode resets both names, including any the user had chosen.
    dummy_var[0] = on ? "t" : "x";
    dummy_var[1] = "y";
    std::fputs(on ? "\n\tdummy variable is t for curves, u/v for surfaces\n"
                  : "\n\tdummy variable is x for curves, x/y for surfaces\n",
               stderr);
}

void set_polar(bool on) {
    c_token++;
    // Repeating the current mode returns here, so a range the user has set since is not reset.
    if (polar == on) return;
    polar = on;
    // The range of the independent variable is replaced: t in parametric mode, x otherwise.
    // Leaving polar mode restores fixed defaults, not the range that was in force before.
    if (parametric) {
        tmin = on ? 0 : -5;
        tmax = on ? 2 * PI_VALUE : 5;
    } else {
        xmin = on ? 0 : -10;
        // Read from left to right: 10 when polar is switched off, 360 when angles are in degrees,
        // and otherwise a full turn of about 6.283 radians.
        xmax = !on ? 10 : angles_format == 1 ? 360 : 2 * PI_VALUE;
    }
}

// Stores the unit only. A range that set_polar derived from the earlier unit is not converted, so
// the order of the two commands matters.
void set_angles() {
    c_token++;
    if (END_OF_COMMAND())
        angles_format = 0;
    else if (almost_equals(c_token, "r$adians"))
        angles_format = 0, c_token++;
    else if (almost_equals(c_token, "d$egrees"))
        angles_format = 1, c_token++;
    else
        int_error("expecting 'radians' or 'degrees'", c_token);
}

void set_key() {
    c_token++;
    if (END_OF_COMMAND()) {
        // The value -1 means a key without a given position, and 1 a key at the stored
        // coordinates; show_key reports 0 as off.
        key = -1;
        return;
    }
    // Coordinates are read into locals and stored together at the end, so a missing comma leaves
    // the old key alone. The third one is optional and keeps its earlier value.
    double kx = real_expression();
    if (!equals(c_token, ",")) int_error("',' expected", c_token);
    c_token++;
    double ky = real_expression();
    double kz = key_z;
    if (equals(c_token, ",")) {
        c_token++;
        kz = real_expression();
    }
    key_x = kx;
    key_y = ky;
    key_z = kz;
    key = 1;
}

void set_tics() {
    c_token++;
    // Inward is the default and is set first, so the bare command and "in" have the same effect.
    tic_in = true;
    if (almost_equals(c_token, "i$n")) {
        c_token++;
    } else if (almost_equals(c_token, "o$ut")) {
        tic_in = false;
        c_token++;
    }
}

// The caller has already worked out the form from the option word. The flag says whether the axis
// has tics, and the definition says how they are made; keeping them apart lets a definition
// outlive being switched off.
void set_axis_tics(int form, bool &on, tic_definition &def) {
    c_token++;
    on = form != TICS_OFF;
    switch (form) {
    case TICS_MONTHS: clear_marks(def, TIC_MONTH); break;
    case TICS_DAYS: clear_marks(def, TIC_DAY); break;
    case TICS_GIVEN:
        // A bare option returns to computed tics and drops any user list; otherwise load_tics
        // parses the rest of the command into the definition.
        if (END_OF_COMMAND())
            clear_marks(def, TIC_COMPUTED);
        else
            load_tics(&def);
        break;
    default: break;  // switched off: the definition stays
    }
}

void set_ticslevel() {
    c_token++;
    double level = real_expression();
    if (!(level >= 0)) int_error("tics level must be > 0; ticslevel unchanged", c_token);
    // Checked before the cast, because converting a double outside the range of float is undefined
    // behaviour.
    if (!fits_float(level)) int_error("tics level too large; ticslevel unchanged", c_token);
    ticslevel = static_cast<float>(level);
}

void set_samples() {
    // Left uninitialised on purpose: load_samples either fills both or ends the command through
    // int_error.
    int n, m;
    load_samples(&n, &m);
    // The first number goes to two variables, so "50,20" gives samples and samples_1 the value 50
    // and samples_2 the value 20.
    samples = samples_1 = n;
    samples_2 = m;
}

void set_isosamples() {
    int n, m;
    load_samples(&n, &m);
    iso_samples_1 = n;
    iso_samples_2 = m;
}

void set_size() {
    c_token++;
    if (END_OF_COMMAND()) {
        xsize = ysize = 1;
        return;
    }
    // Remembered so that a range error points at the first factor, not past the second.
    int start = c_token;
    double sx = real_expression();
    if (!equals(c_token, ",")) int_error("',' expected", c_token);
    c_token++;
    double sy = real_expression();
    // Both factors are tested before either is stored. The upper limit below also keeps the casts
    // to float within range.
    if (!(sx > 0 && sy > 0)) int_error("size factors must be > 0; size unchanged", start);
    if (!(sx <= SIZE_LIMIT && sy <= SIZE_LIMIT))
        int_error("size factors must be at most 100; size unchanged", start);
    xsize = static_cast<float>(sx);
    ysize = static_cast<float>(sy);
}

void set_time() {
    c_token++;
    timedate = true;
    // The bare form switches the time stamp on and keeps the offsets. A leading comma, as in ",3",
    // skips the horizontal offset and sets only the vertical one.
    if (END_OF_COMMAND()) return;
    if (!equals(c_token, ",")) time_xoffset = int_expression();
    if (!END_OF_COMMAND() && equals(c_token, ",")) {
        c_token++;
        time_yoffset = int_expression();
    }
}

// Shared by the range options, each passing its own limits and autoscale flag. load_range reads
// what lies between the brackets and leaves the closing one for the check here.
void set_range(double &low, double &high, bool &autoscale) {
    c_token++;
    if (!equals(c_token, "[")) int_error("expecting '['", c_token);
    c_token++;
    bool changed = load_range(&low, &high);
    if (!equals(c_token, "]")) int_error("expecting ']'", c_token);
    c_token++;
    // Autoscaling ends only when a limit was actually given, so "[]" and "[:]" leave the flag as
    // it was.
    if (changed) autoscale = false;
}

void set_view() {
    c_token++;
    // Fields left out keep the current view: ",,2" changes the scale alone.
    double v[4] = {surface_rot_x, surface_rot_z, surface_scale, surface_zscale};
    load_fields(v, 4);
    if (!(v[0] >= 0 && v[0] <= 180))
        int_error("rot_x must be in [0:180] degrees range; view unchanged", c_token);
    if (!(v[1] >= 0 && v[1] <= 360))
        int_error("rot_z must be in [0:360] degrees range; view unchanged", c_token);
    if (!(v[2] >= 1e-6)) int_error("scale must be > 0; view unchanged", c_token);
    if (!(v[3] >= 1e-6)) int_error("zscale must be > 0; view unchanged", c_token);
    if (!fits_float(v[2]) || !fits_float(v[3]))
        int_error("scale too large; view unchanged", c_token);
    // Nothing is stored until all four values have passed, which is what lets the messages above
    // say that the view is unchanged.
    surface_rot_x = static_cast<float>(v[0]);
    surface_rot_z = static_cast<float>(v[1]);
    surface_scale = static_cast<float>(v[2]);
    surface_zscale = static_cast<float>(v[3]);
}

void set_zero() {
    c_token++;
    zero = magnitude_expression();
}

// Works on whichever text and offsets the caller passes. The bare option clears the text but not
// the offsets.
void set_xyzlabel(std::string *text, int *xoff, int *yoff) {
    c_token++;
    if (END_OF_COMMAND()) {
        text->clear();
        return;
    }
    // The text is optional, so "3,2" moves a label without retyping it, and ",2" changes only its
    // second offset.
    if (isstring(c_token)) {
        *text = token_unquoted(c_token).substr(0, LABEL_LIMIT);
        c_token++;
    }
    if (END_OF_COMMAND()) return;
    if (!equals(c_token, ",")) *xoff = int_expression();
    if (!END_OF_COMMAND() && equals(c_token, ",")) {
        c_token++;
        *yoff = int_expression();
    }
}

// Expects the cursor on the word "style", steps over it and matches the next word. It ends in
// int_error without a return value, so it depends on that call never coming back.
int get_style() {
    static const struct {
        const char *word;
        int style;
    } styles[] = {
        {"l$ines", STYLE_LINES},   {"i$mpulses", STYLE_IMPULSES},
        {"p$oints", STYLE_POINTS}, {"linesp$oints", STYLE_LINESPOINTS},
        {"d$ots", STYLE_DOTS},     {"e$rrorbars", STYLE_ERRORBARS},
        {"b$oxes", STYLE_BOXES},   {"boxer$rorbars", STYLE_BOXERROR},
        {"s$teps", STYLE_STEPS},
    };
    c_token++;
    // The letters before the $ must be typed and the rest may be cut short. Thus "l" gives lines
    // and "linesp" linespoints, while "boxer" differs from "boxes" in its last letter and falls
    // through to boxerrorbars.
    for (const auto &s : styles)
        if (almost_equals(c_token, s.word)) {
            c_token++;
            return s.style;
        }
    int_error("expecting 'lines', 'points', 'linespoints', 'dots', 'impulses', \n"
              "        'errorbars', 'steps', 'boxes' or 'boxerrorbars'",
              c_token);
}

// Reads the inside of a range and returns whether either limit was given. "[3:]" writes only the
// low limit and "[:5]" only the high one; the pointer for an omitted limit is not written.
bool load_range(double *a, double *b) {
    bool changed = false;
    if (equals(c_token, "]")) return false;
    if (END_OF_COMMAND()) int_error("starting range value or ':' or 'to' expected", c_token);
    if (!equals(c_token, "to") && !equals(c_token, ":")) {
        *a = real_expression();
        changed = true;
    }
    // The separator is required even with one limit, so "[5]" is an error and not a range.
    if (!equals(c_token, "to") && !equals(c_token, ":"))
        int_error("':' or keyword 'to' expected", c_token);
    c_token++;
    if (!equals(c_token, "]")) {
        *b = real_expression();
        changed = true;
    }
    return changed;
}

// Values are separated by ","; the separator is required, so a stray value or a ";" that
// starts the next command is never swallowed.
void load_offsets(double *a, double *b, double *c, double *d) {
    // Values left out keep their old settings: "1,2" sets the first two slots and returns at the
    // end of the command, leaving the last two alone.
    double *slots[4] = {a, b, c, d};
    for (double *slot : slots) {
        *slot = real_expression();
        if (END_OF_COMMAND()) return;
        if (!equals(c_token, ",")) int_error("',' expected", c_token);
        c_token++;
        // A doubled comma counts as one separator, so "1,,2" fills the first two slots. This
        // differs from load_fields, where an empty field skips a value.
        if (equals(c_token, ",")) c_token++;
        if (END_OF_COMMAND()) return;
    }
}
