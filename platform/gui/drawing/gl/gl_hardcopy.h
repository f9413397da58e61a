#pragma once
// An OpenGL picture in a hard copy. The 3-D views draw through OpenGL, which the hard-copy
// devices do not see: WglHardcopyFrame puts the last frame of the selected OpenGL target
// into the open hard copy, scaled to the copy's size, as an image on the raster devices and
// as filled rectangles on the vector devices (one per run of one colour along a row of
// block x block pixels, the colours taken to 16 levels a channel: a low-quality copy of
// the picture, behind what is drawn after it).
//
// Journal line:
//   WglHardcopyFrame block=<n> width=<n> height=<n> rectangles=<n> [error="..."]
namespace gui {

void WglHardcopyFrame(int block = 2);

}  // namespace gui
