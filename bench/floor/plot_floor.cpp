// The floor of the pipeline benchmark: what a program written for exactly this job costs.
// usage: plot_floor table|ps DATA OUT [PROLOG_BYTES]. It reads two columns with fread and
// std::from_chars and writes the table terminal's bytes, or a PostScript picture of the same
// size and shape, with std::to_chars. It links nothing of the program.
#include <string.h>

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

struct points {
    std::vector<float> x, y;
};

points read_floor(const char *path) {
    points p;
    FILE *f = std::fopen(path, "rb");
    if (!f) std::exit(2);
    std::vector<char> buf(1 << 16);
    size_t have = 0;
    for (;;) {
        size_t got = std::fread(buf.data() + have, 1, buf.size() - have, f);
        size_t end = have + got;
        const char *s = buf.data(), *e = buf.data() + end;
        const char *last_nl = got ? static_cast<const char *>(memrchr(s, '\n', end)) : e;
        if (!last_nl) last_nl = e;
        const char *stop = got ? last_nl : e;
        while (s < stop) {
            double a = 0, b = 0;
            while (s < stop && *s == ' ') s++;
            s = std::from_chars(s, stop, a).ptr;
            while (s < stop && *s == ' ') s++;
            s = std::from_chars(s, stop, b).ptr;
            while (s < stop && *s != '\n') s++;
            s++;
            p.x.push_back(static_cast<float>(a));
            p.y.push_back(static_cast<float>(b));
        }
        if (!got) break;
        have = static_cast<size_t>(e - (last_nl + 1));
        std::memmove(buf.data(), last_nl + 1, have);
    }
    std::fclose(f);
    return p;
}

void floor_table(const points &p, FILE *out) {
    char line[96];
    char *e = line + std::snprintf(line, sizeof line, "Curve 0, %zu points\n", p.x.size());
    std::fwrite(line, 1, static_cast<size_t>(e - line), out);
    for (size_t i = 0; i < p.x.size(); i++) {
        e = line;
        *e++ = 'i';
        e = std::copy_n(" x=", 3, e);
        e = std::to_chars(e, e + 32, static_cast<double>(p.x[i]), std::chars_format::general, 6)
                .ptr;
        e = std::copy_n(" y=", 3, e);
        e = std::to_chars(e, e + 32, static_cast<double>(p.y[i]), std::chars_format::general, 6)
                .ptr;
        *e++ = '\n';
        std::fwrite(line, 1, static_cast<size_t>(e - line), out);
    }
    std::fputs("\n", out);
}

// The same picture: a prolog of the same size, then the curve as one path of absolute or
// relative elements scaled to the plot area, stroked every 400 elements.
void floor_ps(const points &p, FILE *out, size_t prolog_bytes) {
    std::string prolog(prolog_bytes, '%');
    for (size_t i = 79; i < prolog.size(); i += 80) prolog[i] = '\n';
    std::fwrite(prolog.data(), 1, prolog.size(), out);
    float xlo = *std::min_element(p.x.begin(), p.x.end());
    float xhi = *std::max_element(p.x.begin(), p.x.end());
    float ylo = *std::min_element(p.y.begin(), p.y.end());
    float yhi = *std::max_element(p.y.begin(), p.y.end());
    double sx = 6400.0 / (xhi - xlo), sy = 4500.0 / (yhi - ylo);
    long long px = 0, py = 0;
    int count = 0;
    char a[48], r[48];
    for (size_t i = 0; i < p.x.size(); i++) {
        long long x = 600 + static_cast<long long>((p.x[i] - xlo) * sx);
        long long y = 400 + static_cast<long long>((p.y[i] - ylo) * sy);
        if (i > 0 && x == px && y == py) continue;
        char *ea = std::to_chars(a, a + 20, x).ptr;
        *ea++ = ' ';
        ea = std::to_chars(ea, ea + 20, y).ptr;
        ea = std::copy_n(i ? " L\n" : " M\n", 3, ea);
        char *er = std::to_chars(r, r + 20, x - px).ptr;
        *er++ = ' ';
        er = std::to_chars(er, er + 20, y - py).ptr;
        er = std::copy_n(" V\n", 3, er);
        if (i > 0 && er - r < ea - a)
            std::fwrite(r, 1, static_cast<size_t>(er - r), out);
        else
            std::fwrite(a, 1, static_cast<size_t>(ea - a), out);
        px = x;
        py = y;
        if (++count >= 400) {
            std::fputs("currentpoint stroke M\n", out);
            count = 0;
        }
    }
    std::fputs("stroke\nshowpage\n", out);
}

}  // namespace

int main(int argc, char **argv) {
    if (argc < 4) return 2;
    points p = read_floor(argv[2]);
    FILE *out = std::fopen(argv[3], "wb");
    if (!out) return 2;
    if (std::strcmp(argv[1], "table") == 0)
        floor_table(p, out);
    else
        floor_ps(p, out, argc > 4 ? std::strtoul(argv[4], nullptr, 10) : 0);
    std::fclose(out);
    return 0;
}
