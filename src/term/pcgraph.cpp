// The screen behind the PC screen terminals: a window on the X display when Xlib is built
// in (TRELVIX_HAVE_X11), otherwise nothing, so every graphics mode is refused.
//
// The picture is kept on our side, in an XImage of the window's size: drawing writes pixels
// there, and the window is brought up to date from it (now and then while drawing, at the
// key wait, and whenever it is exposed), so the drawn pixels are exactly ours.
//
// A vanished display must not end the session. Xlib's I/O error handler may not return
// into Xlib, but since libX11 1.7 the exit that follows it can be replaced
// (XSetIOErrorExitHandler): our handlers only note the loss and return, the display then
// refuses all further work, and we close it as usual. The key wait also sees a hang-up on
// the connection in poll before Xlib reads from it. SIGPIPE is ignored while a window is
// open, so a write to a dead connection fails instead of killing us.
#include "term/pcgraph.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "core/util.h"
#include "term/dynlib.h"

#if TRELVIX_HAVE_X11
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <poll.h>
#include <signal.h>
#include <time.h>
#endif

int g_xsize = 0;
int g_ysize = 0;

namespace {

// "what to do" half of every refusal that is about the display.
const char *const CHOOSE_FILE_TERMINAL =
    "choose a terminal that writes a file, e.g. 'set terminal dumb' or 'set terminal postscript'";

std::string refusal;

#if TRELVIX_HAVE_X11
// Xlib's entries, found when the first window is wanted (see term/dynlib.h).
struct xlib_entries {
#define XLIB_ENTRY(name) decltype(&::name) name = nullptr;
    XLIB_ENTRY(XAllocColor)
    XLIB_ENTRY(XCheckTypedWindowEvent)
    XLIB_ENTRY(XCloseDisplay)
    XLIB_ENTRY(XCreateImage)
    XLIB_ENTRY(XCreateSimpleWindow)
    XLIB_ENTRY(XFlush)
    XLIB_ENTRY(XInternAtom)
    XLIB_ENTRY(XLookupString)
    XLIB_ENTRY(XMapRaised)
    XLIB_ENTRY(XNextEvent)
    XLIB_ENTRY(XOpenDisplay)
    XLIB_ENTRY(XPending)
    XLIB_ENTRY(XPutImage)
    XLIB_ENTRY(XSelectInput)
    XLIB_ENTRY(XSetClassHint)
    XLIB_ENTRY(XSetErrorHandler)
    XLIB_ENTRY(XSetIOErrorExitHandler)
    XLIB_ENTRY(XSetIOErrorHandler)
    XLIB_ENTRY(XSetWMHints)
    XLIB_ENTRY(XSetWMNormalHints)
    XLIB_ENTRY(XSetWMProtocols)
    XLIB_ENTRY(XStoreName)
    XLIB_ENTRY(XSync)
#undef XLIB_ENTRY
} xlib;

// Opens Xlib once; false with *why when it cannot be had.
bool load_xlib(std::string *why) {
    static int state = 0;  // 0 not tried, 1 loaded, -1 failed
    static std::string failure;
    if (state == 0) {
        void *lib = open_library({"libX11.so.6", "libX11.so"}, &failure);
        state =
            lib && load_entries(
                       lib,
                       {
                           {"XAllocColor", reinterpret_cast<void **>(&xlib.XAllocColor)},
                           {"XCheckTypedWindowEvent",
                            reinterpret_cast<void **>(&xlib.XCheckTypedWindowEvent)},
                           {"XCloseDisplay", reinterpret_cast<void **>(&xlib.XCloseDisplay)},
                           {"XCreateImage", reinterpret_cast<void **>(&xlib.XCreateImage)},
                           {"XCreateSimpleWindow",
                            reinterpret_cast<void **>(&xlib.XCreateSimpleWindow)},
                           {"XFlush", reinterpret_cast<void **>(&xlib.XFlush)},
                           {"XInternAtom", reinterpret_cast<void **>(&xlib.XInternAtom)},
                           {"XLookupString", reinterpret_cast<void **>(&xlib.XLookupString)},
                           {"XMapRaised", reinterpret_cast<void **>(&xlib.XMapRaised)},
                           {"XNextEvent", reinterpret_cast<void **>(&xlib.XNextEvent)},
                           {"XOpenDisplay", reinterpret_cast<void **>(&xlib.XOpenDisplay)},
                           {"XPending", reinterpret_cast<void **>(&xlib.XPending)},
                           {"XPutImage", reinterpret_cast<void **>(&xlib.XPutImage)},
                           {"XSelectInput", reinterpret_cast<void **>(&xlib.XSelectInput)},
                           {"XSetClassHint", reinterpret_cast<void **>(&xlib.XSetClassHint)},
                           {"XSetErrorHandler", reinterpret_cast<void **>(&xlib.XSetErrorHandler)},
                           {"XSetIOErrorExitHandler",
                            reinterpret_cast<void **>(&xlib.XSetIOErrorExitHandler)},
                           {"XSetIOErrorHandler",
                            reinterpret_cast<void **>(&xlib.XSetIOErrorHandler)},
                           {"XSetWMHints", reinterpret_cast<void **>(&xlib.XSetWMHints)},
                           {"XSetWMNormalHints",
                            reinterpret_cast<void **>(&xlib.XSetWMNormalHints)},
                           {"XSetWMProtocols", reinterpret_cast<void **>(&xlib.XSetWMProtocols)},
                           {"XStoreName", reinterpret_cast<void **>(&xlib.XStoreName)},
                           {"XSync", reinterpret_cast<void **>(&xlib.XSync)},
                       },
                       &failure)
                ? 1
                : -1;
    }
    if (state < 0) *why = failure;
    return state > 0;
}
#endif

struct mode_size {
    int mode, width, height;
};

// Graphics modes of the VGA BIOS and of the VESA standard (the colour depth does not matter
// here: the drivers use 16 colours).
constexpr mode_size graphics_modes[] = {
    {0x04, 320, 200},    {0x05, 320, 200},    {0x06, 640, 200},    {0x0d, 320, 200},
    {0x0e, 640, 200},    {0x0f, 640, 350},    {0x10, 640, 350},    {0x11, 640, 480},
    {0x12, 640, 480},    {0x13, 320, 200},    {0x6a, 800, 600},    {0x100, 640, 400},
    {0x101, 640, 480},   {0x102, 800, 600},   {0x103, 800, 600},   {0x104, 1024, 768},
    {0x105, 1024, 768},  {0x106, 1280, 1024}, {0x107, 1280, 1024}, {0x10d, 320, 200},
    {0x10e, 320, 200},   {0x10f, 320, 200},   {0x110, 640, 480},   {0x111, 640, 480},
    {0x112, 640, 480},   {0x113, 800, 600},   {0x114, 800, 600},   {0x115, 800, 600},
    {0x116, 1024, 768},  {0x117, 1024, 768},  {0x118, 1024, 768},  {0x119, 1280, 1024},
    {0x11a, 1280, 1024}, {0x11b, 1280, 1024},
};

const mode_size *find_graphics_mode(int mode) {
    for (const mode_size &m : graphics_modes)
        if (m.mode == mode) return &m;
    return nullptr;
}

bool is_text_mode(int mode) {
    return (mode >= 0 && mode <= 3) || mode == 7 || (mode >= 0x108 && mode <= 0x10c);
}

bool refuse(const std::string &why) {
    refusal = why;
    return false;
}

// Shared by both builds: a mode must exist before any screen is asked for it.
const mode_size *known_mode_or_refuse(int mode) {
    const mode_size *m = find_graphics_mode(mode);
    if (!m)
        refuse(strprintf("video mode %d is not a graphics mode of this screen; "
                         "e.g. 257 is 640x480, 259 is 800x600, 261 is 1024x768",
                         mode));
    return m;
}

}  // namespace

const std::string &g_refusal() { return refusal; }

#if TRELVIX_HAVE_X11

namespace {

// The 16 colours of the standard VGA palette.
constexpr unsigned short vga_rgb[16][3] = {
    {0x00, 0x00, 0x00}, {0x00, 0x00, 0xaa}, {0x00, 0xaa, 0x00}, {0x00, 0xaa, 0xaa},
    {0xaa, 0x00, 0x00}, {0xaa, 0x00, 0xaa}, {0xaa, 0x55, 0x00}, {0xaa, 0xaa, 0xaa},
    {0x55, 0x55, 0x55}, {0x55, 0x55, 0xff}, {0x55, 0xff, 0x55}, {0x55, 0xff, 0xff},
    {0xff, 0x55, 0x55}, {0xff, 0x55, 0xff}, {0xff, 0xff, 0x55}, {0xff, 0xff, 0xff},
};

constexpr long SHOW_INTERVAL_NS = 100'000'000;  // how often a long drawing is shown meanwhile
constexpr int WAIT_SLICE_MS = 200;              // the key wait looks at the flag this often

struct screen_window {
    Display *dpy = nullptr;
    Window win = 0;
    XImage *image = nullptr;
    Atom wm_delete = 0;
    unsigned long pixel[16] = {};
    int mode = G_TEXT_MODE;
    bool mapped = false;
    bool gone = false;  // destroyed by someone else, or closed by the user
    // Part of the image not yet sent to the window; empty when x0 > x1.
    int x0 = 1, y0 = 1, x1 = 0, y1 = 0;
    timespec last_show{};
    struct sigaction old_pipe {};
};

screen_window scr;
// Set by the handlers below, which run inside Xlib calls (never asynchronously).
bool connection_lost = false;
bool request_failed = false;

int note_io_error(Display *) {
    connection_lost = true;
    return 0;
}

void note_io_exit(Display *, void *) { connection_lost = true; }

int note_request_error(Display *, XErrorEvent *) {
    request_failed = true;
    return 0;
}

bool usable() { return scr.dpy && !connection_lost; }

void report_lost() {
    fputs("Lost the connection to the X display; the picture is ended\n", stderr);
}

void close_window() {
    if (!scr.dpy) return;
    if (scr.image) XDestroyImage(scr.image);  // frees our pixel buffer too
    // Closing the connection also destroys the window and frees its colours.
    xlib.XCloseDisplay(scr.dpy);
    sigaction(SIGPIPE, &scr.old_pipe, nullptr);
    scr = screen_window{};
    connection_lost = false;
    g_xsize = g_ysize = 0;
}

void put_rect(int x, int y, int w, int h) {
    if (!usable() || scr.gone || !scr.mapped) return;
    x = std::max(x, 0);
    y = std::max(y, 0);
    w = std::min(w, g_xsize - x);
    h = std::min(h, g_ysize - y);
    if (w <= 0 || h <= 0) return;
    xlib.XPutImage(scr.dpy, scr.win, DefaultGC(scr.dpy, DefaultScreen(scr.dpy)), scr.image, x, y, x,
                   y, unsigned(w), unsigned(h));
}

void handle_expose(const XExposeEvent &e) { put_rect(e.x, e.y, e.width, e.height); }

// Sends what was drawn since the last time; maps the window the first time.
void show() {
    if (!usable() || scr.gone) return;
    if (!scr.mapped) {
        xlib.XMapRaised(scr.dpy, scr.win);
        scr.mapped = true;
        // Everything is due: the window may have missed what was drawn before.
        scr.x0 = scr.y0 = 0;
        scr.x1 = g_xsize - 1;
        scr.y1 = g_ysize - 1;
    }
    if (scr.x0 <= scr.x1) put_rect(scr.x0, scr.y0, scr.x1 - scr.x0 + 1, scr.y1 - scr.y0 + 1);
    scr.x0 = scr.y0 = 1;
    scr.x1 = scr.y1 = 0;
    xlib.XFlush(scr.dpy);
    clock_gettime(CLOCK_MONOTONIC, &scr.last_show);
}

// During a long drawing the window follows now and then; keys wait in the queue.
void show_now_and_then() {
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    long long ns = (now.tv_sec - scr.last_show.tv_sec) * 1'000'000'000LL +
                   (now.tv_nsec - scr.last_show.tv_nsec);
    if (ns < SHOW_INTERVAL_NS) return;
    XEvent ev;
    while (usable() && scr.mapped && xlib.XCheckTypedWindowEvent(scr.dpy, scr.win, Expose, &ev))
        handle_expose(ev.xexpose);
    show();
}

void put_pixel(int x, int y, int colour) {
    XPutPixel(scr.image, x, y, scr.pixel[colour & 15]);
    if (scr.x0 > scr.x1) {
        scr.x0 = scr.x1 = x;
        scr.y0 = scr.y1 = y;
        return;
    }
    scr.x0 = std::min(scr.x0, x);
    scr.x1 = std::max(scr.x1, x);
    scr.y0 = std::min(scr.y0, y);
    scr.y1 = std::max(scr.y1, y);
}

bool open_window(const mode_size &m) {
    const char *name = std::getenv("DISPLAY");
    if (!name || !*name)
        return refuse(std::string("no X display; set DISPLAY, or ") + CHOOSE_FILE_TERMINAL);
    std::string why;
    if (!load_xlib(&why))
        return refuse("cannot load the X library (" + why + "); " + CHOOSE_FILE_TERMINAL);
    xlib.XSetIOErrorHandler(note_io_error);
    xlib.XSetErrorHandler(note_request_error);
    connection_lost = request_failed = false;
    Display *dpy = xlib.XOpenDisplay(nullptr);
    if (!dpy)
        return refuse(strprintf("cannot open the X display '%s'; check DISPLAY, or %s", name,
                                CHOOSE_FILE_TERMINAL));
    xlib.XSetIOErrorExitHandler(dpy, note_io_exit, nullptr);
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    sigaction(SIGPIPE, &ignore, &scr.old_pipe);
    scr.dpy = dpy;
    scr.mode = m.mode;
    g_xsize = m.width;
    g_ysize = m.height;

    int s = DefaultScreen(dpy);
    Colormap cmap = DefaultColormap(dpy, s);
    for (int i = 0; i < 16; i++) {
        XColor c{};
        c.red = static_cast<unsigned short>(vga_rgb[i][0] * 257);
        c.green = static_cast<unsigned short>(vga_rgb[i][1] * 257);
        c.blue = static_cast<unsigned short>(vga_rgb[i][2] * 257);
        c.flags = DoRed | DoGreen | DoBlue;
        // A full colour map leaves black and white, chosen by brightness.
        if (xlib.XAllocColor(dpy, cmap, &c))
            scr.pixel[i] = c.pixel;
        else
            scr.pixel[i] = (i == 7 || i >= 9) ? WhitePixel(dpy, s) : BlackPixel(dpy, s);
    }

    scr.win = xlib.XCreateSimpleWindow(dpy, RootWindow(dpy, s), 0, 0, unsigned(m.width),
                                       unsigned(m.height), 0, scr.pixel[0], scr.pixel[0]);
    xlib.XStoreName(dpy, scr.win, "trelvix");
    XClassHint cls{const_cast<char *>("trelvix"), const_cast<char *>("Trelvix")};
    xlib.XSetClassHint(dpy, scr.win, &cls);
    XSizeHints size{};
    size.flags = PSize | PMinSize | PMaxSize;
    size.width = size.min_width = size.max_width = m.width;
    size.height = size.min_height = size.max_height = m.height;
    xlib.XSetWMNormalHints(dpy, scr.win, &size);
    XWMHints wm{};
    wm.flags = InputHint | StateHint;
    wm.input = True;
    wm.initial_state = NormalState;
    xlib.XSetWMHints(dpy, scr.win, &wm);
    scr.wm_delete = xlib.XInternAtom(dpy, "WM_DELETE_WINDOW", False);
    xlib.XSetWMProtocols(dpy, scr.win, &scr.wm_delete, 1);
    xlib.XSelectInput(dpy, scr.win, ExposureMask | KeyPressMask | StructureNotifyMask);

    Visual *visual = DefaultVisual(dpy, s);
    unsigned depth = unsigned(DefaultDepth(dpy, s));
    scr.image = xlib.XCreateImage(dpy, visual, depth, ZPixmap, 0, nullptr, unsigned(m.width),
                                  unsigned(m.height), 32, 0);
    if (scr.image) {
        scr.image->data = static_cast<char *>(
            std::calloc(size_t(scr.image->bytes_per_line) * size_t(m.height), 1));
        if (!scr.image->data) {
            XDestroyImage(scr.image);
            scr.image = nullptr;
        }
    }
    xlib.XSync(dpy, False);
    if (!scr.image || request_failed || connection_lost) {
        bool lost = connection_lost;
        close_window();
        return refuse(lost ? std::string("the X display went away; ") + CHOOSE_FILE_TERMINAL
                           : strprintf("the X display refused a %dx%d window; %s", m.width,
                                       m.height, CHOOSE_FILE_TERMINAL));
    }
    if (scr.pixel[0] != 0)
        for (int y = 0; y < m.height; y++)
            for (int x = 0; x < m.width; x++) XPutPixel(scr.image, x, y, scr.pixel[0]);
    clock_gettime(CLOCK_MONOTONIC, &scr.last_show);
    return true;
}

// The character code of a key press; -1 for the modifier keys, which are no key of their own.
int key_code(XKeyEvent &e) {
    char buf[8];
    KeySym sym = NoSymbol;
    int n = xlib.XLookupString(&e, buf, sizeof buf, &sym, nullptr);
    if (IsModifierKey(sym)) return -1;
    return n > 0 ? static_cast<unsigned char>(buf[0]) : 0;
}

// Handles the events already read; a key, a close or a destroyed window ends the wait.
bool next_key(int *code) {
    while (usable() && xlib.XPending(scr.dpy) > 0) {
        XEvent ev;
        xlib.XNextEvent(scr.dpy, &ev);
        if (ev.xany.window != scr.win) continue;
        switch (ev.type) {
        case Expose: handle_expose(ev.xexpose); break;
        case KeyPress:
            *code = key_code(ev.xkey);
            if (*code >= 0) return true;
            break;
        case ClientMessage:
            if (ev.xclient.format == 32 && Atom(ev.xclient.data.l[0]) == scr.wm_delete) {
                *code = 0;
                return true;
            }
            break;
        case DestroyNotify:
            scr.gone = true;
            *code = 0;
            return true;
        default: break;
        }
    }
    return false;
}

}  // namespace

int g_mode(int mode) {
    if (is_text_mode(mode)) {
        close_window();
        return 0;
    }
    const mode_size *m = known_mode_or_refuse(mode);
    if (!m) return 0;
    close_window();
    return open_window(*m) ? 1 : 0;
}

void g_set(int64_t x, int64_t y, int colour) {
    if (!scr.image || x < 0 || y < 0 || x >= g_xsize || y >= g_ysize) return;
    put_pixel(int(x), int(y), colour);
    show_now_and_then();
}

void g_line(int64_t x0, int64_t y0, int64_t x1, int64_t y1, int colour) {
    if (!scr.image) return;
    // Cut the line to the screen first (Liang-Barsky), so that far-away ends cost nothing.
    double fx0 = double(x0), fy0 = double(y0), dx = double(x1 - x0), dy = double(y1 - y0);
    double t0 = 0, t1 = 1;
    auto clip = [&](double p, double q) {
        if (p == 0) return q >= 0;
        double t = q / p;
        if (p < 0) {
            if (t > t1) return false;
            t0 = std::max(t0, t);
        } else {
            if (t < t0) return false;
            t1 = std::min(t1, t);
        }
        return true;
    };
    const double xmax = g_xsize - 1, ymax = g_ysize - 1;
    if (!clip(-dx, fx0) || !clip(dx, xmax - fx0) || !clip(-dy, fy0) || !clip(dy, ymax - fy0))
        return;
    auto near = [](double v, double hi) { return int(std::clamp(std::lround(v), 0L, long(hi))); };
    int ax = t0 > 0 ? near(fx0 + t0 * dx, xmax) : int(x0);
    int ay = t0 > 0 ? near(fy0 + t0 * dy, ymax) : int(y0);
    int bx = t1 < 1 ? near(fx0 + t1 * dx, xmax) : int(x1);
    int by = t1 < 1 ? near(fy0 + t1 * dy, ymax) : int(y1);

    // Bresenham between the cut ends.
    int ddx = std::abs(bx - ax), ddy = -std::abs(by - ay);
    int sx = ax < bx ? 1 : -1, sy = ay < by ? 1 : -1;
    int err = ddx + ddy;
    for (;;) {
        put_pixel(ax, ay, colour);
        if (ax == bx && ay == by) break;
        int e2 = 2 * err;
        if (e2 >= ddy) {
            err += ddy;
            ax += sx;
        }
        if (e2 <= ddx) {
            err += ddx;
            ay += sy;
        }
    }
    show_now_and_then();
}

int video_get_mode() { return scr.dpy ? scr.mode : G_TEXT_MODE; }

void video_set_mode(int mode) { g_mode(mode); }

int g_getkey(const volatile int *stop) {
    if (!scr.dpy) return 0;
    show();
    for (;;) {
        int code;
        if (!scr.gone && next_key(&code)) return code;
        if (!usable()) {
            report_lost();
            return G_KEY_LOST;
        }
        // SIGINT stays blocked from the look at the flag until ppoll waits, so a Ctrl-C
        // that comes in between still ends this wait.
        sigset_t sigint, old;
        sigemptyset(&sigint);
        sigaddset(&sigint, SIGINT);
        sigprocmask(SIG_BLOCK, &sigint, &old);
        if (stop && *stop) {
            sigprocmask(SIG_SETMASK, &old, nullptr);
            return G_KEY_CTRL_C;
        }
        pollfd p{ConnectionNumber(scr.dpy), POLLIN, 0};
        timespec slice{0, WAIT_SLICE_MS * 1'000'000L};
        int r = ppoll(&p, 1, &slice, &old);
        sigprocmask(SIG_SETMASK, &old, nullptr);
        // A hang-up is seen here, before Xlib tries to read from the dead connection.
        if (r > 0 && (p.revents & (POLLHUP | POLLERR | POLLNVAL))) connection_lost = true;
    }
}

#else  // no Xlib: no screen at all

int g_mode(int mode) {
    if (is_text_mode(mode) || !known_mode_or_refuse(mode)) return 0;
    return refuse(std::string("this build has no X11 support; ") + CHOOSE_FILE_TERMINAL);
}

void g_set(int64_t, int64_t, int) {}
void g_line(int64_t, int64_t, int64_t, int64_t, int) {}
int video_get_mode() { return G_TEXT_MODE; }
void video_set_mode(int mode) { g_mode(mode); }
int g_getkey(const volatile int *) { return 0; }

#endif
