#pragma once
// The font of 3-D text, shared by the OpenGL text and the 3-D object layer.
namespace gui::detail {

struct Text_Font {
    int font = 102;
    int style = 0;
    float depth = 0.1f;
};
Text_Font& text_font();

}  // namespace gui::detail
