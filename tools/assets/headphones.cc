#include "tools/assets/headphones.h"

#include <algorithm>
#include <cmath>
#include <functional>

namespace nevrin::data {
namespace {

constexpr int kWidth = 420;
constexpr int kHeight = 380;
constexpr int kSupersample = 4;

// Signed distance: negative inside the shape, in pixels.
using Shape = std::function<double(double x, double y)>;

struct Colour {
  double r, g, b;
};

double RoundedBox(double x, double y, double cx, double cy, double half_w, double half_h, double radius) {
  const double qx = std::fabs(x - cx) - half_w + radius;
  const double qy = std::fabs(y - cy) - half_h + radius;
  const double outside = std::hypot(std::max(qx, 0.0), std::max(qy, 0.0));
  return outside + std::min(std::max(qx, qy), 0.0) - radius;
}

// Upper half of a ring (y grows upward), with round ends.
double UpperArc(double x, double y, double cx, double cy, double radius, double half_thickness) {
  if (y >= cy) return std::fabs(std::hypot(x - cx, y - cy) - radius) - half_thickness;
  const double left = std::hypot(x - (cx - radius), y - cy);
  const double right = std::hypot(x - (cx + radius), y - cy);
  return std::min(left, right) - half_thickness;
}

// Composites a shape over the image with coverage from supersampling, and a
// vertical shade from `top` to `bottom` colour over the shape's box.
void Paint(Image& image, const Shape& shape, Colour top, Colour bottom, double y_low, double y_high) {
  for (int py = 0; py < image.height_; ++py) {
    for (int px = 0; px < image.width_; ++px) {
      // Quick reject: far outside at the pixel centre.
      if (shape(px + 0.5, py + 0.5) > 2.0) continue;
      int inside = 0;
      for (int sy = 0; sy < kSupersample; ++sy) {
        for (int sx = 0; sx < kSupersample; ++sx) {
          const double x = px + (sx + 0.5) / kSupersample, y = py + (sy + 0.5) / kSupersample;
          if (shape(x, y) <= 0) ++inside;
        }
      }
      if (inside == 0) continue;
      const double coverage = static_cast<double>(inside) / (kSupersample * kSupersample);
      const double t = std::clamp((py + 0.5 - y_low) / std::max(1.0, y_high - y_low), 0.0, 1.0);
      const Colour c{bottom.r + (top.r - bottom.r) * t, bottom.g + (top.g - bottom.g) * t,
                     bottom.b + (top.b - bottom.b) * t};
      // "over" compositing in straight alpha
      Pixel& p = image.At(px, py);
      const double dst_a = p.a / 255.0;
      const double out_a = coverage + dst_a * (1 - coverage);
      auto mix = [&](double src, uint8_t dst) {
        return static_cast<uint8_t>(std::lround((src * coverage + dst * dst_a * (1 - coverage)) / out_a));
      };
      p = {mix(c.r, p.r), mix(c.g, p.g), mix(c.b, p.b), static_cast<uint8_t>(std::lround(out_a * 255))};
    }
  }
}

}  // namespace

Image DrawHeadphones() {
  Image image(kWidth, kHeight);
  const double cx = kWidth / 2.0;
  const double arc_y = 170, arc_r = 150;
  const double cup_y = 120, cup_dx = 150;

  const Colour light{236, 238, 242}, mid{170, 174, 182}, dark{58, 60, 68}, cushion{34, 35, 40};

  // Headband: outer shell and its inner padding.
  Paint(image, [&](double x, double y) { return UpperArc(x, y, cx, arc_y, arc_r, 15); }, light, mid, arc_y,
        arc_y + arc_r + 15);
  Paint(image, [&](double x, double y) { return UpperArc(x, y, cx, arc_y, arc_r - 13, 5) + (y < arc_y + 40 ? 50 : 0); },
        dark, dark, 0, kHeight);
  for (int side = -1; side <= 1; side += 2) {
    const double x_cup = cx + side * cup_dx;
    // Yoke from the band's end down to the cup.
    Paint(image, [&](double x, double y) { return RoundedBox(x, y, x_cup, arc_y - 20, 9, 38, 4); }, mid, dark, 120,
          220);
    // Cup shell, then the ear cushion on the inner side.
    Paint(image, [&](double x, double y) { return RoundedBox(x, y, x_cup, cup_y, 42, 78, 34); }, light, mid, cup_y - 78,
          cup_y + 78);
    Paint(image, [&](double x, double y) { return RoundedBox(x, y, x_cup - side * 30, cup_y, 18, 70, 16); }, dark,
          cushion, cup_y - 70, cup_y + 70);
    // A thin highlight on the shell.
    Paint(image, [&](double x, double y) { return RoundedBox(x, y, x_cup + side * 16, cup_y + 10, 4, 46, 4); },
          {255, 255, 255}, {205, 208, 214}, cup_y - 40, cup_y + 60);
  }
  return image;
}

}  // namespace nevrin::data
