// Every label of every program's dialogs fits, in the FLTK backend's font, the room that
// backend gives it, or fits it as the kit draws a text too wide: in lines where its box is
// tall enough, and in a smaller font that stays legible (down to 8 pixels in a dialog whose
// own text is smaller than the kit's).
#include <gtest/gtest.h>
#include <algorithm>
#include <string>
#include <string_view>
#include <vector>
#include <ft2build.h>
#include FT_FREETYPE_H
#include "gui/core/kit_base.h"
#include "gui/dialogs/kit_resources.h"
#include "gui/drawing/draw_core.h"
#include "gui/drawing/kit_draw.h"
#include "labels_diffrasim_resources.h"
#include "labels_gdensmap_resources.h"
#include "labels_halvorn_resources.h"
#include "labels_kaleidon_resources.h"
#include "labels_korvbar_resources.h"
#include "labels_latticor_resources.h"
#include "labels_pardit_pages2_resources.h"
#include "labels_pardit_pages3_resources.h"
#include "labels_pardit_resources.h"
#include "labels_quandrel_resources.h"
#include "labels_spacefind_resources.h"
#include "labels_wtensora_resources.h"
#include "labels_wvalsum_resources.h"
#include "labels_zentrel_detector_resources.h"
#include "labels_zentrel_generic_resources.h"
#include "labels_zentrel_model3d_resources.h"
#include "labels_zentrel_numors_resources.h"
#include "labels_zentrel_resources.h"

namespace {

// FLTK draws dialog texts in DejaVu Sans at 12 pixels, each glyph advancing by its hinted
// width.
constexpr int fltk_label_pixels = 12;

double text_width(FT_Face face, std::string_view text) {
    double width = 0;
    for (char32_t c : gui::draw::code_points(text, false))
        if (FT_Load_Char(face, FT_ULong(c), FT_LOAD_DEFAULT) == 0) width += face->glyph->advance.x / 64.0;
    return width;
}

// The right end a label may run on to: the next control of its row, else the margin of the
// dialog or of the group box it stands in.
int label_room(const gui::Dialog_Template& d, const gui::Field_Template& t) {
    int right = d.width - 4;
    for (const gui::Field_Template& u : d.fields) {
        if (&u == &t) continue;
        const bool row = u.y < t.y + t.height && t.y < u.y + u.height;
        const bool inside = u.x <= t.x && t.x + t.width <= u.x + u.width && u.y <= t.y && t.y + t.height <= u.y + u.height;
        if (u.kind == gui::Field_Kind::Group || u.kind == gui::Field_Kind::Tab) {
            if (inside) right = std::min(right, u.x + u.width - 4);
        } else if (row && u.x >= t.x + t.width) {
            right = std::min(right, u.x - 2);
        }
    }
    return std::max(t.width, right - t.x);
}

struct Misfit {
    int dialog;
    std::string label;
    double width;
    int room;
};

// A caption's room beside the box of a check or round button, or within a button's frame.
int caption_room(const gui::Field_Template& t) {
    switch (t.kind) {
        case gui::Field_Kind::CheckBox: case gui::Field_Kind::Radio: return t.width - 20;
        case gui::Field_Kind::PushButton: case gui::Field_Kind::Toggle: case gui::Field_Kind::Group: return t.width - 8;
        default: return -1;
    }
}

std::vector<Misfit> misfits(FT_Face face, std::string_view text, std::string_view name, int* captions) {
    const gui::Resource_Set set = gui::parse_resources(text, name);
    std::vector<Misfit> out;
    for (const auto& d : set.dialogs)
        for (const auto& f : d.fields) {
            // A button that shows a picture draws no caption.
            if (f.label.empty() || f.bitmap != 0) continue;
            const bool label = f.kind == gui::Field_Kind::Label;
            const int room = label ? label_room(d, f) : caption_room(f);
            if (room < 0) continue;
            ++*captions;
            // FLTK keeps a pixel on each side of a label's text.
            const double need = text_width(face, f.label) + (label ? 2 : 0);
            if (need <= room) continue;
            // What the kit does with a text too wide: a label whose box is two lines high or
            // more goes on in lines, and a caption is drawn smaller; it must stay legible, at
            // 9 pixels at least.
            const bool boxed = f.kind == gui::Field_Kind::CheckBox || f.kind == gui::Field_Kind::Radio;
            const bool shrinks = label || boxed || f.kind == gui::Field_Kind::PushButton;
            const int lines = label ? std::max(1, f.height / (fltk_label_pixels + 1)) : 1;
            const double least = shrinks ? 9.0 / fltk_label_pixels : 1.0;
            const double drawn = need * least / lines + (lines >= 2 ? fltk_label_pixels : 0);
            if (drawn <= room) continue;
            // In a dialog of a text smaller than the kit's own (its places given for that
            // text), a caption too wide for its box is drawn smaller, down to 8 pixels, and a
            // label in a box of two lines or more wraps its words there.
            if (d.font_size > 0 && d.font_size < 9) {
                const int small_lines = label ? std::max(1, f.height / 13) : 1;
                const double smallest = need * 8.0 / fltk_label_pixels;
                if (small_lines > 1 ? smallest <= double(small_lines) * (f.width - 6) * 0.9 : smallest <= room) continue;
            }
            out.push_back({d.id, f.label, need, room});
        }
    return out;
}

FT_Face fltk_face() {
    FT_Face face = gui::draw::font_face(gui::FontSans, 0);
    if (face && FT_Set_Pixel_Sizes(face, 0, fltk_label_pixels) != 0) face = nullptr;
    return face;
}

const struct {
    const char* name;
    std::string_view (*text)();
} programs[] = {
    {"diffrasim", gui::resources::labels_diffrasim},
    {"gdensmap", gui::resources::labels_gdensmap},
    {"halvorn", gui::resources::labels_halvorn},
    {"kaleidon", gui::resources::labels_kaleidon},
    {"korvbar", gui::resources::labels_korvbar},
    {"latticor", gui::resources::labels_latticor},
    {"pardit", gui::resources::labels_pardit},
    {"pardit pages", gui::resources::labels_pardit_pages2},
    {"pardit pages 3", gui::resources::labels_pardit_pages3},
    {"quandrel", gui::resources::labels_quandrel},
    {"spacefind", gui::resources::labels_spacefind},
    {"wtensora", gui::resources::labels_wtensora},
    {"wvalsum", gui::resources::labels_wvalsum},
    {"zentrel", gui::resources::labels_zentrel},
    {"zentrel detector", gui::resources::labels_zentrel_detector},
    {"zentrel generic", gui::resources::labels_zentrel_generic},
    {"zentrel model", gui::resources::labels_zentrel_model3d},
    {"zentrel numors", gui::resources::labels_zentrel_numors},
};

TEST(DialogLabels, EveryLabelOfEveryProgramFitsItsRoomInTheFltkFont) {
    FT_Face face = fltk_face();
    if (!face) GTEST_SKIP() << "no DejaVu Sans";
    int labels = 0;
    for (const auto& p : programs) {
        int own = 0;
        for (const Misfit& m : misfits(face, p.text(), p.name, &own))
            ADD_FAILURE() << p.name << " dialog " << m.dialog << " \"" << m.label << "\" needs " << m.width
                          << " pixels, has " << m.room;
        EXPECT_GT(own, 0) << p.name;
        labels += own;
    }
    EXPECT_GT(labels, 500);
}

// The measure itself: a label wider than its room is found, one that may run on into the gap
// before its field or to the dialog's margin is not, a group box's frame bounds it, and a
// button's caption has its own width only.
TEST(DialogLabels, ARoomEndsAtTheNextControlOfTheRowOrTheFrame) {
    FT_Face face = fltk_face();
    if (!face) GTEST_SKIP() << "no DejaVu Sans";
    const struct {
        const char* text;
        bool fits;
    } cases[] = {
        // "Wavelength (A):" is 98 pixels wide in DejaVu Sans at 12 pixels; a label 40 units
        // wide is 60 pixels, one 66 units wide 99 pixels, with a gap before its field.
        {"dialog 1 \"D\"\n row\n  label \"Wavelength (A):\" width 40\n  real 10 \"1.5\" chars 8\n end\nend\n", false},
        {"dialog 1 \"D\"\n row\n  label \"Wavelength (A):\" width 66\n  real 10 \"1.5\" chars 8\n end\nend\n", true},
        {"dialog 1 \"D\" size 200 40\n label \"Wavelength (A):\" width 40\nend\n", true},
        {"dialog 1 \"D\" size 200 60\n group \"G\" at 4 4 44 40\n label \"Wavelength (A):\" at 8 16 30 10\nend\n",
         false},
        {"dialog 1 \"D\" size 200 60\n group \"G\" at 4 4 120 40\n label \"Wavelength (A):\" at 8 16 30 10\nend\n",
         true},
        // A check or round button's caption has no room beside it: only its own width less
        // its box (a caption a little too wide is drawn smaller).
        {"dialog 1 \"D\" size 200 40\n radio 10 \"PWB/PWD\" radio 1 width 30\nend\n", false},
        {"dialog 1 \"D\" size 200 40\n radio 10 \"PWB/PWD\" radio 1 width 56\nend\n", true},
        {"dialog 1 \"D\" size 200 40\n check 10 \"Fine\"\nend\n", true},
    };
    for (const auto& c : cases) {
        int captions = 0;
        const auto found = misfits(face, c.text, "case", &captions);
        // A group box's title is a caption of its own.
        const bool framed = std::string_view(c.text).find("group") != std::string_view::npos;
        EXPECT_EQ(captions, framed ? 2 : 1) << c.text;
        EXPECT_EQ(found.empty(), c.fits) << c.text;
    }
}

}  // namespace
