// Presenting a frame: the backbuffer uploaded and drawn letterboxed into the
// window with the layer over it, the buffers swapped, the input applied.
#pragma once

namespace velkor {

// Presents the backbuffer (Draw2d, Swap), then applies the queued input.
void ShowFrame();
void Draw2d();
void Swap();

}  // namespace velkor
