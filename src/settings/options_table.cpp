// The table of options that drives set, show and save. Each row names an option's keyword
// forms for set and what set does with them, the words show accepts and its report, and the
// lines save writes, so adding an option means filling one row and giving it its place among
// the saved lines (the unit tests refuse a writer without one) and, if shown, in "show all".
// Options whose grammar is larger than a row (labels, arrows, tics, cntrparam, the terminal
// and output) call their own parser from the row.
#include "settings/options_table.h"

#include <iterator>
#include <string_view>

#include "core/settings.h"
#include "core/util.h"
#include "expr/eval.h"
#include "settings/option_parts.h"
#include "settings/setshow.h"
#include "term/term.h"

namespace {

// Printed by set_command when no row matches. The text is written by hand and not built from rows,
// so a new option has to be added here too. {no} marks names that also have an off form.
const char setmess[] =
    "valid set options:  'angles' '{no}arrow', {no}autoscale', \n\t'{no}border', 'boxwidth', "
    "'{no}clabel', '{no}clip', 'cntrparam', \n        '{no}contour', 'data style', "
    "'{no}dgrid3d', 'dummy', 'format', \n        'function style', '{no}grid', '{no}hidden3d', "
    "'isosamples', '{no}key', \n\t'{no}label', '{no}logscale', 'mapping', 'offsets', "
    "'output', \n\t'{no}parametric', '{no}polar', 'rrange', 'samples', 'size', "
    "\n\t'{no}surface', 'terminal', 'tics', 'ticslevel', '{no}time', 'title', \n\t'trange', "
    "'urange', 'view', 'vrange', 'xlabel', 'xrange', '{no}xtics', \n\t'xmtics', 'xdtics', "
    "'{no}xzeroaxis', 'ylabel', 'yrange', '{no}ytics', \n\t'ymtics', 'ydtics', "
    "'{no}yzeroaxis', 'zero', '{no}zeroaxis', 'zlabel', \n\t'zrange', '{no}ztics', 'zmtics', "
    "'zdtics'";

// The same kind of list for show_command, also kept by hand. It differs from the set list because
// some rows can be shown but not set, such as version and variables.
const char showmess[] = "valid show options:  'action_table', 'all', 'angles', 'arrow', \n"
                        "\t'autoscale', 'border', 'boxwidth', 'clip', 'contour', 'data', \n"
                        "\t'dgrid3d', 'dummy', 'format', 'function', 'grid', 'hidden', 'key', \n"
                        "\t'label', 'logscale', 'mapping',  'offsets', 'output', 'plot', \n"
                        "\t'parametric', 'polar', 'rrange', 'samples', 'isosamples', 'view', \n"
                        "\t'size', 'terminal', 'tics', 'ticslevel', 'time', 'title', 'trange', \n"
                        "\t'urange', 'vrange', 'variables', 'version', \n"
                        "\t'xlabel', 'xrange', '{no}xtics', 'xmtics', 'xdtics', '{no}xzeroaxis',\n"
                        "\t'ylabel', 'yrange', '{no}ytics', 'ymtics', 'ydtics', '{no}yzeroaxis',\n"
                        " \t'zero', '{no}zeroaxis', 'zlabel', 'zrange', '{no}ztics',\n"
                        " \t'zmtics', 'zdtics'";

// An on/off option: the first form sets the flag, the "no" form clears it.
template <bool *flag>
void set_flag(int form) {
    *flag = form == 0;
    // The flag is a template argument, so each option gets a plain function without captures that
    // fits the table's set member. Nothing else is read, so the step past the keyword is the whole
    // parse.
    c_token++;
}

// Declared ahead because the row "all" needs its address, while its body reads the finished table.
void show_all();

// The commands take the first row that matches, so a new abbreviation must not also fit an earlier
// row. The position of a word in set_words is the form passed to set: 0 is the plain word and 1
// the "no" form, except in the rows for one axis's tics. Members left out are null: no set_words
// means set never reaches the row, no show_words means show does not, and no save means the row
// must stay out of save_order.
constexpr option_row rows[] = {
    // ---- the first group of set options ----
    // Arrows and labels are lists with parsers of their own (labels.cpp).
    {.name = "arrow",
     .set_words = {"ar$row", "noar$row"},
     .set =
         [](int form) {
             // set_arrow and set_noarrow begin at the token after the keyword, so the row steps
             // first. The parsers declared in option_parts.h begin on the keyword instead; mixing
             // the two conventions would skip or reread a token.
             c_token++;
             if (form == 0)
                 set_arrow();
             else
                 set_noarrow();
         },
     .show_words = {"ar$row"},
     .show = show_arrow_option,
     .report = [] { show_arrow(0); },
     .save = save_arrows},
    {.name = "autoscale",
     .set_words = {"au$toscale", "noau$toscale"},
     .set = [](int form) { set_autoscale(form == 0); },
     .show_words = {"au$toscale"},
     .report = show_autoscale,
     .save = save_autoscale},
    {.name = "border",
     .set_words = {"bor$der", "nobor$der"},
     .set = set_flag<&draw_border>,
     .show_words = {"bor$der"},
     .report = show_border,
     .save = [](FILE *fp) { fprintf(fp, "set %sborder\n", off_prefix(draw_border)); }},
    {.name = "boxwidth",
     .set_words = {"box$width"},
     .set = [](int) { set_boxwidth(); },
     .show_words = {"box$width"},
     .report = show_boxwidth,
     .save =
         [](FILE *fp) {
             // A negative width has no number to save and is written as the bare option; zero and
             // above are written as values.
             if (boxwidth < 0)
                 fputs("set boxwidth\n", fp);
             else
                 fprintf(fp, "set boxwidth %g\n", boxwidth);
         }},
    {.name = "clip",
     .set_words = {"c$lip", "noc$lip"},
     .set = [](int form) { set_clip(form == 0); },
     .show_words = {"c$lip"},
     .report = show_clip,
     .save =
         [](FILE *fp) {
             // The three flags are independent, so each gets a line of its own and loading
             // restores any combination.
             fprintf(fp, "set %sclip points\n", off_prefix(clip_points));
             fprintf(fp, "set %sclip one\n", off_prefix(clip_lines1));
             fprintf(fp, "set %sclip two\n", off_prefix(clip_lines2));
         }},
    {.name = "hidden3d",
     .set_words = {"hi$dden3d", "nohi$dden3d"},
     .set = set_flag<&hidden3d>,
     .show_words = {"hi$dden3d"},
     .report = show_hidden3d,
     .save = [](FILE *fp) { fprintf(fp, "set %shidden3d\n", off_prefix(hidden3d)); }},
    {.name = "clabel",
     .set_words = {"cla$bel", "nocla$bel"},
     .set = set_flag<&label_contours>,
     .show_words = {"cla$bel"},
     .report = show_label_contours,
     .save = [](FILE *fp) { fprintf(fp, "set %sclabel\n", off_prefix(label_contours)); }},
    {.name = "mapping",
     .set_words = {"ma$pping3d"},
     .set = [](int) { set_mapping(); },
     .show_words = {"ma$pping"},
     .report = show_mapping,
     // Shown, so saved too.
     .save =
         [](FILE *fp) {
             // Any value other than 1 or 2 is written as cartesian, so the line always holds a
             // word.
             fprintf(fp, "set mapping %s\n",
                     mapping3d == 1   ? "spherical"
                     : mapping3d == 2 ? "cylindrical"
                                      : "cartesian");
         }},
    {.name = "contour",
     .set_words = {"co$ntour", "noco$ntour"},
     .set =
         [](int form) {
             // set_contour steps past the keyword itself. The off form calls no parser, so it has
             // to do that step here, or the cursor would stay on "nocontour".
             if (form == 0) {
                 set_contour();
             } else {
                 draw_contour = 0;
                 c_token++;
             }
         },
     .show_words = {"co$ntour"},
     .report = show_contour,
     .save = save_contour},
    // Shown as part of the contour report.
    {.name = "cntrparam",
     .set_words = {"cntrp$aram"},
     .set = [](int) { set_cntrparam(); },
     .save = save_cntrparam},
    {.name = "data style",
     .set_words = {"da$ta"},
     .set = [](int) { set_style(&data_style); },
     .show_words = {"da$ta"},
     .show = show_data_option,
     .report = [] { show_style("data", data_style); },
     .save = [](FILE *fp) { fprintf(fp, "set data style %s\n", style_word(data_style)); }},
    {.name = "dgrid3d",
     .set_words = {"dg$rid3d", "nodg$rid3d"},
     .set =
         [](int form) {
             if (form == 0) {
                 set_dgrid3d();
             } else {
                 // Turning the option off clears the flag and nothing else, so the grid's other
                 // settings are left as they were.
                 dgrid3d = false;
                 c_token++;
             }
         },
     .show_words = {"dg$rid3d"},
     .report = show_dgrid3d,
     .save = save_dgrid3d},
    {.name = "dummy",
     .set_words = {"du$mmy"},
     .set = [](int) { set_dummy(); },
     .show_words = {"du$mmy"},
     .report = show_dummy,
     .save =
         [](FILE *fp) {
             // Both names go on one line whether or not they were changed, so loading replaces the
             // pair together.
             fprintf(fp, "set dummy %s,%s\n", dummy_var[0].c_str(), dummy_var[1].c_str());
         }},
    {.name = "format",
     .set_words = {"fo$rmat"},
     .set = [](int) { set_format(); },
     .show_words = {"fo$rmat"},
     .report = show_format,
     .save =
         [](FILE *fp) {
             // Each axis has its own format, so three lines name the axis. quoted is needed
             // because a format may itself hold quotes or backslashes.
             fprintf(fp, "set format x %s\n", quoted(xformat).c_str());
             fprintf(fp, "set format y %s\n", quoted(yformat).c_str());
             fprintf(fp, "set format z %s\n", quoted(zformat).c_str());
         }},
    // show lists the user functions when "style" does not follow.
    {.name = "function style",
     .set_words = {"fu$nction"},
     .set = [](int) { set_style(&func_style); },
     .show_words = {"fu$nctions"},
     .show = show_functions_option,
     .report = [] { show_style("functions", func_style); },
     .save = [](FILE *fp) { fprintf(fp, "set function style %s\n", style_word(func_style)); }},
    {.name = "label",
     .set_words = {"la$bel", "nola$bel"},
     .set =
         [](int form) {
             // As for arrow, both label parsers expect the keyword to be behind the cursor.
             c_token++;
             if (form == 0)
                 set_label();
             else
                 set_nolabel();
         },
     .show_words = {"la$bel"},
     .show = show_label_option,
     .report = [] { show_label(0); },
     .save = save_labels},
    {.name = "logscale",
     .set_words = {"lo$gscale", "nolo$gscale"},
     .set =
         [](int form) {
             // No step here: unlike the arrow and label parsers, both of these are entered on the
             // keyword and pass it themselves.
             if (form == 0)
                 set_logscale();
             else
                 set_nologscale();
         },
     .show_words = {"lo$gscale"},
     .report = show_logscale,
     .save = save_logscale},
    {.name = "offsets",
     .set_words = {"of$fsets"},
     .set = [](int) { set_offsets(); },
     .show_words = {"of$fsets"},
     .report = show_offsets,
     .save = [](FILE *fp) { fprintf(fp, "set offsets %g, %g, %g, %g\n", loff, roff, toff, boff); }},

    // ---- the second group ----
    // The output file belongs to the terminal layer, which parses the option.
    {.name = "output",
     .set_words = {"o$utput"},
     .set =
         [](int) {
             // set_output_cmd starts after the keyword, so the step belongs to the row.
             c_token++;
             set_output_cmd();
         },
     .show_words = {"o$utput"},
     .report = show_output,
     .save = save_output},
    {.name = "title",
     .set_words = {"tit$le"},
     .set = [](int) { set_xyzlabel(&title, &title_xoffset, &title_yoffset); },
     .show_words = {"tit$le"},
     .report = show_title,
     .save = [](FILE *fp) { save_xyzlabel(fp, "title", title, title_xoffset, title_yoffset); }},
    {.name = "xlabel",
     .set_words = {"xl$abel"},
     .set = [](int) { set_xyzlabel(&xlabel, &xlabel_xoffset, &xlabel_yoffset); },
     .show_words = {"xl$abel"},
     .report = show_xlabel,
     .save = [](FILE *fp) { save_xyzlabel(fp, "xlabel", xlabel, xlabel_xoffset, xlabel_yoffset); }},
    {.name = "ylabel",
     .set_words = {"yl$abel"},
     .set = [](int) { set_xyzlabel(&ylabel, &ylabel_xoffset, &ylabel_yoffset); },
     .show_words = {"yl$abel"},
     .report = show_ylabel,
     .save = [](FILE *fp) { save_xyzlabel(fp, "ylabel", ylabel, ylabel_xoffset, ylabel_yoffset); }},
    {.name = "zlabel",
     .set_words = {"zl$abel"},
     .set = [](int) { set_xyzlabel(&zlabel, &zlabel_xoffset, &zlabel_yoffset); },
     .show_words = {"zl$abel"},
     .report = show_zlabel,
     .save = [](FILE *fp) { save_xyzlabel(fp, "zlabel", zlabel, zlabel_xoffset, zlabel_yoffset); }},
    {.name = "xzeroaxis",
     .set_words = {"xzero$axis", "noxzero$axis"},
     .set = set_flag<&xzeroaxis>,
     .show_words = {"xzero$axis"},
     .report = show_xzeroaxis,
     .save = [](FILE *fp) { fprintf(fp, "set %sxzeroaxis\n", off_prefix(xzeroaxis)); }},
    {.name = "yzeroaxis",
     .set_words = {"yzero$axis", "noyzero$axis"},
     .set = set_flag<&yzeroaxis>,
     .show_words = {"yzero$axis"},
     .report = show_yzeroaxis,
     .save = [](FILE *fp) { fprintf(fp, "set %syzeroaxis\n", off_prefix(yzeroaxis)); }},
    // Both axes at once; saved by the two rows above.
    {.name = "zeroaxis",
     .set_words = {"zeroa$xis", "nozero$axis"},
     .set =
         [](int form) {
             // The comparison binds tighter than the assignments, so both flags receive the same
             // value: true for form 0 and false for form 1.
             xzeroaxis = yzeroaxis = form == 0;
             c_token++;
         },
     .show_words = {"zeroa$xis"},
     .report =
         [] {
             // Having no flag of its own, the option is reported through the reports of the two
             // axes.
             show_xzeroaxis();
             show_yzeroaxis();
         }},
    {.name = "parametric",
     .set_words = {"par$ametric", "nopar$ametric"},
     .set = [](int form) { set_parametric(form == 0); },
     .show_words = {"par$ametric"},
     .report = show_parametric,
     .save = save_parametric},
    {.name = "polar",
     .set_words = {"pol$ar", "nopo$lar"},
     .set = [](int form) { set_polar(form == 0); },
     .show_words = {"pol$ar"},
     .report = show_polar,
     .save = [](FILE *fp) { fprintf(fp, "set %spolar\n", off_prefix(polar)); }},
    {.name = "angles",
     .set_words = {"an$gles"},
     .set = [](int) { set_angles(); },
     .show_words = {"an$gles"},
     .report = show_angles,
     .save =
         [](FILE *fp) {
             // Only 1 stands for degrees; any other value is saved as radians.
             fprintf(fp, "set angles %s\n", angles_format == 1 ? "degrees" : "radians");
         }},
    {.name = "grid",
     .set_words = {"g$rid", "nog$rid"},
     .set = set_flag<&grid>,
     .show_words = {"g$rid"},
     .report = show_grid,
     .save = [](FILE *fp) { fprintf(fp, "set %sgrid\n", off_prefix(grid)); }},
    {.name = "surface",
     .set_words = {"su$rface", "nosu$rface"},
     .set = set_flag<&draw_surface>,
     .show_words = {"su$rface"},
     .report = show_surface,
     .save = [](FILE *fp) { fprintf(fp, "set %ssurface\n", off_prefix(draw_surface)); }},
    {.name = "key",
     .set_words = {"k$ey", "nok$ey"},
     .set =
         [](int form) {
             // Turning the key on goes through set_key, which may read more of the command. Off is
             // just key at 0, and the step past the word.
             if (form == 0) {
                 set_key();
             } else {
                 key = 0;
                 c_token++;
             }
         },
     .show_words = {"k$ey"},
     .report = show_key,
     .save = save_key},
    {.name = "tics",
     .set_words = {"tic$s"},
     .set = [](int) { set_tics(); },
     .show_words = {"ti$cs"},
     .report = [] { show_tics(true, true, true); },
     .save = [](FILE *fp) { fprintf(fp, "set tics %s\n", tic_in ? "in" : "out"); }},
    // One axis's tics: month names, day names, given or computed, off (TICS_MONTHS ...).
    {.name = "xtics",
     .set_words = {"xmt$ics", "xdt$ics", "xt$ics", "noxt$ics"},
     .set = [](int form) { set_axis_tics(form, xtics, xticdef); },
     .show_words = {"xti$cs"},
     .report = [] { show_tics(true, false, false); },
     .save = [](FILE *fp) { save_tics(fp, xtics, 'x', xticdef); }},
    {.name = "ytics",
     .set_words = {"ymt$ics", "ydt$ics", "yt$ics", "noyt$ics"},
     .set = [](int form) { set_axis_tics(form, ytics, yticdef); },
     .show_words = {"yti$cs"},
     .report = [] { show_tics(false, true, false); },
     .save = [](FILE *fp) { save_tics(fp, ytics, 'y', yticdef); }},
    {.name = "ztics",
     .set_words = {"zmt$ics", "zdt$ics", "zt$ics", "nozt$ics"},
     .set = [](int form) { set_axis_tics(form, ztics, zticdef); },
     .show_words = {"zti$cs"},
     .report = [] { show_tics(false, false, true); },
     .save = [](FILE *fp) { save_tics(fp, ztics, 'z', zticdef); }},
    // Shown as part of the tics report.
    {.name = "ticslevel",
     .set_words = {"ticsl$evel"},
     .set = [](int) { set_ticslevel(); },
     .save = [](FILE *fp) { fprintf(fp, "set ticslevel %g\n", ticslevel); }},

    // ---- the third group ----
    {.name = "samples",
     .set_words = {"sa$mples"},
     .set = [](int) { set_samples(); },
     .show_words = {"sa$mples"},
     .report = show_samples,
     .save = [](FILE *fp) { fprintf(fp, "set samples %d, %d\n", samples_1, samples_2); }},
    {.name = "isosamples",
     .set_words = {"isosa$mples"},
     .set = [](int) { set_isosamples(); },
     .show_words = {"isosa$mples"},
     .report = show_isosamples,
     .save =
         [](FILE *fp) { fprintf(fp, "set isosamples %d, %d\n", iso_samples_1, iso_samples_2); }},
    {.name = "size",
     .set_words = {"si$ze"},
     .set = [](int) { set_size(); },
     .show_words = {"si$ze"},
     .report = show_size,
     .save = [](FILE *fp) { fprintf(fp, "set size %g,%g\n", xsize, ysize); }},
    // The terminal layer parses the name and the driver's options.
    {.name = "terminal",
     .set_words = {"t$erminal"},
     .set =
         [](int) {
             // set_terminal_cmd, like the output parser, begins after the keyword.
             c_token++;
             set_terminal_cmd();
         },
     .show_words = {"t$erminal"},
     .report = show_term,
     .save =
         [](FILE *fp) {
             // The name comes first and the driver's options follow as one text. This line leads
             // the saved file, through its place in save_order.
             fprintf(fp, "set terminal %s %s\n", current_term().name, term_options.c_str());
         }},
    {.name = "time",
     .set_words = {"tim$e", "not$ime"},
     .set =
         [](int form) {
             // The plain form may carry arguments, so it has a parser that also passes the
             // keyword; the off form does both jobs here.
             if (form == 0) {
                 set_time();
             } else {
                 timedate = false;
                 c_token++;
             }
         },
     .show_words = {"tim$e"},
     .report = show_time,
     .save = save_time},
    {.name = "rrange",
     .set_words = {"rr$ange"},
     .set = [](int) { set_range(rmin, rmax, autoscale_r); },
     .show_words = {"rr$ange"},
     .report = [] { show_range('r', rmin, rmax); },
     .save = [](FILE *fp) { fprintf(fp, "set rrange [%g : %g]\n", rmin, rmax); }},
    {.name = "trange",
     .set_words = {"tr$ange"},
     .set = [](int) { set_range(tmin, tmax, autoscale_t); },
     .show_words = {"tr$ange"},
     .report = [] { show_range('t', tmin, tmax); },
     .save = [](FILE *fp) { fprintf(fp, "set trange [%g : %g]\n", tmin, tmax); }},
    {.name = "urange",
     .set_words = {"ur$ange"},
     .set = [](int) { set_range(umin, umax, autoscale_u); },
     .show_words = {"ur$ange"},
     .report = [] { show_range('u', umin, umax); },
     .save = [](FILE *fp) { fprintf(fp, "set urange [%g : %g]\n", umin, umax); }},
    {.name = "vrange",
     .set_words = {"vr$ange"},
     .set = [](int) { set_range(vmin, vmax, autoscale_v); },
     .show_words = {"vr$ange"},
     .report = [] { show_range('v', vmin, vmax); },
     .save = [](FILE *fp) { fprintf(fp, "set vrange [%g : %g]\n", vmin, vmax); }},
    {.name = "xrange",
     .set_words = {"xr$ange"},
     .set = [](int) { set_range(xmin, xmax, autoscale_x); },
     .show_words = {"xr$ange"},
     .report = [] { show_range('x', xmin, xmax); },
     .save = [](FILE *fp) { fprintf(fp, "set xrange [%g : %g]\n", xmin, xmax); }},
    {.name = "yrange",
     .set_words = {"yr$ange"},
     .set = [](int) { set_range(ymin, ymax, autoscale_y); },
     .show_words = {"yr$ange"},
     .report = [] { show_range('y', ymin, ymax); },
     .save = [](FILE *fp) { fprintf(fp, "set yrange [%g : %g]\n", ymin, ymax); }},
    {.name = "zrange",
     .set_words = {"zr$ange"},
     .set = [](int) { set_range(zmin, zmax, autoscale_z); },
     .show_words = {"zr$ange"},
     .report = [] { show_range('z', zmin, zmax); },
     .save = [](FILE *fp) { fprintf(fp, "set zrange [%g : %g]\n", zmin, zmax); }},
    {.name = "view",
     .set_words = {"vi$ew"},
     .set = [](int) { set_view(); },
     .show_words = {"vi$ew"},
     .report = show_view,
     .save =
         [](FILE *fp) {
             // The order is the x rotation, the z rotation, the scale and the z scale. The values
             // carry no names in the line, so their order is all that tells them apart.
             fprintf(fp, "set view %g, %g, %g, %g\n", surface_rot_x, surface_rot_z, surface_scale,
                     surface_zscale);
         }},
    {.name = "zero",
     .set_words = {"z$ero"},
     .set = [](int) { set_zero(); },
     .show_words = {"z$ero"},
     .report = show_zero,
     .save = [](FILE *fp) { fprintf(fp, "set zero %g\n", zero); }},

    // ---- reports that are not settings ----
    // Compiles the rest of the command and writes its own leading newline.
    {.name = "action_table",
     .show_words = {"ac$tion_table", "at"},
     .show =
         [] {
             // This uses show instead of report because it has to read tokens after the keyword.
             // show_command prints no leading newline and takes no step for such a row.
             c_token++;
             show_at();
         }},
    {.name = "plot", .show_words = {"p$lot"}, .report = show_plot},
    {.name = "variables", .show_words = {"v$ariables"}, .report = show_variables},
    {.name = "version", .show_words = {"ve$rsion"}, .report = show_version},
    {.name = "all", .show_words = {"a$ll"}, .report = show_all},
    // Reached by "show functions" through the function style row; listed here for show all.
    {.name = "functions", .report = show_functions},
};

// The index of the row of that name; a name without a row stops the build.
consteval int row(std::string_view name) {
    // Runs while compiling, so save_order and show_all_order hold plain indexes and rows can be
    // moved or inserted without renumbering. The names compared are the name members, not the
    // abbreviations: "data style" finds its row and "data" does not.
    for (size_t i = 0; i < std::size(rows); i++)
        if (name == rows[i].name) return static_cast<int>(i);
    // A throw cannot be part of a constant evaluation, so reaching it is a compile error at the
    // place where the name was written.
    throw "no option of that name";
}

// The order of the saved lines. Loading depends on it: a range line clears its autoscale
// flag, polar moves the x or t range, and parametric renames the dummies, so these come
// before what they would undo.
constexpr int save_order[] = {
    row("terminal"),   row("output"),         row("clip"),
    row("border"),     row("boxwidth"),       row("dummy"),
    row("format"),     row("grid"),           row("key"),
    row("label"),      row("arrow"),          row("logscale"),
    row("offsets"),    row("polar"),          row("angles"),
    row("parametric"), row("view"),           row("samples"),
    row("isosamples"), row("surface"),        row("contour"),
    row("clabel"),     row("hidden3d"),       row("cntrparam"),
    row("mapping"),    row("dgrid3d"),        row("size"),
    row("data style"), row("function style"), row("xzeroaxis"),
    row("yzeroaxis"),  row("tics"),           row("ticslevel"),
    row("xtics"),      row("ytics"),          row("ztics"),
    row("title"),      row("time"),           row("rrange"),
    row("trange"),     row("urange"),         row("vrange"),
    row("xlabel"),     row("xrange"),         row("ylabel"),
    row("yrange"),     row("zlabel"),         row("zrange"),
    row("autoscale"),  row("zero"),
};

}  // namespace

// Checked by the unit tests rather than at build time: a sanitizer build may not fold the
// comparison of a function's address with null into a constant.
bool each_writer_saved_once() {
    // For each row, counts its places in save_order and compares that with 1 if it has a writer or
    // 0 if it has none. Too few places would lose a setting from the saved file, and two would
    // write it twice. A place without a writer would make save_set_all call a null pointer, since
    // it does not test for one.
    for (size_t i = 0; i < std::size(rows); i++) {
        int places = 0;
        // Each comparison adds 0 or 1, so places ends as the number of entries for row i. For
        // "zeroaxis", which has no writer, it must stay 0.
        for (int r : save_order) places += r == static_cast<int>(i);
        if (places != (rows[i].save ? 1 : 0)) return false;
    }
    return true;
}

namespace {

// These are functions, not values, because the answer depends on the last plot at the time of the
// report, while the table that points to them is constant.
bool parametric_2d() { return parametric && !is_3d_plot; }
bool parametric_3d() { return parametric && is_3d_plot; }

// The order of "show all"; a parametric range is shown for the kind of the last plot only.
struct report_step {
    // An index into rows, made by row().
    int row;
    // Null means the step is reported unconditionally.
    bool (*when)() = nullptr;
};

// Every row named here needs a report, as show_all calls it without a test; cntrparam and
// ticslevel have none and are covered by the contour and tics reports. "all" must stay out, since
// its report is show_all itself and the call would never end. The order differs from rows and from
// save_order because it affects only how the listing reads, so steps can be moved freely.
constexpr report_step show_all_order[] = {
    {row("version")},
    {row("autoscale")},
    {row("border")},
    {row("boxwidth")},
    {row("clip")},
    {row("contour")},
    {row("dgrid3d")},
    {row("mapping")},
    {row("dummy")},
    {row("format")},
    {row("data style")},
    {row("function style")},
    {row("grid")},
    {row("label")},
    {row("arrow")},
    {row("key")},
    {row("logscale")},
    {row("offsets")},
    {row("output")},
    {row("parametric")},
    {row("polar")},
    {row("angles")},
    {row("samples")},
    {row("isosamples")},
    {row("view")},
    {row("surface")},
    {row("hidden3d")},
    {row("size")},
    {row("terminal")},
    {row("tics")},
    {row("time")},
    {row("urange"), parametric_3d},
    {row("vrange"), parametric_3d},
    {row("trange"), parametric_2d},
    {row("rrange")},
    {row("xrange")},
    {row("yrange")},
    {row("zrange")},
    {row("title")},
    {row("xlabel")},
    {row("ylabel")},
    {row("zlabel")},
    {row("zero")},
    {row("plot")},
    {row("variables")},
    {row("functions")},
};

void show_all() {
    // The condition is asked as the listing reaches the step. In parametric mode after a 3D plot
    // urange and vrange appear and trange does not; after a 2D plot it is the reverse; without
    // parametric mode none of the three is listed. rows[...].report is called directly, so the
    // rows' show members, which read tokens, are not used here.
    for (const report_step &s : show_all_order)
        if (!s.when || s.when()) rows[s.row].report();
}

// A template on the length so that one function serves set_words and show_words, whatever room
// each array has.
template <size_t N>
bool matches(const std::array<const char *, N> &words, int *form) {
    // Unused places at the end of the array are null, so the first null ends the search. The words
    // of a row must therefore be filled from the front; a gap would hide those after it.
    for (size_t i = 0; i < N && words[i]; i++)
        if (almost_equals(c_token, words[i])) {
            *form = static_cast<int>(i);
            return true;
        }
    // Without a match *form is left as it was, so a caller may read it only after true.
    return false;
}

}  // namespace

// The span refers to the constant table, which lives as long as the program, so callers may keep
// it. They get the rows in table order, not in the order of saving or showing.
std::span<const option_row> option_rows() { return rows; }

void set_command() {
    // The cursor moves from the command word to the option word, where matches tests it. It is not
    // moved between rows, so every row is tried on the same token.
    c_token++;
    int form;
    for (const option_row &r : rows)
        if (matches(r.set_words, &form)) {
            // The row's function owns the rest: it passes the keyword, reads the arguments and
            // stores the values. For "set noxtics" the form is 3, which set_axis_tics receives as
            // TICS_OFF; for "set xtics" it is 2, TICS_GIVEN. The order of that row's words must
            // therefore follow the enum.
            r.set(form);
            return;
        }
    // Reached when no row accepts the word, with the cursor still on it so that the message points
    // there.
    int_error(setmess, c_token);
}

void show_command() {
    c_token++;
    // The row is kept in a pointer because the work after the loop is shared: both kinds of row
    // end with the same newline and flag. form is filled by matches but has no use for show.
    const option_row *found = nullptr;
    int form;
    for (const option_row &r : rows)
        if (matches(r.show_words, &form)) {
            found = &r;
            break;
        }
    // found is used without a further test below, so this too depends on int_error not returning.
    if (!found) int_error(showmess, c_token);
    // show takes precedence over report. Rows such as arrow and label have both: show reads what
    // follows the keyword, perhaps a single tag, while report lists everything and is there for
    // "show all".
    if (found->show) {
        found->show();
    } else {
        fputs("\n", stderr);
        found->report();
        // Reports read no tokens, so the keyword is passed here on their behalf. A row's show has
        // already moved the cursor itself, and a second step would skip a token of the next
        // command.
        c_token++;
    }
    fputs("\n", stderr);
    // Cleared after either path, since both may have written text to the screen; an unknown word
    // leaves through int_error before this.
    screen_ok = false;
}

void save_set_all(FILE *fp) {
    // There is no test for a null writer: the entries of save_order must all have one, which
    // each_writer_saved_once checks. Every option is written, changed or not, so loading the
    // result does not depend on the settings in force before it.
    for (int r : save_order) rows[r].save(fp);
}
