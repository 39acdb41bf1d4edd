#!/usr/bin/env bash
# The "pdf" terminal's documents: qpdf --check accepts every one, every cross-reference
# offset points at its object, pdftoppm renders each page and the pixels show what the
# drawing rules put where; pdftotext finds the UTF-8 title; a document holds one page per
# picture and is complete after "set output", a change of terminal and the end of the
# program; with SOURCE_DATE_EPOCH its dates come from it and its bytes repeat.
set -u
bin=$1
. "$(dirname "$0")/lib/cairo_cases.sh"
for tool in qpdf pdftoppm pdftotext pdfinfo python3; do
  if ! command -v $tool >/dev/null; then echo "SKIP: $tool is not installed"; exit 77; fi
done
require_terminal "$bin" pdf
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work" || exit 1
export SOURCE_DATE_EPOCH=1700000000  # 2023-11-14 22:13:20 UTC

fail=0
check_pdf() {  # FILE PAGES
  local out
  if ! out=$(qpdf --check "$1" 2>&1) || echo "$out" | grep -qi "warning\|damaged\|recover"; then
    echo "FAIL qpdf --check $1:"; echo "$out" | head -8; fail=1; return
  fi
  python3 - "$1" <<'PY' || fail=1
import re, sys
d = open(sys.argv[1], 'rb').read()
x = d.rindex(b'\nxref\n') + 1
head = d[x:].split(b'\n')
n = int(head[1].split()[1])
bad = [l for l in head[2:2 + n]
       if l[17:18] == b'n' and not re.match(rb'\d+ 0 obj', d[int(l[:10]):int(l[:10]) + 12])]
start = int(d[d.rindex(b'startxref') + 9:].split()[0])
ok = not bad and start == x
print(('ok   ' if ok else 'FAIL ') + sys.argv[1] + ': every offset in the cross-reference table'
      + (' (%r)' % bad if bad else ''))
sys.exit(0 if ok else 1)
PY
  local pages
  pages=$(pdfinfo "$1" | sed -n 's/^Pages: *//p')
  if [ "$pages" = "$2" ]; then echo "ok   $1 has $2 page(s)"; else echo "FAIL $1 has '$pages' pages, expected $2"; fail=1; fi
}

# 640 x 480 points rendered at one pixel per point, with a 13.33-point font: the pictures
# of the png checks. Symbols are half of the 6-point tic.
write_cases "pdf size 8.88889,6.66667 font \"DejaVu Sans\" 13.3333" pdf cases.tvx
"$bin" cases.tvx || { echo "trelvix failed"; exit 1; }
for c in $CASES; do
  check_pdf "$c.pdf" 1
  if ! pdftoppm -r 72 -scale-to-x 640 -scale-to-y 480 "$c.pdf" "$c" 2>"$c.err" || [ -s "$c.err" ]; then
    echo "FAIL pdftoppm $c.pdf: $(cat "$c.err")"; fail=1; continue
  fi
  check_pixels "$c" "$c-1.ppm" 13.3333 3 || fail=1
done

title="Gr$(printf '\303\266\303\237')e $(printf '\316\261\316\262\316\263 \342\210\221')"
if pdftotext curve.pdf - | grep -qF "$title"; then echo "ok   pdftotext finds the UTF-8 title"
else echo "FAIL pdftotext: $(pdftotext curve.pdf - | head -3)"; fail=1; fi

dates=$(pdfinfo -isodates curve.pdf | grep -c '^\(Creation\|Mod\)Date: *2023-11-14T22:13:20Z$')
if [ "$dates" = 2 ] && grep -aq '/CreationDate (D:20231114221320Z)' curve.pdf; then
  echo "ok   both dates come from SOURCE_DATE_EPOCH"
else echo "FAIL dates: $(pdfinfo -isodates curve.pdf | grep Date)"; fail=1; fi

mkdir again && (cd again && cp ../p0.dat ../p1.dat . && "$bin" ../cases.tvx) || fail=1
for c in $CASES; do
  cmp -s "$c.pdf" "again/$c.pdf" || { echo "FAIL $c.pdf differs between two runs"; fail=1; }
done

# One page per picture, each at its own size; the document ends with the output, with a
# change of terminal and with the program.
printf '%s\n' "set terminal pdf" "set output 'three.pdf'" "plot sin(x)" "test" \
  "set size 0.5,0.5" "plot cos(x)" "set output 'two.pdf'" "plot sin(x)" "plot cos(x)" \
  "set terminal dumb" "set terminal pdf" "set output 'atexit.pdf'" "plot sin(x)" >pages.tvx
"$bin" pages.tvx >/dev/null || fail=1
check_pdf three.pdf 3
check_pdf two.pdf 2
check_pdf atexit.pdf 1
sizes=$(pdfinfo -f 1 -l 3 three.pdf | sed -n 's/^Page *\([0-9]\) size: *\([0-9.]* x [0-9.]*\).*/\1: \2/p' | tr '\n' ';')
if [ "$sizes" = "1: 360 x 252;2: 360 x 252;3: 180 x 126;" ]; then echo "ok   page sizes $sizes"
else echo "FAIL page sizes: $sizes (5 x 3.5 inches, then half of it)"; fail=1; fi
exit $fail
