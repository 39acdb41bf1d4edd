#!/usr/bin/env bash
# The 2D scene and the hidden-line surface of lib/scene.py through "hpgl" and "pcl5", drawn
# by hp2xx into a bitmap whose frame is the picture's own (HP-GL coordinates 0..10000 by
# 0..7500 on 250 x 187.5 mm), so the aspect is kept: the pixels must show each part where
# the drawing rules put it.
set -u
bin=$1
lib="$(cd "$(dirname "${BASH_SOURCE[0]}")/lib" && pwd)"
source "$lib/check.sh"
require_programs hp2xx perl python3
enter_work_dir

fail=0
# The plotter's device controls (hpgl) and the PCL around the HP-GL/2 (pcl5) are not
# HP-GL: they go, and the scaling points P1 and P2 are put on the picture's frame, where
# the plotter's paper has them (hp2xx's own default is a portrait page). Line ends go too:
# hp2xx stops at one inside polyline-encoded data.
unwrap() {  # file kind
  perl -0777 -e '
    open my $in, "<:raw", $ARGV[0] or die; local $/; my $s = <$in>;
    my $ip = "IN;IP0,0,10000,7500;";
    if ($ARGV[1] eq "hpgl") {
      $s =~ s/\e\.Y\n\e\.I81;;17:\e\.N;19:\e\.M500:\nIN;/$ip/g; $s =~ s/\e\.Z\n//g;
    } else {
      $s =~ s/\A\eE\e&l1X\e&l[01]O\n//; $s =~ s/\e%0A\eE\n\z//;
      $s =~ s/\e%0BIN/$ip/g; $s =~ s/\e%1A\e&l0H\n//g;
    }
    die "escape left\n" if $s =~ /\e/;
    $s =~ s/\n//g;
    print $s;
  ' "$@"
}

# terminal | row metrics (v_char h_char v_tic h_tic) as the renderer sees them
cases=(
  "hpgl|240 120 107 107"
  "pcl5 landscape stick 12|169 112 107 107"
)
dpi=72
for c in "${cases[@]}"; do
  IFS='|' read -r term metrics <<<"$c"
  kind=${term%% *}
  for which in 2d 3d; do
    name="$kind $which"
    script=$(PYTHONPATH=$lib python3 -c "import scene; print(scene.write_inputs('$kind', \
      '$term', '$kind-$which.out', '$which'))")
    "$bin" "$script" >/dev/null || { echo "FAIL trelvix on $name"; fail=1; continue; }
    unwrap "$kind-$which.out" "$kind" >"$kind-$which.gl" || { echo "FAIL wrapper of $name"; fail=1; continue; }
    log=$(hp2xx -m pbm -x 0 -X 10000 -y 0 -Y 7500 -w 250 -h 187.5 -d $dpi \
          -f "$kind-$which.pbm" "$kind-$which.gl" 2>&1)
    if [ $? -ne 0 ] || ! grep -q 'HPGL command(s) ignored: 0' <<<"$log"; then
      echo "FAIL hp2xx on $name:"; echo "$log" | head -10; fail=1; continue
    fi
    # One HP-GL unit is 0.025 mm; the bitmap's rows run from the top of its last row.
    read -r affine <<<"$(PYTHONPATH=$lib python3 -c "
import pixels
s = 0.025 / 25.4 * $dpi
print(s, 0.5, -s, pixels.Image('$kind-$which.pbm').h - 1)")"
    PYTHONPATH=$lib python3 "$lib/scene.py" $which "$kind-$which.pbm" "10000 7500 $metrics 1" \
      "$affine" "$name" || fail=1
  done
done
[ $fail -eq 0 ] && echo "all checks passed"
exit $fail
