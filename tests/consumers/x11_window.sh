#!/usr/bin/env bash
# The screen terminals "vesa" and "vgal" under a real X server: window sizes, the frame,
# axes, curve and label pixels by the palette and font rules, keys, Ctrl-C in the window and
# at the terminal, closing the window, and a connection or display that goes away.
set -u
if ! command -v python3 >/dev/null; then
  echo "SKIP: python3 (to drive the session and look at the pixels) is not installed"; exit 77
fi
exec python3 "$(dirname "$0")/lib/x11_window.py" "$1"
