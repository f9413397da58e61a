#pragma once
// 3-D text from the outlines of the kit's fonts (the faces of the 2-D text): the front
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

// The text in a kit font (FontFixed .. FontSymbol, style bits StyleBold and StyleItalic) as a
// mesh one em high: baseline y = 0, front face z = 0, back face z = -depth, justified along x
// (0 left, 1 centre, 2 right). False when the font's face cannot be loaded.
bool outline_text_mesh(int font, int style, float depth, std::string_view text, int justify, Text_Mesh& out);

}  // namespace gui::detail
