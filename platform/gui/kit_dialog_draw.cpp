// The picture of a dialog, drawn by the core model: the headless backend's snapshots and
// the layout checks see what a user would see.
#include <algorithm>
#include <string>

#include "gui/kit_model.h"
#include "gui/kit_resources.h"

namespace gui {

namespace {

constexpr std::uint32_t face = 0xF0F0F0, shade = 0xA0A0A0, dark = 0x404040, white = 0xFFFFFF, black = 0x000000,
                        grey_text = 0x808080;

// Cuts the box to the raster on all four sides, so callers may pass positions that are negative or
// run past an edge: x0 = -3 with w = 10 fills columns 0 to 6. A zero or negative w or h paints
// nothing.
void fill_box(Raster& r, int x0, int y0, int w, int h, std::uint32_t c) {
    for (int y = std::max(0, y0); y < std::min(r.height, y0 + h); ++y)
        for (int x = std::max(0, x0); x < std::min(r.width, x0 + w); ++x)
            r.pixels[static_cast<std::size_t>(y) * r.width + x] = c;
}

// The outline lies inside the w by h box, on its first and last row and column, so a field's frame
// stays within the field's own rectangle.
void frame_box(Raster& r, int x, int y, int w, int h, std::uint32_t c) {
    fill_box(r, x, y, w, 1, c);
    fill_box(r, x, y + h - 1, w, 1, c);
    fill_box(r, x, y, 1, h, c);
    fill_box(r, x + w - 1, y, 1, h, c);
}

// A text cut to the pixels it may take, drawn from its top-left corner.
void text_in(Raster& r, int x, int y, int room, const std::string& s, std::uint32_t c) {
    // Only whole cells count, so no glyph is cut through. The sign is tested before the cast
    // because a negative quotient turned into size_t would be huge and let the full text through.
    const std::size_t fits = room <= 0 ? 0 : static_cast<std::size_t>(room / font_cell_width);
    draw_text(r, x, y, s.substr(0, std::min(s.size(), fits)), c);
}

// Centres one row of text in a height h. When h is smaller than the cell, the row starts above y.
int text_top(int y, int h) { return y + (h - font_cell_height) / 2; }

// The value shown inside an entry field, as draw_field needs it; kinds that hold no such value
// fall back to their label.
std::string field_text(const Field_State& f) {
    switch (f.t.kind) {
        case Field_Kind::Text: return f.text;
        case Field_Kind::Integer: return std::to_string(f.integer);
        case Field_Kind::Real: {
            char b[32];
            // %g keeps six significant digits, so 1234567.0 is shown as 1.23457e+06 and the
            // picture can hold less than the stored value.
            std::snprintf(b, sizeof b, "%g", f.real);
            return b;
        }
        case Field_Kind::DropDown:
            // option counts from 1, hence the - 1. Zero or a number past the list means nothing is
            // chosen and gives a blank.
            return f.option >= 1 && f.option <= static_cast<int>(f.t.options.size()) ? f.t.options[f.option - 1] : "";
        default: return f.t.label;
    }
}

// Each step paints over the last, so the order within a case is background, frame, then text. A
// kind with no case here leaves the raster as it was.
void draw_field(Raster& r, const Field_State& f) {
    const Field_Template& t = f.t;
    const int x = t.x, y = t.y, w = t.width, h = t.height;
    const std::uint32_t ink = f.enabled ? black : grey_text;
    switch (t.kind) {
        case Field_Kind::Label: text_in(r, x + 2, text_top(y, h), w - 2, t.label, ink); break;
        case Field_Kind::Group:
            // The frame starts 7 pixels down so that its top line runs through the middle of the
            // 14 pixel caption strip.
            frame_box(r, x, y + 7, w, h - 7, shade);
            // Wipes the frame line behind the caption, with 2 pixels spare on each side of the
            // text. The cap of w - 12 keeps 6 pixels of line at both corners when the caption is
            // long.
            fill_box(r, x + 6, y, std::min(w - 12, static_cast<int>(t.label.size()) * font_cell_width + 4), 14, face);
            text_in(r, x + 8, y + 1, w - 16, t.label, ink);
            break;
        case Field_Kind::Text:
        case Field_Kind::Integer:
        case Field_Kind::Real:
            fill_box(r, x, y, w, h, f.enabled ? white : face);
            frame_box(r, x, y, w, h, dark);
            text_in(r, x + 4, text_top(y, h), w - 8, field_text(f), ink);
            break;
        case Field_Kind::DropDown:
            fill_box(r, x, y, w, h, f.enabled ? white : face);
            frame_box(r, x, y, w, h, dark);
            // The button covers 17 columns and stops one short of the right edge, which leaves the
            // frame drawn before it intact.
            fill_box(r, x + w - 18, y + 1, 17, h - 2, face);
            // Four rows, 8, 6, 4 and 2 pixels wide, each starting one further right, make an arrow
            // that points down.
            for (int i = 0; i < 4; ++i) fill_box(r, x + w - 13 + i, y + h / 2 - 2 + i, 8 - 2 * i, 1, ink);
            // 26 is the 4 pixel left margin, the 18 pixels taken by the button and its frame, and
            // a gap of 4 between them.
            text_in(r, x + 4, text_top(y, h), w - 26, field_text(f), ink);
            break;
        case Field_Kind::CheckBox:
        case Field_Kind::Radio: {
            const int by = y + (h - 13) / 2;
            if (t.kind == Field_Kind::CheckBox) {
                fill_box(r, x + 1, by, 13, 13, f.enabled ? white : face);
                frame_box(r, x + 1, by, 13, 13, dark);
                if (f.checked) fill_box(r, x + 4, by + 3, 7, 7, ink);
            } else {
                // A round button: rings of a disc of radius 6.
                for (int dy = -6; dy <= 6; ++dy)
                    for (int dx = -6; dx <= 6; ++dx) {
                        // Squared distance from the centre: above 42 is outside, 31 to 42 is the
                        // ring, up to 8 is the dot of a checked button, the rest is filling. So
                        // (6,3) gives 45 and is skipped, (4,4) gives 32 and is ring, (2,2) gives 8
                        // and is dot.
                        const int d2 = dx * dx + dy * dy;
                        if (d2 > 42) continue;
                        const std::uint32_t c = d2 > 30 ? dark : (f.checked && d2 <= 8) ? ink : (f.enabled ? white : face);
                        fill_box(r, x + 7 + dx, by + 6 + dy, 1, 1, c);
                    }
            }
            text_in(r, x + 20, text_top(y, h), w - 20, t.label, ink);
            break;
        }
        case Field_Kind::PushButton: {
            fill_box(r, x, y, w, h, face);
            frame_box(r, x, y, w, h, dark);
            fill_box(r, x + 1, y + 1, w - 2, 1, white);
            const int tw = static_cast<int>(t.label.size()) * font_cell_width;
            // A label wider than the button would get a negative offset; it starts at 4 instead
            // and loses its end, not its beginning.
            text_in(r, x + std::max(4, (w - tw) / 2), text_top(y, h), w - 8, t.label, ink);
            break;
        }
        case Field_Kind::Tab: {
            int tx = x;
            for (std::size_t i = 0; i < t.options.size(); ++i) {
                const int tw = static_cast<int>(t.options[i].size()) * font_cell_width + 16;
                const bool on = static_cast<int>(i) + 1 == f.option;
                // The chosen tab is white and full height, the others start 3 pixels lower. The
                // width is cut at the control's right edge, x + w.
                fill_box(r, tx, y + (on ? 0 : 3), std::min(tw, x + w - tx), h - (on ? 0 : 3), on ? white : face);
                frame_box(r, tx, y + (on ? 0 : 3), std::min(tw, x + w - tx), h - (on ? 0 : 3), dark);
                text_in(r, tx + 8, text_top(y + 2, h - 2), x + w - tx - 8, t.options[i], ink);
                tx += tw;
            }
            fill_box(r, x, y + h - 1, w, 1, dark);
            break;
        }
        case Field_Kind::Grid: {
            fill_box(r, x, y, w, h, white);
            frame_box(r, x, y, w, h, dark);
            // A grid without headings still has one column. This keeps the division below defined
            // and must match the cell count made in draw_dialog_template.
            const int columns = static_cast<int>(std::max<std::size_t>(1, t.options.size()));
            const int label_w = 40, head_h = 24, row_h = 22;
            // The remainder of the division stays unused at the right: w = 300 with 3 columns
            // gives 86 each and 2 pixels over.
            const int col_w = std::max(1, (w - label_w) / columns);
            fill_box(r, x + 1, y + 1, w - 2, head_h - 1, face);
            fill_box(r, x + 1, y + 1, label_w - 1, h - 2, face);
            for (int c = 0; c < columns; ++c) {
                const int cx = x + label_w + c * col_w;
                fill_box(r, cx, y, 1, h, shade);
                if (c < static_cast<int>(t.options.size())) text_in(r, cx + 4, y + 6, col_w - 8, t.options[c], ink);
            }
            for (int row = 0; row < t.rows; ++row) {
                const int ry = y + head_h + row * row_h;
                // A row that does not fit whole is left out, along with those after it: h = 100
                // has room for three rows, as the fourth would end at 112.
                if (ry + row_h > y + h) break;
                fill_box(r, x, ry, w, 1, shade);
                text_in(r, x + 4, ry + 5, label_w - 8, std::to_string(row + 1), ink);
                for (int c = 0; c < columns; ++c) {
                    // Cells are stored row by row: with 3 columns, row 2 and column 1 is cell 7. A
                    // list shorter than the grid leaves the remaining cells blank.
                    const std::size_t at = static_cast<std::size_t>(row * columns + c);
                    if (at < f.cells.size())
                        text_in(r, x + label_w + c * col_w + 4, ry + 5, col_w - 8, f.cells[at], ink);
                }
            }
            break;
        }
    }
}

Raster picture(int width, int height, const std::vector<Field_State>& fields) {
    Raster r;
    r.resize(std::max(1, width), std::max(1, height));
    // resize leaves the raster white, so the dialog's own background has to be laid before any
    // field.
    fill_box(r, 0, 0, r.width, r.height, face);
    // Frames first, so that the controls inside them are drawn over them.
    for (const Field_State& f : fields)
        if (f.t.kind == Field_Kind::Group) draw_field(r, f);
    for (const Field_State& f : fields)
        if (f.t.kind != Field_Kind::Group) draw_field(r, f);
    return r;
}

}  // namespace

// Draws the dialog with the values its fields hold in the model now. An unknown id gives a default
// Raster, not an error.
Raster draw_dialog(int dialog_id) {
    const Kit_Model& m = model();
    auto d = m.dialogs.find(dialog_id);
    if (d == m.dialogs.end()) return Raster{};
    return picture(d->second.width, d->second.height, d->second.fields);
}

// Draws a dialog that need not be in the model: each field gets a fresh Field_State, so values
// other than the template's own are that type's defaults, and the model is not touched.
Raster draw_dialog_template(const Dialog_Template& dialog) {
    std::vector<Field_State> fields;
    for (const Field_Template& t : dialog.fields) {
        Field_State f;
        f.t = t;
        if (t.kind == Field_Kind::Grid)
            f.cells.assign(static_cast<std::size_t>(std::max(0, t.rows)) * std::max<std::size_t>(1, t.options.size()), "");
        fields.push_back(f);
    }
    return picture(dialog.width, dialog.height, fields);
}

}  // namespace gui
