#!/usr/bin/env bash
# A "pslatex" surface with axis labels: measured with the metrics of the font LaTeX sets them
# in (cmr10, read by tftopl), no axis label's box may touch a tic label's box; and the picture
# must compile, convert and render.
set -u
bin=$1
source "$(dirname "${BASH_SOURCE[0]}")/lib/pictures.sh"
require_programs latex dvips gs tftopl kpsewhich python3
tfm=$(kpsewhich cmr10.tfm) || skip "cmr10.tfm is not installed"
enter_work_dir
write_check_end

fail=0
printf '%s\n' "set terminal pslatex" "set xlabel 'x'" "set ylabel 'y'" \
  "set output 'fig1.tex'" "splot x*y" "set output 'fig2.tex'" "set view 60,120" "splot x*y" \
  "set output" >c.tvx
"$bin" c.tvx || { echo "trelvix failed"; exit 1; }
tftopl "$tfm" >cmr10.pl 2>/dev/null || { echo "tftopl could not read $tfm"; exit 1; }

python3 - fig1.tex fig2.tex <<'PY' || fail=1
import re, sys

# Character widths, heights and depths of cmr10 in units of its 10 pt design size.
metrics, cur = {}, None
for line in open('cmr10.pl'):
    m = re.match(r'\(CHARACTER ([CO]) (\S+)', line)
    if m:
        cur = m.group(2) if m.group(1) == 'C' else chr(int(m.group(2), 8))
        metrics[cur] = [0.0, 0.0, 0.0]
        continue
    m = re.match(r'\s+\(CHAR(WD|HT|DP) R (-?[\d.]+)\)', line)
    if m and cur is not None:
        metrics[cur]['WHD'.index(m.group(1)[0])] += float(m.group(2))
# The picture's unit is 0.1 bp; 10 pt is 100 * 72 / 72.27 units.
unit = 100 * 72 / 72.27

def box(x, y, align, text):
    w = sum(metrics[c][0] for c in text) * unit
    h = max(metrics[c][1] for c in text) * unit
    d = max(metrics[c][2] for c in text) * unit
    x0 = x - w if align == 'r' else (x if align == 'l' else x - w / 2)
    # \makebox(0,0) centres the box's height and depth on the point.
    return x0, y - (h + d) / 2, x0 + w, y + (h + d) / 2

fail = 0
for path in sys.argv[1:]:
    puts = re.findall(r'^\\put\((\d+),(\d+)\)\{\\makebox\(0,0\)(?:\[(\w)\])?\{([^}]*)\}\}',
                      open(path).read(), re.M)
    labels = [box(int(x), int(y), a, t) + (t,) for x, y, a, t in puts if t in ('x', 'y')]
    tics = [box(int(x), int(y), a, t) + (t,) for x, y, a, t in puts
            if re.fullmatch(r'-?\d+', t)]
    if len(labels) != 2 or len(tics) < 10:
        print('FAIL %s: %d axis labels, %d tic labels' % (path, len(labels), len(tics)))
        fail = 1
        continue
    for L in labels:
        # Apart by at least 1 bp in one direction.
        near = [T[4] for T in tics
                if not (L[2] + 10 <= T[0] or T[2] + 10 <= L[0] or
                        L[3] + 10 <= T[1] or T[3] + 10 <= L[1])]
        ok = not near
        print(('ok   ' if ok else 'FAIL ') + '%s: label %s clear of the tic labels%s' %
              (path, L[4], '' if ok else ' (touches ' + ', '.join(near) + ')'))
        fail |= not ok
sys.exit(fail)
PY
for n in 1 2; do
  compile_tex $n "picture $n" "" "" || { fail=1; continue; }
  render_ps doc$n.ps doc$n "picture $n" || fail=1
done
[ $fail -eq 0 ] && echo "all checks passed"
exit $fail
