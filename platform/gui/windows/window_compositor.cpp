// The picture of a window as the model draws it: the main window's bars, client dialog,
// children (drawing surfaces, editors, panes and their own bars) and status bar.
#include <algorithm>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "gui/windows/kit_child_status.h"
#include "gui/core/kit_model.h"
#include "gui/dialogs/kit_fields.h"
#include "gui/dialogs/kit_resources.h"
#include "gui/core/kit_base.h"

namespace gui {

namespace {

// The rectangle is cut to the raster before the loops, so a caller may pass one that lies partly
// or wholly outside: x0 = -5 with w = 20 paints columns 0 to 14. A width or height of zero or less
// paints nothing.
void fill(Raster& r, int x0, int y0, int w, int h, std::uint32_t c) {
    for (int y = std::max(0, y0); y < std::min(r.height, y0 + h); ++y)
        for (int x = std::max(0, x0); x < std::min(r.width, x0 + w); ++x)
            r.pixels[static_cast<std::size_t>(y) * r.width + x] = c;
}

// Copies without scaling: w and h are upper limits, and a smaller source leaves the rest of the
// target area as it was. Each target pixel is tested separately, so a source that hangs over an
// edge loses only the part outside.
void blit(Raster& to, const Raster& from, int x0, int y0, int w, int h) {
    for (int y = 0; y < h && y < from.height; ++y)
        for (int x = 0; x < w && x < from.width; ++x) {
            const int tx = x0 + x, ty = y0 + y;
            if (tx >= 0 && ty >= 0 && tx < to.width && ty < to.height)
                to.pixels[static_cast<std::size_t>(ty) * to.width + tx] = from.at(x, y);
        }
}

// A toolbar button's face: its picture in the middle, or its text; a disabled button's
// picture is paled halfway to the face.
void draw_toolbar_button(Raster& r, const Toolbar_Button& b, int x, int y, int w) {
    fill(r, x, y + 3, w, toolbar_height - 6, b.checked ? 0xB0B0B0 : 0xE8E8E8);
    Raster p;
    if (!detail::toolbar_picture(b, p)) {
        // Centring counts one font cell for each byte of the text; a text wider than the button
        // starts to the left of its face.
        draw_text(r, x + (w - static_cast<int>(b.text.size()) * font_cell_width) / 2, y + 8, b.text,
                  b.enabled ? 0x000000 : 0x808080);
        return;
    }
    // The picture centred on the button, faded when the button is disabled.
    if (!b.enabled)
        for (std::uint32_t& c : p.pixels) c = detail::faded_pixel(c);
    blit(r, p, x + (w - p.width) / 2, y + (toolbar_height - p.height) / 2, p.width, p.height);
}

// The editor's text as shown: the last lines that fit.
void draw_editor(Raster& r, const Window_State& w, int x0, int y0) {
    fill(r, x0, y0, w.width, w.height, 0xFFFFFF);
    // Carriage returns are dropped, so both kinds of line end split alike. A line end at the very
    // end adds no empty line: "a\nb\n" gives two lines.
    std::vector<std::string> lines;
    std::string cur;
    for (char c : w.text) {
        if (c == '\n') {
            lines.push_back(cur);
            cur.clear();
        } else if (c != '\r') {
            cur += c;
        }
    }
    if (!cur.empty()) lines.push_back(cur);
    const int fit = std::max(1, (w.height - 4) / font_cell_height);
    const std::size_t first = lines.size() > static_cast<std::size_t>(fit) ? lines.size() - fit : 0;
    const int columns = std::max(1, (w.width - 4) / font_cell_width);
    // Drawn through a raster of the editor's own size, so that no text spills onto what lies
    // beside the editor in r.
    Raster clip;
    clip.resize(w.width, w.height);
    for (std::size_t i = first; i < lines.size(); ++i)
        draw_text(clip, 2, 2 + static_cast<int>(i - first) * font_cell_height,
                  lines[i].substr(0, static_cast<std::size_t>(columns)), 0x000000);
    blit(r, clip, x0, y0, w.width, w.height);
}

}  // namespace

// Cuts the text at its first tab and drops the markers: "&Open\tCtrl+O" gives "Open". An "&" that
// ends the text has nothing to mark and stays.
std::string menu_label(std::string_view text) {
    text = text.substr(0, text.find('\t'));
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '&' && i + 1 < text.size()) ++i;  // "&x" underlines x; "&&" is one "&"
        out += text[i];
    }
    return out;
}

// A child's handle gives its drawing or editor text alone, without bars or pane; those appear only
// in the picture of the main window. An unknown handle, or a main window that is not open, gives
// the raster as constructed. The main window is painted from back to front, so the order of the
// steps below decides what covers what.
Raster compose_window(int handle) {
    const Kit_Model& m = model();
    Raster r;
    if (handle != root_window) {
        auto it = m.windows.find(handle);
        if (it == m.windows.end()) return r;
        const Window_State& w = it->second;
        if (w.editor) {
            r.resize(w.width, w.height);
            draw_editor(r, w, 0, 0);
            return r;
        }
        return w.surface.raster;
    }
    if (!m.main.open) return r;
    r.resize(m.main.options.width, m.main.options.height);
    fill(r, 0, 0, r.width, r.height, 0xD4D0C8);
    // The y where the next part starts. Each bar adds its height after it is drawn, and the client
    // dialog and the children are then placed from the final value.
    int top = 0;
    if (!m.main.menu.empty()) {
        int x = 6;
        for (const Menu_Item& it : m.main.menu) {
            const std::string shown = menu_label(it.text);
            draw_text(r, x, 6, shown, 0x000000);
            x += static_cast<int>(shown.size() + 2) * font_cell_width;
        }
        top += menu_bar_height;
    }
    if (!m.main.toolbar.empty()) {
        // The buttons where the window shows them (the places of the model).
        const Main_Window_State::Toolbar_Layout places = m.main.toolbar_layout();
        for (std::size_t i = 0; i < m.main.toolbar.size(); ++i) {
            const Toolbar_Button& b = m.main.toolbar[i];
            const int x = places.x[i], y = top + places.row[i] * toolbar_height, w = toolbar_button_width(b);
            draw_toolbar_button(r, b, x, y, w);
        }
        top += m.main.toolbar_strip_height();
    }
    if (m.main.client_dialog) {
        const Raster d = draw_dialog(m.main.client_dialog);
        blit(r, d, 0, top, d.width, d.height);
    }
    // A child's x and y are the corner of its drawing, not of its outer edge: the pane lies to the
    // left of x and the bars above y. With x = 200 and pane_width = 150 the pane takes columns 50
    // to 199.
    for (const auto& [h, w] : m.windows) {
        if (w.pane_dialog) {
            const Raster d = draw_dialog(w.pane_dialog);
            blit(r, d, w.x - w.pane_width, top + w.y, w.pane_width, w.height);
        }
        // A child's own menu, toolbar and status bar.
        if (w.bars_top || w.bars_bottom) {
            int y = top + w.y - w.bars_top;
            // The strips reach over a pane beside the drawing.
            fill(r, w.x - w.pane_width, y, w.pane_width + w.width, w.bars_top, 0xD4D0C8);
            if (!w.menu.empty()) {
                int x = w.x + 6;
                for (const Menu_Item& it : w.menu) {
                    const std::string shown = menu_label(it.text);
                    draw_text(r, x, y + 6, shown, 0x000000);
                    x += static_cast<int>(shown.size() + 2) * font_cell_width;
                }
                y += menu_bar_height;
            }
            int x = w.x + 4;
            for (const Toolbar_Button& b : w.toolbar) {
                const int bw = b.bitmap ? toolbar_button_width(b) : static_cast<int>(b.text.size() + 2) * font_cell_width;
                // A separator leaves a gap before its button, as in the main window's bar.
                if (b.gap_before && &b != &w.toolbar.front()) x += toolbar_gap;
                draw_toolbar_button(r, b, x, y, bw);
                x += bw + 4;
            }
            if (!w.status.empty()) {
                const int sy = top + w.y + w.height;
                fill(r, w.x, sy, w.width, w.bars_bottom, 0xE0E0E0);
                // Each pair is a part's left edge, counted from the drawing's, and its width. It
                // is read by the index of the status text, so there must be one for each text.
                const std::vector<std::pair<int, int>> parts = child_status_geometry(w);
                for (std::size_t i = 0; i < w.status.size(); ++i) {
                    Raster p;
                    // A raster for each part cuts a long text before the next part. The 6 pixels
                    // are 4 at the left and 2 at the right: a part 50 wide shows text in its
                    // columns 4 to 47. The minimum of 1 keeps a very narrow part from asking for a
                    // negative size.
                    p.resize(std::max(1, parts[i].second - 6), std::max(1, w.bars_bottom - 4));
                    fill(p, 0, 0, p.width, p.height, 0xE0E0E0);
                    draw_text(p, 0, 2, w.status[i], 0x000000);
                    blit(r, p, w.x + parts[i].first + 4, sy + 2, p.width, p.height);
                    if (i > 0) fill(r, w.x + parts[i].first, sy + 1, 1, w.bars_bottom - 2, 0xA0A0A0);
                }
            }
        }
        if (w.editor)
            draw_editor(r, w, w.x, top + w.y);
        else
            blit(r, w.surface.raster, w.x, top + w.y, w.width, w.height);
    }
    if (!m.main.status.empty()) {
        // Measured from the bottom of the window, not from top, and painted last, so it covers any
        // child or dialog that reaches down to it.
        const int y = r.height - status_bar_height;
        fill(r, 0, y, r.width, status_bar_height, 0xE0E0E0);
        const auto parts = m.main.status_geometry();
        for (std::size_t i = 0; i < m.main.status.size(); ++i) {
            Raster part;
            part.resize(std::max(1, parts[i].second - 6), status_bar_height - 4);
            fill(part, 0, 0, part.width, part.height, 0xE0E0E0);
            draw_text(part, 0, 2, m.main.status[i], 0x000000);
            blit(r, part, parts[i].first + 4, y + 2, part.width, part.height);
            // Parts with fixed widths get a divider before each but the first. Proportional parts
            // get no divider, only a frame where the style is sunken and the width leaves room
            // between its two sides.
            if (!m.main.status_relative) {
                if (i > 0) fill(r, parts[i].first, y + 2, 1, status_bar_height - 4, 0x808080);
            } else if (m.main.status_style(static_cast<int>(i)) == StatusSunken && parts[i].second > 2) {
                // A sunken frame: dark above and at the left, light below and at the right.
                const int x0 = parts[i].first, w = parts[i].second, h = status_bar_height - 2;
                fill(r, x0, y + 1, w, 1, 0x808080);
                fill(r, x0, y + 1, 1, h, 0x808080);
                // The light edges come after the dark ones and so take the two corners they share,
                // at the lower left and the upper right.
                fill(r, x0, y + h, w, 1, 0xFFFFFF);
                fill(r, x0 + w - 1, y + 1, 1, h, 0xFFFFFF);
            }
        }
    }
    return r;
}

}  // namespace gui
