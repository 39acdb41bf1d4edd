#!/usr/bin/env python3
"""Writes the expected files of the raster cases from the drivers' rules (not from a run).

blank_pages: at size 0.05 the pbm picture is trunc(640 x 0.05) = 32 by trunc(480 x 0.05) = 24
pixels (both already whole bytes); an empty P4 page is all zero bits, a P5 page all 7 (white,
maxval 7), a P6 page all 3 (maxval 3); two pictures in one file are two images in a row. The
LX-800 at 0.03125 x 0.0625 is 16 x 24 pixels: three bands, each ESC J 24, CR, ESC * 5 with the
16-bit width, and 16 zero bytes.

bad_options: a refused option leaves the row's settings (and their text) as they were; the
report echoes the line after a blank line, puts the caret under the token (after the 9
columns of the prompt) and prefixes the message with the line number.
"""
import os

here = os.path.dirname(os.path.abspath(__file__))

def write(path, data):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, 'wb') as f:
        f.write(data)

files = os.path.join(here, 'blank_pages.files')
w, h = 32, 24
write(os.path.join(files, 'blank.pbm'), b'P4\n%d %d\n' % (w, h) + bytes(w // 8 * h))
write(os.path.join(files, 'blank.pgm'), b'P5\n%d %d\n7\n' % (w, h) + bytes([7]) * (w * h))
page = b'P6\n%d %d\n3\n' % (w, h) + bytes([3]) * (w * h * 3)
write(os.path.join(files, 'two.ppm'), page + page)
band = bytes([27, ord('J'), 24, 13, 27, ord('*'), 5, 16, 0]) + bytes(16)
write(os.path.join(files, 'lx.prn'), band * 3)

lines = open(os.path.join(here, 'bad_options.tvx')).read().splitlines()
def error(n, word, msg):
    line = lines[n - 1]
    col = line.index(word)
    return '\ntrelvix> %s\n%s^\n         line %d: %s\n\n' % (line, ' ' * (9 + col), n, msg)
def show(text):
    return '\n\tterminal type is %s\n\n' % text
pbm_msg = 'expecting: {small, medium, large} and {monochrome, gray, color}'
err = (error(2, 'huge', pbm_msg) + show('pbm medium gray') +
       error(4, 'fnt9x17', 'expecting font size FNT5X9, FNT9X17, or FNT13X25') + show('hppj FNT9X17') +
       error(7, 'blue', 'modes: color, monochrome, draft') + show('nec_cp6 monochrome') +
       error(10, 'compress', 'expecting dots per inch size 75, 100, 150 or 300 and/or compression method') +
       show('hp500c 300 RLE') +
       error(12, '600', 'expecting dots per inch size 75, 100, 150 or 300') + show('hpljii 75'))
write(os.path.join(here, 'bad_options.stderr'), err.encode())
