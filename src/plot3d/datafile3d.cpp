// Text data files of 3D plots: the item options, the reader that turns blocks of lines into
// iso-curves (one surface per block ended by a double blank line), and the finishing of each
// surface (regridding, column curves).
#include "plot3d/datafile3d.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>

#include "core/helpers.h"
#include "core/memory_guard.h"
#include "core/util.h"
#include "expr/internal.h"
#include "plot2d/datafile.h"
#include "plot3d/binary.h"
#include "plot3d/plot3d.h"

bool more_data_fp = false;

namespace {

constexpr int MAX_3D_COLUMNS = 3;

// Reader state kept between the surfaces of one file.
file_ptr data_fp;
line_reader data_lines;
std::string data_name;
bool just_opened = false;
long file_line = 0;
// What the file's surfaces hold: the blocks of an endless stream add up to no end, and are
// counted so that they stop while there is room left.
std::optional<growth_guard> data_guard;
// The command line that opened the file: only its own item continues it.
std::string opened_line;
int opened_token = -1;
// The column choice.
int x_col = 1, y_col = 2, z_col = 3;
bool only_z = false;
bool have_format = false;
int data_index = -1;
data_format format;

void close_data() {
    data_lines.reset(nullptr);
    data_fp.reset();
    more_data_fp = false;
}

int column_number() {
    int t = c_token;
    int n = int_expression("column numbers must be positive");
    if (n < 1) int_error("column numbers must be positive", t);
    return n;
}

void parse_options(surface_plot *this_plot) {
    close_data();
    const int name_token = c_token;
    data_name = data_file_path(token_unquoted(c_token));
    this_plot->kind = kind_data_3d;
    this_plot->is_grid = true;
    {
        std::error_code ec;
        if (std::filesystem::is_directory(data_name, ec)) {
            errno = EISDIR;
            os_error("can't open data file", name_token);
        }
    }
    errno = 0;
    data_fp.reset(std::fopen(data_name.c_str(), "r"));
    if (!data_fp) os_error("can't open data file", name_token);
    c_token++;
    just_opened = true;
    data_guard.emplace("data file");
    file_line = 0;
    x_col = 1;
    y_col = 2;
    z_col = 3;
    only_z = false;
    have_format = false;
    data_index = -1;

    if (almost_equals(c_token, "i$ndex")) {
        c_token++;
        int t = c_token;
        int k = int_expression("index must be a block number of 0 or more");
        if (k < 0) int_error("index must be a block number of 0 or more", t);
        data_index = k;
    }

    bool using_columns = false;
    bool two_columns = false;
    if (almost_equals(c_token, "u$sing")) {
        c_token++;
        if (!END_OF_COMMAND() && !isstring(c_token)) {
            using_columns = true;
            int a = column_number();
            if (!equals(c_token, ":")) {
                only_z = true;
                z_col = a;
            } else {
                c_token++;
                int b = column_number();
                if (!equals(c_token, ":")) {
                    if (mapping3d == 0) int_error("Must specify 1 or 3 columns", c_token);
                    x_col = a;
                    y_col = b;
                    z_col = b;
                    two_columns = true;
                } else {
                    c_token++;
                    int c = column_number();
                    if (equals(c_token, ":")) int_error("Must specify 1 or 3 columns", c_token);
                    x_col = a;
                    y_col = b;
                    z_col = c;
                }
            }
            // Two columns (only under a mapping) repeat y as z, which is never read: there
            // only x and y must differ, or the form could never be used.
            bool distinct =
                two_columns ? x_col != y_col : x_col != y_col && x_col != z_col && y_col != z_col;
            if (!only_z && !distinct) int_error("Columns must be distinct", c_token);
        }
        if (!END_OF_COMMAND() && isstring(c_token)) {
            std::string why;
            if (!check_data_format(token_unquoted(c_token), MAX_3D_COLUMNS, &format, &why))
                int_error(why, c_token);
            have_format = true;
            c_token++;
        }
    }
    if (!using_columns) {
        if (parametric) {
            x_col = 1;
            y_col = 2;
            z_col = 3;
        } else {
            only_z = true;
            z_col = 1;
        }
    }
    if (mapping3d != 0 && only_z)
        int_error("Two or three columns for spherical/cylindrical coords.", c_token);

    opened_line.assign(input_line);
    opened_token = name_token;
}

// Reads the used columns of a line the way a built "%f"/"%*f" format would: fields in
// order (separated by white space or a comma), stopping at the first that is no number. A
// missing value (an empty field, "nan", "?", ...) is read as NaN and sets *missing. Values
// come back in column order.
int scan_columns(std::string_view line, const int *cols, int ncols, double *out, bool *missing) {
    const int last = *std::max_element(cols, cols + ncols);
    const char *const end = line.data() + line.size();  // a NUL follows the line
    field_walker fields(line.data(), end);
    int stored = 0;
    const char *start;
    for (int field = 1; field <= last && fields.next(&start); field++) {
        const char *stop = fields.field_end(start);
        double v;
        if (is_missing_field(std::string_view(start, size_t(stop - start)))) {
            v = NAN;
            if (std::find(cols, cols + ncols, field) != cols + ncols) *missing = true;
        } else {
            const char *num_end = nullptr;
            v = scan_number(start, stop, &num_end);
            if (num_end == start) break;
            stop = num_end;
        }
        fields.finish(stop);
        if (std::find(cols, cols + ncols, field) != cols + ncols) out[stored++] = v;
    }
    return stored;
}

[[noreturn]] void bad_data(int line) { int_error(strprintf("bad data on line %d", line), c_token); }

struct axis_ref {
    bool *autoscale;
    double *lo, *hi;
    bool is_log;
    double log_base_log;
    const char *log_message;
};

axis_ref axis_of(int axis) {
    switch (axis) {
    case AXIS_3D_X:
        return {&autoscale_lx, &xmin,          &xmax,
                is_log_x,      log_base_log_x, "X value must be above 0 for log scale!"};
    case AXIS_3D_Y:
        return {&autoscale_ly, &ymin,          &ymax,
                is_log_y,      log_base_log_y, "Y value must be above 0 for log scale!"};
    default:
        return {&autoscale_lz, &zmin,          &zmax,
                is_log_z,      log_base_log_z, "Z value must be above 0 for log scale!"};
    }
}

class text_reader {
public:
    explicit text_reader(surface_plot *plot) : plot_(plot) {}

    void read() {
        more_data_fp = false;
        curve_ = iso_alloc(std::max(1, samples));
        if (just_opened && data_index > 0) skip_blocks(data_index);
        just_opened = false;

        // The used columns, in ascending order, and where each coordinate's value sits.
        int cols[3];
        int ncols = 0;
        auto add = [&](int c) {
            if (std::find(cols, cols + ncols, c) == cols + ncols) cols[ncols++] = c;
        };
        if (only_z) {
            add(z_col);
        } else {
            add(x_col);
            add(y_col);
            if (mapping3d == 0) add(z_col);
        }
        // At most three: an insertion sort (std::sort here draws a false -Warray-bounds).
        for (int i = 1; i < ncols; i++)
            for (int j = i; j > 0 && cols[j - 1] > cols[j]; j--) std::swap(cols[j - 1], cols[j]);
        // Three values (from a user format) go to x, y and z by the order of all three
        // column numbers, also when only z was named; ties keep the x, y, z order.
        auto rank = [&](int c, int coord) {
            const int all[3] = {x_col, y_col, z_col};
            int r = 0;
            for (int k = 0; k < 3; k++)
                if (all[k] < c || (all[k] == c && k < coord)) r++;
            return r;
        };
        const int rx = rank(x_col, 0), ry = rank(y_col, 1), rz = rank(z_col, 2);

        std::string_view line;
        bool prev_blank = false;
        while (data_lines.next(line)) {
            file_line++;
            if ((file_line & 255) == 0) check_interrupt();
            if (!line.empty() && line[0] == '#') continue;
            if (line.empty()) {
                if (prev_blank) {
                    more_data_fp = true;
                    break;
                }
                prev_blank = true;
                if (curve_->count > 0) {
                    keep_curve();
                    curve_ = iso_alloc(first_len_);
                    row_++;
                }
                continue;
            }
            prev_blank = false;

            double v[MAX_3D_COLUMNS] = {0, 0, 0};
            int n;
            bool missing = false;
            if (have_format) {
                float f[5];
                n = scan_data_line(format, line.data(), f);
                for (int k = 0; k < n && k < MAX_3D_COLUMNS; k++) v[k] = f[k];
                for (int k = 0; k < n && k < MAX_3D_COLUMNS; k++)
                    if (std::isnan(v[k])) missing = true;
            } else {
                n = scan_columns(line, cols, ncols, v, &missing);
            }
            const int line_no = static_cast<int>(std::min<long>(file_line, INT32_MAX));
            for (int k = 0; k < n && k < MAX_3D_COLUMNS; k++)
                if (!std::isnan(v[k]) &&
                    (!std::isfinite(v[k]) || std::fabs(v[k]) > 3.4028234663852886e38))
                    bad_data(line_no);

            double x, y, z;
            if (n == 3 && only_z && !have_format) n = 1;
            switch (n) {
            case 1:
                if (!only_z && !have_format)
                    int_error("3 columns expected, only 1 found", WITHOUT_CARET);
                if (parametric) int_error("Must be in non parametric mode.", WITHOUT_CARET);
                x = curve_->count;
                y = row_;
                z = v[0];
                break;
            case 2: {
                if (mapping3d == 0) int_error("2 columns found, 1 or 3 expected", WITHOUT_CARET);
                double a = v[0], b = v[1];
                if (x_col > y_col) std::swap(a, b);
                if (angles_format == 1) {
                    a *= PI_VALUE / 180;
                    if (mapping3d == 1) b *= PI_VALUE / 180;
                }
                if (mapping3d == 1) {
                    x = std::cos(a) * std::cos(b);
                    y = std::sin(a) * std::cos(b);
                    z = std::sin(b);
                } else {
                    x = std::cos(a);
                    y = std::sin(a);
                    z = b;
                }
                break;
            }
            case 3:
                if (!parametric) int_error("Must be in parametric mode.", WITHOUT_CARET);
                if (mapping3d != 0)
                    int_error(strprintf("3 values on line %d: spherical/cylindrical data "
                                        "takes 2 columns",
                                        line_no),
                              WITHOUT_CARET);
                x = v[rx];
                y = v[ry];
                z = v[rz];
                break;
            default: bad_data(line_no);
            }
            if (missing)
                store_missing(x, y);
            else
                store_point(x, y, z);
        }
        if (std::ferror(data_fp.get())) os_error("can't read data file", WITHOUT_CARET);
        if (curve_->count > 0) keep_curve();
        curve_.reset();
    }

private:
    surface_plot *plot_;
    std::unique_ptr<iso_curve> curve_;
    int first_len_ = -1;
    int row_ = 0;

    void skip_blocks(int k) {
        std::string_view line;
        bool prev_blank = false;
        while (k > 0) {
            if (!data_lines.next(line)) int_error("mesh index overflow", WITHOUT_CARET);
            file_line++;
            if ((file_line & 255) == 0) check_interrupt();
            if (!line.empty() && line[0] == '#') continue;
            if (line.empty()) {
                if (prev_blank) {
                    k--;
                    prev_blank = false;
                    continue;
                }
                prev_blank = true;
            } else {
                prev_blank = false;
            }
        }
    }

    void keep_curve() {
        if (first_len_ < 0)
            first_len_ = curve_->count;
        else if (curve_->count != first_len_)
            plot_->is_grid = false;
        data_guard->add(double(sizeof(iso_curve)) + double(curve_->capacity) * sizeof(plot_point));
        curve_->next = std::move(plot_->iso_curves);
        plot_->iso_curves = std::move(curve_);
        plot_->rows_read++;
    }

    plot_point &next_point() {
        iso_curve *ic = curve_.get();
        if (ic->count >= ic->capacity) {
            // Grow by half, in place.
            if (ic->count == INT32_MAX) out_of_memory("iso curve points");
            long long want = ic->count + std::max(1, ic->count / 2);
            iso_extend(ic, static_cast<int>(std::min<long long>(want, INT32_MAX)));
        }
        return ic->points[static_cast<size_t>(ic->count)];
    }

    // A line with a missing value: an undefined point that keeps its place in the grid and
    // widens no range; x and y are kept where they were read and fit their axes.
    void store_missing(double x, double y) {
        plot_point &p = next_point();
        p = plot_point{};
        p.state = undefined_point;
        auto coord = [](double v, int axis) {
            axis_ref a = axis_of(axis);
            if (!std::isfinite(v) || (a.is_log && !(v > 0))) return 0.0f;
            const double c = a.is_log ? std::log(v) / a.log_base_log : v;
            return fits_float(c) ? static_cast<float>(c) : 0.0f;
        };
        p.x = coord(x, AXIS_3D_X);
        p.y = coord(y, AXIS_3D_Y);
        p.z = 0;
        curve_->count++;
    }

    void store_point(double x, double y, double z) {
        iso_curve *ic = curve_.get();
        plot_point &p = next_point();
        bool inside = inside_3d_range(x, AXIS_3D_X) && inside_3d_range(y, AXIS_3D_Y) &&
                      inside_3d_range(z, AXIS_3D_Z);
        p.x = store_3d_coord(x, AXIS_3D_X);
        p.y = store_3d_coord(y, AXIS_3D_Y);
        p.z = store_3d_coord(z, AXIS_3D_Z);
        p.state = inside ? in_range : out_of_range;
        ic->count++;
    }
};

bool has_points(const surface_plot *plot) {
    for (const iso_curve *ic = plot->iso_curves.get(); ic; ic = ic->next.get())
        if (ic->count > 0) return true;
    return false;
}

// Adds, after the rows, one curve per point position across all rows, so a grid is drawn
// as a mesh.
void add_column_curves(surface_plot *plot) {
    iso_curve *first = plot->iso_curves.get();
    if (!first) return;
    const int rows = plot->rows_read;
    std::vector<iso_curve *> row_curves;
    for (iso_curve *ic = first; ic && static_cast<int>(row_curves.size()) < rows;
         ic = ic->next.get())
        row_curves.push_back(ic);
    std::unique_ptr<iso_curve> *tail = &plot->iso_curves;
    while (*tail) tail = &(*tail)->next;
    for (int j = 0; j < first->count; j++) {
        check_interrupt();
        std::unique_ptr<iso_curve> col = iso_alloc(static_cast<int>(row_curves.size()));
        for (size_t i = 0; i < row_curves.size(); i++)
            col->points[i] = row_curves[i]->points[static_cast<size_t>(j)];
        col->count = static_cast<int>(row_curves.size());
        *tail = std::move(col);
        tail = &(*tail)->next;
    }
}

}  // namespace

float store_3d_coord(double v, int axis) {
    axis_ref a = axis_of(axis);
    if (a.is_log && !(v > 0)) int_error(a.log_message, WITHOUT_CARET);
    if (*a.autoscale) {
        if (v < *a.lo) *a.lo = v;
        if (v > *a.hi) *a.hi = v;
    }
    return static_cast<float>(a.is_log ? std::log(v) / a.log_base_log : v);
}

bool inside_3d_range(double v, int axis) {
    axis_ref a = axis_of(axis);
    if (*a.autoscale) return true;
    double lo = std::min(*a.lo, *a.hi), hi = std::max(*a.lo, *a.hi);
    return v >= lo && v <= hi;
}

void get_3ddata(surface_plot *this_plot) {
    // A further block of the open file: the caller has already passed the item's tokens.
    const bool continuing = more_data_fp && data_fp && opened_line == input_line;
    try {
        if (!continuing) parse_options(this_plot);

        this_plot->kind = kind_data_3d;
        this_plot->rows_read = 0;
        this_plot->is_grid = true;
        this_plot->iso_curves.reset();
        // The record of this block and its title.
        data_guard->add(double(sizeof(surface_plot)) + 256);

        if (just_opened && is_binary_file(data_fp.get())) {
            just_opened = false;
            errno = 0;
            data_fp.reset(std::fopen(data_name.c_str(), "rb"));
            if (!data_fp) os_error("can't open data file", opened_token);
            get_binary_data(this_plot, data_fp.get());
            more_data_fp = false;
        } else {
            if (just_opened) data_lines.reset(data_fp.get());
            text_reader(this_plot).read();
        }

        if (data_index >= 0) more_data_fp = false;
        if (!more_data_fp) {
            if (this_plot->rows_read < 2) this_plot->is_grid = false;
            close_data();
        }
        if (dgrid3d && has_points(this_plot)) grid_nongrid_data(this_plot);
        if (this_plot->rows_read < 2) this_plot->is_grid = false;
        if (this_plot->is_grid && !hidden3d) add_column_curves(this_plot);
    } catch (...) {
        // Whatever abandons the command leaves no file open to be continued later.
        close_data();
        throw;
    }
}
