// 3-D text drawn at the current OpenGL transform.
#include <GL/gl.h>

#include "gui/drawing/gl/gl_kit.h"
#include "gui/drawing/gl/outline_text.h"
#include "gui/drawing/gl/text_font_state.h"
#include "gui/drawing/draw_core.h"
#include "gui/core/kit_calls.h"
#include "gui/core/kit_base.h"

namespace gui {

namespace detail {

// One font setting for the whole program, made on first use: WglTextFont writes it, and both
// WglTextOut and W3dText read it.
Text_Font& text_font() {
    static Text_Font f;
    return f;
}

}  // namespace detail

void WglTextFont(int font, int style, float depth) {
    detail::Call c("WglTextFont");
    c.i("font", font).i("style", style).r("depth", depth);
    if (!draw::font_face(font, style)) c.refuse(ErrBadValue, "no outline font is installed");
    // A negative depth is stored as 0, so -0.5 gives flat letters with a front face only.
    detail::text_font() = {font, style, depth < 0.0f ? 0.0f : depth};
    c.done();
}

void WglTextOut(std::string_view text, int justify) {
    const detail::Text_Font& f = detail::text_font();
    detail::Text_Mesh mesh;
    if (!detail::outline_text_mesh(f.font, f.style, f.depth, text, justify, mesh)) return;
    glBegin(GL_TRIANGLES);
    // Corners and normals run in parallel, three entries to a triangle, so one index serves both,
    // and the normal must be set before its vertex.
    for (std::size_t i = 0; i < mesh.corners.size(); ++i) {
        glNormal3fv(mesh.normals[i].data());
        glVertex3fv(mesh.corners[i].data());
    }
    glEnd();
}

}  // namespace gui
