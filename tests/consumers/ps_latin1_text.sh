#!/usr/bin/env bash
# Ghostscript shows UTF-8 labels of the "postscript" terminal as the characters typed: the
# page font is re-encoded to ISO Latin-1, each character Latin-1 holds is written as its
# byte, and the others as "?". Ghostscript's text extraction names the glyphs it drew.
set -u
bin=$1
source "$(dirname "${BASH_SOURCE[0]}")/lib/check.sh"
require_programs gs
enter_work_dir

cat >latin1.tvx <<'TVX'
set terminal postscript portrait
set output 'latin1.ps'
set title 'Température °C'
set xlabel "don't `quote` x-axis"
set label 'Größe € ½' at 0,0
plot [-5:5] x title 'äöüß'
set output
TVX
if ! "$bin" latin1.tvx >run.out 2>run.err; then
  echo "--- trelvix failed:"; cat run.err; exit 1
fi
if ! gs -q -dSAFER -dBATCH -dNOPAUSE -sDEVICE=txtwrite -sOutputFile=latin1.txt latin1.ps \
     >gs.out 2>&1 || [ -s gs.out ]; then
  echo "--- Ghostscript failed:"; head -20 gs.out; exit 1
fi

fail=0
# Each expected text, as Ghostscript reports the glyphs (in UTF-8).
for want in 'Température °C' "don't \`quote\` x-axis" 'Größe ? ½' 'äöüß'; do
  grep -qF -- "$want" latin1.txt || { echo "--- not shown: $want"; fail=1; }
done
# The bytes of a UTF-8 character drawn one by one would show as accented pairs.
if grep -q 'Ã' latin1.txt; then echo "--- UTF-8 bytes drawn as Latin-1 characters"; fail=1; fi
if [ $fail -ne 0 ]; then echo "--- Ghostscript's text:"; cat latin1.txt; exit 1; fi
echo "Latin-1 texts shown as typed"
