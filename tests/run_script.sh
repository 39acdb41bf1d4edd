#!/usr/bin/env bash
# Runs one script case against the real binary and compares exact output.
#   CASE.tvx      the script
#   CASE.stderr   expected standard error   (absent: must be empty)
#   CASE.stdout   expected standard output  (absent: must be empty)
#   CASE.status   expected exit status      (absent: 0)
#   CASE.args     arguments, one per line; @SCRIPT@ is the script's path. Present: the
#                 script is not piped and standard input is /dev/null (or CASE.stdin).
#   CASE.stdin    standard input, when CASE.args is present
#   CASE.env      extra environment, KEY=VALUE per line
#   CASE.d/       files copied into the working directory first
#   CASE.files/   files the run must leave in the working directory, compared exactly
# The run happens in a fresh empty directory with a clean environment; its path appears as
# @CWD@ in the expected files.
set -u
bin=$1
case_path=$2
base=${case_path%.tvx}
work=$(cd "$(mktemp -d)" && pwd -P)
trap 'rm -rf "$work"' EXIT

[ -d "$base.d" ] && cp -r "$base.d/." "$work/"
cp "$case_path" "$work/.script.tvx"

envs=(env -i PATH="$PATH" HOME="$work" LC_ALL=C SOURCE_DATE_EPOCH=0)
# A sanitizer build's own settings (suppressions, halting) are no part of the case's environment.
for v in ASAN_OPTIONS LSAN_OPTIONS UBSAN_OPTIONS; do
  [ -n "${!v+x}" ] && envs+=("$v=${!v}")
done
if [ -f "$base.env" ]; then
  while IFS= read -r line || [ -n "$line" ]; do
    [ -n "$line" ] && envs+=("${line//@SOURCE@/$(dirname "$case_path")}")
  done <"$base.env"
fi

if [ -f "$base.args" ]; then
  args=()
  while IFS= read -r line || [ -n "$line" ]; do
    args+=("${line//@SCRIPT@/.script.tvx}")
  done <"$base.args"
  input=/dev/null
  [ -f "$base.stdin" ] && input="$base.stdin"
  (cd "$work" && timeout 30 "${envs[@]}" "$bin" "${args[@]}" <"$input" >.out 2>.err; echo $? >.rc)
else
  (cd "$work" && timeout 30 "${envs[@]}" "$bin" <.script.tvx >.out 2>.err; echo $? >.rc)
fi

# The working directory differs per run; expected files name it @CWD@.
for f in "$work/.err" "$work/.out"; do
  WORK="$work" perl -pi -e 's/\Q$ENV{WORK}\E/\@CWD\@/g' "$f"
done

fail=0
expect() {  # expected-file actual-file label
  if [ -f "$1" ]; then
    if ! cmp -s "$1" "$2"; then
      echo "--- $3 differs (expected vs actual):"; diff -u "$1" "$2" | cat -A | head -60; fail=1
    fi
  elif [ -s "$2" ]; then
    echo "--- $3 should be empty but is:"; cat -A "$2" | head -60; fail=1
  fi
}
expect "$base.stderr" "$work/.err" stderr
expect "$base.stdout" "$work/.out" stdout
want=0
[ -f "$base.status" ] && want=$(tr -d ' \n' <"$base.status")
got=$(cat "$work/.rc")
if [ "$got" != "$want" ]; then echo "--- exit status $got, expected $want"; fail=1; fi
if [ -d "$base.files" ]; then
  for f in "$base.files"/*; do
    name=$(basename "$f")
    if [ ! -f "$work/$name" ]; then echo "--- file $name was not written"; fail=1
    elif ! cmp -s "$f" "$work/$name"; then
      echo "--- file $name differs:"; diff -u "$f" "$work/$name" | cat -A | head -60; fail=1
    fi
  done
fi
exit $fail
