// The reports of show, one per setting, written to standard error.
#include <cstdio>
#include <string>

#include "core/settings.h"
#include "core/util.h"
#include "core/version.h"
#include "core/visible.h"
#include "expr/eval.h"
#include "expr/internal.h"
#include "settings/option_parts.h"
#include "settings/setshow.h"
#include "term/term.h"

namespace {

// Fixed with each release rather than taken from the compiler, so that every build of the
// same source prints the same report.
const char *date_text = "Dec 22 2026";
const char *credits_text = "Copyright (C) the trelvix authors; free to use, copy and change";
const char *contact_text = "the trelvix issue tracker (bugs@trelvix.example)";

const char *on_off(bool b) { return b ? "ON" : "OFF"; }

// Start of an option's report.
void begin() { fputs("\n", stderr); }

// A user's text as show prints it: its control bytes shown, not obeyed by the screen. The
// pointer stays valid until the next call but one, enough for the texts of one line.
const char *shown(const std::string &text) {
    // Four buffers are used in turn, so a result is overwritten by the fourth call after it.
    // show_format needs three results alive in a single fprintf, which one shared buffer could not
    // give.
    static std::string buffers[4];
    static int next = 0;
    std::string &b = buffers[next++ % 4];
    b = visible_text(text);
    return b.c_str();
}

// Optional tag after "label" or "arrow": 0 means all.
int read_tag() {
    if (END_OF_COMMAND()) return 0;
    double d = real_expression();
    int32_t tag = 0;
    // Zero has to be refused here because it is the value that stands for every label or arrow.
    if (!checked_int(d, &tag) || tag <= 0) int_error("tag must be > zero", c_token);
    return tag;
}

// An empty name means standard output.
const char *output_name() { return outstr.empty() ? "STDOUT" : outstr.c_str(); }

}  // namespace

void show_range(char letter, double min, double max) {
    fprintf(stderr, "\t%crange is [%g : %g]\n", letter, min, max);
}

void show_autoscale() {
    fputs("\tautoscaling is ", stderr);
    // The flags shown follow the mode: u and v for parametric surfaces, t for parametric curves, r
    // only in polar mode, and x, y and z in every case.
    if (parametric) {
        if (is_3d_plot)
            fprintf(stderr, "\tu: %s, v: %s, ", on_off(autoscale_u), on_off(autoscale_v));
        else
            fprintf(stderr, "\tt: %s, ", on_off(autoscale_t));
    } else {
        fputs("\t", stderr);
    }
    if (polar) fprintf(stderr, "r: %s, ", on_off(autoscale_r));
    fprintf(stderr, "x: %s, ", on_off(autoscale_x));
    fprintf(stderr, "y: %s, ", on_off(autoscale_y));
    fprintf(stderr, "z: %s\n", on_off(autoscale_z));
}

void show_border() { fprintf(stderr, "\tborder is %sdrawn\n", draw_border ? "" : "not "); }

void show_boxwidth() {
    // Any negative width means automatic; set_boxwidth stores -1 for that.
    if (boxwidth < 0)
        fputs("\tboxwidth is auto\n", stderr);
    else
        fprintf(stderr, "\tboxwidth is %g\n", boxwidth);
}

void show_clip() {
    fprintf(stderr, "\tpoint clip is %s\n", on_off(clip_points));
    fputs(clip_lines1 ? "\tdrawing and clipping lines between inrange and outrange points\n"
                      : "\tnot drawing lines between inrange and outrange points\n",
          stderr);
    fputs(clip_lines2 ? "\tdrawing and clipping lines between two outrange points\n"
                      : "\tnot drawing lines between two outrange points\n",
          stderr);
}

void show_mapping() {
    fputs("\tmapping for 3-d data is ", stderr);
    switch (mapping3d) {
    case 1: fputs("spherical\n", stderr); break;
    case 2: fputs("cylindrical\n", stderr); break;
    default: fputs("cartesian\n", stderr); break;
    }
}

void show_contour() {
    // "drawn" has no newline because the count of levels continues the line, while "not drawn"
    // ends it and the function returns.
    fprintf(stderr, "\tcontour for surfaces are %s", draw_contour ? "drawn" : "not drawn\n");
    if (!draw_contour) return;
    fprintf(stderr, " in %d levels on ", contour_levels);
    switch (draw_contour) {
    case 1: fputs("grid base\n", stderr); break;
    case 2: fputs("surface\n", stderr); break;
    default: fputs("grid base and surface\n", stderr); break;
    }
    // The number of points is printed only for the two spline kinds, and the order only for
    // bsplines, since linear segments use neither here.
    switch (contour_kind) {
    case 0: fputs("\t\tas linear segments\n", stderr); break;
    case 1:
        fprintf(stderr, "\t\tas cubic spline interpolation segments with %d pts\n", contour_pts);
        break;
    default:
        fprintf(stderr, "\t\tas bspline approximation segments of order %d with %d pts\n",
                contour_order, contour_pts);
        break;
    }
    // levels_list means something different for each kind: nothing is read from it for 0, a start
    // and a step for 1, and the levels themselves otherwise.
    switch (levels_kind) {
    case 0: fprintf(stderr, "\t\t%d automatic levels\n", contour_levels); break;
    case 1:
        // The end is worked out, not stored: start 0, step 2 and 4 levels give 8. It can therefore
        // fall short of the stop value the user typed.
        fprintf(stderr, "\t\t%d incremental levels starting at %g, step %g, end %g\n",
                contour_levels, levels_list[0], levels_list[1],
                levels_list[0] + levels_list[1] * contour_levels);
        break;
    default: {
        fprintf(stderr, "\t\t%d discrete levels at ", contour_levels);
        // The count may never exceed the list, whatever set stored.
        int n = contour_levels < MAX_DISCRETE_LEVELS ? contour_levels : MAX_DISCRETE_LEVELS;
        for (int i = 0; i < n; i++) fprintf(stderr, i == 0 ? "%g" : ",%g ", levels_list[i]);
        fputs("\n", stderr);
        break;
    }
    }
    fprintf(stderr, "\t\tcontour line types are %s\n", label_contours ? "varied" : "all the same");
}

void show_dgrid3d() {
    if (dgrid3d)
        fprintf(stderr, "\tdata grid3d is enabled for mesh of size %dx%d, norm=%d\n",
                dgrid3d_row_fineness, dgrid3d_col_fineness, dgrid3d_norm_value);
    else
        fputs("\tdata grid3d is disabled\n", stderr);
}

void show_dummy() {
    fprintf(stderr, "\tdummy variables are \"%s\" and \"%s\"\n", dummy_var[0].c_str(),
            dummy_var[1].c_str());
}

void show_format() {
    // The formats are printed as data through %s, so their own percent signs are not interpreted.
    fprintf(stderr, "\ttic format is x-axis: \"%s\", y-axis: \"%s\", z-axis: \"%s\"\n",
            shown(xformat), shown(yformat), shown(zformat));
}

void show_style(const char *name, int style) {
    fprintf(stderr, "\t%s are plotted with %s\n", name, style_word(style));
}

void show_logscale() {
    // The branches go by the first logarithmic axis in the order x, y, z, so each combination
    // gives a single line. With x and z at base 10 it reads "logscaling x (base 10) and z (base
    // 10)".
    if (!is_log_x && !is_log_y && !is_log_z) {
        fputs("\tno logscaling\n", stderr);
    } else if (is_log_x) {
        fprintf(stderr, "\tlogscaling x (base %g)", base_log_x);
        if (is_log_y && is_log_z)
            fprintf(stderr, ", y (base %g) and z (base %g)\n", base_log_y, base_log_z);
        else if (is_log_y)
            fprintf(stderr, " and y (base %g)\n", base_log_y);
        else if (is_log_z)
            fprintf(stderr, " and z (base %g)\n", base_log_z);
        else
            fputs(" only\n", stderr);
    } else if (is_log_y) {
        fprintf(stderr, "\tlogscaling y (base %g)", base_log_y);
        if (is_log_z)
            fprintf(stderr, " and z (base %g)\n", base_log_z);
        else
            fputs(" only\n", stderr);
    } else {
        fprintf(stderr, "\tlogscaling z (base %g) only\n", base_log_z);
    }
}

void show_offsets() { fprintf(stderr, "\toffsets are %g, %g, %g, %g\n", loff, roff, toff, boff); }

// output_name returns a plain pointer, so a temporary string is made for shown. That is fine
// because shown returns a pointer into its own buffer, not into the temporary.
void show_output() { fprintf(stderr, "\toutput is sent to %s\n", shown(output_name())); }

void show_title() {
    fprintf(stderr, "\ttitle is \"%s\", offset at %d, %d\n", shown(title), title_xoffset,
            title_yoffset);
}

void show_xlabel() {
    fprintf(stderr, "\txlabel is \"%s\", offset at %d, %d\n", shown(xlabel), xlabel_xoffset,
            xlabel_yoffset);
}

void show_ylabel() {
    fprintf(stderr, "\tylabel is \"%s\", offset at %d, %d\n", shown(ylabel), ylabel_xoffset,
            ylabel_yoffset);
}

void show_zlabel() {
    fprintf(stderr, "\tzlabel is \"%s\", offset at %d, %d\n", shown(zlabel), zlabel_xoffset,
            zlabel_yoffset);
}

void show_xzeroaxis() { fprintf(stderr, "\txzeroaxis is %s\n", on_off(xzeroaxis)); }

void show_yzeroaxis() { fprintf(stderr, "\tyzeroaxis is %s\n", on_off(yzeroaxis)); }

// Tag 0 lists every label. The walk does not stop at a match, so all records carrying the wanted
// tag would be printed.
void show_label(int tag) {
    bool found = false;
    for (const user_label *l = first_label.get(); l; l = l->next.get()) {
        if (tag != 0 && l->tag != tag) continue;
        fprintf(stderr, "\tlabel %d \"%s\" at %g,%g,%g %s\n", l->tag, shown(l->text), l->x, l->y,
                l->z, justification_word(l->justification));
        found = true;
    }
    // Only a request for a particular tag can fail; listing all labels when there are none prints
    // nothing and is no error.
    if (tag > 0 && !found) int_error("label not found", c_token);
}

// Works like show_label: tag 0 lists every arrow, and an unknown positive tag is an error.
void show_arrow(int tag) {
    bool found = false;
    for (const user_arrow *a = first_arrow.get(); a; a = a->next.get()) {
        if (tag != 0 && a->tag != tag) continue;
        fprintf(stderr, "\tarrow %d from %g,%g,%g to %g,%g,%g%s\n", a->tag, a->sx, a->sy, a->sz,
                a->ex, a->ey, a->ez, a->head ? "" : " (nohead)");
        found = true;
    }
    if (tag > 0 && !found) int_error("arrow not found", c_token);
}

void show_grid() { fprintf(stderr, "\tgrid is %s\n", on_off(grid)); }

void show_key() {
    // The default branch covers the -1 that set_key stores for a key without a position, so
    // coordinates are printed only when the user gave them.
    switch (key) {
    case 0: fputs("\tkey is OFF\n", stderr); break;
    case 1: fprintf(stderr, "\tkey is at %g,%g,%g\n", key_x, key_y, key_z); break;
    default: fputs("\tkey is ON\n", stderr); break;
    }
}

void show_plot() { fprintf(stderr, "\tlast plot command was: %s\n", shown(replot_line)); }

void show_parametric() { fprintf(stderr, "\tparametric is %s\n", on_off(parametric)); }

void show_polar() { fprintf(stderr, "\tpolar is %s\n", on_off(polar)); }

void show_angles() {
    fprintf(stderr, "\tAngles are in %s\n", angles_format == 1 ? "degrees" : "radians");
}

void show_time() {
    fprintf(stderr, "\ttime is %s, offset at %d, %d\n", on_off(timedate), time_xoffset,
            time_yoffset);
}

void show_surface() { fprintf(stderr, "\tsurface is %sdrawn\n", draw_surface ? "" : "not "); }

void show_hidden3d() {
    fprintf(stderr, "\thidden surface is %s\n", hidden3d ? "removed" : "drawn");
}

void show_label_contours() {
    fprintf(stderr, "\tcontour line types are %s\n",
            label_contours ? "varied & labeled" : "all the same");
}

// The flag is passed apart from the definition because set_axis_tics keeps the definition when
// tics are switched off; here it is then not reported.
void show_ticdef(bool on, char letter, const tic_definition &def) {
    fprintf(stderr, "\t%c-axis tic labelling is ", letter);
    if (!on) {
        fputs("OFF\n", stderr);
        return;
    }
    switch (def.kind) {
    case TIC_COMPUTED: fputs("computed automatically\n", stderr); break;
    case TIC_MONTH: fputs("Months computed automatically\n", stderr); break;
    case TIC_DAY: fputs("Days computed automatically\n", stderr); break;
    case TIC_SERIES:
        // An end equal to SCALE_LIMIT marks an open series, so no "until" is printed. The
        // comparison is exact, so code that builds such a series must store that very constant.
        if (def.end == SCALE_LIMIT)
            fprintf(stderr, "series from %g by %g\n", def.start, def.increment);
        else
            fprintf(stderr, "series from %g by %g until %g\n", def.start, def.increment, def.end);
        break;
    case TIC_USER:
        fputs("list (", stderr);
        for (const tic_mark *m = def.first_mark.get(); m; m = m->next.get()) {
            // A mark may have no label, in which case only its position is printed. A mark
            // labelled "low" at 0 followed by a plain one at 5 gives "low" in quotes, then 0, 5.
            if (m->label) fprintf(stderr, "\"%s\" ", shown(*m->label));
            // The format depends on whether another mark follows, which keeps a comma from
            // trailing after the last one.
            fprintf(stderr, m->next ? "%g, " : "%g", m->position);
        }
        fputs(")\n", stderr);
        break;
    default: int_error("unknown ticdef type in show_ticdef()", WITHOUT_CARET);
    }
}

// The direction and level are reported whichever axes are asked for; the three flags only choose
// which axis definitions follow.
void show_tics(bool x, bool y, bool z) {
    fprintf(stderr, "\ttics are %s, ", tic_in ? "IN" : "OUT");
    fprintf(stderr, "\tticslevel is %g\n", ticslevel);
    if (x) show_ticdef(xtics, 'x', xticdef);
    if (y) show_ticdef(ytics, 'y', yticdef);
    if (z) show_ticdef(ztics, 'z', zticdef);
}

void show_samples() { fprintf(stderr, "\tsampling rate is %d, %d\n", samples_1, samples_2); }

void show_isosamples() {
    fprintf(stderr, "\tiso sampling rate is %d, %d\n", iso_samples_1, iso_samples_2);
}

void show_size() { fprintf(stderr, "\tsize is scaled by %g,%g\n", xsize, ysize); }

void show_term() {
    // The options text goes through shown, while the terminal's name is printed as it is.
    fprintf(stderr, "\tterminal type is %s %s\n", current_term().name, shown(term_options));
}

void show_view() {
    fprintf(stderr, "\tview is %g rot_x, %g rot_z, %g scale, %g scale_z\n", surface_rot_x,
            surface_rot_z, surface_scale, surface_zscale);
}

void show_variables() {
    fputs("\n\tVariables:\n", stderr);
    // Undefined variables stay in the list and are reported by name.
    for (const udv_entry *v = first_udv; v; v = v->next) {
        // The name is padded to its own length up to the first blank, that is, not at all.
        size_t width = v->name.find(' ');
        if (width == std::string::npos) width = v->name.size();
        fprintf(stderr, "\t%s", v->name.c_str());
        for (size_t i = v->name.size(); i < width; i++) fputc(' ', stderr);
        fputc(' ', stderr);
        // Tested first so that disp_value is called only for a variable that has a value.
        if (v->is_undefined) {
            fputs("is undefined\n", stderr);
        } else {
            fputs("= ", stderr);
            disp_value(stderr, &v->value);
            fputc('\n', stderr);
        }
    }
}

void show_version() {
    fputs("\n", stderr);
    fputs("\tT R E L V I X\n", stderr);
    fprintf(stderr, "\tLinux version %s\n", version_text);
    fprintf(stderr, "\tpatchlevel %s\n", patchlevel_text);
    fprintf(stderr, "\tlast modified %s\n", date_text);
    fprintf(stderr, "\n\t%s\n", credits_text);
    fprintf(stderr, "\n\tSend bugs and comments to %s\n", contact_text);
}

void show_zero() { fprintf(stderr, "\tzero is %g\n", zero); }

void show_arrow_option() {
    c_token++;
    // The tag is parsed before begin prints anything, so a bad tag produces its error without a
    // half-written report.
    int tag = read_tag();
    begin();
    show_arrow(tag);
}

void show_label_option() {
    c_token++;
    // Read before the report starts, as in show_arrow_option; with no tag the 0 returned makes
    // show_label list them all.
    int tag = read_tag();
    begin();
    show_label(tag);
}

void show_data_option() {
    c_token++;
    // Checked before any output, so a wrong keyword gives only the error.
    if (!almost_equals(c_token, "s$tyle")) int_error("expecting keyword 'style'", c_token);
    begin();
    show_style("data", data_style);
    // Steps past "style", leaving the cursor behind the words this option has used.
    c_token++;
}

// "functions style" reports the style; "functions" alone lists the user functions.
void show_functions_option() {
    c_token++;
    begin();
    // A word other than "style" is not an error here: the functions are listed and the cursor
    // stays on that word for the caller.
    if (almost_equals(c_token, "s$tyle")) {
        show_style("functions", func_style);
        c_token++;
    } else {
        show_functions();
    }
}
