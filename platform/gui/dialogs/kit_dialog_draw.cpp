// The picture of a dialog, drawn by the core model: the headless backend's snapshots and
// the layout checks see what a user would see.
#include <algorithm>
#include <sstream>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "gui/core/kit_calls.h"
#include "gui/dialogs/kit_fields.h"
#include "gui/dialogs/kit_grid_columns.h"
#include "gui/core/kit_model.h"
#include "gui/dialogs/kit_resources.h"
#include "gui/core/kit_base.h"

namespace gui {

namespace {

constexpr std::uint32_t face = 0xF0F0F0, shade = 0xA0A0A0, dark = 0x404040, white = 0xFFFFFF, black = 0x000000,
                        grey_text = 0x808080;

// The longest text that the cells of a grid column show, in characters.
std::size_t grid_column_text_width(const Field_State& f, int c) {
    const int columns = static_cast<int>(std::max<std::size_t>(1, f.t.options.size()));
    const Cell_Kind kind = static_cast<std::size_t>(c) < f.t.column_kinds.size() ? f.t.column_kinds[static_cast<std::size_t>(c)] : Cell_Kind::Text;
    if (kind == Cell_Kind::CheckBox) return 0;
    std::size_t widest = 0;
    for (int row = 0; row < std::min(f.t.rows, Grid_Rows_Measured); ++row) {
        const std::size_t at = static_cast<std::size_t>(row * columns + c);
        if (at >= f.cells.size()) break;
        if (kind == Cell_Kind::List) {
            const int item = std::atoi(f.cells[at].c_str());
            const auto& items = static_cast<std::size_t>(c) < f.t.column_items.size() ? f.t.column_items[static_cast<std::size_t>(c)] : std::vector<std::string>{};
            if (item >= 1 && item <= static_cast<int>(items.size())) widest = std::max(widest, items[static_cast<std::size_t>(item - 1)].size());
        } else {
            widest = std::max(widest, f.cells[at].size());
        }
    }
    return widest;
}

void fill_box(Raster& r, int x0, int y0, int w, int h, std::uint32_t c) {
    for (int y = std::max(0, y0); y < std::min(r.height, y0 + h); ++y)
        for (int x = std::max(0, x0); x < std::min(r.width, x0 + w); ++x)
            r.pixels[static_cast<std::size_t>(y) * r.width + x] = c;
}

void frame_box(Raster& r, int x, int y, int w, int h, std::uint32_t c) {
    fill_box(r, x, y, w, 1, c);
    fill_box(r, x, y + h - 1, w, 1, c);
    fill_box(r, x, y, 1, h, c);
    fill_box(r, x + w - 1, y, 1, h, c);
}

// The size of the dialog's text against the kit's own (its font size), while it is drawn.
double text_scale = 1.0;
bool text_bold = false;  // drawn twice, a pixel apart
int char_width() { return static_cast<int>(std::ceil(font_cell_width * text_scale)); }
int char_height() { return static_cast<int>(std::lround(font_cell_height * text_scale)); }

// A text cut to the pixels it may take, drawn from its top-left corner; in a larger or
// smaller font the kit's characters are drawn to its size.
void text_in(Raster& r, int x, int y, int room, const std::string& s, std::uint32_t c) {
    const std::size_t fits = room <= 0 ? 0 : static_cast<std::size_t>(room / char_width());
    const std::string shown = s.substr(0, std::min(s.size(), fits));
    if (text_scale == 1.0) {
        draw_text(r, x, y, shown, c);
        if (text_bold) draw_text(r, x + 1, y, shown, c);
        return;
    }
    if (shown.empty()) return;
    Raster cell;
    cell.resize(static_cast<int>(shown.size()) * font_cell_width, font_cell_height);
    constexpr std::uint32_t none = 0x01020304;
    std::fill(cell.pixels.begin(), cell.pixels.end(), none);
    draw_text(cell, 0, 0, shown, c);
    // Each character fills its own cell of char_width() pixels, so that a text in another
    // size ends where its measured width does.
    const int cw = char_width(), w = static_cast<int>(shown.size()) * cw, h = char_height();
    for (int j = 0; j < h; ++j)
        for (int i = 0; i < w; ++i) {
            const int cx = std::min(cell.width - 1, (i / cw) * font_cell_width +
                                                        std::min(font_cell_width - 1, static_cast<int>((i % cw) / text_scale)));
            const int cy = std::min(cell.height - 1, static_cast<int>(j / text_scale));
            const std::uint32_t p = cell.at(cx, cy);
            if (p == none) continue;
            for (int k = 0; k <= (text_bold ? 1 : 0); ++k)
                if (x + i + k >= 0 && x + i + k < r.width && y + j >= 0 && y + j < r.height)
                    r.pixels[static_cast<std::size_t>(y + j) * r.width + x + i + k] = p;
        }
}

int text_top(int y, int h) { return y + (h - char_height()) / 2; }

// A caption in its room (fit_caption_text): drawn smaller when it is too wide, and a label's
// words wrapped in a box of two lines or more; each line placed across by the alignment,
// one line centred down the box, wrapped lines from its top.
void caption_in(Raster& r, int x, int y, int room, int h, const std::string& s, std::uint32_t c,
                Text_Align align = Text_Align::left, bool may_wrap = false) {
    const Caption_Fit fit = fit_caption_text(s, room, h, text_scale, may_wrap);
    const double kept = text_scale;
    text_scale = fit.scale;
    const int lines = std::max(1, std::min(static_cast<int>(fit.lines.size()), h / std::max(1, char_height())));
    int ly = fit.lines.size() > 1 ? y : text_top(y, h);
    for (int k = 0; k < lines; ++k, ly += char_height()) {
        const std::string& line = fit.lines[static_cast<std::size_t>(k)];
        const int shown = std::min(static_cast<int>(line.size()), std::max(room, 0) / char_width()) * char_width();
        const int lx = align == Text_Align::right ? x + room - shown : align == Text_Align::centre ? x + (room - shown) / 2 : x;
        text_in(r, lx, ly, room - (lx - x), line, c);
    }
    text_scale = kept;
}

struct Drawn_Scale {
    explicit Drawn_Scale(int points) { text_scale = dialog_text_scale(points); }
    ~Drawn_Scale() { text_scale = 1.0; }
    Drawn_Scale(const Drawn_Scale&) = delete;
    Drawn_Scale& operator=(const Drawn_Scale&) = delete;
};

std::string field_text(const Field_State& f) {
    switch (f.t.kind) {
        case Field_Kind::Text: return f.text;
        case Field_Kind::Integer: return std::to_string(f.integer);
        case Field_Kind::Real: return real_field_text(f);
        case Field_Kind::DropDown:
            return f.option >= 1 && f.option <= static_cast<int>(f.t.options.size()) ? f.t.options[f.option - 1] : "";
        default: return f.t.label;
    }
}

// Offsets of a tab page's fields within the tab field.
constexpr int page_dx = 2, page_dy = 28;

void draw_field(Raster& r, const Field_State& f, int dx, int dy, int dialog);

// The fields of a page dialog, when it is loaded, or else those of its template.
void draw_page(Raster& r, int page, int dx, int dy) {
    const Kit_Model& m = model();
    if (auto d = m.dialogs.find(page); d != m.dialogs.end()) {
        for (const Field_State& f : d->second.fields)
            if (f.t.kind == Field_Kind::Group) draw_field(r, f, dx, dy, page);
        for (const Field_State& f : d->second.fields)
            if (f.t.kind != Field_Kind::Group) draw_field(r, f, dx, dy, page);
    } else if (auto t = m.dialog_templates.find(page); t != m.dialog_templates.end()) {
        Dialog_State d;
        for (const Field_Template& ft : t->second.fields) {
            Field_State f;
            f.t = ft;
            d.fields.push_back(f);
        }
        detail::prepare_fields(d);
        for (int pass = 0; pass < 2; ++pass)
            for (const Field_State& f : d.fields)
                if ((f.t.kind == Field_Kind::Group) == (pass == 0)) draw_field(r, f, dx, dy, 0);
    }
}

std::uint32_t field_back(const Field_State& f, std::uint32_t normal) {
    if (f.back >= 0) return static_cast<std::uint32_t>(f.back);
    return f.state == FieldEnabled ? normal : face;
}

// Where a field is drawn (its box moved by the page's offset), its ink and the dialog it
// belongs to (0 for a page drawn from its template).
struct Field_Box {
    int x = 0, y = 0, w = 0, h = 0;
    std::uint32_t ink = 0;
    int dialog = 0;
};

// Lines of text, as many as the box holds.
void draw_multi_text(Raster& r, const Field_State& f, const Field_Box& b) {
    const int x = b.x, y = b.y, w = b.w, h = b.h;
    const std::uint32_t ink = b.ink;
    fill_box(r, x, y, w, h, field_back(f, white));
    frame_box(r, x, y, w, h, dark);
    std::size_t at = 0;
    int line = 0;
    while (at <= f.text.size() && y + 4 + (line + 1) * 15 <= y + h) {
        std::size_t end = f.text.find('\n', at);
        if (end == std::string::npos) end = f.text.size();
        text_in(r, x + 4, y + 4 + line * 15, w - 8, f.text.substr(at, end - at), ink);
        at = end + 1;
        ++line;
    }
}

// A trackbar's groove and knob, or a progress bar filled to its part.
void draw_bar(Raster& r, const Field_State& f, const Field_Box& b) {
    const Field_Template& t = f.t;
    const int x = b.x, y = b.y, w = b.w, h = b.h;
    const int span = std::max(1, t.maximum - t.minimum);
    const double part = std::clamp((f.integer - t.minimum) / static_cast<double>(span), 0.0, 1.0);
    if (t.kind == Field_Kind::Progress) {
        fill_box(r, x, y, w, h, white);
        frame_box(r, x, y, w, h, dark);
        fill_box(r, x + 2, y + 2, static_cast<int>((w - 4) * part), h - 4, f.fore >= 0 ? static_cast<std::uint32_t>(f.fore) : 0x3070C0);
    } else {
        // The texts at the ends take a row below the slider: the first from its left end, the
        // second up to its right end.
        const int row = has_end_texts(t) ? std::min(h / 2, static_cast<int>(std::lround(end_text_row * text_scale))) : 0;
        const int bar = h - row;
        fill_box(r, x + 6, y + bar / 2 - 2, w - 12, 4, shade);
        frame_box(r, x + 6, y + bar / 2 - 2, w - 12, 4, dark);
        const int knob = x + 6 + static_cast<int>((w - 12) * part);
        fill_box(r, knob - 4, y + 4, 9, bar - 8, f.state == FieldDisabled ? face : white);
        frame_box(r, knob - 4, y + 4, 9, bar - 8, dark);
        if (row > 0) {
            const int half = w / 2;
            const int high = std::min(static_cast<int>(t.end_texts[1].size()) * char_width(), w - half - 2);
            text_in(r, x + 2, text_top(y + bar, row), half - 2, t.end_texts[0], b.ink);
            text_in(r, x + w - 2 - high, text_top(y + bar, row), high, t.end_texts[1], b.ink);
        }
    }
}

// A list's options, or a tree's nodes below their expanded parents, a row each.
void draw_list(Raster& r, const Field_State& f, const Field_Box& b) {
    const Field_Template& t = f.t;
    const int x = b.x, y = b.y, w = b.w, h = b.h;
    const std::uint32_t ink = b.ink;
    fill_box(r, x, y, w, h, field_back(f, white));
    frame_box(r, x, y, w, h, dark);
    int line = 0;
    auto row = [&](int depth, const std::string& text, bool selected, int mark) {
        const int ry = y + 2 + line * 18;
        if (ry + 18 > y + h) return;
        const int tx = x + 4 + depth * 14;
        if (selected) fill_box(r, tx + 12, ry, w - (tx - x) - 16, 18, 0x3070C0);
        if (mark) {  // a box with - (expanded) or + (closed)
            frame_box(r, tx, ry + 4, 9, 9, dark);
            fill_box(r, tx + 2, ry + 8, 5, 1, dark);
            if (mark == 1) fill_box(r, tx + 4, ry + 6, 1, 5, dark);
        }
        text_in(r, tx + 14, ry + 3, x + w - tx - 18, text, selected ? white : ink);
        ++line;
    };
    if (t.kind == Field_Kind::ListBox) {
        for (std::size_t i = 0; i < t.options.size(); ++i)
            row(-1, t.options[i], static_cast<int>(i) + 1 == f.option, 0);
    } else {
        std::function<void(int, int)> walk = [&](int parent, int depth) {
            for (const Field_State::Tree_Node& n : f.nodes) {
                if (n.parent != parent) continue;
                const bool has_children = std::any_of(f.nodes.begin(), f.nodes.end(),
                                                      [&](const Field_State::Tree_Node& k) { return k.parent == n.id; });
                row(depth, n.text, n.id == f.selected, has_children ? (n.expanded ? 2 : 1) : 0);
                if (has_children && n.expanded) walk(n.id, depth + 1);
            }
        };
        walk(0, 0);
    }
}

// An image button or picture: what the program drew into it, its image, its label or
// (empty) its diagonal.
void draw_picture(Raster& r, const Field_State& f, const Field_Box& b) {
    const Field_Template& t = f.t;
    const int x = b.x, y = b.y, w = b.w, h = b.h;
    const std::uint32_t ink = b.ink;
    const int dialog = b.dialog;
    if (t.kind == Field_Kind::ImageButton) {
        fill_box(r, x, y, w, h, face);
        fill_box(r, x + 1, y + 1, w - 2, 1, white);
    } else {
        fill_box(r, x, y, w, h, white);
    }
    frame_box(r, x, y, w, h, dark);
    Raster img;
    const auto drawn = model().field_surfaces.find({dialog, t.id});
    if (t.kind == Field_Kind::Picture && dialog != 0 && drawn != model().field_surfaces.end()) {
        // What the program drew into the field (2-D graphics or OpenGL).
        const Raster& p = drawn->second.raster;
        for (int iy = 0; iy < p.height && y + iy < y + h && y + iy < r.height; ++iy)
            for (int ix = 0; ix < p.width && x + ix < x + w && x + ix < r.width; ++ix)
                if (x + ix >= 0 && y + iy >= 0) r.pixels[static_cast<std::size_t>(y + iy) * r.width + x + ix] = p.at(ix, iy);
    } else if (detail::field_image(f, img)) {
        // A caption takes the button's last line; the picture stands in the rest.
        const int line = t.kind == Field_Kind::ImageButton && t.caption && !t.label.empty() ? 14 : 0;
        if (line) {
            const int tw = std::min(static_cast<int>(t.label.size()) * char_width(), w - 4);
            text_in(r, x + (w - tw) / 2, y + h - line - 1, w - 4, t.label, ink);
        }
        const int ox = x + std::max(1, (w - img.width) / 2), oy = y + std::max(1, (h - line - img.height) / 2);
        const bool fade = t.kind == Field_Kind::ImageButton && !f.enabled;
        for (int iy = 0; iy < img.height && oy + iy < y + h - 1 - line; ++iy)
            for (int ix = 0; ix < img.width && ox + ix < x + w - 1; ++ix)
                fill_box(r, ox + ix, oy + iy, 1, 1, fade ? detail::faded_pixel(img.at(ix, iy)) : img.at(ix, iy));
    } else if (!t.label.empty()) {
        text_in(r, x + 4, text_top(y, h), w - 8, t.label, ink);
    } else {  // an empty picture: its diagonal
        for (int i = 1; i < std::min(w, h) - 1; ++i) fill_box(r, x + i * w / h, y + i, 1, 1, shade);
    }
}

// A push or radio button that shows a picture: a radio button chosen stands pressed in.
void draw_picture_button(Raster& r, const Field_State& f, const Field_Box& b) {
    const int x = b.x, y = b.y, w = b.w, h = b.h;
    const bool in = f.t.kind == Field_Kind::Radio && f.checked;
    fill_box(r, x, y, w, h, in ? shade : face);
    frame_box(r, x, y, w, h, dark);
    fill_box(r, x + 1, y + 1, w - 2, 1, in ? dark : white);
    Raster img;
    if (!detail::field_image(f, img)) return;
    const int ox = x + std::max(1, (w - img.width) / 2) + in, oy = y + std::max(1, (h - img.height) / 2) + in;
    for (int iy = 0; iy < img.height && oy + iy < y + h - 1; ++iy)
        for (int ix = 0; ix < img.width && ox + ix < x + w - 1; ++ix)
            fill_box(r, ox + ix, oy + iy, 1, 1, f.enabled ? img.at(ix, iy) : detail::faded_pixel(img.at(ix, iy)));
}

// A check box or a round radio button, then its label.
void draw_check(Raster& r, const Field_State& f, const Field_Box& b) {
    const Field_Template& t = f.t;
    const int x = b.x, y = b.y, w = b.w, h = b.h;
    const std::uint32_t ink = b.ink;
    if (t.bitmap && t.kind == Field_Kind::Radio) {
        draw_picture_button(r, f, b);
        return;
    }
    const int by = y + (h - 13) / 2;
    if (t.kind == Field_Kind::CheckBox) {
        fill_box(r, x + 1, by, 13, 13, f.enabled ? white : face);
        frame_box(r, x + 1, by, 13, 13, dark);
        if (f.checked) fill_box(r, x + 4, by + 3, 7, 7, ink);
    } else {
        // A round button: rings of a disc of radius 6.
        for (int dy = -6; dy <= 6; ++dy)
            for (int dx = -6; dx <= 6; ++dx) {
                const int d2 = dx * dx + dy * dy;
                if (d2 > 42) continue;
                const std::uint32_t c = d2 > 30 ? dark : (f.checked && d2 <= 8) ? ink : (f.enabled ? white : face);
                fill_box(r, x + 7 + dx, by + 6 + dy, 1, 1, c);
            }
    }
    caption_in(r, x + 20, y, w - 20, h, t.label, ink);
}

// The strip of tab headers and the page of the tab shown.
void draw_tab(Raster& r, const Field_State& f, const Field_Box& b) {
    const Field_Template& t = f.t;
    const int x = b.x, y = b.y, w = b.w, h = b.h;
    const std::uint32_t ink = b.ink;
    int tx = x;
    // Tabs whose captions are wider than the control share its width.
    long row = 0;
    for (const std::string& o : t.options) row += static_cast<long>(o.size()) * char_width() + 16;
    for (std::size_t i = 0; i < t.options.size(); ++i) {
        int tw = static_cast<int>(t.options[i].size()) * char_width() + 16;
        if (row > w) tw = static_cast<int>(tw * static_cast<long>(w) / row);
        const bool on = static_cast<int>(i) + 1 == f.option;
        const int th = std::min(h, 26);  // the strip of tab headers
        fill_box(r, tx, y + (on ? 0 : 3), std::min(tw, x + w - tx), th - (on ? 0 : 3), on ? white : face);
        frame_box(r, tx, y + (on ? 0 : 3), std::min(tw, x + w - tx), th - (on ? 0 : 3), dark);
        const bool off = i < t.pages.size() && detail::tab_page_off(f, t.pages[i]);
        text_in(r, tx + 8, text_top(y + 2, th - 2), std::min(x + w - tx, tw) - 8, t.options[i], off ? grey_text : ink);
        tx += tw;
    }
    fill_box(r, x, y + std::min(h, 26) - 1, w, 1, dark);
    if (!t.pages.empty()) {
        frame_box(r, x, y + 25, w, h - 25, dark);
        draw_page(r, f.page ? f.page : t.pages.front(), x + page_dx, y + page_dy);
    }
}

// A grid: column titles, row headers and the cells of the rows that fit.
void draw_grid(Raster& r, const Field_State& f, const Field_Box& b) {
    const Field_Template& t = f.t;
    const int x = b.x, y = b.y, w = b.w, h = b.h;
    const std::uint32_t ink = b.ink;
    fill_box(r, x, y, w, h, white);
    frame_box(r, x, y, w, h, dark);
    const int columns = static_cast<int>(std::max<std::size_t>(1, t.options.size()));
    // The row headers are as wide as their longest label (row numbers where none).
    std::size_t longest = std::to_string(std::max(1, t.rows)).size();
    for (const std::string& l : f.row_labels) longest = std::max(longest, l.size());
    const int label_w = t.label_width > 0 ? std::min(t.label_width, w - 1)
                                          : std::clamp(static_cast<int>(longest) * char_width() + 8, 40, std::max(40, w / 2));
    // Column titles that are all blank take no header row.
    const bool titled = std::any_of(t.options.begin(), t.options.end(),
                                    [](const std::string& o) { return o.find_first_not_of(' ') != std::string::npos; });
    const int head_h = titled ? 24 : 0, row_h = 22;
    // Hidden columns take no room; each of the others is at least as wide as its
    // title (and its texts, fitted), the room left is shared among them, and the
    // columns past the right edge are out of view (the grid scrolls).
    std::vector<int> shown, left;
    int least = 0;
    for (int c = 0; c < columns; ++c)
        if (!Grid_Column_Hidden(f, c)) {
            shown.push_back(c);
            std::size_t title = c < static_cast<int>(t.options.size()) ? t.options[static_cast<std::size_t>(c)].size() : 0;
            if (f.columns_fit) title = std::max(title, grid_column_text_width(f, c));
            const bool check = static_cast<std::size_t>(c) < t.column_kinds.size() && t.column_kinds[static_cast<std::size_t>(c)] == Cell_Kind::CheckBox;
            if (!check) title = std::max(title, static_cast<std::size_t>(t.column_chars));
            left.push_back(std::max(30, static_cast<int>(title) * char_width() + 8));
            least += left.back();
        }
    // Columns that all fit in an even share take it.
    const int share = (w - label_w) / std::max<int>(1, static_cast<int>(shown.size()));
    const bool even = std::all_of(left.begin(), left.end(), [&](int m) { return m <= share; });
    const int extra = shown.empty() ? 0 : std::max(0, (w - label_w) - least) / static_cast<int>(shown.size());
    for (std::size_t k = 0, at = static_cast<std::size_t>(x + label_w); k < left.size(); ++k) {
        const int width = even ? share : left[k] + extra;
        left[k] = static_cast<int>(at);
        at += static_cast<std::size_t>(width);
    }
    auto column_w = [&](std::size_t k) { return k + 1 < left.size() ? left[k + 1] - left[k] : std::max(1, x + w - 1 - left[k]); };
    const int right = x + w - 1;
    if (titled) fill_box(r, x + 1, y + 1, w - 2, head_h - 1, face);
    fill_box(r, x + 1, y + 1, label_w - 1, h - 2, face);
    for (std::size_t k = 0; k < shown.size(); ++k) {
        const int c = shown[k], cx = left[k];
        if (cx >= right) break;
        fill_box(r, cx, y, 1, h, shade);
        if (titled && c < static_cast<int>(t.options.size())) text_in(r, cx + 4, y + 6, std::min(column_w(k), right - cx) - 8, t.options[static_cast<std::size_t>(c)], ink);
    }
    for (int row = 0; row < t.rows; ++row) {
        const int ry = y + head_h + row * row_h;
        if (ry + row_h > y + h) break;
        fill_box(r, x, ry, w, 1, shade);
        const std::size_t lr = static_cast<std::size_t>(row);
        text_in(r, x + 4, ry + 5, label_w - 8,
                lr < f.row_labels.size() && !f.row_labels[lr].empty() ? f.row_labels[lr] : std::to_string(row + 1), ink);
        for (std::size_t k = 0; k < shown.size(); ++k) {
            const int c = shown[k];
            const std::size_t at = static_cast<std::size_t>(row * columns + c);
            if (at >= f.cells.size()) continue;
            const int cx = left[k], col_w = column_w(k);
            if (cx >= right) break;
            const int room = std::min(col_w, right - cx);
            int state = at < f.cell_state.size() ? f.cell_state[at] : -1;
            if (state < 0) state = static_cast<std::size_t>(c) < f.column_state.size() ? f.column_state[static_cast<std::size_t>(c)] : FieldEnabled;
            // The face of a locked cell stops short of the grid's frame.
            if (state != FieldEnabled) fill_box(r, cx + 1, ry + 1, std::min(col_w - 1, x + w - 2 - cx), row_h - 1, face);
            std::uint32_t cell_ink = state == FieldDisabled ? grey_text : black;
            if (at < f.cell_colour.size() && f.cell_colour[at] >= 0) cell_ink = static_cast<std::uint32_t>(f.cell_colour[at]);
            const Cell_Kind kind = static_cast<std::size_t>(c) < t.column_kinds.size() ? t.column_kinds[static_cast<std::size_t>(c)] : Cell_Kind::Text;
            if (kind == Cell_Kind::CheckBox) {
                if (room >= 17) {
                    frame_box(r, cx + 4, ry + 4, 13, 13, dark);
                    if (f.cells[at] == "1") fill_box(r, cx + 7, ry + 7, 7, 7, cell_ink);
                }
            } else if (kind == Cell_Kind::List) {
                const int item = std::atoi(f.cells[at].c_str());
                const auto& items = static_cast<std::size_t>(c) < t.column_items.size() ? t.column_items[static_cast<std::size_t>(c)]
                                                                                        : std::vector<std::string>{};
                text_in(r, cx + 4, ry + 5, room - 8,
                        item >= 1 && item <= static_cast<int>(items.size()) ? items[static_cast<std::size_t>(item - 1)] : "", cell_ink);
            } else if (f.cells[at].empty() && at < f.cell_colour.size() && f.cell_colour[at] >= 0) {
                // A coloured text cell without text is a swatch of its colour.
                fill_box(r, cx + 2, ry + 3, room - 3, row_h - 5, cell_ink);
            } else {
                text_in(r, cx + 4, ry + 5, room - 8, f.cells[at], cell_ink);
            }
            // Spin buttons: an arrow up over an arrow down at the cell's right.
            if (spin_column(t, c + 1) && room > 2 * spin_buttons_width) {
                const int bx = cx + room - spin_buttons_width, half = row_h / 2;
                frame_box(r, bx, ry, spin_buttons_width, half, dark);
                frame_box(r, bx, ry + half, spin_buttons_width, row_h - half, dark);
                const std::uint32_t arrow = state == FieldEnabled ? black : grey_text;
                const int mx = bx + spin_buttons_width / 2;
                for (int k = 0; k < 3; ++k) {
                    fill_box(r, mx - k, ry + half - 5 + k, 2 * k + 1, 1, arrow);
                    fill_box(r, mx - k, ry + half + 5 - k, 2 * k + 1, 1, arrow);
                }
            }
        }
    }
}

void draw_field_in_scale(Raster& r, const Field_State& f, int dx, int dy, int dialog);

// A control of a font of its own draws its text in it (the kit's characters to its size).
void draw_field(Raster& r, const Field_State& f, int dx, int dy, int dialog) {
    if (f.t.font_points <= 0) return draw_field_in_scale(r, f, dx, dy, dialog);
    const double dialog_scale = text_scale;
    text_scale = dialog_text_scale(f.t.font_points);
    text_bold = f.t.font_bold;
    draw_field_in_scale(r, f, dx, dy, dialog);
    text_scale = dialog_scale;
    text_bold = false;
}

void draw_field_in_scale(Raster& r, const Field_State& f, int dx, int dy, int dialog) {
    const Field_Template& t = f.t;
    const int x = t.x + dx, y = t.y + dy, w = t.width, h = t.height;
    const std::uint32_t ink = f.state == FieldDisabled ? grey_text : f.fore >= 0 ? static_cast<std::uint32_t>(f.fore) : black;
    const Field_Box b{x, y, w, h, ink, dialog};
    switch (t.kind) {
        case Field_Kind::Label: {
            // The text placed across the box by its alignment, wrapped in a box of two lines.
            caption_in(r, x + 2, y, w - 2, h, t.label, ink, t.align, true);
            break;
        }
        case Field_Kind::Group:
            frame_box(r, x, y + 7, w, h - 7, shade);
            fill_box(r, x + 6, y, std::min(w - 12, static_cast<int>(t.label.size()) * char_width() + 4), 14, face);
            text_in(r, x + 8, y + 1, w - 16, t.label, ink);
            break;
        case Field_Kind::Text:
        case Field_Kind::Integer:
        case Field_Kind::Real:
            fill_box(r, x, y, w, h, field_back(f, white));
            frame_box(r, x, y, w, h, dark);
            text_in(r, x + 4, text_top(y, h), w - 8, field_text(f), ink);
            break;
        case Field_Kind::Spinner:
            fill_box(r, x, y, w, h, field_back(f, white));
            frame_box(r, x, y, w, h, dark);
            fill_box(r, x + w - 16, y + 1, 15, h - 2, face);
            fill_box(r, x + w - 16, y + h / 2, 15, 1, dark);
            for (int i = 0; i < 3; ++i) {
                fill_box(r, x + w - 11 + i, y + h / 2 - 6 + i, 6 - 2 * i, 1, ink);  // up
                fill_box(r, x + w - 11 + i, y + h / 2 + 5 - i, 6 - 2 * i, 1, ink);  // down
            }
            text_in(r, x + 4, text_top(y, h), w - 24, detail::spinner_text(f), ink);
            break;
        case Field_Kind::MultiText: draw_multi_text(r, f, b); break;
        case Field_Kind::Trackbar:
        case Field_Kind::Progress: draw_bar(r, f, b); break;
        case Field_Kind::Tree:
        case Field_Kind::ListBox: draw_list(r, f, b); break;
        case Field_Kind::Combo:
            fill_box(r, x, y, w, h, field_back(f, white));
            frame_box(r, x, y, w, h, dark);
            fill_box(r, x + w - 18, y + 1, 17, h - 2, face);
            fill_box(r, x + w - 18, y + 1, 1, h - 2, dark);
            for (int i = 0; i < 4; ++i) fill_box(r, x + w - 13 + i, y + h / 2 - 2 + i, 8 - 2 * i, 1, ink);
            text_in(r, x + 4, text_top(y, h), w - 26, f.text, ink);
            break;
        case Field_Kind::Toggle: {
            fill_box(r, x, y, w, h, f.checked ? shade : face);
            frame_box(r, x, y, w, h, dark);
            fill_box(r, x + 1, y + 1, w - 2, 1, f.checked ? dark : white);
            caption_in(r, x + 4, y, w - 8, h, t.label, ink, Text_Align::centre);
            break;
        }
        case Field_Kind::ImageButton:
        case Field_Kind::Picture: draw_picture(r, f, b); break;
        case Field_Kind::Swatch:
            fill_box(r, x, y, w, h, f.colour);
            frame_box(r, x, y, w, h, dark);
            frame_box(r, x + 1, y + 1, w - 2, h - 2, white);
            break;
        case Field_Kind::DropDown:
            fill_box(r, x, y, w, h, field_back(f, white));
            frame_box(r, x, y, w, h, dark);
            fill_box(r, x + w - 18, y + 1, 17, h - 2, face);
            for (int i = 0; i < 4; ++i) fill_box(r, x + w - 13 + i, y + h / 2 - 2 + i, 8 - 2 * i, 1, ink);
            text_in(r, x + 4, text_top(y, h), w - 26, field_text(f), ink);
            break;
        case Field_Kind::CheckBox:
        case Field_Kind::Radio: draw_check(r, f, b); break;
        case Field_Kind::PushButton: {
            if (t.bitmap) {
                draw_picture_button(r, f, b);
                break;
            }
            fill_box(r, x, y, w, h, face);
            frame_box(r, x, y, w, h, dark);
            // The default push button has a second, black frame.
            if (t.default_button) frame_box(r, x + 1, y + 1, w - 2, h - 2, black);
            const int lit = t.default_button ? 2 : 1;
            fill_box(r, x + lit, y + lit, w - 2 * lit, 1, white);
            caption_in(r, x + 4, y, w - 8, h, t.label, ink, Text_Align::centre);
            break;
        }
        case Field_Kind::Tab: draw_tab(r, f, b); break;
        case Field_Kind::Grid: draw_grid(r, f, b); break;
    }
}

Raster picture(int width, int height, const std::vector<Field_State>& fields, int dialog) {
    Raster r;
    r.resize(std::max(1, width), std::max(1, height));
    fill_box(r, 0, 0, r.width, r.height, face);
    // Frames first, so that the controls inside them are drawn over them.
    for (const Field_State& f : fields)
        if (f.t.kind == Field_Kind::Group) draw_field(r, f, 0, 0, dialog);
    for (const Field_State& f : fields)
        if (f.t.kind != Field_Kind::Group) draw_field(r, f, 0, 0, dialog);
    return r;
}

}  // namespace

Raster draw_dialog(int dialog_id) {
    const Kit_Model& m = model();
    auto d = m.dialogs.find(dialog_id);
    if (d == m.dialogs.end()) return Raster{};
    const Drawn_Scale scale(d->second.font_size);
    return picture(d->second.width, d->second.height, d->second.fields, dialog_id);
}

Raster draw_dialog_template(const Dialog_Template& dialog) {
    Dialog_State d;
    for (const Field_Template& t : dialog.fields) {
        Field_State f;
        f.t = t;
        d.fields.push_back(f);
    }
    detail::prepare_fields(d);
    const Drawn_Scale scale(dialog.font_size);
    return picture(dialog.width, dialog.height, d.fields, 0);
}

}  // namespace gui
