// The save command: the settings, functions and variables written as a script of commands
// that load reads back into the same state.
#include "settings/save.h"

#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "core/atomic_file.h"
#include "core/helpers.h"
#include "core/settings.h"
#include "core/util.h"
#include "expr/eval.h"
#include "expr/internal.h"
#include "settings/option_parts.h"
#include "term/term.h"

namespace {

// The dispatcher has left the cursor on the file name. The old file stays whole until the
// new one is complete: a script cut short by a full disk would load back as another session.
struct save_file {
    atomic_file file;
    FILE *get() const { return file.stream(); }
};

void take(save_file &f, const std::string &path) {
    errno = 0;
    if (!f.file.open(path)) os_error("Cannot open save file", c_token);
}

void finish(save_file &f) {
    if (!f.file.commit()) os_error("Error writing save file", c_token);
}

}  // namespace

// The literal 2147483648 overflows the scanner's integers, so the smallest int is written as
// an expression that gives it.
std::string saved_int(int v) {
    return v == INT32_MIN ? std::string("-2147483647-1") : std::to_string(v);
}

namespace {

void write_functions(FILE *fp) {
    for (const udf_entry *f = first_udf; f; f = f->next)
        if (f->has_text) fprintf(fp, "%s\n", f->text.c_str());
}

void write_variables(FILE *fp) {
    // The first entry is the built-in pi.
    for (const udv_entry *v = first_udv ? first_udv->next : nullptr; v; v = v->next) {
        if (v->is_undefined) continue;
        fprintf(fp, "%s = ", v->name.c_str());
        disp_value(fp, &v->value);
        fputc('\n', fp);
    }
}

// The shortest form (of at least the six digits of %g) that reads back as v: show derives
// the end of a series from its start and step, which must come back exactly.
std::string exact_real(double v) {
    for (int digits = 6; digits < 17; digits++) {
        std::string text = strprintf("%.*g", digits, v);
        if (std::strtod(text.c_str(), nullptr) == v) return text;
    }
    return strprintf("%.17g", v);
}

void save_levels(FILE *fp) {
    fputs("set cntrparam levels ", fp);
    switch (levels_kind) {
    case 1: {
        // Loading truncates (end - start) / increment to get the count back; an end half a
        // step beyond the last level survives rounding in the printed numbers, where the
        // last level itself would often come back one short.
        double steps = contour_levels + (contour_levels < 0 ? -0.5 : 0.5);
        double end = levels_list[0] + levels_list[1] * steps;
        // The count as loading will compute it from the printed numbers. Where an end gives
        // it back no longer (one beyond the evaluator's limit would even load as "undefined
        // value", one far from the start loses the step in rounding), the count is set
        // first and the series keeps it.
        const std::string a = exact_real(levels_list[0]), b = exact_real(levels_list[1]),
                          e = strprintf("%g", end);
        const double start = std::strtod(a.c_str(), nullptr),
                     incr = std::strtod(b.c_str(), nullptr);
        const double back = std::trunc((std::strtod(e.c_str(), nullptr) - start) / incr);
        if (!(std::fabs(end) <= RESULT_LIMIT) || back != double(contour_levels)) {
            fprintf(fp, "auto %s\n", saved_int(contour_levels).c_str());
            fprintf(fp, "set cntrparam levels incremental %s,%s\n", a.c_str(), b.c_str());
            break;
        }
        fprintf(fp, "incremental %s,%s,%s\n", a.c_str(), b.c_str(), e.c_str());
        break;
    }
    case 2: {
        fputs("discrete ", fp);
        int n = contour_levels < MAX_DISCRETE_LEVELS ? contour_levels : MAX_DISCRETE_LEVELS;
        for (int i = 0; i < n; i++) fprintf(fp, i == 0 ? "%g" : ",%g ", levels_list[i]);
        fputs("\n", fp);
        break;
    }
    default: fprintf(fp, "auto %s\n", saved_int(contour_levels).c_str()); break;
    }
}

}  // namespace

// A string of the command language has no escapes, so the quote character is chosen by the
// text: double quotes unless the text holds one. A text holding both kinds cannot be written
// as one string; its double quotes become single quotes so that the script still loads.
std::string quoted(const std::string &text) {
    bool has_double = text.find('"') != std::string::npos;
    bool has_single = text.find('\'') != std::string::npos;
    if (has_double && !has_single) return "'" + text + "'";
    std::string body = text;
    if (has_double)
        for (char &c : body)
            if (c == '"') c = '\'';
    return "\"" + body + "\"";
}

void save_tics(FILE *fp, bool on, char letter, const tic_definition &def) {
    if (!on) {
        fprintf(fp, "set no%ctics\n", letter);
        return;
    }
    fprintf(fp, "set %ctics", letter);
    switch (def.kind) {
    case TIC_SERIES:
        if (def.end == SCALE_LIMIT)
            fprintf(fp, " %g,%g", def.start, def.increment);
        else
            fprintf(fp, " %g,%g,%g", def.start, def.increment, def.end);
        fputs("\n", fp);
        break;
    case TIC_USER:
        fputs(" (", fp);
        for (const tic_mark *m = def.first_mark.get(); m; m = m->next.get()) {
            if (m->label) fprintf(fp, "%s ", quoted(*m->label).c_str());
            fprintf(fp, m->next ? "%g, " : "%g", m->position);
        }
        fputs(")\n", fp);
        break;
    case TIC_MONTH: fprintf(fp, "\nset %cmtics\n", letter); break;
    case TIC_DAY: fprintf(fp, "\nset %cdtics\n", letter); break;
    default: fputs("\n", fp); break;
    }
}

void save_output(FILE *fp) {
    if (outstr.empty() || outstr == "STDOUT") {
        fputs("set output \n", fp);
        return;
    }
    // outstr is the file name between single quotes; a name that itself holds a single
    // quote is requoted so that the line reads back as one string.
    std::string name = outstr;
    if (name.size() >= 2 && name.front() == '\'' && name.back() == '\'')
        name = name.substr(1, name.size() - 2);
    if (name.find('\'') == std::string::npos)
        fprintf(fp, "set output %s\n", outstr.c_str());
    else
        fprintf(fp, "set output %s\n", quoted(name).c_str());
}

void save_key(FILE *fp) {
    switch (key) {
    case 0: fputs("set nokey\n", fp); break;
    case 1: fprintf(fp, "set key %g,%g,%g\n", key_x, key_y, key_z); break;
    default: fputs("set key\n", fp); break;
    }
}

void save_labels(FILE *fp) {
    fputs("set nolabel\n", fp);
    for (const user_label *l = first_label.get(); l; l = l->next.get())
        fprintf(fp, "set label %d %s at %g,%g,%g %s\n", l->tag, quoted(l->text).c_str(), l->x, l->y,
                l->z, justification_word(l->justification));
}

void save_arrows(FILE *fp) {
    fputs("set noarrow\n", fp);
    for (const user_arrow *a = first_arrow.get(); a; a = a->next.get())
        fprintf(fp, "set arrow %d from %g,%g,%g to %g,%g,%g%s\n", a->tag, a->sx, a->sy, a->sz,
                a->ex, a->ey, a->ez, a->head ? "" : " nohead");
}

void save_logscale(FILE *fp) {
    fputs("set nologscale\n", fp);
    if (is_log_x) fprintf(fp, "set logscale x %g\n", base_log_x);
    if (is_log_y) fprintf(fp, "set logscale y %g\n", base_log_y);
    if (is_log_z) fprintf(fp, "set logscale z %g\n", base_log_z);
}

void save_contour(FILE *fp) {
    fprintf(fp, "set %scontour", off_prefix(draw_contour != 0));
    switch (draw_contour) {
    case 0: fputs("\n", fp); break;
    case 1: fputs(" base\n", fp); break;
    case 2: fputs(" surface\n", fp); break;
    default: fputs(" both\n", fp); break;
    }
}

void save_cntrparam(FILE *fp) {
    fprintf(fp, "set cntrparam order %d\n", contour_order);
    fputs("set cntrparam ", fp);
    switch (contour_kind) {
    case 0: fputs("linear\n", fp); break;
    case 1: fputs("cubicspline\n", fp); break;
    default: fputs("bspline\n", fp); break;
    }
    save_levels(fp);
    fprintf(fp, "set cntrparam points %d\n", contour_pts);
}

// The data mapping and the gridding are shown, so they are saved too.
void save_dgrid3d(FILE *fp) {
    fprintf(fp, "set dgrid3d %s,%s,%s\n", saved_int(dgrid3d_row_fineness).c_str(),
            saved_int(dgrid3d_col_fineness).c_str(), saved_int(dgrid3d_norm_value).c_str());
    if (!dgrid3d) fputs("set nodgrid3d\n", fp);
}

void save_xyzlabel(FILE *fp, const char *name, const std::string &text, int xoff, int yoff) {
    fprintf(fp, "set %s %s %s,%s\n", name, quoted(text).c_str(), saved_int(xoff).c_str(),
            saved_int(yoff).c_str());
}

// Switching parametric mode renames the dummies, which undoes the saved dummy line when the
// loading session was in the other mode; it is repeated unless the names are the ones the
// switch gives anyway.
void save_parametric(FILE *fp) {
    fprintf(fp, "set %sparametric\n", off_prefix(parametric));
    bool switch_names = parametric ? dummy_var[0] == "t" && dummy_var[1] == "y"
                                   : dummy_var[0] == "x" && dummy_var[1] == "y";
    if (!switch_names) fprintf(fp, "set dummy %s,%s\n", dummy_var[0].c_str(), dummy_var[1].c_str());
}

// The offsets are shown even when the stamp is off, and notime keeps them.
void save_time(FILE *fp) {
    fprintf(fp, "set time %s,%s\n", saved_int(time_xoffset).c_str(),
            saved_int(time_yoffset).c_str());
    if (!timedate) fputs("set notime\n", fp);
}

// Written after the ranges, whose lines clear the flags.
void save_autoscale(FILE *fp) {
    fprintf(fp, "set %sautoscale r\n", off_prefix(autoscale_r));
    fprintf(fp, "set %sautoscale t\n", off_prefix(autoscale_t));
    fprintf(fp, "set %sautoscale u\n", off_prefix(autoscale_u));
    fprintf(fp, "set %sautoscale v\n", off_prefix(autoscale_v));
    if (autoscale_x == autoscale_y) {
        fprintf(fp, "set %sautoscale xy\n", off_prefix(autoscale_x));
    } else {
        // One line cannot set one flag and clear the other.
        fprintf(fp, "set %sautoscale x\n", off_prefix(autoscale_x));
        fprintf(fp, "set %sautoscale y\n", off_prefix(autoscale_y));
    }
    fprintf(fp, "set %sautoscale z\n", off_prefix(autoscale_z));
}

void save_functions(const std::string &path) {
    save_file f;
    take(f, path);
    write_functions(f.get());
    finish(f);
}

void save_variables(const std::string &path) {
    save_file f;
    take(f, path);
    write_variables(f.get());
    finish(f);
}

void save_set(const std::string &path) {
    save_file f;
    take(f, path);
    save_set_all(f.get());
    finish(f);
}

void save_all(const std::string &path) {
    save_file f;
    take(f, path);
    save_set_all(f.get());
    // Variables before functions: compiling a function creates the variables it mentions,
    // so the other order would put those first and change the order of the list.
    write_variables(f.get());
    write_functions(f.get());
    fprintf(f.get(), "%s\n", replot_line.c_str());
    finish(f);
}
