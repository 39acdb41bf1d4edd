// Binary matrix files: a column count, the column x values, then rows of y and z values, all
// native single-precision floats.
#pragma once
#include <cstdio>
#include <vector>

#include "plot3d/plot3d.h"

// Text or binary, judged by the first 512 bytes; the file position is kept.
bool is_binary_file(FILE *fp);

// Reads the whole matrix from the start of fp: matrix[row][column]. False when the header is
// unusable or a row is incomplete.
bool fread_matrix(FILE *fp, std::vector<std::vector<float>> &matrix, int &rows, int &columns,
                  std::vector<float> &row_y, std::vector<float> &column_x);

// Turns the matrix of fp into row iso-curves of plot (the columns are added by the caller).
void get_binary_data(surface_plot *plot, FILE *fp);
