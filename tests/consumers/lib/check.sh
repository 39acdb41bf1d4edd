# The ground every consumer check stands on: skipping visibly, finding the readers, a
# scratch folder. Sourced; this folder lies outside the glob of the checks.

# skip REASON: prints the reason, leaves it where the suite's closing report finds it (ctest
# shows no output of a skipped test) and ends the check with the skip code.
skip() {
  echo "SKIP: $*"
  if [ -n "${TRELVIX_SKIP_DIR:-}" ] && mkdir -p "$TRELVIX_SKIP_DIR" 2>/dev/null; then
    echo "consumer/$(basename "$0" .sh): $*" >"$TRELVIX_SKIP_DIR/$(basename "$0" .sh)"
  fi
  exit 77
}

# Skips the check unless every named program is installed.
require_programs() {
  local prog
  for prog in "$@"; do
    command -v "$prog" >/dev/null || skip "$prog is not installed"
  done
}

# require_python PACKAGE MODULE...: skips unless /usr/bin/python3 imports every module (the
# Debian packages install into the system's interpreter, not into a virtual one).
require_python() {
  local package=$1 module
  shift
  [ -x /usr/bin/python3 ] || skip "/usr/bin/python3 is not installed"
  for module in "$@"; do
    /usr/bin/python3 -c "import $module" 2>/dev/null ||
      skip "python module $module ($package) is not installed"
  done
}

# Moves into a fresh folder that goes away on exit.
enter_work_dir() {
  work=$(mktemp -d)
  trap 'rm -rf "$work"' EXIT
  cd "$work" || exit 1
}
