// The last OpenGL frame put into the open hard copy.
#include "gui/drawing/gl/gl_hardcopy.h"

#include <algorithm>
#include <cstdint>

#include "gui/drawing/gl/gl_kit.h"
#include "gui/drawing/gl/gl_state.h"
#include "gui/core/kit_calls.h"
#include "gui/core/kit_base.h"

namespace gui {

// Puts the current OpenGL frame into the open hard copy, both as pixels and as recorded shapes.
// The frame is read back and scaled to the copy's bitmap by nearest pixel. If recording is on, it
// is also cut into strips of block height, whose runs of equal colour become filled rectangles. A
// larger block gives fewer, coarser rectangles.
void WglHardcopyFrame(int block) {
    detail::Call c("WglHardcopyFrame");
    block = std::clamp(block, 1, 64);
    c.i("block", block);
    Kit_Model& m = model();
    Raster frame;
    auto copy = m.bitmaps.find(hardcopy_bitmap);
    if (!m.draw.hardcopy.open || copy == m.bitmaps.end()) {
        c.refuse(ErrBadValue, "no hard copy open");
    } else if (!detail::gl_read_back(frame) || frame.width < 1 || frame.height < 1) {
        c.refuse(ErrBadValue, "no OpenGL target selected");
    } else {
        Surface& s = copy->second;
        Raster& to = s.raster;
        const int w = to.width, h = to.height;
        c.i("width", w).i("height", h);
        // The copy's pixel (x, y) shows the frame's pixel at the same fraction of its size.
        auto source = [&](int x, int y) {
            const int fx = std::min(frame.width - 1, x * frame.width / std::max(1, w));
            const int fy = std::min(frame.height - 1, y * frame.height / std::max(1, h));
            return frame.at(fx, fy) & 0xFFFFFFu;
        };
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) to.pixels[static_cast<std::size_t>(y) * w + x] = source(x, y);
        ++s.revision;
        int rectangles = 0;
        if (s.g.d.recording) {
            auto level = [](std::uint32_t p) {
                std::uint32_t q = 0;
                // Rounds each channel down to a multiple of 17, leaving 16 levels, so that nearly
                // equal neighbours join into one run: 128 becomes 7 * 17 = 119.
                for (int shift : {16, 8, 0}) q |= (((p >> shift) & 0xFFu) / 17u * 17u) << shift;
                return q;
            };
            for (int y = 0; y < h; y += block) {
                const int y1 = std::min(h, y + block);
                int x = 0;
                while (x < w) {
                    // A block takes the colour of its middle pixel. With w = 10 and block = 4 the
                    // last block starts at 8, its middle would be 10, and column 8 is used
                    // instead.
                    const std::uint32_t colour = level(source(x + block / 2 < w ? x + block / 2 : x, (y + y1) / 2));
                    int x1 = std::min(w, x + block);
                    while (x1 < w && level(source(std::min(w - 1, x1 + block / 2), (y + y1) / 2)) == colour)
                        x1 = std::min(w, x1 + block);
                    Draw_Op op;
                    op.kind = Draw_Op::Polygon;
                    op.colour = colour;
                    // Corners lie on block borders, so each rectangle starts exactly where the
                    // previous one ends.
                    op.xy = {double(x), double(y), double(x1), double(y), double(x1), double(y1), double(x), double(y1)};
                    m.draw.hardcopy.ops.push_back(std::move(op));
                    ++rectangles;
                    x = x1;
                }
            }
        }
        c.i("rectangles", rectangles);
    }
    c.done();
}

}  // namespace gui
