// vx31_keys CTL: the device's buttons on function keys of the X display. It
// grabs the keys on the root window, so they reach it whichever program has
// the window, and runs the matching board/ctl event (CTL is its path). The
// home session of board/run starts it and it ends with the session.
#include <X11/Xlib.h>
#include <X11/keysym.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

struct Button {
    KeySym key;
    const char *event, *argument;
};
const Button BUTTONS[] = {
    {XK_F1, "headphones", "toggle"}, {XK_F2, "usb", "toggle"},     {XK_F3, "tv", "toggle"},
    {XK_F4, "battery", "-10"},       {XK_F5, "battery", "+10"},    {XK_F6, "battery", "toggle"},
    {XK_F9, "reset", nullptr},       {XK_F12, "power-cut", nullptr},
};

bool grab_refused = false;
int on_error(Display *, XErrorEvent *e)
{
    if (e->error_code == BadAccess)
        grab_refused = true;  // another client holds the key
    return 0;
}

void run(const char *ctl, const Button &b)
{
    pid_t pid = fork();
    if (pid == 0) {
        execl(ctl, ctl, b.event, b.argument, static_cast<char *>(nullptr));
        perror(ctl);
        _exit(127);
    }
    if (pid > 0)
        while (waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
        }
}

}  // namespace

int main(int argc, char **argv)
{
    if (argc != 2) {
        fprintf(stderr, "usage: vx31_keys PATH_OF_BOARD_CTL\n");
        return 2;
    }
    // Ends with the session that started it.
    pid_t parent = getppid();
    if (prctl(PR_SET_PDEATHSIG, SIGTERM) != 0 || getppid() != parent)
        return 0;
    Display *d = XOpenDisplay(nullptr);
    if (!d) {
        fprintf(stderr, "vx31_keys: cannot open the display %s\n", XDisplayName(nullptr));
        return 1;
    }
    XSetErrorHandler(on_error);
    Window root = DefaultRootWindow(d);
    for (const Button &b : BUTTONS) {
        KeyCode code = XKeysymToKeycode(d, b.key);
        if (code)
            XGrabKey(d, code, AnyModifier, root, False, GrabModeAsync, GrabModeAsync);
    }
    XSync(d, False);
    if (grab_refused)
        fprintf(stderr, "vx31_keys: another program holds some of the function keys\n");
    for (;;) {
        XEvent e;
        XNextEvent(d, &e);  // waits in the kernel for the next key
        if (e.type != KeyPress)
            continue;
        KeySym key = XLookupKeysym(&e.xkey, 0);
        for (const Button &b : BUTTONS)
            if (b.key == key)
                run(argv[1], b);
    }
}
