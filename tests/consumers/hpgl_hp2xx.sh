#!/usr/bin/env bash
# hp2xx reads every HP-GL file of the "hpgl" terminal and the HP-GL/2 inside every PCL 5
# file of "pcl5": no parse error, no ignored instruction, no unexpected event. hp2xx knows
# neither the plotter's device-control escapes nor PCL, so those are checked here byte for
# byte and then removed; anything else that reaches hp2xx must be plain HP-GL.
# Label texts with ETX, ESC and other control bytes must not add a single instruction.
set -u
bin=$1
source "$(dirname "${BASH_SOURCE[0]}")/lib/check.sh"
require_programs hp2xx perl
enter_work_dir

fail=0
# Strips the wrapper of one file into FILE.gl; fails when the wrapper is not the one the
# terminal writes for that many pictures.
unwrap() {  # file kind pictures
  perl -0777 -e '
    my ($kind, $pics) = @ARGV[1, 2];
    open my $in, "<:raw", $ARGV[0] or die "cannot read $ARGV[0]\n";
    local $/; my $s = <$in>;
    my $n;
    if ($kind eq "hpgl") {
      $n = () = $s =~ /\e\.Y\n\e\.I81;;17:\e\.N;19:\e\.M500:\nIN;/g;
      my $m = () = $s =~ /PUSP0;\e\.Z\n/g;
      die "$n picture headers, $m endings, $pics pictures\n" unless $n == $pics && $m == $pics;
      $s =~ s/\e\.Y\n\e\.I81;;17:\e\.N;19:\e\.M500:\n//g;
      $s =~ s/\e\.Z\n//g;
    } else {
      $s =~ s/\A\eE\e&l1X\e&l[01]O\n// or die "no printer reset and orientation at the start\n";
      $s =~ s/\e%0A\eE\n\z// or die "no printer reset at the end\n";
      $n = ($s =~ s/\e%0BIN/IN/g);
      my $m = ($s =~ s/\e%1A\e&l0H\n//g);
      die "$n HP-GL/2 entries, $m page ejects, $pics pictures\n" unless $n == $pics && $m == $pics;
    }
    die "escape left outside the wrapper\n" if $s =~ /\e/;
    # Each label holds printable ASCII only, up to its terminator. In pcl5 a label always
    # follows the end of a PE, whose binary data may hold the bytes "LB" themselves.
    my $lb = $kind eq "hpgl" ? qr/(?:\A|\n)LB([^\x03]*)\x03/ : qr/;\nLB([^\x03]*)\x03/;
    while ($s =~ /$lb/g) {
      die "label with byte outside printable ASCII: $1\n" if $1 =~ /[^\x20-\x7e]/;
    }
    open my $out, ">:raw", "$ARGV[0].gl" or die;
    print $out $s;
  ' "$@"
}

# hp2xx FILE.gl OUT: hp2xx draws FILE into OUT (PNG); its log goes to stdout. It fails on
# a file it cannot parse to the end, on data errors in PE and on unexpected events. hp2xx
# stops at a line end inside PE, where the plotter ignores it, so the line ends go first.
hp2xx_read() {
  local log rc
  tr -d '\n' <"$1" >"$1.flat"
  log=$(hp2xx -m png -f "$2" "$1.flat" 2>&1)
  rc=$?
  echo "$log"
  [ $rc -eq 0 ] && grep -q 'HPGL commands read' <<<"$log" && ! grep -q 'error in PE' <<<"$log" &&
    grep -q 'Unexpected event(s):  0' <<<"$log"
}

# Runs hp2xx; prints the number of instructions it read.
read_count() {  # file.gl
  local log
  log=$(hp2xx_read "$1" "$1.png") || { echo "--- hp2xx rejected $1:" >&2; echo "$log" >&2; return 1; }
  if ! grep -q 'HPGL command(s) ignored: 0' <<<"$log"; then
    echo "--- hp2xx ignored instructions in $1:" >&2; echo "$log" >&2; return 1
  fi
  [ -s "$1.png" ] || { echo "--- hp2xx drew no picture for $1" >&2; return 1; }
  sed -n 's/^HPGL commands read: //p' <<<"$log"
}

# terminal and options | pictures | commands | drawing commands separated by ";"
cases=(
  "hpgl|2||test;test"
  "hpgl|3|set size 0.5,0.5|plot [-5:5] sin(x) with linespoints;test;plot [0:2] x**2 with impulses"
  "hpgl|1|set title 'frame (\"x\")';set xlabel 'ab,c:d';set ylabel 'v';set arrow from 0,0 to 1,1;set label 'here' at 0.5,0.5|plot [0:1] x with points, 1-x title 'fall'"
  "pcl5|2||test;test"
  "pcl5 portrait stick 12|2|set key -2,0.5|plot [-3:3] cos(x) with linespoints;plot [-1:1] x with steps"
  "pcl5 landscape cg_times 8|1|set size 0.7,0.7;set arrow from 0,0 to 2,0.5|plot [0:3] exp(-x) with boxes, x/3 with dots"
  "pcl5 l univers 30|1|set grid|test"
)
n=0
for c in "${cases[@]}"; do
  IFS='|' read -r opts pics extra draws <<<"$c"
  n=$((n + 1))
  kind=${opts%% *}
  f=case$n.$kind
  {
    tr ';' '\n' <<<"$extra"
    echo "set terminal $opts"
    echo "set output '$f'"
    tr ';' '\n' <<<"$draws"
    echo "set output"
  } >case$n.tvx
  if ! "$bin" case$n.tvx >case$n.out 2>case$n.err; then
    echo "--- case $n ($opts): trelvix failed"; cat case$n.err; fail=1; continue
  fi
  if ! unwrap "$f" "$kind" "$pics"; then echo "--- case $n ($opts): wrapper"; fail=1; continue; fi
  read_count "$f.gl" >/dev/null || { echo "--- case $n ($opts)"; fail=1; }
done

# Labels that try to end themselves and issue instructions (ETX, then pen moves; ESC then
# device control or a return to PCL) read as the same number of instructions as plain ones.
plain_label="set label 'Lxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx' at 0.5,0.5"
plain_title="plot [0:1] x title 'axxxxxxxxxxxxxx'"
evil_label=$(printf "set label 'L\003PU;PA0,0;PD;PA9999,7499;\033.Z\033%%0A\033E' at 0.5,0.5")
evil_title=$(printf "plot [0:1] x title 'a\003SP0;\033%%1A\t\r\177\303\251z'")
for kind in hpgl pcl5; do
  for variant in plain evil; do
    if [ $variant = plain ]; then l=$plain_label; t=$plain_title; else l=$evil_label; t=$evil_title; fi
    f=inject-$variant.$kind
    printf '%s\n' "set terminal $kind" "set output '$f'" "$l" "$t" "set output" >$f.tvx
    "$bin" $f.tvx >$f.out 2>$f.err || { echo "--- $f: trelvix failed"; cat $f.err; fail=1; }
    unwrap "$f" "$kind" 1 || { echo "--- $f: wrapper"; fail=1; }
  done
  plain=$(read_count inject-plain.$kind.gl) || fail=1
  evil=$(read_count inject-evil.$kind.gl) || fail=1
  if [ -z "$plain" ] || [ "$plain" != "$evil" ]; then
    echo "--- $kind: plain labels read as '$plain' instructions, hostile ones as '$evil'"; fail=1
  fi
done

[ $fail -eq 0 ] && echo "all HP-GL and PCL 5 files read by hp2xx"
exit $fail
