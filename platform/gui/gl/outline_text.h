#pragma once
// 3-D text from the outlines of the kit's fonts (FreeType with the DejaVu faces): the front
// and back faces triangulated, the sides as quadrilaterals of the flattened contours.
#include <array>
#include <string>
#include <string_view>
#include <vector>

namespace gui::detail {

struct Text_Mesh {
    // Triangles: three corners each, with one normal per corner.
    std::vector<std::array<float, 3>> corners;
    std::vector<std::array<float, 3>> normals;
    float width = 0.0f;  // advance of the whole text, in em
};

// The font file of a kit font number (101 fixed, 102 sans, 103 serif, 104 symbol) and
// style bit 1 (bold); blank when no face is installed.
std::string kit_font_file(int font, int style);

// The text as a mesh one em high: baseline y = 0, front face z = 0, back face z = -depth,
// justified along x (0 left, 1 centre, 2 right). Style bit 2 slants it (italic). Font 104
// shows Latin letters as the Greek of the symbol font. False when no face can be loaded.
bool outline_text_mesh(int font, int style, float depth, std::string_view text, int justify, Text_Mesh& out);

}  // namespace gui::detail
