// XTest through the X library, kept apart: its headers define names (Status, None, Bool) that
// the program's own headers use, so they come after them.
#include "road_driver.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/keysym.h>
#include <dlfcn.h>
#include <sys/types.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>
#include <thread>

namespace road {

namespace {

// Windows come and go while the tree is walked (the previous program's windows, pop-ups); the
// default handler would end the test on the first BadWindow, so failed requests are only noted.
int noteError(Display*, XErrorEvent*) { return 0; }

}  // namespace

// The X side of Input, kept behind a pointer so that the header needs no X names. The three
// function pointers stay null unless the XTest library loads, and the methods here call them
// unchecked, so usable() has to hold first.
struct Input::X {
    using ButtonFn = int (*)(Display*, unsigned, Bool, unsigned long);
    using MotionFn = int (*)(Display*, int, int, int, unsigned long);
    using KeyFn = int (*)(Display*, unsigned, Bool, unsigned long);
    Display* display = nullptr;
    void* xtst = nullptr;
    ButtonFn button = nullptr;
    MotionFn motion = nullptr;
    KeyFn key = nullptr;
    // 0 until attach() finds a window; windowSize() then answers {0, 0}.
    Window window = 0;
    int scale = 1;

    // Searches depth first from w and returns the first shown window whose process id property
    // equals pid, or 0 when there is none.
    Window find(Window w, pid_t pid) {
        // True asks only for an atom that already exists: with None, no window can carry the
        // property.
        const Atom atom = XInternAtom(display, "_NET_WM_PID", True);
        if (atom != None) {
            Atom type;
            int format;
            unsigned long count = 0, after = 0;
            unsigned char* data = nullptr;
            if (XGetWindowProperty(display, w, atom, 0, 1, False, XA_CARDINAL, &type, &format, &count, &after, &data) ==
                    Success &&
                data) {
                // Xlib hands 32-bit property items over as longs, whatever a long's size, hence
                // the cast before narrowing to pid_t.
                const bool match = count == 1 && static_cast<pid_t>(*reinterpret_cast<unsigned long*>(data)) == pid;
                XFree(data);
                // A matching window that is not on screen is passed over, and its children are
                // searched instead.
                XWindowAttributes attributes;
                if (match && XGetWindowAttributes(display, w, &attributes) && attributes.map_state == IsViewable)
                    return w;
            }
        }
        Window root, parent, *children = nullptr;
        unsigned n = 0;
        // A window that vanished during the walk counts as a subtree without a match.
        if (!XQueryTree(display, w, &root, &parent, &children, &n)) return 0;
        Window found = 0;
        for (unsigned i = 0; i < n && !found; ++i)
            found = find(children[i], pid);
        if (children) XFree(children);
        return found;
    }
    void moveTo(double px, double py) {
        int rx = 0, ry = 0;
        Window child;
        // XTest moves the pointer in root coordinates, so the window's own offset is added. At
        // scale 2, point (100, 50) is pixel (200, 100); in a window at (10, 20) that gives (210,
        // 120).
        XTranslateCoordinates(display, window, DefaultRootWindow(display), static_cast<int>(px * scale),
                              static_cast<int>(py * scale), &rx, &ry, &child);
        motion(display, -1, rx, ry, CurrentTime);
        // Without the flush the request could sit in Xlib's buffer through the pause.
        XFlush(display);
        std::this_thread::sleep_for(std::chrono::milliseconds(40));
    }
    void press(KeySym sym, KeySym modifier) {
        // Fake keys go to whichever window has the focus, so it is claimed anew for each key.
        XSetInputFocus(display, window, RevertToParent, CurrentTime);
        const unsigned code = XKeysymToKeycode(display, sym);
        const unsigned mod = modifier == NoSymbol ? 0 : XKeysymToKeycode(display, modifier);
        // The modifier goes down before the key and up after it, so the program sees the key while
        // it is held.
        if (mod) key(display, mod, True, CurrentTime);
        key(display, code, True, CurrentTime);
        key(display, code, False, CurrentTime);
        if (mod) key(display, mod, False, CurrentTime);
        XFlush(display);
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
    }
};

Input::Input() : x_(std::make_unique<X>()) {
    x_->display = XOpenDisplay(nullptr);
    // The handler is process-wide, not per connection; the destructor puts the default back.
    XSetErrorHandler(noteError);
    x_->xtst = dlopen("libXtst.so.6", RTLD_NOW);
    if (x_->xtst) {
        x_->button = reinterpret_cast<X::ButtonFn>(dlsym(x_->xtst, "XTestFakeButtonEvent"));
        x_->motion = reinterpret_cast<X::MotionFn>(dlsym(x_->xtst, "XTestFakeMotionEvent"));
        x_->key = reinterpret_cast<X::KeyFn>(dlsym(x_->xtst, "XTestFakeKeyEvent"));
    }
}

Input::~Input() {
    // The connection closes first, because the extension's close hook lives in the library
    // unloaded below.
    if (x_->display) XCloseDisplay(x_->display);
    XSetErrorHandler(nullptr);
    if (x_->xtst) dlclose(x_->xtst);
}

std::pair<int, int> Input::windowSize() const {
    XWindowAttributes attributes;
    if (!x_->window || !XGetWindowAttributes(x_->display, x_->window, &attributes)) return {0, 0};
    // Whole points, rounded down: 751 pixels at scale 2 give 375.
    return {attributes.width / x_->scale, attributes.height / x_->scale};
}

// At least 1, since windowSize() divides by it.
void Input::setScale(int scale) { x_->scale = std::max(1, scale); }

bool Input::usable() const { return x_->display && x_->button && x_->motion && x_->key; }

bool Input::attach(pid_t pid) {
    x_->window = x_->find(DefaultRootWindow(x_->display), pid);
    if (!x_->window) return false;
    XSetInputFocus(x_->display, x_->window, RevertToParent, CurrentTime);
    // Waits until the server has handled the focus request, so input sent next finds it done.
    XSync(x_->display, False);
    return true;
}

void Input::tap(double px, double py) {
    x_->moveTo(px, py);
    x_->button(x_->display, 1, True, CurrentTime);
    // Flushed before the pause, so that press and release reach the server apart, as a real
    // click's would.
    XFlush(x_->display);
    std::this_thread::sleep_for(std::chrono::milliseconds(60));
    x_->button(x_->display, 1, False, CurrentTime);
    XFlush(x_->display);
}

void Input::type(const std::string& ascii) {
    for (const char c : ascii) {
        // A capital shares its key with the small letter, so it needs Shift held.
        const bool shift = c >= 'A' && c <= 'Z';
        x_->press(XStringToKeysym(std::string(1, c).c_str()), shift ? XK_Shift_L : NoSymbol);
    }
}

void Input::ctrl(char letter) { x_->press(XStringToKeysym(std::string(1, letter).c_str()), XK_Control_L); }

}  // namespace road

namespace road {

void Input::wheel(double px, double py, int notches) {
    x_->moveTo(px, py);
    // X reports wheel notches as clicks of button 4 (up) and 5 (down): 3 gives three clicks of
    // button 5, -2 two of button 4, and 0 only moves the pointer.
    const unsigned button = notches > 0 ? 5 : 4;
    for (int i = 0; i < (notches > 0 ? notches : -notches); ++i) {
        x_->button(x_->display, button, True, CurrentTime);
        x_->button(x_->display, button, False, CurrentTime);
        XFlush(x_->display);
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
    }
}

}  // namespace road
