// Feeds arbitrary bytes to the data readers: the input, after its first two bytes, is written
// to a file that plot or splot reads, as 2D text data, as 3D text data or as a binary matrix
// (which the reader recognises by its bytes), with the options the second byte chooses.
#include <cstdint>
#include <cstdio>
#include <string>

#include "fuzz_common.h"

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
    fuzz_start_session();
    // Nothing is drawn: the table of points is what every reader fills, and it goes nowhere.
    fuzz_run_line("set terminal table; set output '/dev/null'");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    if (size < 2) return 0;
    static const char *const commands[] = {"plot", "splot", "splot"};
    static const char *const options[] = {
        "",         " using 2:1", " using 1:2:3",   " using 3", " using 1:2 '%lf %*s %lf'",
        " index 1", " thru x*2",  " using 1:2:3:4",
    };
    const char *command = commands[data[0] % 3];
    const char *option = options[data[1] % (sizeof options / sizeof *options)];
    if (FILE *f = std::fopen("data", "wb")) {
        std::fwrite(data + 2, 1, size - 2, f);
        std::fclose(f);
    }
    // The third reading: contours and gridding on what was read.
    if (data[0] % 3 == 2) fuzz_run_line("set contour; set dgrid3d 5,5,2");
    fuzz_run_line(std::string(command) + " 'data'" + option);
    if (data[0] % 3 == 2) fuzz_run_line("set nocontour; set nodgrid3d");
    return 0;
}
