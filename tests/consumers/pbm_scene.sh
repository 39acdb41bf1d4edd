#!/usr/bin/env bash
# The 2D scene and the hidden-line surface of lib/scene.py drawn by "pbm" in each font size
# and mode: netpbm must read every file, and the pixels must show each part where the
# drawing rules put it.
set -u
bin=$1
lib="$(cd "$(dirname "${BASH_SOURCE[0]}")/lib" && pwd)"
source "$lib/check.sh"
require_programs pamfile pamtopnm python3
enter_work_dir

fail=0
# options | v_char h_char v_tic h_tic of the font | file suffix
cases=(
  "small monochrome|11 7 5 5|pbm"
  "medium gray|21 13 9 9|pgm"
  "large color|31 19 13 13|ppm"
)
for c in "${cases[@]}"; do
  IFS='|' read -r opts metrics suffix <<<"$c"
  for which in 2d 3d; do
    name="pbm $opts $which"
    out="${opts// /-}-$which.$suffix"
    script=$(PYTHONPATH=$lib python3 -c "import scene; print(scene.write_inputs('p', \
      'pbm $opts', '$out', '$which'))")
    "$bin" "$script" >/dev/null || { echo "FAIL trelvix on $name"; fail=1; continue; }
    if ! pamtopnm "$out" >/dev/null 2>pam.err; then
      echo "FAIL netpbm cannot read $name: $(cat pam.err)"; fail=1; continue
    fi
    echo "ok   netpbm reads $name: $(pamfile "$out" | cut -d: -f2)"
    # Device (u, v) is pixel column u, row 479 - v.
    PYTHONPATH=$lib python3 "$lib/scene.py" $which "$out" "640 480 $metrics 1" "1 0 -1 479" \
      "$name" || fail=1
  done
done
[ $fail -eq 0 ] && echo "all checks passed"
exit $fail
