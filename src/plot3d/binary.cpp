// Binary matrix files: detection of binary data, the reader of the float matrix and the
// conversion of its rows into iso-curves.
#include "plot3d/binary.h"

#include <sys/stat.h>

#include <cmath>
#include <new>

#include "core/memory_guard.h"
#include "core/settings.h"
#include "core/util.h"
#include "plot3d/datafile3d.h"

namespace {

constexpr int SAMPLE_BYTES = 512;
constexpr const char *FORMAT_UNKNOWN = "Binary file read error: format unknown!";

bool odd_byte(int c) {
    if (c >= 127) return true;
    if (c >= 32) return false;
    switch (c) {
    case '\n':
    case '\r':
    case '\b':
    case '\t':
    case '\f':
    case 27: return false;
    default: return true;
    }
}

}  // namespace

bool is_binary_file(FILE *fp) {
    long where = std::ftell(fp);
    if (where < 0 || std::fseek(fp, 0L, SEEK_SET) != 0) {
        std::clearerr(fp);
        fputs("Notice: Assuming unseekable data is not binary\n", stderr);
        return false;
    }
    unsigned char buf[SAMPLE_BYTES];
    size_t len = std::fread(buf, 1, sizeof buf, fp);
    size_t odd = 0;
    for (size_t i = 0; i < len; i++) {
        if (buf[i] == 0) {
            odd = len;  // a NUL byte settles it
            break;
        }
        if (odd_byte(buf[i])) odd++;
    }
    std::clearerr(fp);
    std::fseek(fp, where, SEEK_SET);
    return len < 10 * odd;
}

bool fread_matrix(FILE *fp, std::vector<std::vector<float>> &matrix, int &rows, int &columns,
                  std::vector<float> &row_y, std::vector<float> &column_x) {
    matrix.clear();
    row_y.clear();
    column_x.clear();
    rows = columns = 0;
    float header;
    if (std::fread(&header, sizeof header, 1, fp) != 1) return false;
    // The count is a float: anything not a count of columns whose x values the file holds is
    // no matrix of ours, and is refused before anything is allocated for it.
    if (!std::isfinite(header) || header < 1 || header >= 2147483648.0) return false;
    const int n = static_cast<int>(header);
    struct stat st {};
    const long here = std::ftell(fp);
    if (fstat(fileno(fp), &st) == 0 && S_ISREG(st.st_mode) && here >= 0 &&
        (double(n) * sizeof(float) > double(st.st_size - here)))
        return false;
    // A stream that never ends (a device such as /dev/urandom whose first bytes pass for a
    // header) stops while the machine still has room. Each row is counted with the points it
    // becomes, which are held beside the matrix until it is freed.
    const double row_bytes = (double(n) + 1) * sizeof(float) + sizeof(std::vector<float>) +
                             double(n) * sizeof(plot_point) + sizeof(iso_curve);
    ensure_memory(double(n) * sizeof(float), "binary matrix");
    growth_guard guard("binary matrix");
    with_memory_message("not enough memory to create vector",
                        [&] { column_x.resize(static_cast<size_t>(n)); });
    if (std::fread(column_x.data(), sizeof(float), static_cast<size_t>(n), fp) !=
        static_cast<size_t>(n))
        return false;
    matrix.reserve(100);
    row_y.reserve(100);
    for (;;) {
        if ((matrix.size() & 63) == 0) check_interrupt();
        float y;
        if (std::fread(&y, sizeof y, 1, fp) != 1) break;
        ensure_memory(row_bytes, "binary matrix");
        guard.add(row_bytes);
        std::vector<float> row;
        with_memory_message("not enough memory to create matrix",
                            [&] { row.resize(static_cast<size_t>(n)); });
        if (std::fread(row.data(), sizeof(float), static_cast<size_t>(n), fp) !=
            static_cast<size_t>(n))
            return false;
        with_memory_message("not enough memory to extend matrix", [&] {
            matrix.push_back(std::move(row));
            row_y.push_back(y);
        });
    }
    rows = static_cast<int>(matrix.size());
    columns = n;
    return true;
}

void get_binary_data(surface_plot *plot, FILE *fp) {
    plot->kind = kind_data_3d;
    plot->is_grid = true;
    std::vector<std::vector<float>> matrix;
    std::vector<float> row_y, column_x;
    int rows = 0, columns = 0;
    if (!fread_matrix(fp, matrix, rows, columns, row_y, column_x))
        int_error(FORMAT_UNKNOWN, WITHOUT_CARET);

    // A value that is no finite number would poison every range it reached.
    auto finite_or_fail = [](float v) {
        if (!std::isfinite(v))
            int_error("Binary file holds a value that is not a finite number", WITHOUT_CARET);
    };
    for (float x : column_x) finite_or_fail(x);
    for (int r = 0; r < rows; r++) {
        finite_or_fail(row_y[static_cast<size_t>(r)]);
        for (float z : matrix[static_cast<size_t>(r)]) finite_or_fail(z);
    }

    // Columns inside a fixed x range; the rest are dropped from every row.
    std::vector<int> used_columns;
    std::vector<float> stored_x;
    for (int c = 0; c < columns; c++) {
        double x = column_x[static_cast<size_t>(c)];
        if (is_log_x && !(x > 0))
            int_error("X value must be above 0 for log scale!", WITHOUT_CARET);
        if (!inside_3d_range(x, AXIS_3D_X)) continue;
        used_columns.push_back(c);
        stored_x.push_back(store_3d_coord(x, AXIS_3D_X));
    }
    for (int r = 0; r < rows; r++) {
        check_interrupt();
        double y = row_y[static_cast<size_t>(r)];
        if (is_log_y && !(y > 0))
            int_error("Y value must be above 0 for log scale!", WITHOUT_CARET);
        const std::vector<float> &zrow = matrix[static_cast<size_t>(r)];
        if (is_log_z)
            for (float z : zrow)
                if (!(z > 0)) int_error("Z value must be above 0 for log scale!", WITHOUT_CARET);
        // A row with no column left would be a curve without points.
        if (!inside_3d_range(y, AXIS_3D_Y) || used_columns.empty()) continue;
        float sy = store_3d_coord(y, AXIS_3D_Y);
        std::unique_ptr<iso_curve> ic = iso_alloc(static_cast<int>(used_columns.size()));
        for (size_t k = 0; k < used_columns.size(); k++) {
            double z = zrow[static_cast<size_t>(used_columns[k])];
            plot_point &p = ic->points[k];
            p.x = stored_x[k];
            p.y = sy;
            p.state = inside_3d_range(z, AXIS_3D_Z) ? in_range : out_of_range;
            p.z = store_3d_coord(z, AXIS_3D_Z);
        }
        ic->count = static_cast<int>(used_columns.size());
        ic->next = std::move(plot->iso_curves);
        plot->iso_curves = std::move(ic);
        plot->rows_read++;
    }
}
