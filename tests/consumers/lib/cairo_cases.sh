# Shared by the png, svg and pdf checks: the pictures they draw and the pixel checks they
# run on them. Sourced; this folder lies outside the glob of the checks.
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)

# Skips the check unless the terminal was built (Cairo present at build time).
require_terminal() {  # BIN NAME
  if printf '%s\n' "set terminal $2" "set output '/dev/null'" "clear" | "$1" 2>&1 |
      grep -q "not available in this build"; then
    echo "SKIP: this trelvix was built without Cairo, so the $2 terminal is not available"
    exit 77
  fi
}

# The checked pictures, each into NAME.EXT: the test pattern, a sine with a UTF-8 title,
# the nine line types, three labels, two point symbols and a surface.
write_cases() {  # TERMINAL-LINE EXT FILE
  local t=$1 e=$2
  echo "5 5" >p0.dat
  echo "2 2" >p1.dat
  printf '%s\n' "set terminal $t" \
    "set output 'test.$e'" "test" \
    "set output 'curve.$e'" "set title 'Gr$(printf '\303\266\303\237')e $(printf '\316\261\316\262\316\263 \342\210\221')'" \
    "plot [-10:10] [-2:2] sin(x)" "set title" "set nokey" \
    "set output 'colours.$e'" "plot [0:10] [0:10] 1, 2, 3, 4, 5, 6, 7, 8, 9" \
    "set label 'HHHHHHHHHH' at 2,8" "set label 'HHHHH' at 5,5 centre" \
    "set label 'HHHHH' at 8,2 right" \
    "set output 'labels.$e'" "plot [0:10] [0:10] -1" "set nolabel" \
    "set output 'points.$e'" "plot [0:10] [0:10] 'p0.dat' with points, 'p1.dat' with points" \
    "set output 'surface.$e'" "set isosamples 20" "set hidden3d" "splot [-3:3] [-3:3] sin(x)*cos(y)" \
    "set output" >"$3"
}

CASES="test curve colours labels points surface"
CHECK_OF_test=test CHECK_OF_curve=curve CHECK_OF_colours=colours CHECK_OF_labels=labels
CHECK_OF_points=points CHECK_OF_surface=ink

# check_pixels CASE IMAGE.ppm EM HALF: the case's pixel checks; 1 when one failed.
check_pixels() {
  local kind="CHECK_OF_$1"
  echo "--- $1 ($2)"
  python3 "$here/cairo_pictures.py" "${!kind}" "$2" "$3" "$4"
}
