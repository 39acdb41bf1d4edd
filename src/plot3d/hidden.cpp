// The line primitive of 3D pictures (clipping and the walk through the coverage raster) and
// hidden-line removal: surface elements drawn nearest first, each marking the cells it covers.
#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <new>
#include <vector>

#include "core/util.h"
#include "plot3d/graph3d.h"
#include "term/term.h"

namespace g3d {

int move_pos_x, move_pos_y;
bool suppressMove, hidden_active, hidden_no_update;

namespace {

void dev_move(int64_t x, int64_t y) { current_term().move(device_coord(x), device_coord(y)); }
void dev_vector(int64_t x, int64_t y) { current_term().vector(device_coord(x), device_coord(y)); }

// The raster: one optional bit column per cell column, a set bit meaning covered.
int xfact = 1, yfact = 1;
int ncols = 0, nwords = 0, last_row = 0;
std::vector<std::vector<uint16_t>> pnt;  // empty vector: column absent
std::vector<int> ymin_hl, ymax_hl;
int xmin_hl = INT_MAX, xmax_hl = 0;
bool raster_ready = false;

constexpr int EXTENT_EMPTY_MIN = 32767;

int column_of(int x) { return x / xfact - xleft / xfact; }
int row_of(int y) { return y / yfact - ybot / yfact; }

bool covered(int c, int r) {
    if (!raster_ready || c < 0 || c >= ncols || r < 0 || r > last_row) return false;
    const std::vector<uint16_t> &col = pnt[static_cast<size_t>(c)];
    if (col.empty()) return false;
    return (col[static_cast<size_t>(r >> 4)] >> (r & 15)) & 1u;
}

void record_cell(int c, int r) {
    if (hidden_no_update || !raster_ready || c < 0 || c >= ncols) return;
    xmin_hl = std::min(xmin_hl, c);
    xmax_hl = std::max(xmax_hl, c);
    ymin_hl[static_cast<size_t>(c)] = std::min(ymin_hl[static_cast<size_t>(c)], r);
    ymax_hl[static_cast<size_t>(c)] = std::max(ymax_hl[static_cast<size_t>(c)], r);
}

std::vector<uint16_t> &bit_column(int c) {
    std::vector<uint16_t> &col = pnt[static_cast<size_t>(c)];
    if (col.empty()) {
        with_memory("hidden", [&] { col.assign(static_cast<size_t>(nwords), 0); });
    }
    return col;
}

void set_bits(int c, int r1, int r2) {
    std::vector<uint16_t> &col = bit_column(c);
    for (int r = std::max(r1, 0); r <= r2 && r <= last_row; r++)
        col[static_cast<size_t>(r >> 4)] |= static_cast<uint16_t>(1u << (r & 15));
}

// The walk of a visible-or-hidden line through whole cells, 4-connected.
void hidden_line(int64_t x1, int64_t y1, int64_t x2, int64_t y2) {
    int64_t sx = x1, sy = y1, ex = x2, ey = y2;
    if (ex < sx) {
        std::swap(sx, ex);
        std::swap(sy, ey);
    }
    const int64_t ncx = ex / xfact - sx / xfact;
    const int64_t ncy = ey / yfact - sy / yfact;
    const int64_t s = ncy > 0 ? 1 : -1;
    const int64_t ancy = ncy < 0 ? -ncy : ncy;
    const int64_t steps = ncx + ancy;
    int64_t e = ancy - ncx;
    int c = static_cast<int>(sx / xfact - xleft / xfact);
    int r = static_cast<int>(sy / yfact - ybot / yfact);
    int64_t px = sx, py = sy;
    dev_move(sx, sy);
    bool hidden = covered(c, r);
    record_cell(c, r);
    for (int64_t k = 0; k < steps; k++) {
        if (e < 0) {
            c++;
            px += xfact;
            e += 2 * ancy;
        } else {
            r += static_cast<int>(s);
            py += s * yfact;
            e -= 2 * ncx;
        }
        const bool now = covered(c, r);
        if (hidden && !now) {
            dev_move(px, py);
            hidden = false;
        } else if (!hidden && now) {
            dev_vector(px, py);
            hidden = true;
        }
        record_cell(c, r);
    }
    if (!hidden) dev_vector(ex, ey);
}

bool inside_box(int64_t x, int64_t y, int64_t x1, int64_t y1, int64_t x2, int64_t y2) {
    return std::min(x1, x2) <= x && x <= std::max(x1, x2) && std::min(y1, y2) <= y &&
           y <= std::max(y1, y2);
}

}  // namespace

void setlinestyle(int type) { current_term().linetype(type); }

int clip_point(int x, int y) {
    int code = 0;
    if (x < xleft) code |= 1;
    if (x > xright) code |= 2;
    if (y < ybot) code |= 4;
    if (y > ytop) code |= 8;
    return code;
}

void clip_move(int x, int y) {
    move_pos_x = x;
    move_pos_y = y;
}

void clip_vector(int x, int y) {
    draw_clip_line(move_pos_x, move_pos_y, x, y);
    move_pos_x = x;
    move_pos_y = y;
}

void clip_put_text(int x, int y, const std::string &text) {
    if (clip_point(x, y)) return;
    current_term().put_text(device_coord(int64_t{x}), device_coord(int64_t{y}), text.c_str());
}

void draw_clip_line(int x1_, int y1_, int x2_, int y2_) {
    int64_t x1 = x1_, y1 = y1_, x2 = x2_, y2 = y2_;
    const int c1 = clip_point(x1_, y1_), c2 = clip_point(x2_, y2_);
    if (c1 & c2) return;
    if (c1 || c2) {
        const int64_t dx = x2 - x1, dy = y2 - y1;
        int64_t ix[4], iy[4];
        int n = 0;
        auto keep = [&](int64_t x, int64_t y) {
            ix[n] = x;
            iy[n] = y;
            n++;
        };
        if (dy != 0) {
            int64_t x = (ybot - y2) * dx / dy + x2;
            if (xleft <= x && x <= xright) keep(x, ybot);
            x = (ytop - y2) * dx / dy + x2;
            if (xleft <= x && x <= xright) keep(x, ytop);
        }
        if (dx != 0) {
            int64_t y = (xleft - x2) * dy / dx + y2;
            if (ybot <= y && y <= ytop) keep(xleft, y);
            y = (xright - x2) * dy / dx + y2;
            if (ybot <= y && y <= ytop) keep(xright, y);
        }
        if (n != 2) return;
        int64_t nx1 = x1, ny1 = y1, nx2 = x2, ny2 = y2;
        if (c1 == 0) {
            if ((ix[0] - x1) * dx + (iy[0] - y1) * dy > 0) {
                nx2 = ix[0];
                ny2 = iy[0];
            } else {
                nx2 = ix[1];
                ny2 = iy[1];
            }
        } else if (c2 == 0) {
            if ((x2 - ix[0]) * dx + (y2 - iy[0]) * dy > 0) {
                nx1 = ix[0];
                ny1 = iy[0];
            } else {
                nx1 = ix[1];
                ny1 = iy[1];
            }
        } else {
            nx1 = ix[0];
            ny1 = iy[0];
            nx2 = ix[1];
            ny2 = iy[1];
        }
        if (!inside_box(nx1, ny1, x1, y1, x2, y2) || !inside_box(nx2, ny2, x1, y1, x2, y2)) return;
        x1 = nx1;
        y1 = ny1;
        x2 = nx2;
        y2 = ny2;
    }
    if (hidden_active && raster_ready) {
        hidden_line(x1, y1, x2, y2);
        return;
    }
    if (!suppressMove) dev_move(x1, y1);
    dev_vector(x2, y2);
}

void init_hidden_line_removal() {
    xfact = std::max((xright - xleft) / 1024, 1);
    yfact = std::max((ytop - ybot) / 1024, 1);
    ncols = xright / xfact - xleft / xfact + 1;
    last_row = ytop / yfact - ybot / yfact;
    nwords = ((ytop / yfact) >> 4) - ((ybot / yfact) >> 4) + 2;
    with_memory("hidden", [&] {
        pnt.assign(static_cast<size_t>(ncols), {});
        ymin_hl.assign(static_cast<size_t>(ncols), EXTENT_EMPTY_MIN);
        ymax_hl.assign(static_cast<size_t>(ncols), 0);
    });
    xmin_hl = INT_MAX;
    xmax_hl = 0;
    raster_ready = true;
}

void reset_hidden_line_removal() {
    for (auto &col : pnt) std::vector<uint16_t>().swap(col);
}

void term_hidden_line_removal() {
    std::vector<std::vector<uint16_t>>().swap(pnt);
    std::vector<int>().swap(ymin_hl);
    std::vector<int>().swap(ymax_hl);
    raster_ready = false;
    ncols = 0;
}

bool hidden_cell_covered(int x, int y) { return covered(column_of(x), row_of(y)); }

void hidden_cover_box(int x1, int y1, int x2, int y2) {
    if (!raster_ready) return;
    const int c1 = std::max(column_of(std::min(x1, x2)), 0);
    const int c2 = std::min(column_of(std::max(x1, x2)), ncols - 1);
    for (int c = c1; c <= c2; c++) set_bits(c, row_of(std::min(y1, y2)), row_of(std::max(y1, y2)));
}

namespace {

enum {
    NODE_FIRST_IN_ROW = 1,
    NODE_FIRST_ROW = 2,
    NODE_LAST_IN_ROW = 4,
    NODE_LAST_ROW = 8,
    NODE_QUAD = 16,
    NODE_POINT_DUE = 32,
    NODE_POINT = 64,
    NODE_IMPULSE = 128
};

constexpr int NO_LINE_TYPE = -1000;

struct hidden_node {
    int x, y, depth;
    int flags;
    int line_type;
    int surface;
};

struct hidden_plot_info {
    int upper_type, lower_type, row_length, point_type;
};

// Number of usable rows and the common row length of a grid surface. Rows shorter than the
// first would make the quadrilaterals run into the next row, so the length is the shortest.
void grid_size(const surface_plot *sp, int *rows, int *row_length) {
    int n = 0, m = INT_MAX;
    const int limit = sp->kind == kind_data_3d ? sp->rows_read : INT_MAX;
    for (const iso_curve *ic = sp->iso_curves.get(); ic && n < limit; ic = ic->next.get()) {
        m = std::min(m, std::min(ic->count, static_cast<int>(ic->points.size())));
        n++;
    }
    *rows = n;
    *row_length = n > 0 ? m : 0;
}

bool point_visible(const hidden_node &nd) {
    return clip_point(nd.x, nd.y) == 0 && !covered(column_of(nd.x), row_of(nd.y));
}

}  // namespace

namespace {

// Projects every grid node of the surfaces, and lists the elements to draw: quadrilaterals,
// point marks and impulses, each by the index of its first node.
void build_hidden_nodes(surface_plot *plots, int pcount, std::vector<hidden_node> &nodes,
                        std::vector<size_t> &boxlist, std::vector<hidden_plot_info> &info) {
    with_memory("hidden", [&] {
        size_t total = 0;
        int s = 0;
        for (surface_plot *sp = plots; sp && s < pcount; sp = sp->next.get(), s++) {
            int n, m;
            grid_size(sp, &n, &m);
            size_t k = static_cast<size_t>(n) * static_cast<size_t>(m);
            total += sp->style == STYLE_IMPULSES ? 2 * k : k;
        }
        nodes.reserve(total);
        boxlist.reserve(total);
        info.reserve(static_cast<size_t>(std::max(pcount, 0)));
    });

    int s = 0;
    for (surface_plot *sp = plots; sp && s < pcount; sp = sp->next.get(), s++) {
        check_interrupt();
        int n, m;
        grid_size(sp, &n, &m);
        setlinestyle(sp->line_type);
        info.push_back(
            {sp->line_type, sp->line_type + 1, m, sp->style == STYLE_DOTS ? -1 : sp->point_type});
        // A data file's missing value leaves a hole: no element through its point is drawn.
        const bool data = sp->kind == kind_data_3d;
        auto missing = [&](const iso_curve *row, int c) {
            return data && row && row->points[static_cast<size_t>(c)].state == undefined_point;
        };
        const iso_curve *ic = sp->iso_curves.get();
        for (int r = 0; r < n && ic; r++, ic = ic->next.get()) {
            for (int c = 0; c < m; c++) {
                const plot_point &p = ic->points[static_cast<size_t>(c)];
                hidden_node nd{};
                map3d_xy(p.x, p.y, p.z, &nd.x, &nd.y);
                nd.depth = map3d_z(p.x, p.y, p.z);
                nd.flags = (c == 0 ? NODE_FIRST_IN_ROW : 0) | (r == 0 ? NODE_FIRST_ROW : 0) |
                           (c == m - 1 ? NODE_LAST_IN_ROW : 0) | (r == n - 1 ? NODE_LAST_ROW : 0);
                nd.line_type = NO_LINE_TYPE;
                nd.surface = s;
                const bool corner = c < m - 1 && r < n - 1 && !missing(ic, c) &&
                                    !missing(ic, c + 1) && !missing(ic->next.get(), c) &&
                                    !missing(ic->next.get(), c + 1);
                const size_t index = nodes.size();
                if (missing(ic, c) && sp->style != STYLE_LINES && sp->style != STYLE_LINESPOINTS) {
                    nodes.push_back(nd);
                    if (sp->style == STYLE_IMPULSES) nodes.push_back(nd);  // keeps the pairs
                    continue;
                }
                switch (sp->style) {
                case STYLE_LINES:
                    if (corner) {
                        nd.flags |= NODE_QUAD;
                        boxlist.push_back(index);
                    }
                    nodes.push_back(nd);
                    break;
                case STYLE_POINTS:
                case STYLE_DOTS:
                case STYLE_ERRORBARS:
                    nd.flags |= NODE_POINT;
                    boxlist.push_back(index);
                    nodes.push_back(nd);
                    break;
                case STYLE_IMPULSES: {
                    nd.flags |= NODE_IMPULSE;
                    boxlist.push_back(index);
                    nodes.push_back(nd);
                    hidden_node base = nd;
                    base.flags = 0;
                    map3d_xy(p.x, p.y, z_min3d, &base.x, &base.y);
                    base.depth = map3d_z(p.x, p.y, z_min3d);
                    nodes.push_back(base);
                    break;
                }
                case STYLE_LINESPOINTS:
                    nd.flags |= corner ? NODE_QUAD | NODE_POINT_DUE : NODE_POINT_DUE;
                    boxlist.push_back(index);
                    nodes.push_back(nd);
                    break;
                default: nodes.push_back(nd); break;
                }
            }
        }
    }
}

// Whether any raster cell under the element's bounding box is still uncovered.
bool element_visible(const hidden_node *const corner[4]) {
    const int area_w = xright - xleft, area_h = ytop - ybot;
    int bx1 = INT_MAX, bx2 = INT_MIN, by1 = INT_MAX, by2 = INT_MIN;
    for (int i = 0; i < 4; i++) {
        bx1 = std::min(bx1, corner[i]->x - xleft);
        bx2 = std::max(bx2, corner[i]->x - xleft);
        by1 = std::min(by1, corner[i]->y - ybot);
        by2 = std::max(by2, corner[i]->y - ybot);
    }
    const int c1 = std::clamp(bx1, 0, area_w) / xfact,
              c2 = std::min(std::clamp(bx2, 0, area_w) / xfact, ncols - 1);
    const int r1 = std::clamp(by1, 0, area_h) / yfact,
              r2 = std::min(std::clamp(by2, 0, area_h) / yfact, last_row);
    bool visible = false;
    for (int c = c1; c <= c2 && !visible; c++) {
        if (pnt[static_cast<size_t>(c)].empty()) {
            visible = true;
            break;
        }
        for (int r = r1; r <= r2; r++)
            if (!covered(c, r)) {
                visible = true;
                break;
            }
    }
    return visible;
}

// The orientation of the quadrilateral A B C D on the screen: 4 when every corner turns one
// way (the upper face shows), -4 the other way, anything else for a twisted element.
int turn_sum(const hidden_node &A, const hidden_node &B, const hidden_node &C,
             const hidden_node &D) {
    auto sign = [](long long t) { return t >= 1 ? 1 : -1; };
    const long long ax = A.x, ay = A.y, bx = B.x, by = B.y, cx = C.x, cy = C.y, dx = D.x, dy = D.y;
    return sign((dx - ax) * (ay - by) - (dy - ay) * (ax - bx)) +
           sign((ax - bx) * (by - cy) - (ay - by) * (bx - cx)) +
           sign((bx - cx) * (cy - dy) - (by - cy) * (cx - dx)) +
           sign((cx - dx) * (dy - ay) - (cy - dy) * (dx - ax));
}

// Marks as covered, column by column, what the last clipped outline enclosed.
void cover_outline_columns() {
    if (xmin_hl < xmax_hl) {
        for (int c = xmin_hl; c <= xmax_hl; c++) {
            const size_t ci = static_cast<size_t>(c);
            // A column that the clipped outline never reached (the element reaches out of
            // the plot area there) has nothing to mark.
            if (ymin_hl[ci] > ymax_hl[ci]) continue;
            if (ymin_hl[ci] < 0 || ymax_hl[ci] > last_row)
                int_error("Logic error #1 in hidden line", WITHOUT_CARET);
            set_bits(c, ymin_hl[ci], ymax_hl[ci]);
            ymin_hl[ci] = EXTENT_EMPTY_MIN;
            ymax_hl[ci] = 0;
        }
    }
}

}  // namespace

void plot3d_hidden(surface_plot *plots, int pcount) {
    std::vector<hidden_node> nodes;
    std::vector<size_t> boxlist;
    std::vector<hidden_plot_info> info;
    build_hidden_nodes(plots, pcount, nodes, boxlist, info);

    for (size_t b : boxlist)
        if (nodes[b].flags & NODE_IMPULSE)
            nodes[b].depth = std::min(nodes[b].depth, nodes[b + 1].depth);
    // A quadrilateral goes by its nearest corner: one whose first corner lies far behind may
    // still reach in front of its neighbours (the flank of a narrow peak), and drawn after
    // them it would leave its back edges showing through them. One that shows the face most
    // of them hide (the lower face where the picture looks down on its surfaces) lies behind
    // the others where they meet, though a corner may reach out nearer: it goes by its
    // farthest corner.
    std::vector<int> reach(nodes.size()), turn(nodes.size());
    int balance = 0;
    for (size_t b : boxlist)
        if (nodes[b].flags & NODE_QUAD) {
            const size_t m =
                static_cast<size_t>(info[static_cast<size_t>(nodes[b].surface)].row_length);
            turn[b] = turn_sum(nodes[b], nodes[b + 1], nodes[b + m + 1], nodes[b + m]);
            balance += turn[b] == 4 ? 1 : (turn[b] == -4 ? -1 : 0);
        }
    const int hidden_face = balance >= 0 ? -4 : 4;
    for (size_t b : boxlist) {
        reach[b] = nodes[b].depth;
        if (nodes[b].flags & NODE_QUAD) {
            const size_t m =
                static_cast<size_t>(info[static_cast<size_t>(nodes[b].surface)].row_length);
            const auto d = {reach[b], nodes[b + 1].depth, nodes[b + m].depth,
                            nodes[b + m + 1].depth};
            reach[b] = turn[b] == hidden_face ? std::min(d) : std::max(d);
        }
    }
    // Nearest first; equal depths keep their building order so a picture is reproducible.
    std::stable_sort(boxlist.begin(), boxlist.end(),
                     [&](size_t a, size_t b) { return reach[a] > reach[b]; });

    std::fill(ymin_hl.begin(), ymin_hl.end(), EXTENT_EMPTY_MIN);
    std::fill(ymax_hl.begin(), ymax_hl.end(), 0);
    int current = 32767;
    auto use_type = [&](int t) {
        if (current != t) {
            current = t;
            setlinestyle(t);
        }
    };
    auto due_point = [&](hidden_node &nd, const hidden_plot_info &pi) {
        if (!(nd.flags & NODE_POINT_DUE)) return;
        nd.flags &= ~NODE_POINT_DUE;
        if (point_visible(nd))
            current_term().point(device_coord(int64_t{nd.x}), device_coord(int64_t{nd.y}),
                                 pi.point_type);
    };

    size_t done = 0;
    for (size_t k : boxlist) {
        if ((++done & 1023) == 0) check_interrupt();
        hidden_node &nd = nodes[k];
        const hidden_plot_info &pi = info[static_cast<size_t>(nd.surface)];
        if (nd.flags & NODE_POINT) {
            // Each surface's marks in its own line type, whatever was drawn just before.
            use_type(pi.upper_type);
            if (point_visible(nd))
                current_term().point(device_coord(int64_t{nd.x}), device_coord(int64_t{nd.y}),
                                     pi.point_type);
            continue;
        }
        if (nd.flags & NODE_IMPULSE) {
            use_type(pi.upper_type);
            clip_move(nd.x, nd.y);
            clip_vector(nodes[k + 1].x, nodes[k + 1].y);
            continue;
        }
        // A linespoints node on the last row or column: its mark comes with a quadrilateral
        // that has it as a corner, in that quadrilateral's face type.
        if (!(nd.flags & NODE_QUAD)) continue;
        const size_t m = static_cast<size_t>(pi.row_length);
        hidden_node *corner[4] = {&nodes[k], &nodes[k + 1], &nodes[k + m + 1], &nodes[k + m]};
        hidden_node &A = *corner[0], &B = *corner[1], &C = *corner[2], &D = *corner[3];

        if (!element_visible(corner)) continue;

        const int sum = turn_sum(A, B, C, D);
        int face = 0;  // 1 upper, -1 lower, 0 keep
        if (sum == 4) {
            face = 1;
        } else if (sum == -4) {
            face = -1;
        } else {
            const hidden_node *nearest = nullptr;
            for (const hidden_node *q : corner)
                if (q->line_type != NO_LINE_TYPE && (!nearest || q->depth > nearest->depth))
                    nearest = q;
            if (nearest) {
                current = nearest->line_type;
                setlinestyle(current);
            } else {
                face = sum > 0 ? 1 : (sum < 0 ? -1 : 0);
            }
        }
        if (face == 1) use_type(pi.upper_type);
        if (face == -1) use_type(pi.lower_type);

        xmin_hl = INT_MAX;
        xmax_hl = 0;
        clip_move(A.x, A.y);
        clip_vector(B.x, B.y);
        clip_vector(C.x, C.y);
        clip_vector(D.x, D.y);
        clip_vector(A.x, A.y);
        // A corner keeps the face of the first, nearest element drawn through it: that face
        // is what shows there, and a twisted neighbour continues it.
        for (hidden_node *q : corner)
            if (q->line_type == NO_LINE_TYPE) q->line_type = current;
        for (hidden_node *q : corner) due_point(*q, pi);

        if (xmin_hl == INT_MAX) continue;  // the outline lay wholly outside the area
        if (xmin_hl < 0 || xmax_hl >= ncols)
            int_error("Logic error #3 in hidden line", WITHOUT_CARET);
        cover_outline_columns();
    }
}

}  // namespace g3d
