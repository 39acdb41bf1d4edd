#!/usr/bin/env bash
# The "svg" terminal's drawings: every file is well-formed XML that rsvg-convert renders, the
# rendered pixels show what the drawing rules put where, the labels are text (the UTF-8
# title is in the document as it was typed), a second picture replaces the first and a
# script writes the same bytes every time.
set -u
bin=$1
. "$(dirname "$0")/lib/cairo_cases.sh"
for tool in rsvg-convert pngtopnm python3; do
  if ! command -v $tool >/dev/null; then echo "SKIP: $tool is not installed"; exit 77; fi
done
require_terminal "$bin" svg
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work" || exit 1

fail=0
write_cases "svg" svg cases.tvx
"$bin" cases.tvx || { echo "trelvix failed"; exit 1; }
for c in $CASES; do
  if ! python3 -c 'import sys, xml.etree.ElementTree as E; E.parse(sys.argv[1])' "$c.svg"; then
    echo "FAIL $c.svg is not well-formed XML"; fail=1; continue
  fi
  if ! rsvg-convert "$c.svg" -o "$c.png" 2>"$c.err" || [ -s "$c.err" ]; then
    echo "FAIL rsvg-convert $c.svg: $(cat "$c.err")"; fail=1; continue
  fi
  echo "ok   rsvg-convert renders $c.svg"
  pngtopnm -mix -background=white "$c.png" >"$c.ppm" 2>/dev/null || { echo "FAIL pngtopnm"; fail=1; continue; }
  check_pixels "$c" "$c.ppm" 13.3333 4 || fail=1
done

python3 - curve.svg labels.svg <<'PY' || fail=1
import sys
import xml.etree.ElementTree as E
ns = '{http://www.w3.org/2000/svg}'
fail = 0
def expect(what, ok):
    global fail
    print(('ok   ' if ok else 'FAIL ') + what)
    if not ok: fail = 1
texts = [t.text for t in E.parse(sys.argv[1]).iter(ns + 'text')]
title = 'Gr\u00f6\u00dfe \u03b1\u03b2\u03b3 \u2211'
expect('the UTF-8 title is text in the drawing', title in texts)
expect('tic labels are text', '-10' in texts and '10' in texts)
labels = {t.text: t.get('text-anchor') for t in E.parse(sys.argv[2]).iter(ns + 'text')}
expect('a left label has no anchor', labels.get('HHHHHHHHHH', 'x') is None)
expect('a centred and a right label are anchored',
       sorted(t.get('text-anchor') for t in E.parse(sys.argv[2]).iter(ns + 'text')
              if t.text == 'HHHHH') == ['end', 'middle'])
sys.exit(fail)
PY

mkdir again && (cd again && cp ../p0.dat ../p1.dat . && "$bin" ../cases.tvx) || fail=1
for c in $CASES; do
  cmp -s "$c.svg" "again/$c.svg" || { echo "FAIL $c.svg differs between two runs"; fail=1; }
done

printf '%s\n' "set terminal svg" "set output 'twice.svg'" "plot sin(x)" "plot cos(x)" \
  "set output 'once.svg'" "plot cos(x)" "set output" >twice.tvx
"$bin" twice.tvx || fail=1
if cmp -s twice.svg once.svg; then echo "ok   a second picture replaces the first"
else echo "FAIL twice.svg is not the second picture alone"; fail=1; fi
exit $fail
