#pragma once
// OpenGL in the kit. Programs draw with OpenGL 1.1 and GLU into an off-screen frame buffer
// of the kit's one rendering context (EGL without a surface: Mesa's software renderer where
// there is no GPU); WglSwapBuffers reads the frame back into the raster of the selected
// child window, bitmap or dialog picture field, so that every backend shows the same pixels and tests need no
// display. One context serves every target, so display lists live on when the drawing moves
// from a window to a bitmap.
//
// Journal lines:
//   WglSelect kind=<n> handle=<n> options=<n> width=<n> height=<n> [error="..."]
//   WglSwapBuffers kind=<n> handle=<n> [error="..."]
//   WglTextFont font=<n> style=<n> depth=<r>
#include <string>
#include <string_view>

#include "gui/drawing/kit_draw.h"
#include "gui/core/kit_base.h"

namespace gui {

// Targets of WglSelect (the kinds of IGrSelect).
inline constexpr int GlRelease = 0;            // detach OpenGL drawing from its target
inline constexpr int GlWindow = SelectWindow;  // a child window (its handle)
inline constexpr int GlBitmap = SelectBitmap;  // an off-screen bitmap (its handle)
inline constexpr int GlField = SelectField;    // a picture field of the current dialog (its number)
// Options of WglSelect.
inline constexpr int GlSingleBuffer = 0;
inline constexpr int GlDoubleBuffer = 2;

// True when an OpenGL context can be made on this machine (made on first use).
bool gl_available();
// Why the context could not be made (blank when it could).
std::string gl_failure();

// Makes OpenGL drawing go to a target (its frame buffer sized as the target's raster, the
// viewport set to the whole of it) and leaves the context current; GlRelease detaches it.
void WglSelect(int kind, int handle, int options = GlDoubleBuffer);
// Shows what was drawn: the frame buffer is read back into the target's raster (for a
// dialog field, the picture that the kit shows in it).
void WglSwapBuffers();
// The font of 3-D text: a kit font (FontFixed .. FontSymbol), a style (0 regular, StyleBold,
// StyleItalic or both)
// and the depth of the extrusion in text units.
void WglTextFont(int font, int style = 0, float depth = 0.1f);
// Draws 3-D text at the current model-view transform: glyphs one unit high (the em square),
// the baseline on y = 0, the front face at z = 0 and the back at z = -depth, justified along
// x (0 left, 1 centre, 2 right at the origin). Lighting normals are given.
void WglTextOut(std::string_view text, int justify = 0);

// The kit's surfaces call this when a window's raster changed size, so that a selected
// frame buffer follows it before the program redraws.
void gl_surface_resized(int window_handle);

}  // namespace gui
