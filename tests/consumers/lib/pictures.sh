# Steps shared by the consumer checks that run our pictures through TeX or groff and render
# the result with Ghostscript. Sourced; this folder lies outside the glob of the checks.

source "$(dirname "${BASH_SOURCE[0]}")/check.sh"

# Appended to every PostScript stream: stray operands or an open dictionary fail the run.
write_check_end() {
  cat >check-end.ps <<'PS'

count 0 ne {(PS-CHECK: operand stack not empty at EOF) = PS_CHECK_FAILED} if
countdictstack 3 ne {(PS-CHECK: dictionary stack unbalanced at EOF) = PS_CHECK_FAILED} if
PS
}

# Texts that would break a TeX picture if written as they are: a comment sign, parameter and
# alignment characters, stray and missing braces, an unclosed formula, TeX's ^^ notation,
# a trailing backslash, control and non-UTF-8 bytes. Good markup must still work.
write_tex_labels() {
  printf '%s\n' \
    "set title '50% of x_1 & #2 {a}} \$b'" \
    "set xlabel 'trailing \\'" \
    "set ylabel '\$x^^M\$ } \\textbf{bold'" \
    "set label 'caf$(printf '\303\251') $(printf '\377\001')end' at 1,4" \
    "set label '\$\\alpha^2_{i}\$ {\\em ok}' at 2,2" \
    "set arrow from 0.5,1 to 2,6" \
    "set arrow from 2.5,1 to 2.5,8 nohead" >labels.tvx
}

# run_case BIN N LABEL TERMINAL OUTPUT PICTURES DRAW EXTRA: writes caseN.tvx (EXTRA, then
# the terminal, the output file, DRAW PICTURES times, the output closed) and runs it.
run_case() {
  local bin=$1 n=$2 label=$3 terminal=$4 output=$5 pics=$6 draw=$7 extra=$8
  {
    echo "$extra"
    echo "set terminal $terminal"
    echo "set output '$output'"
    for _ in $(seq "$pics"); do echo "$draw"; done
    echo "set output"
  } >"case$n.tvx"
  if ! "$bin" "case$n.tvx" >"case$n.out" 2>"case$n.err"; then
    echo "--- $label: trelvix failed"; cat "case$n.err"; return 1
  fi
}

# compile_tex N LABEL PACKAGES DEFINITIONS: puts figN.tex in an article (PACKAGES before the
# empty page style, DEFINITIONS after it); latex must compile it and dvips convert it without
# a word on its error stream, into docN.ps.
compile_tex() {
  local n=$1 label=$2 packages=$3 definitions=$4
  {
    echo '\documentclass{article}'
    [ -n "$packages" ] && echo "$packages"
    echo '\pagestyle{empty}'
    [ -n "$definitions" ] && echo "$definitions"
    echo '\begin{document}'
    echo "\\input{fig$n.tex}"
    echo '\end{document}'
  } >"doc$n.tex"
  if ! latex -interaction=nonstopmode -halt-on-error "doc$n.tex" >"doc$n.ltxout" 2>&1; then
    echo "--- $label: latex failed"; grep -A3 '^!' "doc$n.ltxout" | head -12; return 1
  fi
  if ! dvips -q -o "doc$n.ps" "doc$n.dvi" 2>"doc$n.dvipserr" || [ -s "doc$n.dvipserr" ]; then
    echo "--- $label: dvips complained"; cat "doc$n.dvipserr"; return 1
  fi
}

# render_ps FILE PREFIX LABEL [GS OPTIONS]: Ghostscript renders FILE and check-end.ps into
# PREFIX-N.pgm pages, without an error and without a word.
render_ps() {
  local file=$1 prefix=$2 label=$3 out rc
  shift 3
  out=$(cat "$file" check-end.ps | gs -q -dNOPAUSE -dBATCH -dSAFER "$@" -r36 -sDEVICE=pgmraw \
        -sOutputFile="$prefix-%d.pgm" - 2>&1)
  rc=$?
  if [ $rc -ne 0 ] || [ -n "$out" ]; then
    echo "--- $label: Ghostscript failed (rc $rc):"; echo "$out" | head -20; return 1
  fi
}
