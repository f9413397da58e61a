#pragma once
// State shared by the kit's OpenGL files: the selected target and the read-back.
#include "gui/core/kit_model.h"

namespace gui::detail {

struct Gl_Target {
    int kind = 0;  // GlRelease: nothing selected
    int handle = 0;
    int dialog = 0;  // of a field target
    int options = 0;
};
Gl_Target& gl_target();
// Size of the selected target's frame buffer; false when nothing is selected.
bool gl_current_size(int& width, int& height);
// The selected frame buffer as a raster (rows from the top); false when nothing is selected.
bool gl_read_back(Raster& out);

}  // namespace gui::detail
