// Time from process start to the splash page being painted: starts the
// program, polls the splash window's pixels until the picture shows, prints
// the milliseconds, and ends the program.
//   splash_paint BINARY   (DISPLAY must name an X server)
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

Window find_by_name(Display* display, Window root, const char* name) {
  Window parent, *children = nullptr;
  unsigned count = 0;
  if (!XQueryTree(display, root, &root, &parent, &children, &count)) return 0;
  Window found = 0;
  for (unsigned i = 0; i < count && !found; ++i) {
    char* title = nullptr;
    if (XFetchName(display, children[i], &title) && title) {
      if (std::strcmp(title, name) == 0) found = children[i];
      XFree(title);
    }
    if (!found) found = find_by_name(display, children[i], name);
  }
  if (children) XFree(children);
  return found;
}

// The splash picture is drawn once the centre shows something other than the
// black of an unpainted window.
bool painted(Display* display, Window window) {
  XWindowAttributes attributes;
  if (!XGetWindowAttributes(display, window, &attributes) || attributes.map_state != IsViewable) return false;
  XImage* image = XGetImage(display, window, attributes.width / 4, attributes.height / 2, 8, 1, AllPlanes, ZPixmap);
  if (!image) return false;
  bool lit = false;
  for (int x = 0; x < 8; ++x) lit = lit || (XGetPixel(image, x, 0) & 0xffffff) != 0;
  XDestroyImage(image);
  return lit;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: splash_paint BINARY\n");
    return 2;
  }
  XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
  Display* display = XOpenDisplay(nullptr);
  if (!display) return 1;
  const auto start = std::chrono::steady_clock::now();
  pid_t child = fork();
  if (child == 0) {
    execl(argv[1], argv[1], nullptr);
    _exit(127);
  }
  double ms = -1;
  while (std::chrono::steady_clock::now() - start < std::chrono::seconds(20)) {
    Window splash = find_by_name(display, DefaultRootWindow(display), "Starting Brannock...");
    if (splash && painted(display, splash)) {
      ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
      break;
    }
    usleep(2000);
  }
  kill(child, SIGTERM);
  waitpid(child, nullptr, 0);
  if (ms < 0) return 1;
  std::printf("%.1f\n", ms);
  return 0;
}
