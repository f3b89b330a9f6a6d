// LoadTga on arbitrary bytes, then every blit routine with the decoded image
// (its pivot comes from the header, so placement is fuzzed too). The loader
// takes images up to 1 GiB; with the copy below a run may need 2 GiB and
// more, so the smoke script raises libFuzzer's memory limit.
#include <cstddef>
#include <cstdint>

#include "engine/draw/blit.h"
#include "engine/draw/tga.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace velkor;
  Point pivot;
  Sprite image;
  image.storage_ = LoadTga(data, size, &pivot);
  if (!image.storage_) return 0;
  image.rect_width_ = image.storage_->width_;
  image.rect_height_ = image.storage_->height_;
  image.SetPivot(pivot.x, pivot.y);
  image.ComputeRowSpans();

  Sprite target;
  target.Create(67, 45);
  Sprite view;
  view.Reference(image, 1, 1, image.Width() - 1, image.Height() - 1);
  view.SetPivot(pivot.y, pivot.x);
  for (int mode = kBlendCopy; mode <= kBlendPremultiplied; ++mode) {
    for (int filter = kSampleNearest; filter <= kSampleBilinear; ++filter) {
      const auto blend = static_cast<BlendMode>(mode);
      const auto sample = static_cast<SampleFilter>(filter);
      image.Draw(target, 30, 20, blend, sample, Rgba::FromWord(0x80C0E0F0));
      view.Draw(target, 10, 40, blend, sample, Rgba::FromWord(0xFF102030));
      GetBlitRoutine(blend, sample)(target, pivot.x % 97, pivot.y % 89, 1 + (pivot.x & 127), 1 + (pivot.y & 63),
                                    image, image.Width(), image.Height(), Rgba::FromWord(0x7F7F7F7F));
    }
  }
  Sprite copy;
  copy.Clone(image);
  return 0;
}
