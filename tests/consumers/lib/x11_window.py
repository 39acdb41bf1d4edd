"""The screen terminals under a real X server (Xvfb, started here on a display of its own):
pictures are taken from the server with xwd, keys come from xdotool, and the program runs in
a pseudo-terminal so that its prompt and Ctrl-C are the user's.

Expected pixels follow the drawing rules, not the program: the frame in light gray (palette
7, #aaaaaa), the zero axes in dark gray (8, #555555), the first curve in green (2, #00aa00);
with x and y ranges [-1:1] the axes halve the frame, a curve y = 0.5 lies a quarter of the
way down, and a label "A" at (0.5, -0.5) starts three quarters across and three quarters
down, its reference point lowered by 5 pixels, in the glyph of the 5 x 9 font whose rows
(bottom first) are 0, 0, 0x11, 0x11, 0x1f, 0x11, 0x11, 0xa, 0x4.

usage: x11_window.py TRELVIX_BINARY   (exit 77 when a tool is missing)
"""
import ctypes
import ctypes.util
import os
import pty
import select
import shutil
import signal
import subprocess
import sys
import tempfile
import time

SKIP = 77
LIGHT_GRAY, DARK_GRAY, GREEN = (0xAA,) * 3, (0x55,) * 3, (0x00, 0xAA, 0x00)
BLACK = (0, 0, 0)
GLYPH_A = [0x0, 0x0, 0x11, 0x11, 0x1F, 0x11, 0x11, 0xA, 0x4]
PLOT_SETUP = "set xrange [-1:1]; set yrange [-1:1]; set nokey; set label 'A' at 0.5,-0.5"

failures = []


def check(ok, what):
    print(("ok   " if ok else "FAIL ") + what, flush=True)
    if not ok:
        failures.append(what)
    return ok


class Xvfb:
    def __init__(self):
        r, w = os.pipe()
        # -displayfd lets the server take a free display number itself; -noreset keeps it
        # from restarting (and refusing connections meanwhile) whenever our last window goes.
        self.proc = subprocess.Popen(
            ["Xvfb", "-displayfd", str(w), "-nolisten", "tcp", "-noreset",
             "-screen", "0", "1280x1024x24"],
            pass_fds=(w,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(w)
        number = b""
        deadline = time.time() + 20
        while not number.endswith(b"\n") and time.time() < deadline:
            ready, _, _ = select.select([r], [], [], 1)
            if ready:
                chunk = os.read(r, 16)
                if not chunk:
                    break
                number += chunk
        os.close(r)
        if not number.strip():
            self.stop()
            raise RuntimeError("Xvfb did not start")
        self.display = ":" + number.decode().strip()

    def stop(self):
        if self.proc.poll() is None:
            self.proc.terminate()
            try:
                self.proc.wait(10)
            except subprocess.TimeoutExpired:
                self.proc.kill()
                self.proc.wait()


class Session:
    """trelvix on a pseudo-terminal, as a user at a terminal has it."""

    def __init__(self, binary, display, workdir, args=()):
        env = {"PATH": os.environ.get("PATH", "/usr/bin:/bin"), "HOME": workdir,
               "LC_ALL": "C", "TERM": "dumb", "DISPLAY": display}
        self.pid, self.fd = pty.fork()
        if self.pid == 0:
            os.chdir(workdir)
            os.execve(binary, [binary, *args], env)
        self.out = b""
        self.status = None

    def read_until(self, text, timeout=15):
        """Everything up to and including text; None if it does not come in time."""
        want = text.encode()
        deadline = time.time() + timeout
        while want not in self.out:
            left = deadline - time.time()
            if left <= 0:
                return None
            ready, _, _ = select.select([self.fd], [], [], left)
            if ready:
                try:
                    chunk = os.read(self.fd, 4096)
                except OSError:
                    chunk = b""
                if not chunk:
                    return None
                self.out += chunk
        at = self.out.index(want) + len(want)
        seen, self.out = self.out[:at], self.out[at:]
        return seen.decode(errors="replace")

    def send(self, line):
        os.write(self.fd, line.encode() + b"\r")

    def wait(self, timeout=15):
        deadline = time.time() + timeout
        while time.time() < deadline:
            pid, st = os.waitpid(self.pid, os.WNOHANG)
            if pid:
                self.status = os.waitstatus_to_exitcode(st)
                self.read_until("\0", timeout=1)  # whatever is left in the pty
                return self.status
            try:  # keep the pty drained
                if select.select([self.fd], [], [], 0.05)[0]:
                    self.out += os.read(self.fd, 4096)
            except OSError:
                time.sleep(0.05)
        os.kill(self.pid, signal.SIGKILL)
        os.waitpid(self.pid, 0)
        return None

    def close(self):
        if self.status is None:
            try:
                os.kill(self.pid, signal.SIGKILL)
                os.waitpid(self.pid, 0)
            except OSError:
                pass
        os.close(self.fd)


class Screen:
    def __init__(self, display):
        self.env = dict(os.environ, DISPLAY=display)

    def run(self, *args):
        return subprocess.run(args, env=self.env, capture_output=True, timeout=20)

    def windows(self):
        r = self.run("xdotool", "search", "--onlyvisible", "--name", "^trelvix$")
        return [int(w) for w in r.stdout.split()]

    def wait_window(self, timeout=15):
        deadline = time.time() + timeout
        while time.time() < deadline:
            found = self.windows()
            if found:
                return found[0]
            time.sleep(0.1)
        return None

    def wait_no_window(self, timeout=10):
        deadline = time.time() + timeout
        while time.time() < deadline:
            if not self.windows():
                return True
            time.sleep(0.1)
        return False

    def grab(self, window):
        """The window's pixels as (width, height, rows of RGB tuples), via xwd and netpbm."""
        xwd = self.run("xwd", "-silent", "-id", str(window))
        if xwd.returncode != 0:
            return None
        ppm = subprocess.run(["xwdtopnm"], input=xwd.stdout, capture_output=True).stdout
        fields, pos = [], 0
        while len(fields) < 4:  # P6, width, height, maxval
            while ppm[pos:pos + 1].isspace():
                pos += 1
            end = pos
            while not ppm[end:end + 1].isspace():
                end += 1
            fields.append(ppm[pos:end])
            pos = end
        pos += 1
        w, h = int(fields[1]), int(fields[2])
        data = ppm[pos:pos + 3 * w * h]
        rows = [[tuple(data[3 * (y * w + x):3 * (y * w + x) + 3]) for x in range(w)]
                for y in range(h)]
        return w, h, rows

    def settled_picture(self, window, timeout=15):
        """A picture that has its frame and no longer changes."""
        deadline = time.time() + timeout
        last = None
        while time.time() < deadline:
            pic = self.grab(window)
            if pic and last and pic[2] == last[2] and any(LIGHT_GRAY in r for r in pic[2]):
                return pic
            last = pic
            time.sleep(0.2)
        return last

    def key(self, window, keys):
        # The window closes on the key press, so the release that follows may find no window.
        self.run("xdotool", "key", "--window", str(window), keys)


def send_close_request(display, window):
    """What a window manager's close button sends: WM_PROTOCOLS / WM_DELETE_WINDOW."""
    lib = ctypes.util.find_library("X11")
    if not lib:
        return False
    x = ctypes.CDLL(lib)
    x.XOpenDisplay.restype = ctypes.c_void_p
    x.XOpenDisplay.argtypes = [ctypes.c_char_p]
    x.XInternAtom.restype = ctypes.c_ulong
    x.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
    x.XSendEvent.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_long,
                             ctypes.c_void_p]
    x.XFlush.argtypes = [ctypes.c_void_p]
    x.XCloseDisplay.argtypes = [ctypes.c_void_p]

    class ClientMessage(ctypes.Structure):
        _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong),
                    ("send_event", ctypes.c_int), ("display", ctypes.c_void_p),
                    ("window", ctypes.c_ulong), ("message_type", ctypes.c_ulong),
                    ("format", ctypes.c_int), ("l", ctypes.c_long * 5)]

    class Event(ctypes.Union):
        _fields_ = [("xclient", ClientMessage), ("pad", ctypes.c_long * 24)]

    dpy = x.XOpenDisplay(display.encode())
    if not dpy:
        return False
    ev = Event()
    ev.xclient.type = 33  # ClientMessage
    ev.xclient.window = window
    ev.xclient.message_type = x.XInternAtom(dpy, b"WM_PROTOCOLS", 0)
    ev.xclient.format = 32
    ev.xclient.l[0] = x.XInternAtom(dpy, b"WM_DELETE_WINDOW", 0)
    x.XSendEvent(dpy, window, 0, 0, ctypes.byref(ev))
    x.XFlush(dpy)
    x.XCloseDisplay(dpy)
    return True


# ---- What a picture must show ----

def frame_of(pic):
    """The border rectangle: the columns and rows mostly light gray."""
    w, h, rows = pic
    cols = [x for x in range(w) if sum(rows[y][x] == LIGHT_GRAY for y in range(h)) > h // 2]
    lines = [y for y in range(h) if sum(px == LIGHT_GRAY for px in rows[y]) > w // 2]
    if not cols or not lines:
        return None
    return min(cols), max(cols), min(lines), max(lines)


def line_rows(pic, colour, left, right):
    """Rows where colour fills at least 90% of the span between the frame's sides."""
    _, h, rows = pic
    span = right - left - 1
    return [y for y in range(h)
            if sum(rows[y][x] == colour for x in range(left + 1, right)) >= 0.9 * span]


def line_cols(pic, colour, top, bottom):
    w, _, rows = pic
    span = bottom - top - 1
    return [x for x in range(w)
            if sum(rows[y][x] == colour for y in range(top + 1, bottom)) >= 0.9 * span]


def near(values, target, slack=1):
    return any(abs(v - target) <= slack for v in values)


def glyph_at(pic, x, bottom, glyph):
    """The glyph drawn with its lowest row on screen row bottom, its left column at x."""
    w, h, rows = pic
    for i, word in enumerate(glyph):
        for k in range(5):
            y, xx = bottom - i, x + k
            if not (0 <= y < h and 0 <= xx < w):
                return False
            lit = rows[y][xx] != BLACK
            if lit != bool((word >> k) & 1):
                return False
    return True


def check_plot(pic, name, curve_y, expect_size):
    """Frame, axes, curve 1 at curve_y (in [-1, 1]) and the label, on a picture of
    PLOT_SETUP. Returns the frame."""
    if not check(pic is not None, f"{name}: the window can be read back"):
        return None
    w, h, rows = pic
    check((w, h) == expect_size, f"{name}: the window is {expect_size[0]}x{expect_size[1]} "
                                 f"(got {w}x{h})")
    frame = frame_of(pic)
    if not check(frame is not None, f"{name}: a light gray frame"):
        return None
    left, right, top, bottom = frame
    sides = ([rows[y][left] for y in range(top, bottom + 1)] +
             [rows[y][right] for y in range(top, bottom + 1)] +
             [rows[top][x] for x in range(left, right + 1)] +
             [rows[bottom][x] for x in range(left, right + 1)])
    check(sum(px == LIGHT_GRAY for px in sides) >= 0.97 * len(sides),
          f"{name}: the frame {frame} is closed, in light gray (palette 7)")
    mid_x, mid_y = (left + right) / 2, (top + bottom) / 2
    check(near(line_rows(pic, DARK_GRAY, left, right), mid_y),
          f"{name}: the x axis in dark gray (palette 8) halves the frame")
    check(near(line_cols(pic, DARK_GRAY, top, bottom), mid_x),
          f"{name}: the y axis in dark gray halves the frame")
    want = top + (1 - curve_y) / 2 * (bottom - top)
    check(near(line_rows(pic, GREEN, left, right), want),
          f"{name}: curve 1 in green (palette 2) at row {want:.1f}")
    label_x = left + 0.75 * (right - left)
    label_y = top + 0.75 * (bottom - top) + 5
    found = any(glyph_at(pic, round(label_x) + dx, round(label_y) + dy, GLYPH_A)
                for dx in range(-1, 2) for dy in range(-1, 2))
    check(found, f"{name}: the label 'A' in the 5x9 font near ({label_x:.0f}, {label_y:.0f})")
    return frame


def main():
    binary = sys.argv[1]
    for tool in ("Xvfb", "xdotool", "xwd", "xwdtopnm"):
        if not shutil.which(tool):
            print(f"SKIP: {tool} is not installed")
            return SKIP
    probe = subprocess.run([binary], input=b"plot x\n", capture_output=True,
                           env={"PATH": "/usr/bin:/bin"})
    if b"no X11 support" in probe.stderr:
        print("SKIP: this build has no X11 support")
        return SKIP

    server = Xvfb()
    work = tempfile.mkdtemp()
    screen = Screen(server.display)
    prompt = "trelvix> "
    try:
        s = Session(binary, server.display, work)
        check(s.read_until(prompt) is not None, "the session starts with its prompt")

        # vesa, the default terminal, at 640 x 480; a key ends the picture.
        s.send(PLOT_SETUP + "; plot 0.5")
        win = screen.wait_window()
        if check(win is not None, "vesa: plot opens a window"):
            frame = check_plot(screen.settled_picture(win), "vesa", 0.5, (640, 480))
            screen.key(win, "space")
            check(s.read_until(prompt) is not None, "vesa: a key brings the prompt back")
            check(screen.wait_no_window(), "vesa: the window is gone in text mode")

            # A second picture follows the same rules; Ctrl-C in its window interrupts.
            s.send("plot -0.8")
            win = screen.wait_window()
            if check(win is not None, "second picture: a window again"):
                again = check_plot(screen.settled_picture(win), "second picture", -0.8,
                                   (640, 480))
                check(frame is not None and again == frame, "second picture: the same frame")
                screen.key(win, "ctrl+c")
                seen = s.read_until(prompt)
                check(seen is not None and "Interrupt" in seen,
                      "Ctrl-C in the window ends the picture with 'Interrupt'")
                check(screen.wait_no_window(), "after Ctrl-C the window is gone")

        # Ctrl-C at the controlling terminal.
        s.send("plot 0.5")
        win = screen.wait_window()
        if check(win is not None, "terminal Ctrl-C: a window"):
            os.write(s.fd, b"\x03")
            seen = s.read_until(prompt)
            check(seen is not None and "Interrupt" in seen,
                  "Ctrl-C on the terminal ends the picture with 'Interrupt'")
            check(screen.wait_no_window(), "terminal Ctrl-C: the window is gone")

        # Closing the window, as a window manager asks, or destroying it, is a key.
        for how in ("close request", "destroy"):
            s.send("plot 0.5")
            win = screen.wait_window()
            if check(win is not None, f"{how}: a window"):
                if how == "close request":
                    check(send_close_request(server.display, win), "a close request was sent")
                else:
                    screen.run("xdotool", "windowclose", str(win))
                seen = s.read_until(prompt)
                check(seen is not None and "Interrupt" not in seen,
                      f"{how}: the picture ends without an interrupt")

        # vgal: mode 0x13, 320 x 200.
        s.send("set terminal vgal; plot 0.5")
        win = screen.wait_window()
        if check(win is not None, "vgal: a window"):
            check_plot(screen.settled_picture(win), "vgal", 0.5, (320, 200))
            screen.key(win, "Return")
            check(s.read_until(prompt) is not None, "vgal: a key brings the prompt back")

        # vesa 259: 800 x 600, and show reports the mode.
        s.send("set terminal vesa 259; show terminal")
        seen = s.read_until(prompt)
        check(seen is not None and "terminal type is vesa 259" in seen,
              "show terminal reports vesa 259")
        s.send("plot 0.5")
        win = screen.wait_window()
        if check(win is not None, "vesa 259: a window"):
            check_plot(screen.settled_picture(win), "vesa 259", 0.5, (800, 600))
            screen.key(win, "q")
            check(s.read_until(prompt) is not None, "vesa 259: a key brings the prompt back")

        # An arrow to a point far off the screen is cut to the window, not walked to its end.
        s.send("set arrow from 0,0 to 1e9,-1e9; plot 0.5")
        win = screen.wait_window()
        if check(win is not None, "far arrow: the picture is up"):
            screen.key(win, "space")
            check(s.read_until(prompt) is not None, "far arrow: a key brings the prompt back")
        s.send("set noarrow")
        s.read_until(prompt)

        # The test pattern's frame lies on the window's edges (row 0 is the top).
        s.send("set terminal vesa default; test")
        win = screen.wait_window()
        if check(win is not None, "test: a window"):
            pic = screen.settled_picture(win)
            if pic:
                w, h, rows = pic
                corners = [rows[0][0], rows[0][w - 1], rows[h - 1][0], rows[h - 1][w - 1]]
                check(all(c == LIGHT_GRAY for c in corners), "test: frame on the window's edges")
                # Device row y is screen row h - 1 - y.
                check(rows[h // 4][w // 2] == DARK_GRAY and
                      rows[h - 1 - h // 2][w // 4] == DARK_GRAY,
                      "test: the axes through the centre in dark gray")
                # Sample line of type i: device y = (480 - 11) - 11 (i + 2), from x = 603 to
                # 624; types above 12 wrap onto the 13 curve colours.
                samples = {0: GREEN, 1: (0x00, 0xAA, 0xAA), 12: (0xAA, 0x55, 0x00), 13: GREEN}
                for t, colour in samples.items():
                    row = h - 1 - (469 - 11 * (t + 2))
                    check(rows[row][610] == colour, f"test: line type {t} in {colour}")
                # "rotated ce+ntred text" starts at (11 + 5, 240 - 147 // 2) and runs upwards:
                # glyph rows go to the left of x = 16, the characters up from screen row 312
                # (in the light gray of the border type, which is current then).
                lit = [(x, y) for y in range(1, h - 1) for x in range(1, 30)
                       if rows[y][x] == LIGHT_GRAY]  # inside the frame, left of the title
                xs, ys = [x for x, _ in lit], [y for _, y in lit]
                check(bool(lit) and min(xs) >= 8 and max(xs) <= 16 and max(ys) <= 312 and
                      min(ys) >= 312 - 20 * 7 - 4,
                      "test: the rotated text reads upwards from its reference point")
            screen.key(win, "Escape")
            check(s.read_until(prompt) is not None, "test: a key brings the prompt back")

        # The server drops our connection: the picture ends, the session goes on, and the
        # next picture gets a new window.
        s.send("plot 0.5")
        win = screen.wait_window()
        if check(win is not None, "killed client: a window"):
            screen.run("xdotool", "windowkill", str(win))
            seen = s.read_until(prompt)
            check(seen is not None and "Lost the connection to the X display" in seen,
                  "a dropped connection ends the picture with a message")
            s.send("plot 0.5")
            win = screen.wait_window()
            if check(win is not None, "after a dropped connection the next picture opens"):
                screen.key(win, "space")
                check(s.read_until(prompt) is not None, "and ends on a key")

        # The whole display goes away during a picture.
        s.send("plot 0.5")
        win = screen.wait_window()
        if check(win is not None, "vanishing display: a window"):
            server.stop()
            seen = s.read_until(prompt)
            check(seen is not None and "Lost the connection to the X display" in seen,
                  "a vanished display ends the picture with a message")
            s.send("plot 0.5")
            seen = s.read_until(prompt)
            check(seen is not None and "Couldn't select graphics mode" in seen
                  and f"cannot open the X display '{server.display}'" in seen,
                  "then the mode is refused, saying the display cannot be opened")
        s.send("exit")
        check(s.wait() == 0, "the session ends normally")
        s.close()

        # A script run: Ctrl-C in the window stops it with status 1.
        server = Xvfb()
        screen = Screen(server.display)
        with open(os.path.join(work, "s.tvx"), "w") as f:
            f.write("plot 0.5\nprint 2\n")
        s = Session(binary, server.display, work, ["s.tvx"])
        win = screen.wait_window()
        if check(win is not None, "script: a window"):
            screen.key(win, "ctrl+c")
            status = s.wait()
            check(status == 1, f"script: Ctrl-C in the window ends the run with status 1 "
                               f"(got {status})")
            check("Interrupt" in s.out.decode(errors="replace") and "\t2" not in
                  s.out.decode(errors="replace"), "script: 'Interrupt' and nothing after it")
        s.close()
    finally:
        server.stop()
        shutil.rmtree(work, ignore_errors=True)
    if failures:
        print(f"{len(failures)} check(s) failed")
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
