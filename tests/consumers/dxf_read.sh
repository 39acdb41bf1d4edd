#!/usr/bin/env bash
# ezdxf reads and audits every DXF file the "dxf" terminal writes (strict read, no audit
# error), every vertex lies inside the declared extents, and texts with control bytes,
# carets, backslashes and non-ASCII bytes come back as the characters that were plotted.
set -u
bin=$1
source "$(dirname "${BASH_SOURCE[0]}")/lib/check.sh"
py=/usr/bin/python3
require_python python3-ezdxf ezdxf
enter_work_dir

# The awkward label: tab, ^A, ESC, a carriage return, a caret, a backslash escape look-alike,
# UTF-8 e-acute and a stray 0xFF byte (read back as its Latin-1 character).
label=$(printf 't\tab\001x\033y\rz^w \\U+0041 \303\251 \377')
title=$(printf '\342\202\254 caf\303\251 ^^ \\')

# name | commands before the picture | the drawing command | extents check (1 = default size)
cases=(
  "pattern||test|1"
  "half|set size 0.5,0.5|test|1"
  "styles|set grid; set xzeroaxis; set arrow from -2,0.5 to 2,-0.5|plot [-3:3] sin(x) with linespoints, cos(x) with impulses, x/3 with points, 0.5 with dots|1"
  "texts|set label \"$label\" at 0,0; set title \"$title\"; set ylabel \"y^2\"; set xlabel 'x'|plot [-1:1] x**2 title \"$label\" with lines|1"
  "large|set size 1.5,0.7|plot [0:10] exp(x) with steps, x with errorbars|0"
)
fail=0
for c in "${cases[@]}"; do
  IFS='|' read -r name extra draw inside <<<"$c"
  printf '%s\nset terminal dxf\nset output "%s.dxf"\n%s\nset output\n' "$extra" "$name" "$draw" >"$name.tvx"
  if ! "$bin" "$name.tvx" >"$name.out" 2>"$name.err"; then
    echo "--- case $name: trelvix failed"; cat "$name.err"; fail=1; continue
  fi
  if ! LABEL=$label TITLE=$title "$py" - "$name.dxf" "$inside" "$name" <<'EOF'; then fail=1; fi
import os, sys, ezdxf
from ezdxf.tools.text import caret_decode
from ezdxf.lldxf.encoding import decode_dxf_unicode

inside, name = sys.argv[2] == "1", sys.argv[3]
try:
    doc = ezdxf.readfile(sys.argv[1])
except Exception as e:
    print(f"--- case {name}: ezdxf cannot read the file: {type(e).__name__} {e}"); sys.exit(1)
aud = doc.audit()
ok = not aud.has_errors
for e in aud.errors:
    print(f"--- case {name}: audit error: {e.message}")
msp = doc.modelspace()
ext = doc.header["$EXTMAX"]
if inside:
    for pl in msp.query("POLYLINE"):
        for v in pl.vertices:
            x, y = v.dxf.location[0], v.dxf.location[1]
            if not (0 <= x <= ext[0] and 0 <= y <= ext[1]):
                print(f"--- case {name}: vertex ({x}, {y}) outside 0..{ext[0]} x 0..{ext[1]}")
                ok = False
                break
if not any(len(list(pl.vertices)) >= 2 for pl in msp.query("POLYLINE")):
    print(f"--- case {name}: no line drawn"); ok = False
texts = [decode_dxf_unicode(caret_decode(t.dxf.text)) for t in msp.query("TEXT")]
for t in msp.query("TEXT"):
    if any(ord(ch) < 32 or ord(ch) > 126 for ch in t.dxf.text):
        print(f"--- case {name}: raw control or non-ASCII character in {t.dxf.text!r}"); ok = False
if name == "texts":
    # The script's bytes, as characters: UTF-8 where valid, Latin-1 for the stray byte.
    def chars(env):
        return os.environb[env].decode("utf-8", "surrogateescape").replace("\udcff", "\u00ff")
    for want in (chars(b"LABEL"), chars(b"TITLE"), "y^2"):
        if texts.count(want) < 1:
            print(f"--- case {name}: {want!r} not read back; texts are {texts!r}"); ok = False
    if texts.count(chars(b"LABEL")) != 2:
        print(f"--- case {name}: the label and the key title should both read {chars(b'LABEL')!r}")
        ok = False
    rotated = [t for t in msp.query("TEXT") if decode_dxf_unicode(caret_decode(t.dxf.text)) == "y^2"]
    if not rotated or rotated[0].dxf.rotation != 90:
        print(f"--- case {name}: the y label is not rotated"); ok = False
if name == "styles":
    # The border is solid black, the grid dotted grey; the four curves must look like
    # neither, differ from each other, and none may be yellow (colour 2) on white paper.
    styles = {}
    for pl in msp.query("POLYLINE"):
        styles.setdefault(pl.dxf.layer, set()).add((pl.dxf.linetype, pl.dxf.color))
    used = set().union(*styles.values()) if styles else set()
    if any(c == 2 for _, c in used):
        print(f"--- case {name}: a yellow line: {sorted(used)}"); ok = False
    want = {("CONTINUOUS", 7), ("DOT", 8), ("CONTINUOUS", 1), ("DASHED", 5), ("HIDDEN", 3),
            ("CENTER", 6)}
    if not want <= used:
        print(f"--- case {name}: styles {sorted(used)}, expected at least {sorted(want)}"); ok = False
if name == "pattern":
    for want in ("Terminal Test", "left justified", "centre+d text", "right justified",
                 "rotated ce+ntred text", "test tics"):
        if want not in texts:
            print(f"--- case {name}: {want!r} missing"); ok = False
sys.exit(0 if ok else 1)
EOF
done

[ $fail -eq 0 ] && echo "all DXF files read and audited"
exit $fail
