// The set command: options, their abbreviations, refusals and the values they leave.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>

#include "core/settings.h"
#include "core/util.h"
#include "expr/scanner.h"
#include "settings/options.h"
#include "settings/setshow.h"

namespace {

// Runs one "set ..." line; false when it was refused.
bool run(const char *line) {
    // strncpy adds no terminator when the line is LINE_CAPACITY characters or longer, so the next
    // statement writes one; input_line therefore needs LINE_CAPACITY + 1 bytes.
    std::strncpy(input_line, line, LINE_CAPACITY);
    input_line[LINE_CAPACITY] = '\0';
    // The scanner has to run first, because set_command reads the tokens it counts; c_token = 0
    // then puts the cursor on the word "set".
    num_tokens = scanner(input_line);
    c_token = 0;
    try {
        // Only command_abort counts as a refusal. The settings are globals and are not rolled back
        // here, so anything stored before the throw would still be visible to the checks that
        // follow.
        set_command();
    } catch (const command_abort &) { return false; }
    // A command that returns normally but leaves tokens unread is also reported as refused. In
    // that case its setting may already have changed, as "set tics sideways" shows in the last
    // test.
    return END_OF_COMMAND();
}

}  // namespace

TEST(SetKeywords, AbbreviationsFollowTheTableOrder) {
    // Both settings start off, so the checks below can tell which option an abbreviation picked.
    clip_points = false;
    draw_contour = 0;
    // "c" also begins contour and cntrparam, yet it must reach clip; the second letter in "co" is
    // what selects contour.
    EXPECT_TRUE(run("set c"));
    EXPECT_TRUE(clip_points);
    EXPECT_TRUE(run("set co"));
    EXPECT_EQ(draw_contour, 1);
    EXPECT_FALSE(run("set s 5"));  // neither samples (sa) nor size (si)
    EXPECT_FALSE(run("set nonsense"));
    EXPECT_TRUE(run("set noco"));
    EXPECT_EQ(draw_contour, 0);
}

TEST(SetRanges, BoundsAndAutoscale) {
    // The settings outlive a single test when the whole program runs, so the starting values a
    // check depends on are assigned first.
    xmin = -10, xmax = 10, autoscale_x = true;
    // The omitted lower bound keeps xmin at -10, but giving just one bound is enough to switch
    // autoscaling off.
    EXPECT_TRUE(run("set xrange [:5]"));
    EXPECT_EQ(xmin, -10);
    EXPECT_EQ(xmax, 5);
    EXPECT_FALSE(autoscale_x);

    autoscale_y = true;
    // The y range may hold any values at this point, so they are remembered: empty brackets must
    // change neither the bounds nor the autoscale flag.
    double y0 = ymin, y1 = ymax;
    EXPECT_TRUE(run("set yrange []"));
    EXPECT_TRUE(autoscale_y);
    EXPECT_EQ(ymin, y0);
    EXPECT_EQ(ymax, y1);

    // "to" works in place of ":", and a bound may be an expression: 2*3 gives 6.
    EXPECT_TRUE(run("set trange [-1 to 2*3]"));
    EXPECT_EQ(tmin, -1);
    EXPECT_EQ(tmax, 6);
    EXPECT_FALSE(autoscale_t);

    EXPECT_FALSE(run("set xrange 1:2"));    // expecting '['
    EXPECT_FALSE(run("set xrange [1 2]"));  // ':' or 'to' expected
    EXPECT_FALSE(run("set xrange [1:2"));   // expecting ']'
    EXPECT_FALSE(run("set xrange ["));      // starting range value expected
    EXPECT_TRUE(run("set autoscale xy"));
    EXPECT_TRUE(autoscale_x && autoscale_y);
    // The letters are reversed from the line above, since their order must not matter. Both flags
    // were just switched on, so finding them off is the effect of this command.
    EXPECT_TRUE(run("set noautoscale yx"));
    EXPECT_FALSE(autoscale_x || autoscale_y);
}

TEST(SetSamples, BothMustExceedOne) {
    samples = samples_1 = samples_2 = 100;
    EXPECT_FALSE(run("set samples 1"));
    EXPECT_EQ(samples, 100);
    // The first number goes to both samples and samples_1, the second to samples_2 alone.
    EXPECT_TRUE(run("set samples 50, 20"));
    EXPECT_EQ(samples, 50);
    EXPECT_EQ(samples_1, 50);
    EXPECT_EQ(samples_2, 20);
    // 30 is acceptable by itself, but the second number is not. Neither may be stored: samples_2
    // stays 20 here, and samples is still 50 after the two further refusals.
    EXPECT_FALSE(run("set samples 30, 1"));
    EXPECT_EQ(samples_2, 20);
    EXPECT_FALSE(run("set samples 1e30"));
    EXPECT_FALSE(run("set samples 30 40"));
    EXPECT_EQ(samples, 50);
    EXPECT_TRUE(run("set isosamples -7.9"));  // magnitude, truncated
    EXPECT_EQ(iso_samples_1, 7);
    EXPECT_EQ(iso_samples_2, 7);
}

TEST(SetLogscale, AxesFromLettersAndBase) {
    // Clears all three axes, so that y being off after "xz" shows that only the named letters were
    // switched on.
    EXPECT_TRUE(run("set nologscale xyz"));
    EXPECT_TRUE(run("set logscale xz 2"));
    EXPECT_TRUE(is_log_x && is_log_z);
    EXPECT_FALSE(is_log_y);
    EXPECT_EQ(base_log_x, 2);
    // The value kept beside the base is its natural logarithm, about 0.693 for base 2.
    EXPECT_DOUBLE_EQ(log_base_log_z, std::log(2.0));
    // The logarithm of 1 is 0, which cannot serve as a divisor when changing base; the refusal
    // must also leave y linear.
    EXPECT_FALSE(run("set logscale y 1"));
    EXPECT_FALSE(is_log_y);
    EXPECT_TRUE(run("set nologscale"));
    EXPECT_FALSE(is_log_x || is_log_z);
    EXPECT_EQ(base_log_x, 2);  // bases kept
    // An argument without an axis letter is accepted and selects no axis, whereas a missing
    // argument selects all three.
    EXPECT_TRUE(run("set logscale q"));
    EXPECT_FALSE(is_log_x || is_log_y || is_log_z);
    EXPECT_TRUE(run("set logscale"));
    EXPECT_TRUE(is_log_x && is_log_y && is_log_z);
    EXPECT_EQ(base_log_y, 10);
    // Naming the axis resets its base to 0, unlike the bare "set nologscale" above, which left
    // base_log_x at 2.
    EXPECT_TRUE(run("set nologscale y"));
    EXPECT_EQ(base_log_y, 0);
    EXPECT_TRUE(is_log_x);
    // Cleanup: later tests should not start with logarithmic axes.
    run("set nologscale xyz");
}

TEST(SetFormat, AxesWordAndSafety) {
    xformat = yformat = zformat = "%g";
    EXPECT_TRUE(run("set format '%.2f'"));
    EXPECT_EQ(xformat, "%.2f");
    EXPECT_EQ(zformat, "%.2f");
    // An axis without a format string returns to "%g", and the other axes keep theirs.
    EXPECT_TRUE(run("set format y"));
    EXPECT_EQ(yformat, "%g");
    EXPECT_EQ(xformat, "%.2f");
    EXPECT_TRUE(run("set format xy \"%d\""));
    EXPECT_EQ(xformat, "%d");
    EXPECT_EQ(yformat, "%d");
    // In printf terms %s and %n take pointers, and a second %g needs a second argument, so these
    // strings are refused before they can be stored. After all the refusals xformat is still "%d".
    EXPECT_FALSE(run("set format x '%s'"));
    EXPECT_FALSE(run("set format x '%n'"));
    EXPECT_FALSE(run("set format x '%g %g'"));
    EXPECT_FALSE(run("set format x 12"));
    EXPECT_EQ(xformat, "%d");
    EXPECT_TRUE(run("set format"));
    EXPECT_EQ(xformat, "%g");
    EXPECT_EQ(zformat, "%g");
    // Kept to 50 characters.
    EXPECT_TRUE(run("set format z '0123456789012345678901234567890123456789012345678901234%g'"));
    // The cut falls before the final %g, so the stored text is digits with no conversion in it;
    // the next line puts a usable format back.
    EXPECT_EQ(zformat.size(), 50u);
    zformat = "%g";
}

TEST(SetDummy, NamesAndLeadingComma) {
    dummy_var[0] = "x";
    dummy_var[1] = "y";
    // The leading comma skips the first name, so only the second changes.
    EXPECT_TRUE(run("set dummy , v"));
    EXPECT_EQ(dummy_var[0], "x");
    EXPECT_EQ(dummy_var[1], "v");
    // Dummy names are kept whole, unlike format strings, which are cut at 50 characters.
    EXPECT_TRUE(run("set dummy a_very_long_dummy_name_that_is_longer_than_fifty_characters_x"));
    EXPECT_EQ(dummy_var[0], "a_very_long_dummy_name_that_is_longer_than_fifty_characters_x");
    EXPECT_FALSE(run("set dummy"));
    // The first name is valid but nothing follows the comma. The check below shows that u was not
    // stored before the refusal.
    EXPECT_FALSE(run("set dummy u,"));
    EXPECT_EQ(dummy_var[0], "a_very_long_dummy_name_that_is_longer_than_fifty_characters_x");
    dummy_var[0] = "x";
    dummy_var[1] = "y";
}

TEST(SetModes, PolarAndParametricSwitchOnce) {
    parametric = polar = false;
    angles_format = 0;
    EXPECT_TRUE(run("set angles degrees"));
    EXPECT_TRUE(run("set polar"));
    // With angles in degrees and parametric mode off, entering polar mode gives x one full turn, 0
    // to 360.
    EXPECT_EQ(xmin, 0);
    EXPECT_EQ(xmax, 360);
    // A marker value: a second "set polar" while the mode is on must not reset the range, so 100
    // has to survive.
    xmax = 100;
    EXPECT_TRUE(run("set polar"));
    EXPECT_EQ(xmax, 100);
    EXPECT_TRUE(run("set nopolar"));
    EXPECT_EQ(xmin, -10);
    EXPECT_EQ(xmax, 10);
    // The bare form goes back to radians, which is why the polar range further down ends at 2 *
    // M_PI and not 360.
    EXPECT_TRUE(run("set angles"));
    EXPECT_EQ(angles_format, 0);
    EXPECT_TRUE(run("set parametric"));
    EXPECT_EQ(dummy_var[0], "t");
    // In parametric mode the full turn goes to the t range, and leaving polar mode resets that
    // range too.
    EXPECT_TRUE(run("set polar"));
    EXPECT_EQ(tmin, 0);
    EXPECT_DOUBLE_EQ(tmax, 2 * M_PI);
    EXPECT_TRUE(run("set nopolar"));
    EXPECT_EQ(tmin, -5);
    EXPECT_TRUE(run("set noparametric"));
    EXPECT_EQ(dummy_var[0], "x");
    EXPECT_FALSE(run("set angles gradians"));
}

TEST(SetGrids, Dgrid3dAndViewCheckBeforeStoring) {
    dgrid3d = false;
    dgrid3d_row_fineness = dgrid3d_col_fineness = 10;
    dgrid3d_norm_value = 1;
    // An empty field keeps its old value: the rows stay 10 while the columns become 20.
    EXPECT_TRUE(run("set dgrid3d ,20"));
    EXPECT_TRUE(dgrid3d);
    EXPECT_EQ(dgrid3d_row_fineness, 10);
    EXPECT_EQ(dgrid3d_col_fineness, 20);
    // The 30 passes but the 1 does not. Rows still being 10 after these refusals proves that all
    // fields are checked before any is stored.
    EXPECT_FALSE(run("set dgrid3d 30,1"));
    EXPECT_FALSE(run("set dgrid3d 1e30"));
    EXPECT_FALSE(run("set dgrid3d 30,30,101"));
    EXPECT_FALSE(run("set dgrid3d 30 30"));
    EXPECT_EQ(dgrid3d_row_fineness, 10);
    EXPECT_EQ(dgrid3d_col_fineness, 20);
    EXPECT_TRUE(run("set dgrid3d 5,,3"));
    EXPECT_EQ(dgrid3d_row_fineness, 5);
    EXPECT_EQ(dgrid3d_col_fineness, 20);
    EXPECT_EQ(dgrid3d_norm_value, 3);

    surface_rot_x = 60, surface_rot_z = 30, surface_scale = surface_zscale = 1;
    EXPECT_TRUE(run("set view 45,,2"));
    EXPECT_EQ(surface_rot_x, 45);
    EXPECT_EQ(surface_rot_z, 30);
    EXPECT_EQ(surface_scale, 2);
    const char *bad[] = {"set view 181",     "set view ,361", "set view ,,0", "set view ,,,-1",
                         "set view ,,1e300", "set view 1 2",  "set view -1"};
    // Several of these lines break a later field or just lack a comma. In "set view 1 2" the 1 is
    // a valid angle, so surface_rot_x staying 45 shows that nothing is stored early.
    for (const char *line : bad) {
        EXPECT_FALSE(run(line)) << line;
        EXPECT_EQ(surface_rot_x, 45) << line;
        EXPECT_EQ(surface_scale, 2) << line;
    }
}

TEST(SetContour, CntrparamForms) {
    // The bare form restores the defaults, which gives the checks below a known start; the 5
    // expected of contour_pts further down depends on it.
    EXPECT_TRUE(run("set cntrparam"));
    EXPECT_TRUE(run("set cntrparam levels discrete 1, 2.5, 4"));
    EXPECT_EQ(levels_kind, 2);
    EXPECT_EQ(contour_levels, 3);
    EXPECT_EQ(levels_list[1], 2.5);
    // In discrete mode the count follows from the list, so a lone number is refused; the same form
    // is accepted below once the levels are automatic.
    EXPECT_FALSE(run("set cntrparam levels 7"));  // discrete: number refused
    EXPECT_EQ(contour_levels, 3);
    EXPECT_FALSE(run("set cntrparam levels discrete 1 2"));
    EXPECT_FALSE(run("set cntrparam levels discrete"));
    EXPECT_FALSE(run("set cntrparam levels discrete 1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,"
                     "17,18,19,20,21,22,23,24,25,26,27,28,29,30,31"));
    EXPECT_EQ(contour_levels, 3);
    EXPECT_TRUE(run("set cntrparam levels incremental 0, 0.5, 2.2"));
    EXPECT_EQ(levels_kind, 1);
    // For an incremental series the list holds the start and the step, not the levels themselves.
    EXPECT_EQ(levels_list[0], 0);
    EXPECT_EQ(levels_list[1], 0.5);
    EXPECT_EQ(contour_levels, 4);  // trunc(2.2 / 0.5)
    EXPECT_FALSE(run("set cntrparam levels incremental 0, 0"));
    EXPECT_TRUE(run("set cntrparam levels auto 8"));
    EXPECT_EQ(levels_kind, 0);
    EXPECT_EQ(contour_levels, 8);
    EXPECT_TRUE(run("set cntrparam levels 6.9"));
    EXPECT_EQ(contour_levels, 6);
    EXPECT_FALSE(run("set cntrparam order 11"));
    EXPECT_FALSE(run("set cntrparam order 1"));
    EXPECT_TRUE(run("set cntrparam order 10"));
    EXPECT_EQ(contour_order, 10);
    EXPECT_FALSE(run("set cntrparam points 0"));
    EXPECT_EQ(contour_pts, 5);
    EXPECT_TRUE(run("set cntrparam b"));
    EXPECT_EQ(contour_kind, 2);
    EXPECT_FALSE(run("set cntrparam wiggly"));
    EXPECT_TRUE(run("set cntrparam"));
    EXPECT_EQ(contour_kind, 0);
    EXPECT_EQ(contour_order, 4);
}

TEST(SetMisc, SizeKeyTitleOffsetsStyles) {
    xsize = ysize = 1;
    // 1e39 fits a double but exceeds the largest float, about 3.4e38. The last entry lacks its
    // comma, so its first number must not be kept either.
    const char *bad_sizes[] = {"set size 0,1", "set size 1,-2", "set size 1e39,1",
                               "set size 1e300,1e300", "set size 1 1"};
    for (const char *line : bad_sizes) {
        EXPECT_FALSE(run(line)) << line;
        EXPECT_EQ(xsize, 1) << line;
        EXPECT_EQ(ysize, 1) << line;
    }
    EXPECT_TRUE(run("set size 0.5, 2"));
    EXPECT_EQ(xsize, 0.5f);
    EXPECT_EQ(ysize, 2.0f);

    EXPECT_TRUE(run("set key 1,2,3"));
    EXPECT_EQ(key, 1);
    EXPECT_EQ(key_z, 3);
    // A key position needs at least two coordinates; with one, the earlier position stays.
    EXPECT_FALSE(run("set key 5"));
    EXPECT_EQ(key_x, 1);
    EXPECT_TRUE(run("set nokey"));
    EXPECT_EQ(key, 0);

    title_xoffset = title_yoffset = 0;
    EXPECT_TRUE(run("set title 'hello' 2, -3"));
    EXPECT_EQ(title, "hello");
    EXPECT_EQ(title_xoffset, 2);
    EXPECT_EQ(title_yoffset, -3);
    // The leading comma keeps the text and the x offset; 7.9 is truncated to 7.
    EXPECT_TRUE(run("set title , 7.9"));
    EXPECT_EQ(title, "hello");
    EXPECT_EQ(title_xoffset, 2);
    EXPECT_EQ(title_yoffset, 7);
    EXPECT_FALSE(run("set title 'x' 1e20"));
    // Without arguments only the text is cleared, and the offsets stay.
    EXPECT_TRUE(run("set title"));
    EXPECT_EQ(title, "");
    EXPECT_EQ(title_yoffset, 7);

    EXPECT_TRUE(run("set offsets 1, 2, 3, 4"));
    EXPECT_EQ(loff, 1);
    EXPECT_EQ(boff, 4);
    EXPECT_FALSE(run("set offsets 5 6"));
    EXPECT_TRUE(run("set offsets"));
    EXPECT_EQ(roff, 0);

    EXPECT_TRUE(run("set data style linesp"));
    EXPECT_EQ(data_style, STYLE_LINESPOINTS);
    // "boxer" is long enough to reach the error-bar style, while the shorter "box" below must
    // resolve to plain boxes.
    EXPECT_TRUE(run("set function style boxer"));
    EXPECT_EQ(func_style, STYLE_BOXERROR);
    EXPECT_TRUE(run("set function style box"));
    EXPECT_EQ(func_style, STYLE_BOXES);
    EXPECT_FALSE(run("set data lines"));
    EXPECT_FALSE(run("set data style wiggles"));
    EXPECT_EQ(data_style, STYLE_LINESPOINTS);

    EXPECT_FALSE(run("set ticslevel -1"));
    EXPECT_TRUE(run("set ticslevel 0"));
    EXPECT_EQ(ticslevel, 0.0f);
    EXPECT_TRUE(run("set tics out"));
    EXPECT_FALSE(tic_in);
    EXPECT_TRUE(run("set tics"));
    EXPECT_TRUE(tic_in);
    EXPECT_TRUE(run("set time ,4"));
    EXPECT_TRUE(timedate);
    EXPECT_EQ(time_yoffset, 4);
    EXPECT_TRUE(run("set boxwidth -2"));
    // The width is stored as a magnitude, so the -1 left by the bare form cannot be mistaken for a
    // width the user gave.
    EXPECT_EQ(boxwidth, 2);
    EXPECT_TRUE(run("set boxwidth"));
    EXPECT_EQ(boxwidth, -1);
    EXPECT_TRUE(run("set zero -1e-5"));
    EXPECT_EQ(zero, 1e-5);
    zero = 1e-8;
}

// The plot commands call these with the cursor on "with" and just after "[".
TEST(SharedParsers, CursorIsLeftWhereThePlotCommandsExpectIt) {
    std::strcpy(input_line, "plot sin(x) with linesp 3");
    num_tokens = scanner(input_line);
    c_token = 5;  // "with"
    EXPECT_EQ(get_style(), STYLE_LINESPOINTS);
    // Token 7 is the "3" after the style name: both "with" and the abbreviated style have been
    // consumed.
    EXPECT_EQ(c_token, 7);

    std::strcpy(input_line, "plot [ 2 : ] x");
    num_tokens = scanner(input_line);
    c_token = 2;
    double lo = 0, hi = 7;
    // The omitted upper bound leaves hi at 7, and the cursor stops on "]" for the caller to
    // consume.
    EXPECT_TRUE(load_range(&lo, &hi));
    EXPECT_EQ(lo, 2);
    EXPECT_EQ(hi, 7);
    EXPECT_TRUE(equals(c_token, "]"));

    std::strcpy(input_line, "plot [] x");
    num_tokens = scanner(input_line);
    c_token = 2;
    // Token 2 is already "]", so there is nothing to read: the result is false and the cursor does
    // not move.
    EXPECT_FALSE(load_range(&lo, &hi));
    EXPECT_EQ(c_token, 2);
}

// Each row is run in turn; the value read afterwards is what that option's table row says.
TEST(SetFlags, EachOptionChangesItsOwnSetting) {
    // The rows below build on one another, so these flags start off; otherwise the sum of 5 after
    // "set autoscale" could come from earlier state.
    autoscale_x = autoscale_y = autoscale_z = autoscale_t = autoscale_r = false;
    autoscale_u = autoscale_v = false;
    angles_format = 0;
    polar = parametric = false;
    // The value is a function because it must be read after its line has run. Several flags are
    // packed into one number by weight: after "set clip" gives 7, "set noclip one" takes away 1
    // and leaves 6.
    struct {
        const char *line;
        std::function<double()> value;
        double want;
    } rows[] = {
        {"set autoscale",
         [] { return autoscale_x + autoscale_y + autoscale_z + autoscale_t + autoscale_r; }, 5},
        {"set autoscale", [] { return autoscale_u + autoscale_v; }, 0},
        {"set noau",
         [] { return autoscale_x + autoscale_y + autoscale_z + autoscale_t + autoscale_r; }, 0},
        {"set au r", [] { return autoscale_r; }, 1},
        {"set au t", [] { return autoscale_t + autoscale_x; }, 1},
        {"set noau r", [] { return autoscale_r; }, 0},
        {"set nobor", [] { return draw_border; }, 0},
        {"set bor", [] { return draw_border; }, 1},
        {"set hi", [] { return hidden3d; }, 1},
        {"set nohi", [] { return hidden3d; }, 0},
        {"set nocla", [] { return label_contours; }, 0},
        {"set cla", [] { return label_contours; }, 1},
        {"set ma s", [] { return mapping3d; }, 1},
        {"set ma cy", [] { return mapping3d; }, 2},
        {"set mapping3d", [] { return mapping3d; }, 0},
        {"set ma cy", [] { return mapping3d; }, 2},
        {"set ma ca", [] { return mapping3d; }, 0},
        {"set co bo", [] { return draw_contour; }, 3},
        {"set co s", [] { return draw_contour; }, 2},
        {"set co ba", [] { return draw_contour; }, 1},
        {"set noco", [] { return draw_contour; }, 0},
        {"set noclip", [] { return clip_points + clip_lines1 + clip_lines2; }, 0},
        {"set clip o", [] { return clip_lines1 + 2 * clip_lines2 + 4 * clip_points; }, 1},
        {"set clip t", [] { return clip_lines1 + 2 * clip_lines2 + 4 * clip_points; }, 3},
        {"set clip", [] { return clip_lines1 + 2 * clip_lines2 + 4 * clip_points; }, 7},
        {"set noclip one", [] { return clip_lines1 + 2 * clip_lines2 + 4 * clip_points; }, 6},
        {"set noclip p", [] { return clip_lines1 + 2 * clip_lines2 + 4 * clip_points; }, 2},
        {"set dg", [] { return dgrid3d; }, 1},
        {"set nodg", [] { return dgrid3d; }, 0},
        {"set noxzero", [] { return xzeroaxis + 2 * yzeroaxis; }, 2},
        {"set noyzero", [] { return xzeroaxis + 2 * yzeroaxis; }, 0},
        {"set yzero", [] { return xzeroaxis + 2 * yzeroaxis; }, 2},
        {"set xzero", [] { return xzeroaxis + 2 * yzeroaxis; }, 3},
        {"set nozero", [] { return xzeroaxis + 2 * yzeroaxis; }, 0},
        {"set zeroa", [] { return xzeroaxis + 2 * yzeroaxis; }, 3},
        {"set g", [] { return grid; }, 1},
        {"set nog", [] { return grid; }, 0},
        {"set nosu", [] { return draw_surface; }, 0},
        {"set su", [] { return draw_surface; }, 1},
        {"set nok", [] { return key; }, 0},
        {"set k", [] { return key; }, -1},
        {"set tim 3", [] { return timedate + 10 * time_xoffset; }, 31},
        {"set not", [] { return timedate; }, 0},
        {"set si", [] { return xsize + ysize; }, 2},
        {"set an d", [] { return angles_format; }, 1},
        {"set an r", [] { return angles_format; }, 0},
        {"set pol", [] { return xmin + xmax; }, 2 * M_PI},
        {"set nopo", [] { return xmax - xmin; }, 20},
        {"set z 2", [] { return zero; }, 2},
    };
    // The order of the rows matters. "set pol" expects 2 * M_PI because "set an r" has just
    // restored radians, and the first "set noxzero" expects 2, which requires yzeroaxis to be on
    // already.
    for (const auto &r : rows) {
        EXPECT_TRUE(run(r.line)) << r.line;
        EXPECT_DOUBLE_EQ(r.value(), r.want) << r.line;
    }
    // The last row leaves zero at 2, so the usual small threshold is put back.
    zero = 1e-8;

    // A word other than in/out is left for the end-of-command check.
    tic_in = false;
    // The line is reported as refused, yet the ticks have already been turned inward, as a bare
    // "set tics" would do; starting from false makes that visible.
    EXPECT_FALSE(run("set tics sideways"));
    EXPECT_TRUE(tic_in);
}
