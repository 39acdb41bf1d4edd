#!/usr/bin/env bash
# The 2D scene and the hidden-line surface of lib/scene.py through the TeX family: each
# picture is set by latex alone on a page 10 pt larger than the picture all round, converted
# by dvips and rendered by Ghostscript. The pixels must show each part where the drawing
# rules put it, and nothing may be drawn outside the picture's declared box.
set -u
bin=$1
lib="$(cd "$(dirname "${BASH_SOURCE[0]}")/lib" && pwd)"
source "$lib/check.sh"
require_programs latex dvips gs python3
kpsewhich geometry.sty >/dev/null || skip "the LaTeX package geometry is not installed"
enter_work_dir

tenrm='\providecommand{\tenrm}{\normalfont\fontsize{10}{12}\selectfont}'
# terminal | packages | unit in pt | picture width and height in units | row metrics
#   (v_char h_char v_tic h_tic) | Ghostscript options
# latex and emtex draw sloped lines only at the slopes LaTeX has, so their curves are
# looked at where they are level (crest and trough) like everybody's.
cases=(
  "latex||0.2409|1500 900|45 22 20 20|"
  "emtex||0.2409|1500 900|45 22 20 20|"
  "eepic|\\usepackage{epic,eepic}|0.2409|1500 900|45 22 20 20|"
  "pstricks|\\usepackage{pstricks}|0.2409|1500 900|45 22 20 20|-dALLOWPSTRANSPARENCY"
  "pslatex||0.100375|3600 2160|100 60 63 63|"
  "tpic||0.0722700|5000 3000|152 73 69 69|"
  "texdraw|\\usepackage{texdraw}|0.24|1500 900|45 22 20 20|"
)
dpi=216
fail=0
for c in "${cases[@]}"; do
  IFS='|' read -r drv packages unit size metrics gsopts <<<"$c"
  read -r W H <<<"$size"
  # The page: picture plus 10 pt each side, in big points for dvips and Ghostscript.
  read -r pw ph gw gh <<<"$(python3 -c "
u=$unit; W=$W; H=$H; pt=72/72.27
pw=(W*u+20)*pt; ph=(H*u+20)*pt
print('%.3f %.3f %d %d' % (pw, ph, round(pw*$dpi/72), round(ph*$dpi/72)))")"
  for which in 2d 3d; do
    name="$drv $which"
    script=$(PYTHONPATH=$lib python3 -c "import scene; print(scene.write_inputs('$drv', \
      '$drv', 'fig-$drv-$which.tex', '$which'))")
    "$bin" "$script" >/dev/null || { echo "FAIL trelvix on $name"; fail=1; continue; }
    # The 3D row of pslatex halves its tics.
    m="$metrics"
    [ "$drv-$which" = pslatex-3d ] && m="100 60 31 31"
    {
      echo '\documentclass{article}'
      echo "\\usepackage[papersize={${pw}bp,${ph}bp},left=10pt,right=0pt,top=10pt,bottom=0pt]{geometry}"
      [ -n "$packages" ] && echo "$packages"
      echo '\pagestyle{empty}\setlength{\parindent}{0pt}\setlength{\topskip}{0pt}'
      echo "$tenrm"
      echo '\begin{document}'
      echo "\\input{fig-$drv-$which.tex}"
      echo '\end{document}'
    } >"d-$drv-$which.tex"
    if ! latex -interaction=nonstopmode -halt-on-error "d-$drv-$which.tex" >latex.out 2>&1; then
      echo "FAIL latex on $name"; grep -A3 '^!' latex.out | head -8; fail=1; continue
    fi
    if ! dvips -q -T "${pw}bp,${ph}bp" -o "d-$drv-$which.ps" "d-$drv-$which.dvi" 2>dvips.err ||
       [ -s dvips.err ]; then
      echo "FAIL dvips on $name"; cat dvips.err; fail=1; continue
    fi
    out=$(gs -q -dNOPAUSE -dBATCH -dSAFER $gsopts -r$dpi -g${gw}x${gh} -dFIXEDMEDIA \
          -sDEVICE=pgmraw -sOutputFile="$drv-$which.pgm" "d-$drv-$which.ps" 2>&1)
    if [ $? -ne 0 ] || [ -n "$out" ]; then
      echo "FAIL Ghostscript on $name: $out" | head -5; fail=1; continue
    fi
    # Device unit (u, v) lies at 10 pt + u units from the left and 10 pt + v from the bottom.
    affine=$(python3 -c "
s=$dpi/72.27; u=$unit
print(u*s, 10*s, -u*s, $gh - 10*s)")
    # texdraw sizes and places its box by what is drawn: its 2D picture is looked at from the
    # frame it shows, and its box holds whatever is drawn.
    if [ $drv = texdraw ]; then
      [ $which = 2d ] || continue
      PYTHONPATH=$lib python3 "$lib/scene.py" 2d "$drv-$which.pgm" "$W $H $m 1" frame "$name" ||
        fail=1
      continue
    fi
    PYTHONPATH=$lib python3 "$lib/scene.py" $which "$drv-$which.pgm" "$W $H $m 1" "$affine" \
      "$name" || fail=1
    # Nothing outside the picture: no ink beyond its box, one pixel of slack for strokes.
    PYTHONPATH=$lib python3 - "$drv-$which.pgm" "$affine" "$W" "$H" "$name" <<'PY' || fail=1
import sys
import pixels
img = pixels.Image(sys.argv[1])
a, b, c, d = (float(x) for x in sys.argv[2].split())
W, H = float(sys.argv[3]), float(sys.argv[4])
x0, x1, y0, y1 = b - 2, a * W + b + 2, c * H + d - 2, d + 2
box = img.ink_box()
ok = box is not None and x0 <= box[0] and box[2] <= x1 and y0 <= box[1] and box[3] <= y1
print(('ok   ' if ok else 'FAIL ') + '%s: ink %s within the picture %s' %
      (sys.argv[5], box, tuple(round(v) for v in (x0, y0, x1, y1))))
sys.exit(0 if ok else 1)
PY
  done
done
[ $fail -eq 0 ] && echo "all checks passed"
exit $fail
