#!/usr/bin/env bash
# The "svg" terminal's drawings in a real browser: headless Chromium's screenshots pass the
# same pixel checks as the rsvg-convert renderings and show the same picture.
set -u
bin=$1
. "$(dirname "$0")/lib/cairo_cases.sh"
browser=
for b in chromium chromium-browser; do command -v $b >/dev/null && { browser=$b; break; }; done
[ -n "$browser" ] || { echo "SKIP: chromium is not installed"; exit 77; }
for tool in rsvg-convert pngtopnm python3; do
  if ! command -v $tool >/dev/null; then echo "SKIP: $tool is not installed"; exit 77; fi
done
require_terminal "$bin" svg
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work" || exit 1

# A fresh profile, nothing fetched; the sandbox cannot start as root.
flags=(--headless --disable-gpu --no-first-run --disable-background-networking
       --disable-component-update --disable-sync --hide-scrollbars --window-size=640,480)
[ "$(id -u)" = 0 ] && flags+=(--no-sandbox)

fail=0
write_cases "svg" svg cases.tvx
"$bin" cases.tvx || { echo "trelvix failed"; exit 1; }
for c in $CASES; do
  profile=$(mktemp -d "$work/profile.XXXXXX")
  if ! timeout 60 "$browser" "${flags[@]}" --user-data-dir="$profile" \
      --screenshot="$work/$c-browser.png" "file://$work/$c.svg" >"$c.log" 2>&1 ||
     [ ! -s "$c-browser.png" ]; then
    if grep -qi "no usable sandbox" "$c.log"; then
      echo "SKIP: $browser cannot start its sandbox here (and runs without it only as root)"
      exit 77
    fi
    echo "FAIL $browser could not show $c.svg:"; tail -5 "$c.log"; fail=1; continue
  fi
  echo "ok   $browser shows $c.svg"
  pngtopnm -mix -background=white "$c-browser.png" >"$c-browser.ppm" 2>/dev/null
  check_pixels "$c" "$c-browser.ppm" 13.3333 4 || fail=1
  rsvg-convert "$c.svg" -o "$c-rsvg.png" && pngtopnm -mix -background=white "$c-rsvg.png" >"$c-rsvg.ppm" 2>/dev/null
  python3 "$here/cairo_pictures.py" same "$c-browser.ppm" "$c-rsvg.ppm" || fail=1
done
exit $fail
