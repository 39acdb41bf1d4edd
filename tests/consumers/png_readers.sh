#!/usr/bin/env bash
# The "png" terminal's pictures through pngcheck and netpbm: every file is a valid PNG that
# pngtopnm reads whole, and the pixels show what the drawing rules put where. Also: a second
# picture replaces the first, a pipe takes the picture, the option text that save writes
# loads back the same picture, size options and size factors give the picture's size, and a
# script writes the same bytes every time.
set -u
bin=$1
. "$(dirname "$0")/lib/cairo_cases.sh"
for tool in pngcheck pngtopnm python3; do
  if ! command -v $tool >/dev/null; then echo "SKIP: $tool is not installed"; exit 77; fi
done
require_terminal "$bin" png
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work" || exit 1

fail=0
# 10 points at 96 pixels per inch; symbols are half of the 8-pixel tic.
write_cases "png" png cases.tvx
"$bin" cases.tvx || { echo "trelvix failed"; exit 1; }
for c in $CASES; do
  if ! out=$(pngcheck "$c.png" 2>&1); then echo "FAIL pngcheck $c.png: $out"; fail=1; continue; fi
  echo "ok   $out"
  if ! pngtopnm "$c.png" >"$c.ppm" 2>"$c.err"; then
    echo "FAIL pngtopnm $c.png: $(cat "$c.err")"; fail=1; continue
  fi
  check_pixels "$c" "$c.ppm" 13.3333 4 || fail=1
done

# The same script writes the same bytes.
mkdir again && (cd again && cp ../p0.dat ../p1.dat . && "$bin" ../cases.tvx) || fail=1
for c in $CASES; do
  cmp -s "$c.png" "again/$c.png" || { echo "FAIL $c.png differs between two runs"; fail=1; }
done

# Two pictures to one output: the file holds the second, byte for byte as if alone.
printf '%s\n' "set terminal png" "set output 'twice.png'" "plot sin(x)" "plot cos(x)" \
  "set output 'once.png'" "plot cos(x)" "set output" >twice.tvx
"$bin" twice.tvx || fail=1
if cmp -s twice.png once.png; then echo "ok   a second picture replaces the first"
else echo "FAIL twice.png is not the second picture alone"; fail=1; fi

# A pipe takes the picture as a file does; the screen is refused (tested in the unit tests).
printf '%s\n' "set terminal png" "plot cos(x)" >pipe.tvx
"$bin" pipe.tvx | cat >piped.png
if cmp -s piped.png once.png; then echo "ok   standard output into a pipe"
else echo "FAIL the piped picture differs from the file"; fail=1; fi

# Saved options load back the same picture.
printf '%s\n' "set terminal png size 300,200 font \"DejaVu Serif\" 12 transparent" \
  "save 'saved.tvx'" "set output 'direct.png'" "plot sin(x)" "set output" \
  "set terminal png" "load 'saved.tvx'" "set output 'loaded.png'" "plot sin(x)" >save.tvx
"$bin" save.tvx || fail=1
if grep -qx 'set terminal png size 300,200 font "DejaVu Serif" 12 transparent' saved.tvx &&
   cmp -s direct.png loaded.png; then echo "ok   saved terminal options load back the same picture"
else echo "FAIL saved options: $(grep 'set terminal' saved.tvx)"; fail=1; fi
out=$(pngcheck loaded.png)
case $out in
  *"300x200, 32-bit RGB+alpha"*) echo "ok   size 300,200 transparent: $out" ;;
  *) echo "FAIL size 300,200 transparent: $out"; fail=1 ;;
esac
# Transparent: the background is clear, the frame opaque.
pngtopnm -alpha loaded.png >alpha.pgm 2>/dev/null
python3 - alpha.pgm <<'PY' || fail=1
import sys
data = open(sys.argv[1], 'rb').read()
f = data.split(None, 4)
w, h, pix = int(f[1]), int(f[2]), f[4]
a = lambda x, y: pix[y * w + x]
ok = a(1, 1) == 0 and a(w - 2, 1) == 0
print(('ok   ' if ok else 'FAIL ') + 'transparent margin (alpha %d, %d)' % (a(1, 1), a(w - 2, 1)))
sys.exit(0 if ok else 1)
PY

# Size factors scale the picture: 0.5 x 0.25 of 640 x 480.
printf '%s\n' "set terminal png" "set size 0.5,0.25" "set output 'small.png'" "plot sin(x)" >size.tvx
"$bin" size.tvx || fail=1
case $(pngcheck small.png) in
  *"320x120, 24-bit RGB"*) echo "ok   set size 0.5,0.25 gives 320x120" ;;
  *) echo "FAIL set size: $(pngcheck small.png)"; fail=1 ;;
esac
exit $fail
