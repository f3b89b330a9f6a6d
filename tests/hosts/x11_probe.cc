// A small X11 helper for the host runs under Xvfb:
//   x11_probe close WINDOW             asks the window to close, as a title-bar
//                                      close button does (WM_DELETE_WINDOW)
//   x11_probe pixels WINDOW FX FY ...  prints "R G B" of the window's pixel at
//                                      each fraction (FX, FY) of its size, y down
//   x11_probe size WINDOW              prints "WIDTH HEIGHT"
//   x11_probe save WINDOW FILE         writes the window's picture as an RGB PNG
//   x11_probe screen-pixels|screen-save WINDOW ...
//                                      the same, read from the root window over
//                                      the window's rectangle: what is on the
//                                      screen there, as a player sees it (a
//                                      window's own contents leave out children
//                                      whose pictures are kept off screen)
//   x11_probe list TITLE               prints the ids of the top-level windows
//                                      titled TITLE, oldest first (WM_NAME or
//                                      _NET_WM_NAME, whatever their encoding)
// WINDOW is a decimal or 0x window id (as xdotool prints it). Exit code 0 on
// success, 1 on a usage or X error.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image_write.h>

namespace {

int g_x_error = 0;

int OnXError(Display*, XErrorEvent* event) {
  g_x_error = event->error_code;
  return 0;
}

int Close(Display* display, Window window) {
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.window = window;
  event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
  event.xclient.format = 32;
  event.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
  event.xclient.data.l[1] = CurrentTime;
  XSendEvent(display, window, False, NoEventMask, &event);
  XSync(display, False);
  return g_x_error == 0 ? 0 : 1;
}

// The raw bytes of a text property, whatever its type (STRING, UTF8_STRING).
bool PropertyEquals(Display* display, Window window, Atom property, const char* text) {
  XTextProperty value{};
  if (!XGetTextProperty(display, window, &value, property) || value.value == nullptr) return false;
  const bool equal = value.format == 8 && value.nitems == std::strlen(text) &&
                     std::memcmp(value.value, text, value.nitems) == 0;
  XFree(value.value);
  return equal;
}

int List(Display* display, const char* title) {
  Window root = 0, parent = 0;
  Window* children = nullptr;
  unsigned int count = 0;
  if (!XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count)) return 1;
  const Atom wm_name = XInternAtom(display, "WM_NAME", False);
  const Atom net_wm_name = XInternAtom(display, "_NET_WM_NAME", False);
  // XQueryTree lists children bottom to top: oldest first without a window manager.
  for (unsigned int i = 0; i < count; ++i) {
    if (PropertyEquals(display, children[i], wm_name, title) ||
        PropertyEquals(display, children[i], net_wm_name, title)) {
      std::printf("%lu\n", static_cast<unsigned long>(children[i]));
    }
  }
  if (children != nullptr) XFree(children);
  return 0;
}

struct Rgb {
  unsigned long r, g, b;
};

// One pixel of an image in 8-bit channels, whatever the visual's masks.
Rgb PixelAt(XImage* image, int x, int y) {
  const unsigned long pixel = XGetPixel(image, x, y);
  const auto channel = [pixel](unsigned long mask) {
    if (mask == 0) return 0ul;
    int shift = 0;
    while (((mask >> shift) & 1) == 0) ++shift;
    const unsigned long value = (pixel & mask) >> shift;
    const unsigned long max = mask >> shift;
    return value * 255 / max;
  };
  return {channel(image->red_mask), channel(image->green_mask), channel(image->blue_mask)};
}

bool g_from_screen = false;

XImage* WholeWindow(Display* display, Window window) {
  XWindowAttributes attributes{};
  if (!XGetWindowAttributes(display, window, &attributes)) return nullptr;
  if (!g_from_screen) return XGetImage(display, window, 0, 0, attributes.width, attributes.height, AllPlanes, ZPixmap);
  const Window root = DefaultRootWindow(display);
  int x = 0, y = 0;
  Window child = 0;
  if (!XTranslateCoordinates(display, window, root, 0, 0, &x, &y, &child)) return nullptr;
  // The part of the window that lies on the screen.
  const int screen_width = DisplayWidth(display, DefaultScreen(display));
  const int screen_height = DisplayHeight(display, DefaultScreen(display));
  const int x0 = x < 0 ? 0 : x, y0 = y < 0 ? 0 : y;
  const int x1 = x + attributes.width > screen_width ? screen_width : x + attributes.width;
  const int y1 = y + attributes.height > screen_height ? screen_height : y + attributes.height;
  if (x1 <= x0 || y1 <= y0) return nullptr;
  return XGetImage(display, root, x0, y0, x1 - x0, y1 - y0, AllPlanes, ZPixmap);
}

int Pixels(Display* display, Window window, int count, char** fractions) {
  XImage* image = WholeWindow(display, window);
  if (image == nullptr) return 1;
  for (int i = 0; i + 1 < count; i += 2) {
    int x = static_cast<int>(std::atof(fractions[i]) * image->width);
    int y = static_cast<int>(std::atof(fractions[i + 1]) * image->height);
    if (x >= image->width) x = image->width - 1;
    if (y >= image->height) y = image->height - 1;
    if (x < 0) x = 0;
    if (y < 0) y = 0;
    const Rgb rgb = PixelAt(image, x, y);
    std::printf("%lu %lu %lu\n", rgb.r, rgb.g, rgb.b);
  }
  XDestroyImage(image);
  return 0;
}

int Save(Display* display, Window window, const char* file_name) {
  XImage* image = WholeWindow(display, window);
  if (image == nullptr) return 1;
  std::vector<uint8_t> rgb(static_cast<size_t>(image->width) * image->height * 3);
  for (int y = 0; y < image->height; ++y) {
    for (int x = 0; x < image->width; ++x) {
      const Rgb pixel = PixelAt(image, x, y);
      uint8_t* to = rgb.data() + (static_cast<size_t>(y) * image->width + x) * 3;
      to[0] = static_cast<uint8_t>(pixel.r);
      to[1] = static_cast<uint8_t>(pixel.g);
      to[2] = static_cast<uint8_t>(pixel.b);
    }
  }
  const int written = stbi_write_png(file_name, image->width, image->height, 3, rgb.data(), image->width * 3);
  XDestroyImage(image);
  if (written == 0) std::fprintf(stderr, "x11_probe: cannot write %s\n", file_name);
  return written != 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: x11_probe close|[screen-]pixels|size|[screen-]save WINDOW [FX FY ... | FILE] | list TITLE\n");
    return 1;
  }
  Display* display = XOpenDisplay(nullptr);
  if (display == nullptr) {
    std::fprintf(stderr, "x11_probe: cannot open the display\n");
    return 1;
  }
  XSetErrorHandler(OnXError);
  const Window window = static_cast<Window>(std::strtoul(argv[2], nullptr, 0));
  const char* verb = argv[1];
  if (std::strncmp(verb, "screen-", 7) == 0) {
    g_from_screen = true;
    verb += 7;
  }
  int result = 1;
  if (std::strcmp(argv[1], "list") == 0) {
    result = List(display, argv[2]);
  } else if (std::strcmp(argv[1], "close") == 0) {
    result = Close(display, window);
  } else if (std::strcmp(verb, "pixels") == 0) {
    result = Pixels(display, window, argc - 3, argv + 3);
  } else if (std::strcmp(verb, "save") == 0 && argc == 4) {
    result = Save(display, window, argv[3]);
  } else if (std::strcmp(argv[1], "size") == 0) {
    XWindowAttributes attributes{};
    if (XGetWindowAttributes(display, window, &attributes)) {
      std::printf("%d %d\n", attributes.width, attributes.height);
      result = 0;
    }
  }
  XSync(display, False);
  XCloseDisplay(display);
  return result != 0 || g_x_error != 0 ? 1 : 0;
}
