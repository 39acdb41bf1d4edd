#!/usr/bin/env bash
# "cmake --install" into a temporary prefix, then the tree is moved: the program still finds
# its help file beside itself (bin/../share/trelvix), the man page is installed and reads
# cleanly, and a lone copy of the program uses no help file of the build tree.
set -u
cmake=$1
build=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail=0

if ! "$cmake" --install "$build" --prefix "$work/first" >"$work/install.log" 2>&1; then
  echo "--- cmake --install failed:"; cat "$work/install.log"; exit 1
fi
mv "$work/first" "$work/moved"
mkdir "$work/empty"
for f in bin/trelvix share/trelvix/trelvix.gih share/man/man1/trelvix.1; do
  [ -f "$work/moved/$f" ] || { echo "--- not installed: $f"; fail=1; }
done

# From an empty directory, with no help file named: the text of "help cd" in docs/.
help_of_cd() {  # program
  (cd "$work/empty" && echo 'help cd' | env -u TVXHELP HOME="$work" "$1" 2>&1)
}
out=$(help_of_cd "$work/moved/bin/trelvix")
case $out in
  *'`cd` changes the current directory'*) ;;
  *) echo "--- the moved program did not find its help:"; echo "$out"; fail=1 ;;
esac
cp "$work/moved/bin/trelvix" "$work/lone"
out=$(help_of_cd "$work/lone")
case $out in
  *'trelvix.gih: No such file or directory'*) ;;
  *) echo "--- a lone copy found a help file it should not know of:"; echo "$out"; fail=1 ;;
esac

if command -v groff >/dev/null; then
  warnings=$(groff -man -Tutf8 -ww "$work/moved/share/man/man1/trelvix.1" 2>&1 >/dev/null)
  [ -z "$warnings" ] || { echo "--- groff warns about the man page:"; echo "$warnings"; fail=1; }
else
  echo "note: groff is not installed; the man page was not rendered"
fi
[ $fail -eq 0 ] && echo "installed tree moved and still complete"
exit $fail
