// Resource texts: reading and checking, the automatic layout of dialogs, and every dialog
// of every resource file of the suite drawn without overlapping or clipped controls.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <unistd.h>

#include "gui/core/backend.h"
#include "gui/kit.h"
#include "gui/core/kit_model.h"
#include "gui/dialogs/kit_resources.h"
#include "kit_gallery_resources.h"

namespace gui {
namespace {

namespace fs = std::filesystem;

const Field_Template& field(const Dialog_Template& d, int id) {
    for (const Field_Template& f : d.fields)
        if (f.id == id) return f;
    static const Field_Template none;
    ADD_FAILURE() << "no field " << id << " in dialog " << d.id;
    return none;
}

const Dialog_Template& dialog(const Resource_Set& s, int id) {
    for (const Dialog_Template& d : s.dialogs)
        if (d.id == id) return d;
    static const Dialog_Template none;
    ADD_FAILURE() << "no dialog " << id;
    return none;
}

struct Fault_Case {
    const char* text;
    const char* fault;  // the one fault expected, with its line
};

TEST(Resources, FaultsNameTheFileLineAndWhat) {
    const Fault_Case cases[] = {
        {"bogus 1\n", "t.res:1: unknown item \"bogus\""},
        {"\n\ndialog 5 \"A\"\n  slider 3\nend\n", "t.res:4: unknown kind of control \"slider\""},
        {"dialog 5 \"A\"\n  text 3\n  integer 3\nend\n", "t.res:3: control 3 is defined twice"},
        {"dialog 5 \"A\"\nend\ndialog 5 \"B\"\nend\n", "t.res:4: dialog 5 is defined twice"},
        {"dialog 5 \"A\"\n  text 3\n", "t.res:2: \"dialog\" not closed by end"},
        {"dialog 5 \"A\n", "t.res:1: a text is not closed"},
        {"dialog x \"A\"\nend\n", "t.res:1: \"dialog\" needs a number"},
        {"dialog 5 \"A\"\n  text 3 shade 4\nend\n", "t.res:2: unknown option \"shade\""},
        {"dialog 5 \"A\"\n  text 3 at 1 2 3\nend\n", "t.res:2: option \"at\" needs a number"},
        {"dialog 5 \"A\"\n  grid 3 rows 4\nend\n", "t.res:2: grid 3 needs rows and columns"},
        {"dialog 5 \"A\"\n  dropdown 3\nend\n", "t.res:2: dropdown 3 needs items"},
        {"dialog 5 \"A\"\n  text \"x\"\nend\n", "t.res:2: a text needs an id"},
        {"dialog 5 \"A\"\n  buttons\n    check 3 \"c\"\n  end\nend\n", "t.res:4: a button row holds push buttons only"},
        {"dialog 5 \"A\"\n  row\n    group \"g\"\n    end\n  end\nend\n", "t.res:3: a group inside a row"},
        {"menu 7\n  item 1 \"a\"\n  item 1 \"b\"\nend\n", "t.res:3: menu item 1 is defined twice"},
        {"menu 7\n  popup \"a\"\n    item 1 \"a\"\nend\n", "t.res:4: menu not closed by end"},
        {"menu 7\n  item 1 \"a\"\n  separator 2\nend\n", "t.res:3: separator takes no words"},
        {"toolbar 7\n  button 1 \"a\" pressed\nend\n", "t.res:2: unknown option \"pressed\""},
        {"toolbar 7\n  button 1 \"a\"\n  separator 2\nend\n", "t.res:3: separator takes no words"},
        {"string 1 \"a\"\nstring 1 \"b\"\n", "t.res:2: string 1 is defined twice"},
        {"string 1 a\n", "t.res:1: string 1 needs one quoted text"},
        {"#file other.res\ndialog 5 \"A\" size 10\nend\n", "other.res:1: a dialog takes a caption, \"size <w> <h>\", \"font [\"<family>\"] <points> [bold]\" (1 to 72), \"nocaption\" (with no caption text) and \"child\" only"},
        {"bitmap 3 \"a.png\"\n", "t.res:1: no embedded image \"a.png\""},
        {"bitmap 3 \"a.png\"\n#bitmap a.png 5\nabcde\n", "t.res:1: \"a.png\" is no PNG image the kit reads"},
        {"\n#bitmap a.png 50\nabcde\n", "t.res:2: an embedded image without its bytes"},
        {"#bitmap a.png\n", "t.res:1: an embedded image without its bytes"},
        {"bitmap 3 a.png\n", "t.res:1: bitmap 3 needs one quoted file name"},
        {"dialog 5 \"A\"\n  picture 4 bitmap 8\nend\n", "t.res:2: no bitmap 8"},
        {"dialog 5 \"A\"\n  text 4 bitmap 8\nend\n", "t.res:2: unknown option \"bitmap\""},
        {"dialog 5 \"A\"\n  check 4 \"c\" default\nend\n", "t.res:2: unknown option \"default\""},
        {"dialog 5 \"A\"\n  trackbar 4 ends \"Min.\"\nend\n", "t.res:2: option \"ends\" needs two quoted texts"},
        {"dialog 5 \"A\"\n  trackbar 4 ends \"Min.\" 9\nend\n", "t.res:2: option \"ends\" needs two quoted texts"},
        {"dialog 5 \"A\"\n  progress 4 ends \"a\" \"b\"\nend\n", "t.res:2: unknown option \"ends\""},
        {"dialog 5 \"A\"\n  push 3 \"x\" default\n  buttons\n    push 1 \"OK\" default\n  end\nend\n",
         "t.res:6: dialog 5 has more than one default push button"},
    };
    for (const Fault_Case& k : cases) {
        const Resource_Set s = parse_resources(k.text, "t.res");
        ASSERT_EQ(s.faults.size(), 1u) << k.text << (s.faults.empty() ? "" : s.faults[0]);
        EXPECT_EQ(s.faults[0], k.fault) << k.text;
    }
}

// A separator marks the item before it; one at the start of a popup separates nothing.
TEST(Resources, ASeparatorFollowsTheItemBeforeIt) {
    const Resource_Set s = parse_resources(
        "menu 7\n  popup \"p\"\n    separator\n    item 1 \"a\"\n    separator\n    item 2 \"b\"\n  end\nend\n", "t.res");
    ASSERT_TRUE(s.faults.empty()) << s.faults[0];
    ASSERT_EQ(s.menus.size(), 1u);
    const std::vector<Menu_Item>& p = s.menus[0].second.at(0).popup;
    ASSERT_EQ(p.size(), 2u);
    EXPECT_TRUE(p[0].divider_after);
    EXPECT_FALSE(p[1].divider_after);
}

// A menu item's hint is the status bar's text while it is highlighted; it needs its text.
TEST(Resources, AMenuItemCarriesItsHint) {
    const Resource_Set s = parse_resources(
        "menu 7\n  popup \"p\"\n    item 1 \"a\" hint \"Open file\"\n    item 2 \"b\" disabled\n  end\n"
        "  item 3 \"c\" checked hint \"Exit of the  program\"\nend\n",
        "t.res");
    ASSERT_TRUE(s.faults.empty()) << s.faults[0];
    const std::vector<Menu_Item>& m = s.menus.at(0).second;
    EXPECT_EQ(m.at(0).popup.at(0).hint, "Open file");
    EXPECT_EQ(m.at(0).popup.at(1).hint, "");
    EXPECT_EQ(m.at(1).hint, "Exit of the  program");
    EXPECT_TRUE(m.at(1).checked);
    // A numbered popup carries one too; an unnumbered one cannot be highlighted by number.
    const Resource_Set popups = parse_resources("menu 7\n  popup 4 \"Help\" hint \"Help\"\n    item 5 \"a\"\n  end\nend\n", "t.res");
    ASSERT_TRUE(popups.faults.empty()) << popups.faults.front();
    EXPECT_EQ(popups.menus.at(0).second.at(0).hint, "Help");
    EXPECT_EQ(popups.menus.at(0).second.at(0).text, "Help");
    const Resource_Set unnumbered = parse_resources("menu 7\n  popup \"Help\" hint \"Help\"\n  end\nend\n", "t.res");
    ASSERT_EQ(unnumbered.faults.size(), 1u);
    EXPECT_EQ(unnumbered.faults[0], "t.res:2: a popup with a hint needs a number");
    const Resource_Set bad = parse_resources("menu 7\n  item 1 \"a\" hint\nend\n", "t.res");
    ASSERT_EQ(bad.faults.size(), 1u);
    EXPECT_EQ(bad.faults[0], "t.res:2: option \"hint\" needs a quoted text");
}

// A toolbar's separator starts a group of buttons set apart by a gap on its row; one at the
// start separates nothing, and a group that does not fit its row begins the next one.
TEST(Resources, AToolbarSeparatorSetsTheNextGroupApart) {
    const Resource_Set s = parse_resources("toolbar 7\n  separator\n  button 1 \"a\"\n  button 2 \"b\"\n  separator\n"
                                           "  button 3 \"c\"\nend\n",
                                           "t.res");
    ASSERT_TRUE(s.faults.empty()) << s.faults[0];
    ASSERT_EQ(s.toolbars.size(), 1u);
    const std::vector<Toolbar_Button>& b = s.toolbars[0].second;
    ASSERT_EQ(b.size(), 3u);
    EXPECT_FALSE(b[0].gap_before);
    EXPECT_FALSE(b[1].gap_before);
    EXPECT_TRUE(b[2].gap_before);
    reset_model();
    Main_Window_State mw;
    mw.toolbar = b;
    mw.toolbar_counts = {3};
    const int w0 = toolbar_button_width(b[0]), w1 = toolbar_button_width(b[1]), w2 = toolbar_button_width(b[2]);
    const Main_Window_State::Toolbar_Layout wide = mw.toolbar_layout(10000);
    ASSERT_EQ(wide.x.size(), 3u);
    EXPECT_EQ(wide.x[0], toolbar_margin);
    EXPECT_EQ(wide.x[1], wide.x[0] + w0 + toolbar_margin);
    EXPECT_EQ(wide.x[2], wide.x[1] + w1 + toolbar_margin + toolbar_gap);
    EXPECT_EQ(wide.width, wide.x[2] + w2 + toolbar_margin);
    // A row that holds the first two buttons but not the gap and the third: no gap at the
    // start of the next row.
    const Main_Window_State::Toolbar_Layout narrow = mw.toolbar_layout(wide.x[2] + w2 - 1);
    EXPECT_EQ(narrow.rows, 2);
    EXPECT_EQ(narrow.row[2], 1);
    EXPECT_EQ(narrow.x[2], toolbar_margin);
}

// A real field's range keeps what is typed into it within; an empty range is a fault.
TEST(Resources, AControlCarriesItsTip) {
    const Resource_Set s = parse_resources("dialog 5 \"A\"\n  push 3 \"Initial\" tip \"First Phase\"\n  push 4 \"Next\"\nend\n", "t.res");
    ASSERT_TRUE(s.faults.empty()) << s.faults[0];
    ASSERT_EQ(s.dialogs.size(), 1u);
    EXPECT_EQ(field(s.dialogs[0], 3).tooltip, "First Phase");
    EXPECT_EQ(field(s.dialogs[0], 3).label, "Initial");
    EXPECT_EQ(field(s.dialogs[0], 4).tooltip, "");
    const Resource_Set bad = parse_resources("dialog 5 \"A\"\n  push 3 \"Initial\" tip\nend\n", "t.res");
    ASSERT_EQ(bad.faults.size(), 1u);
    EXPECT_EQ(bad.faults[0], "t.res:2: option \"tip\" needs a quoted text");
}

// colour <r> <g> <b>: the field's background when its dialog is loaded, drawn by both
// backends from the field's state, which WDialogColour changes afterwards.
TEST(Resources, AControlCarriesItsBackgroundColour) {
    const char* text = "dialog 5 \"A\"\n  spinner 3 range 0 5 colour 255 255 0 textcolour 0 0 128\n  spinner 4 range 0 5\nend\n";
    const Resource_Set s = parse_resources(text, "t.res");
    ASSERT_TRUE(s.faults.empty()) << s.faults[0];
    EXPECT_EQ(field(s.dialogs[0], 3).background, 0xFFFF00);
    EXPECT_EQ(field(s.dialogs[0], 3).foreground, 0x000080);
    EXPECT_EQ(field(s.dialogs[0], 4).background, -1);
    EXPECT_EQ(field(s.dialogs[0], 4).foreground, -1);
    for (const char* bad : {"colour 255 255", "colour 255 256 0", "colour -1 0 0", "textcolour 1 2", "textcolour 0 0 300"}) {
        SCOPED_TRACE(bad);
        const Resource_Set b = parse_resources(std::string("dialog 5 \"A\"\n  spinner 3 ") + bad + "\nend\n", "t.res");
        ASSERT_EQ(b.faults.size(), 1u);
        const std::string option = std::string(bad).substr(0, std::string(bad).find(' '));
        EXPECT_EQ(b.faults[0], "t.res:2: option \"" + option + "\" needs three numbers from 0 to 255");
    }
    reset_model();
    ASSERT_TRUE(load_resources(text));
    WDialogLoad(5);
    auto back = [](int id) {
        for (const Field_State& f : model().dialogs.at(5).fields)
            if (f.t.id == id) return f.back;
        return -2;
    };
    EXPECT_EQ(back(3), 0xFFFF00);
    EXPECT_EQ(back(4), -1);
    WDialogColour(3, -1, 0x00FF00);
    EXPECT_EQ(back(3), 0x00FF00);
}

// spin <column>: the number cells of a grid column get spin buttons; a press steps the
// number by one, written as the column writes its numbers, and is a change of the grid.
TEST(Resources, GridColumnsWithSpinButtons) {
    const char* text = "dialog 5 \"A\"\n  grid 3 rows 2 columns \"n\" \"h\" \"x\" cells integer real real formats \"\" \"(f8.3)\" \"\" spin 1 spin 2\nend\n";
    const Resource_Set s = parse_resources(text, "t.res");
    ASSERT_TRUE(s.faults.empty()) << s.faults[0];
    EXPECT_EQ(field(s.dialogs[0], 3).spin_columns, (std::vector<int>{1, 2}));
    const Resource_Set bad = parse_resources("dialog 5 \"A\"\n  grid 3 rows 1 columns \"n\" cells integer spin x\nend\n", "t.res");
    ASSERT_FALSE(bad.faults.empty());
    reset_model();
    ASSERT_TRUE(load_resources(text));
    WDialogLoad(5);
    WDialogShow(Modeless);
    WGridPutCellInteger(3, 1, 1, 4);
    WGridPutCellReal(3, 1, 2, 0.5);
    WGridStateCell(3, 2, 1, FieldReadOnly);
    ASSERT_TRUE(set_event_script("grid 3 1 1 up\ngrid 3 1 1 up\ngrid 3 1 2 down\ngrid 3 1 3 up\ngrid 3 2 1 up\nclose\n"));
    int type = 0, changes = 0;
    Win_Message m;
    for (int i = 0; i < 10 && type != CloseRequest; ++i) {
        WMessage(type, m);
        if (type == FieldChanged && m.row == 1) ++changes;
    }
    int n = 0;
    WGridGetCellInteger(3, 1, 1, n);
    EXPECT_EQ(n, 6);
    std::string h;
    WGridGetCellString(3, 1, 2, h);
    EXPECT_EQ(h, "-0.500");
    std::string locked;
    WGridGetCellString(3, 2, 1, locked);
    EXPECT_EQ(locked, "");  // a locked cell does not spin
    std::string x;
    WGridGetCellString(3, 1, 3, x);
    EXPECT_EQ(x, "");  // a column without spin buttons
    EXPECT_EQ(changes, 3);
}

TEST(Resources, ARealFieldsRangeBoundsItsTypedValue) {
    const Resource_Set s = parse_resources("dialog 5 \"A\"\n  real 3 format \"(F8.4)\" range 0 200.5\nend\n", "t.res");
    ASSERT_TRUE(s.faults.empty()) << s.faults[0];
    ASSERT_EQ(s.dialogs.size(), 1u);
    const Resource_Set bad = parse_resources("dialog 5 \"A\"\n  real 3 range 2 1\nend\n", "t.res");
    ASSERT_EQ(bad.faults.size(), 1u);
    EXPECT_EQ(bad.faults[0], "t.res:2: an empty range");
    for (const auto& [typed, kept] : {std::pair{"250", 200.5}, {"-3", 0.0}, {"12.25", 12.25}}) {
        SCOPED_TRACE(typed);
        reset_model();
        ASSERT_TRUE(load_resources("dialog 5 \"A\"\n  real 3 format \"(F8.4)\" range 0 200.5\nend\n"));
        WDialogLoad(5);
        WDialogShow(Modeless);
        ASSERT_TRUE(set_event_script(std::string("field 3 ") + typed + "\nclose\n"));
        int type = 0;
        Win_Message m;
        for (int i = 0; i < 5 && type != CloseRequest; ++i) WMessage(type, m);
        double v = -1;
        WDialogGetReal(3, v);
        EXPECT_DOUBLE_EQ(v, kept);
    }
}

TEST(Resources, AFaultyItemIsLeftOutAndTheOthersAreDefined) {
    reset_model();
    std::vector<std::string> faults;
    EXPECT_FALSE(load_resources("dialog 5 \"A\"\n  text 3\nend\ndialog 6 \"B\"\n  wheel 1\nend\nstring 4 \"s\"\n", &faults));
    ASSERT_EQ(faults.size(), 1u);
    EXPECT_EQ(journal_calls("ResourceFault").size(), 1u);
    WDialogLoad(5);
    EXPECT_EQ(WInfoError(ErrorLast), ErrNone);
    WDialogLoad(6);
    EXPECT_EQ(WInfoError(ErrorLast), ErrNoDialog);
    EXPECT_EQ(resource_string(4), "s");
    EXPECT_EQ(resource_string(5), "");
}

// The text of a resource file with the PNG images of its folder after it, as the build
// embeds them.
std::string with_images(const fs::path& file) {
    std::stringstream text;
    text << std::ifstream(file).rdbuf() << "\n";
    std::vector<fs::path> images;
    for (const fs::directory_entry& e : fs::directory_iterator(file.parent_path()))
        if (e.path().extension() == ".png") images.push_back(e.path());
    std::sort(images.begin(), images.end());
    for (const fs::path& p : images) {
        std::stringstream bytes;
        bytes << std::ifstream(p, std::ios::binary).rdbuf();
        text << "#bitmap " << p.filename().string() << " " << bytes.str().size() << "\n" << bytes.str() << "\n";
    }
    return text.str();
}

// A bitmap embedded with the texts is what its picture shows, pixel for pixel, until the
// program puts a file's image in it; a blank name puts the bitmap back. The bytes of the
// image may hold line ends and "#" at a line's start without ending it.
TEST(Resources, ABitmapOfTheTextsIsShownByItsPictureUntilAFileReplacesIt) {
    reset_model();
    Raster bitmap, other;
    bitmap.resize(21, 13);
    for (std::size_t i = 0; i < bitmap.pixels.size(); ++i) bitmap.pixels[i] = i % 7 == 0 ? 0x0A230Au : static_cast<std::uint32_t>(0x102030u * (i % 5));
    other.resize(9, 9);
    for (std::uint32_t& p : other.pixels) p = 0xC04000u;
    const fs::path folder = fs::temp_directory_path() / ("kit_bitmap_" + std::to_string(::getpid()));
    fs::create_directories(folder);
    ASSERT_TRUE(write_png(bitmap, (folder / "b.png").string()));
    ASSERT_TRUE(write_png(other, (folder / "other.png").string()));
    std::stringstream bytes;
    bytes << std::ifstream(folder / "b.png", std::ios::binary).rdbuf();
    const std::string text = "dialog 5 \"A\"\n  picture 4 width 40 height 30 bitmap 3\nend\n#bitmap b.png " +
                             std::to_string(bytes.str().size()) + "\n" + bytes.str() + "\n#bitmap x.png 4\n\n#\n\n\nbitmap 3 \"b.png\"\n";
    std::vector<std::string> faults;
    ASSERT_TRUE(load_resources(text, &faults)) << (faults.empty() ? "" : faults[0]);
    WDialogLoad(5);
    auto shows = [](const Raster& r, const Raster& image) {
        for (int y = 0; y + image.height <= r.height; ++y)
            for (int x = 0; x + image.width <= r.width; ++x) {
                bool same = true;
                for (int i = 0; i < image.width * image.height && same; ++i)
                    same = r.at(x + i % image.width, y + i / image.width) == image.pixels[static_cast<std::size_t>(i)];
                if (same) return true;
            }
        return false;
    };
    EXPECT_TRUE(shows(draw_dialog(5), bitmap));
    WDialogPutImage(4, (folder / "other.png").string());
    EXPECT_FALSE(shows(draw_dialog(5), bitmap));
    EXPECT_TRUE(shows(draw_dialog(5), other));
    WDialogPutImage(4, "");
    EXPECT_EQ(WInfoError(ErrorLast), ErrNone);
    EXPECT_TRUE(shows(draw_dialog(5), bitmap));
    fs::remove_all(folder);
}

// Whether the picture stands somewhere in the raster, pixel for pixel.
bool shows_picture(const Raster& r, const Raster& image) {
    for (int y = 0; y + image.height <= r.height; ++y)
        for (int x = 0; x + image.width <= r.width; ++x) {
            bool same = true;
            for (int i = 0; i < image.width * image.height && same; ++i)
                same = r.at(x + i % image.width, y + i / image.width) == image.pixels[static_cast<std::size_t>(i)];
            if (same) return true;
        }
    return false;
}

// The text of a resource that embeds the rasters as PNG files n.png under bitmaps n.
std::string with_bitmaps(std::string text, const std::vector<std::pair<int, Raster>>& bitmaps) {
    const fs::path folder = fs::temp_directory_path() / ("kit_pictures_" + std::to_string(::getpid()));
    fs::create_directories(folder);
    for (const auto& [id, r] : bitmaps) {
        const fs::path p = folder / (std::to_string(id) + ".png");
        EXPECT_TRUE(write_png(r, p.string()));
        std::stringstream bytes;
        bytes << std::ifstream(p, std::ios::binary).rdbuf();
        text += "#bitmap " + p.filename().string() + " " + std::to_string(bytes.str().size()) + "\n" + bytes.str() + "\n";
        text += "bitmap " + std::to_string(id) + " \"" + p.filename().string() + "\"\n";
    }
    fs::remove_all(folder);
    return text;
}

Raster square(int side, std::uint32_t colour, std::uint32_t spot) {
    Raster r;
    r.resize(side, side);
    for (std::uint32_t& p : r.pixels) p = colour;
    r.pixels[1] = spot;
    return r;
}

// A toolbar's bitmap is a strip of square pictures, one a button in order: each button
// shows its square in place of its text and is as wide as the picture and its margins.
// Push and radio buttons show their bitmaps in place of their captions, a radio button
// chosen pressed in. A strip with fewer squares than buttons is a fault.
TEST(Resources, ToolbarStripsAndButtonBitmapsGiveThePictures) {
    reset_model();
    const int side = 12;
    const Raster a = square(side, 0x20A020u, 0x000001u), b = square(side, 0xA02020u, 0x000002u),
                 c = square(side, 0x2020A0u, 0x000003u), rotate = square(20, 0xC0C000u, 0x000004u),
                 centre = square(20, 0x00C0C0u, 0x000005u);
    Raster strip;
    strip.resize(3 * side, side);
    for (int i = 0; i < 3; ++i)
        for (int y = 0; y < side; ++y)
            for (int x = 0; x < side; ++x)
                strip.pixels[static_cast<std::size_t>(y) * strip.width + i * side + x] = (i == 0 ? a : i == 1 ? b : c).at(x, y);
    const std::string text = with_bitmaps("toolbar 7 bitmap 70\n  button 1 \"One\"\n  separator\n  button 2 \"Two\"\n"
                                          "  button 3 \"Three\" tip \"third\"\nend\n"
                                          "dialog 5 \"\"\n  row\n    radio 11 \"Rotate\" radio 1 bitmap 20\n"
                                          "    radio 12 \"Zoom\" radio 1\n    push 13 \"Centre\" bitmap 21\n  end\nend\n",
                                          {{70, strip}, {20, rotate}, {21, centre}});
    const Resource_Set s = parse_resources(text, "t.res");
    ASSERT_TRUE(s.faults.empty()) << s.faults[0];
    ASSERT_EQ(s.toolbars.size(), 1u);
    const std::vector<Toolbar_Button>& buttons = s.toolbars[0].second;
    ASSERT_EQ(buttons.size(), 3u);
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(buttons[i].bitmap, 70);
        EXPECT_EQ(buttons[i].picture, static_cast<int>(i));
        EXPECT_EQ(buttons[i].picture_size, side);
        EXPECT_EQ(toolbar_button_width(buttons[i]), side + 12);
    }
    EXPECT_EQ(buttons[2].tooltip, "third");
    EXPECT_TRUE(buttons[1].gap_before);

    std::vector<std::string> faults;
    ASSERT_TRUE(load_resources(text, &faults)) << (faults.empty() ? "" : faults[0]);
    MainWindowOptions o;
    o.title = "pictures";
    o.toolbar = 7;
    WindowOpen(o);
    const Raster window = compose_window(root_window);
    for (const Raster* p : {&a, &b, &c}) EXPECT_TRUE(shows_picture(window, *p));
    WDialogLoad(5);
    WDialogSelect(5);
    WDialogPutRadioButton(11);
    const Raster chosen = draw_dialog(5);
    EXPECT_TRUE(shows_picture(chosen, centre));
    EXPECT_TRUE(shows_picture(chosen, rotate));
    WDialogPutRadioButton(12);
    const Raster other = draw_dialog(5);
    EXPECT_TRUE(shows_picture(other, rotate));
    // Pressed in, the chosen button's face is darker and its picture a pixel lower and right.
    EXPECT_NE(chosen.pixels, other.pixels);
    int at_x = -1, at_y = -1, was_x = -1, was_y = -1;
    for (const auto& [r, x, y] : {std::tie(chosen, at_x, at_y), std::tie(other, was_x, was_y)})
        for (int yy = 0; yy < r.height && x < 0; ++yy)
            for (int xx = 0; xx < r.width; ++xx)
                if (r.at(xx, yy) == 0x000004u) {
                    x = xx;
                    y = yy;
                    break;
                }
    EXPECT_EQ(at_x, was_x + 1);
    EXPECT_EQ(at_y, was_y + 1);
    EXPECT_TRUE(layout_faults(dialog(s, 5)).empty());

    const Resource_Set few = parse_resources(
        with_bitmaps("toolbar 7 bitmap 70\n  button 1 \"a\"\n  button 2 \"b\"\nend\n", {{70, square(side, 0, 0)}}), "t.res");
    ASSERT_EQ(few.faults.size(), 1u);
    EXPECT_EQ(few.faults[0], "t.res:1: bitmap 70 holds 1 square pictures for 2 buttons");
    const Resource_Set bad = parse_resources("toolbar 7 bitmaps 70\nend\n", "t.res");
    ASSERT_FALSE(bad.faults.empty());
    EXPECT_EQ(bad.faults[0], "t.res:1: toolbar takes a number and an optional bitmap <number>");
}

// An image button marked "caption" shows its text under its picture in the field's colour,
// and is taller for it; without the option the picture stands alone.
TEST(Resources, AnImageButtonWithACaptionShowsItsTextUnderItsPicture) {
    reset_model();
    Raster icon;
    icon.resize(16, 16);
    for (std::uint32_t& p : icon.pixels) p = 0x00A000u;
    const fs::path folder = fs::temp_directory_path() / ("kit_caption_" + std::to_string(::getpid()));
    fs::create_directories(folder);
    ASSERT_TRUE(write_png(icon, (folder / "i.png").string()));
    std::stringstream bytes;
    bytes << std::ifstream(folder / "i.png", std::ios::binary).rdbuf();
    fs::remove_all(folder);
    const std::string text = "dialog 5 \"A\"\n  row\n    imagebutton 4 \"First\" bitmap 3 caption\n    imagebutton 6 \"Last\" bitmap 3\n"
                             "  end\nend\nbitmap 3 \"i.png\"\n#bitmap i.png " + std::to_string(bytes.str().size()) + "\n" + bytes.str() + "\n";
    std::vector<std::string> faults;
    ASSERT_TRUE(load_resources(text, &faults)) << (faults.empty() ? "" : faults[0]);
    WDialogLoad(5);
    WDialogColour(4, 0xC00000, -1);
    WDialogColour(6, 0xC00000, -1);
    const Raster r = draw_dialog(5);
    Dialog_State& d = model().dialogs.at(5);
    auto red_in = [&](int id) {
        const Field_Template& t = d.field(id)->t;
        int n = 0, below = 0;
        for (int y = t.y; y < t.y + t.height; ++y)
            for (int x = t.x; x < t.x + t.width; ++x)
                if (r.at(x, y) == 0xC00000u) ++n, below += y >= t.y + t.height - 15;
        return std::pair{n, below};
    };
    EXPECT_GT(d.field(4)->t.height, d.field(6)->t.height);
    const auto [captioned, under] = red_in(4);
    EXPECT_GT(captioned, 0);
    EXPECT_EQ(under, captioned) << "the caption stands under the picture";
    EXPECT_EQ(red_in(6).first, 0);
}

// A grid marked "fit" starts with columns as wide as their texts, the others as wide as
// their titles: a narrow grid of long numbers scrolls rather than cutting them.
TEST(Resources, AFitGridHasColumnsAsWideAsTheirTexts) {
    reset_model();
    ASSERT_TRUE(load_resources("dialog 5 \"A\"\n  grid 4 rows 1 columns \"U\" \"V\" cells real real width 60 fit\n"
                               "  grid 6 rows 1 columns \"U\" \"V\" cells real real width 60\nend\n"));
    WDialogLoad(5);
    for (int grid : {4, 6}) WGridPutCellString(grid, 1, 1, "258.295000");
    const Raster r = draw_dialog(5);
    Dialog_State& d = model().dialogs.at(5);
    // The ink of the texts in the grid: the whole number in the fitted one, a cut one in the other.
    auto ink = [&](int grid) {
        const Field_State* f = d.field(grid);
        long n = 0;
        for (int y = f->t.y; y < f->t.y + f->t.height; ++y)
            for (int x = f->t.x; x < f->t.x + f->t.width; ++x) n += r.at(x, y) == 0x000000u;
        return n;
    };
    EXPECT_TRUE(d.field(4)->columns_fit);
    EXPECT_FALSE(d.field(6)->columns_fit);
    EXPECT_GT(ink(4), ink(6));
}

// A grid given colchars holds its number columns at that many characters however short
// their titles; its check columns keep their own width.
TEST(Resources, ColcharsWidensTheNumberColumnsOfAGrid) {
    const Resource_Set set = parse_resources("dialog 5 \"A\"\n  grid 4 rows 1 columns \"X\" \" \" cells real check colchars 12\nend\n"
                                             "dialog 6 \"B\"\n  grid 4 rows 1 columns \"X\" \" \" cells real check\nend\n");
    ASSERT_TRUE(set.faults.empty()) << set.faults.front();
    ASSERT_EQ(set.dialogs.size(), 2u);
    auto grid_width = [&](std::size_t d) {
        for (const Field_Template& f : set.dialogs[d].fields)
            if (f.id == 4) return f.width;
        return 0;
    };
    // Six characters more in the number column, none in the check column.
    EXPECT_EQ(grid_width(0) - grid_width(1), 6 * font_cell_width);
    const Resource_Set bad = parse_resources("dialog 5 \"A\"\n  grid 4 rows 1 columns \"X\" cells real colchars 0\nend\n");
    EXPECT_FALSE(bad.faults.empty());
}

// A grid's text column given collimit takes that many typed characters; the grid's other
// text columns take any number.
TEST(Resources, CollimitBoundsTheTypingOfOneTextColumn) {
    reset_model();
    ASSERT_TRUE(load_resources("dialog 5 \"A\"\n  grid 4 rows 1 columns \"Atom\" \"Text\" cells text text collimit 1 4\n"
                               "  push 1 \"OK\"\nend\n"));
    WDialogLoad(5);
    Dialog_State& d = model().dialogs.at(5);
    EXPECT_EQ(grid_cell_limit(d.field(4)->t, 0), 4);
    EXPECT_EQ(grid_cell_limit(d.field(4)->t, 1), 0);
    const Resource_Set bad = parse_resources("dialog 5 \"A\"\n  grid 4 rows 1 columns \"X\" cells text collimit 0 4\nend\n");
    EXPECT_FALSE(bad.faults.empty());
}

// A grid's row labels and a default push button given by the resource: the labels stand
// when the dialog is loaded (rows beyond them unlabelled; labels beyond the rows dropped),
// Enter presses the default button.
TEST(Resources, GridRowLabelsAndTheDefaultButtonComeFromTheResource) {
    reset_model();
    ASSERT_TRUE(load_resources("dialog 5 \"A\"\n  grid 4 rows 3 labels \"Atom #1\" \"Atom #2\" columns \"U\"\n"
                               "  grid 6 rows 1 labels \"a\" \"b\" columns \"V\"\n  push 7 \"Go!\" default\n"
                               "  push 1 \"OK\"\nend\n"));
    WDialogLoad(5);
    Dialog_State& d = model().dialogs.at(5);
    EXPECT_EQ(d.field(4)->row_labels, (std::vector<std::string>{"Atom #1", "Atom #2", ""}));
    EXPECT_EQ(d.field(6)->row_labels, (std::vector<std::string>{"a"}));
    std::vector<std::string> faults;
    EXPECT_FALSE(load_resources("dialog 8 \"B\"\n  grid 4 rows 1 labels columns \"U\"\nend\n", &faults));
    EXPECT_FALSE(load_resources("dialog 9 \"C\"\n  text 4 default\nend\n", &faults));
    WDialogShow(Modeless);
    ASSERT_TRUE(set_event_script("key enter\n"));
    int type = 0;
    Win_Message m;
    WMessage(type, m);
    EXPECT_EQ(type, PushButton);
    EXPECT_EQ(m.value1, 7);
}

// Check boxes and radio buttons marked "checked" start ticked; one radio button of a
// group at most, and a push button takes no such mark.
TEST(Resources, CheckBoxesAndRadioButtonsMarkedCheckedStartTicked) {
    reset_model();
    ASSERT_TRUE(load_resources("dialog 5 \"A\"\n  radio 3 \"x\" radio 1 checked\n  radio 4 \"y\" radio 1\n"
                               "  check 6 \"c\" checked\n  check 7 \"d\"\nend\n"));
    WDialogLoad(5);
    bool on = false;
    WDialogGetRadioButton(3, on);
    EXPECT_TRUE(on);
    WDialogGetRadioButton(4, on);
    EXPECT_FALSE(on);
    WDialogGetCheckBox(6, on);
    EXPECT_TRUE(on);
    WDialogGetCheckBox(7, on);
    EXPECT_FALSE(on);
    WDialogPutRadioButton(4);
    WDialogGetRadioButton(3, on);
    EXPECT_FALSE(on);
    std::vector<std::string> faults;
    EXPECT_FALSE(load_resources("dialog 8 \"B\"\n  push 4 \"p\" checked\nend\n", &faults));
}

// A control marked "disabled" starts greyed and is enabled by the program; the others
// start enabled.
TEST(Resources, ControlsMarkedDisabledStartGreyed) {
    reset_model();
    ASSERT_TRUE(load_resources("dialog 5 \"A\"\n  trackbar 3 range 0 100 disabled\n  integer 4 disabled\n"
                               "  real 6\nend\n"));
    WDialogLoad(5);
    Dialog_State& d = model().dialogs.at(5);
    EXPECT_FALSE(d.field(3)->enabled);
    EXPECT_EQ(d.field(4)->state, FieldDisabled);
    EXPECT_TRUE(d.field(6)->enabled);
    WDialogFieldState(3, FieldEnabled);
    EXPECT_TRUE(d.field(3)->enabled);
}

// Fields marked "readonly" start read-only (shown, not typed into) and keep their initial
// texts; the program can make them editable. A control is not both disabled and read-only.
TEST(Resources, FieldsMarkedReadOnlyStartReadOnly) {
    reset_model();
    ASSERT_TRUE(load_resources("dialog 5 \"A\"\n  text 3 \"abc\" readonly\n  multitext 4 lines 3 readonly\n"
                               "  integer 6 readonly\n  text 7\nend\n"));
    WDialogLoad(5);
    Dialog_State& d = model().dialogs.at(5);
    for (int id : {3, 4, 6}) {
        EXPECT_EQ(d.field(id)->state, FieldReadOnly) << id;
        EXPECT_TRUE(d.field(id)->enabled) << id;
    }
    EXPECT_EQ(d.field(7)->state, FieldEnabled);
    std::string text;
    WDialogGetString(3, text);
    EXPECT_EQ(text, "abc");
    WDialogFieldState(3, FieldEnabled);
    EXPECT_EQ(d.field(3)->state, FieldEnabled);
    std::vector<std::string> faults;
    EXPECT_FALSE(load_resources("dialog 8 \"B\"\n  text 4 readonly disabled\nend\n", &faults));
    ASSERT_EQ(faults.size(), 1u);
    EXPECT_NE(faults[0].find("disabled or read-only"), std::string::npos) << faults[0];
}

// A stack in a row is one cell of it: a field over its label (or a label over its field),
// the next cell beside the stack's widest control, the row as high as the stack.
TEST(Resources, AStackInARowPutsItsControlsOneUnderTheOther) {
    const Resource_Set s = parse_resources("dialog 9 \"T\"\n  row\n    stack\n      text 3 chars 20\n"
                                           "      label 4 \"Cell axes\"\n    end\n    stack\n      text 5 chars 10\n"
                                           "      label 6 \"Cell angles and more\"\n    end\n    push 7 \"Go\"\n  end\n"
                                           "  text 8\nend\n", "t.res");
    ASSERT_TRUE(s.faults.empty()) << s.faults.front();
    const Dialog_Template& d = dialog(s, 9);
    EXPECT_TRUE(layout_faults(d).empty()) << layout_faults(d).front();
    const Field_Template &axes = field(d, 3), &axes_label = field(d, 4), &angles = field(d, 5),
                         &angles_label = field(d, 6), &go = field(d, 7), &below = field(d, 8);
    EXPECT_EQ(axes_label.x, axes.x);
    EXPECT_GE(axes_label.y, axes.y + axes.height);
    EXPECT_EQ(angles_label.x, angles.x);
    EXPECT_EQ(angles.y, axes.y);
    EXPECT_GT(angles.x, axes.x + axes.width);
    // The second stack's label is wider than its field: the button stands beside the label.
    EXPECT_GT(angles_label.width, angles.width);
    EXPECT_GT(go.x, angles_label.x + angles_label.width);
    EXPECT_GT(go.y, axes.y);  // centred on the row's height
    EXPECT_LT(go.y + go.height, axes_label.y + axes_label.height);
    EXPECT_GT(below.y, axes_label.y + axes_label.height);
    // A stack stands in a row only, and holds no rows.
    for (const char* text : {"dialog 9 \"T\"\n  stack\n    label \"a\"\n  end\nend\n",
                             "dialog 9 \"T\"\n  row\n    stack\n      row\n      end\n    end\n  end\nend\n"}) {
        const Resource_Set bad = parse_resources(text, "t.res");
        EXPECT_FALSE(bad.faults.empty()) << text;
    }
}

// A grid given the most rows it takes: more rows are refused, the grid keeps its most,
// and a row beyond them cannot be read; a grid without the option takes any count.
TEST(Resources, AGridTakesAtMostTheRowsItsResourceGives) {
    reset_model();
    ASSERT_TRUE(load_resources("dialog 5 \"A\"\n  grid 4 rows 2 most 3 columns \"U\"\n  grid 6 rows 2 columns \"V\"\nend\n"));
    WDialogLoad(5);
    Dialog_State& d = model().dialogs.at(5);
    WInfoError(ErrorLast);
    WGridRows(4, 3);
    EXPECT_EQ(WInfoError(ErrorLast), ErrNone);
    EXPECT_EQ(d.field(4)->t.rows, 3);
    WGridRows(4, 5);
    EXPECT_EQ(WInfoError(ErrorLast), ErrBadValue);
    EXPECT_EQ(d.field(4)->t.rows, 3);
    std::string t;
    WGridGetCellString(4, 4, 1, t);
    EXPECT_NE(WInfoError(ErrorLast), ErrNone);
    WGridRows(6, 50);
    EXPECT_EQ(WInfoError(ErrorLast), ErrNone);
    EXPECT_EQ(d.field(6)->t.rows, 50);
    std::vector<std::string> faults;
    EXPECT_FALSE(load_resources("dialog 8 \"B\"\n  grid 4 rows 1 most 0 columns \"U\"\nend\n", &faults));
}

// A grid's row-label column given its width in pixels; without the option the width is
// left to the labels, and a width of none is refused.
TEST(Resources, AGridsRowLabelColumnTakesTheWidthItsResourceGives) {
    reset_model();
    ASSERT_TRUE(load_resources("dialog 5 \"A\"\n  grid 4 rows 1 labelwidth 70 columns \"U\"\n  grid 6 rows 1 columns \"V\"\nend\n"));
    WDialogLoad(5);
    Dialog_State& d = model().dialogs.at(5);
    EXPECT_EQ(d.field(4)->t.label_width, 70);
    EXPECT_EQ(d.field(6)->t.label_width, 0);
    std::vector<std::string> faults;
    EXPECT_FALSE(load_resources("dialog 8 \"B\"\n  grid 4 rows 1 labelwidth 0 columns \"U\"\nend\n", &faults));
    EXPECT_FALSE(load_resources("dialog 8 \"B\"\n  text 4 labelwidth 60\nend\n", &faults));
}

TEST(Resources, TheEmbeddedGalleryDefinesDialogsMenusToolbarsAndStrings) {
    ASSERT_TRUE(select_backend("headless"));
    reset_model();
    std::vector<std::string> faults;
    ASSERT_TRUE(load_resources(resources::kit_gallery(), &faults)) << faults.front();
    EXPECT_EQ(resource_string(2), "Run the refinement");
    MainWindowOptions o;
    o.menu = 30001;
    o.toolbar = 30101;
    WindowOpen(o);
    EXPECT_EQ(WInfoError(ErrorLast), ErrNone);
    EXPECT_EQ(WMenuGetState(40011, ItemChecked), 1);
    EXPECT_EQ(WMenuGetState(40001, ItemEnabled), 1);
    EXPECT_EQ(WToolbarGetState(40020, ItemEnabled), 0);
    ASSERT_EQ(model().main.menu.size(), 3u);
    EXPECT_EQ(model().main.menu[0].popup[0].text, "&Open...\tCtrl+O");
    WDialogLoad(101);
    WDialogPutOption(1013, 3);
    int option = 0;
    WDialogGetOption(1013, option);
    EXPECT_EQ(option, 3);
    WDialogPutRadioButton(1004);
    bool x_rays = true;
    WDialogGetRadioButton(1003, x_rays);
    EXPECT_FALSE(x_rays);
    WDialogLoad(102);
    WDialogPutCell(2010, 12, 7, "1.0");
    EXPECT_EQ(WInfoError(ErrorLast), ErrNone);
}

TEST(Resources, LayoutAlignsRowsStacksGroupsAndPutsTheButtonsBottomRight) {
    const Resource_Set s = parse_resources(resources::kit_gallery(), "gallery.res");
    ASSERT_TRUE(s.faults.empty()) << s.faults.front();
    const Dialog_Template& d = dialog(s, 101);
    // The fields of label rows of one frame stand in one column, right of every label.
    EXPECT_EQ(field(d, 1001).x, field(d, 1002).x);
    EXPECT_EQ(field(d, 1012).x, field(d, 1013).x);
    EXPECT_LT(field(d, 1002).width, field(d, 1001).width);  // chars 8 against 12
    // Group boxes take the full width and follow each other downward.
    const Field_Template& g1 = d.fields.front();
    const Field_Template& g2 = field(d, 1010);
    EXPECT_EQ(g1.kind, Field_Kind::Group);
    EXPECT_EQ(g1.width, g2.width);
    EXPECT_EQ(g1.x + g1.width + 8, d.width);
    EXPECT_GT(g2.y, g1.y + g1.height);
    EXPECT_GT(field(d, 1011).y, g2.y);
    EXPECT_LT(field(d, 1013).y + field(d, 1013).height, g2.y + g2.height);
    // The button row: one line, equal widths, the last one at the right margin, below all.
    const Field_Template &ok = field(d, 1), &cancel = field(d, 2), &help = field(d, 9);
    EXPECT_EQ(ok.y, cancel.y);
    EXPECT_EQ(ok.y, help.y);
    EXPECT_EQ(ok.width, cancel.width);
    EXPECT_LT(ok.x, cancel.x);
    EXPECT_EQ(help.x + help.width + 8, d.width);
    EXPECT_GT(ok.y, g2.y + g2.height);
    EXPECT_EQ(ok.y + ok.height + 8, d.height);

    const Dialog_Template& atoms = dialog(s, 102);
    const Field_Template& grid = field(atoms, 2010);
    EXPECT_EQ(grid.x, 8);
    EXPECT_EQ(grid.width, atoms.width - 16);
    EXPECT_EQ(grid.height, 24 + 6 * 22 + 2 + grid_bar);  // six rows shown, and the bar across
    EXPECT_EQ(field(atoms, 2001).y + field(atoms, 2001).height / 2, field(atoms, 2002).y + field(atoms, 2002).height / 2);
    EXPECT_LT(field(atoms, 2001).x + field(atoms, 2001).width, field(atoms, 2002).x);

    // Given places and sizes in dialog units are kept, and so is the dialog's size.
    const Dialog_Template& tensor = dialog(s, 104);
    EXPECT_EQ(tensor.width, 330);
    EXPECT_EQ(tensor.height, 192);
    const Field_Template& cell = field(tensor, 4001);
    EXPECT_EQ(cell.x, 75);
    EXPECT_EQ(cell.y, 8);
    EXPECT_EQ(cell.width, 240);
    EXPECT_EQ(cell.height, 21);
}

Dialog_Template placed(std::string_view body) {
    const Resource_Set s = parse_resources("dialog 9 \"T\" size 100 60\n" + std::string(body) + "end\n", "t.res");
    EXPECT_TRUE(s.faults.empty()) << (s.faults.empty() ? "" : s.faults[0]);
    return s.dialogs.empty() ? Dialog_Template{} : s.dialogs[0];
}

TEST(Resources, TheLayoutCheckFindsOverlapsClippingAndCutTexts) {
    const std::pair<const char*, const char*> cases[] = {
        {"text 1 at 5 5 40 12\ntext 2 at 30 10 40 12\n", "dialog 9: control 1 overlaps control 2"},
        {"text 1 at 70 5 40 12\n", "dialog 9: control 1 is clipped by the dialog"},
        {"label \"A rather long label\" at 5 5 30 10\n", "dialog 9: the text of control #1 \"A rather long label\" is clipped"},
        {"push 1 \"OK\" at 5 5 30 5\n", "dialog 9: the text of control 1 is clipped"},
        {"trackbar 1 ends \"Minimum\" \"Maximum\" at 5 5 40 20\n", "dialog 9: the text of control 1 is clipped"},
        {"group \"G\" at 5 5 50 30\ntext 1 at 40 20 40 12\n", "dialog 9: control #1 \"G\" overlaps control 1"},
        {"group \"G\" at 5 5 50 30\ntext 1 at 10 6 30 12\n", "dialog 9: control #1 \"G\" overlaps control 1"},
    };
    for (const auto& [body, fault] : cases) {
        const std::vector<std::string> f = layout_faults(placed(body));
        ASSERT_EQ(f.size(), 1u) << body << (f.empty() ? "" : f[0]);
        EXPECT_EQ(f[0], fault);
    }
    // A control inside a group box, below its title, is no fault.
    EXPECT_TRUE(layout_faults(placed("group \"G\" at 5 5 80 40\ntext 1 at 10 20 40 12\n")).empty());
}

// A caption a little too wide for its control is drawn whole in smaller characters; a label
// in a box made for two lines wraps its words there, from the top; only the inked parts of
// labels and check boxes count as overlaps, and a frame without a title has no title strip.
TEST(Resources, CaptionsShrinkOrWrapToShowTheirTextWhole) {
    auto ink_columns = [](const Dialog_Template& d, const Field_Template& f, int y0, int y1) {
        Dialog_Template alone = d;
        alone.fields = {f};
        const Raster r = draw_dialog_template(alone);
        int left = 1 << 20, right = -1;
        for (int y = std::max(0, y0); y < std::min(r.height, y1); ++y)
            for (int x = f.x; x < f.x + f.width; ++x)
                if ((r.at(x, y) & 0xFFFFFF) == 0x000000) left = std::min(left, x), right = std::max(right, x);
        return std::pair{left, right};
    };
    // "Code of files:" needs 98 pixels in the kit's cells; its box has 64.
    const Resource_Set tight = parse_resources("dialog 9 \"T\" size 100 60 font \"Arial\" 8\n"
                                               "  label 1 \"Code of files:\" at 5 5 43 10\nend\n");
    ASSERT_TRUE(tight.faults.empty()) << tight.faults.front();
    const Dialog_Template& t = tight.dialogs[0];
    EXPECT_TRUE(layout_faults(t).empty()) << layout_faults(t).front();
    const Field_Template& code = t.fields[0];
    const Caption_Fit fit = fit_caption_text(code.label, code.width - 2, code.height, dialog_text_scale(8), true);
    EXPECT_TRUE(fit.fits);
    EXPECT_LT(fit.scale, dialog_text_scale(8));
    EXPECT_EQ(fit.lines, std::vector<std::string>{"Code of files:"});
    const auto [left, right] = ink_columns(t, code, code.y, code.y + code.height);
    EXPECT_GT(right, code.x + code.width - 12) << "the text reaches the end of its box";
    EXPECT_LT(right, code.x + code.width) << "and stops there";
    // A box of two lines: the words wrap, the first line at the top.
    const Resource_Set two = parse_resources("dialog 9 \"T\" size 120 60 font \"Arial\" 8\n"
                                             "  label 1 \"Cell parameters: (Sigmas are optional)\" align right at 5 5 68 20\n"
                                             "  check 2 \"Distances Output\" at 5 23 74 12\nend\n");
    ASSERT_TRUE(two.faults.empty()) << two.faults.front();
    EXPECT_TRUE(layout_faults(two.dialogs[0]).empty()) << layout_faults(two.dialogs[0]).front();
    const Field_Template& cell = two.dialogs[0].fields[0];
    const Caption_Fit lines = fit_caption_text(cell.label, cell.width - 2, cell.height, dialog_text_scale(8), true);
    EXPECT_TRUE(lines.fits);
    EXPECT_GT(lines.lines.size(), 1u);
    const auto top = ink_columns(two.dialogs[0], cell, cell.y, cell.y + lines.line_height);
    const auto next = ink_columns(two.dialogs[0], cell, cell.y + lines.line_height, cell.y + 2 * lines.line_height);
    EXPECT_GE(top.second, 0);
    EXPECT_GE(next.second, 0);
    EXPECT_GT(top.second, cell.x + cell.width - 12) << "each line aligned right";
    EXPECT_GT(next.second, cell.x + cell.width - 12) << "each line aligned right";
    // The same text in a box of one line is cut, even at the smallest size.
    const Resource_Set one = parse_resources("dialog 9 \"T\" size 120 60 font \"Arial\" 8\n"
                                             "  label 1 \"Cell parameters: (Sigmas are optional)\" at 5 5 68 10\nend\n");
    ASSERT_EQ(layout_faults(one.dialogs[0]).size(), 1u);
    EXPECT_EQ(layout_faults(one.dialogs[0])[0], "dialog 9: the text of control 1 is clipped");
    // A control just below the top of a frame without a title lies inside it.
    EXPECT_TRUE(layout_faults(placed("group 1 \"\" at 2 2 90 50\ncheck 2 \"A\" at 6 7 40 12\n")).empty());
    EXPECT_EQ(layout_faults(placed("group 1 \"G\" at 2 2 90 50\ncheck 2 \"A\" at 6 7 40 12\n")).size(), 1u);
}

// A trackbar given end texts: they stand in a row below its slider, the first from its left
// end, the second up to its right end, nothing between them; the slider keeps its height,
// and the trackbar is wide enough for both texts.
TEST(Resources, ATrackbarShowsItsEndTextsBelowItsTwoEnds) {
    reset_model();
    ASSERT_TRUE(load_resources("dialog 5 \"A\"\n  label \"Graphic quality\"\n  trackbar 3 range 0 60 ends \"Min.\" \"Max.\"\n"
                               "  trackbar 4 range 0 60\n"
                               "  trackbar 6 ends \"The lowest setting\" \"The highest setting\"\nend\n"));
    WDialogLoad(5);
    WDialogPutTrackbar(3, 30);
    WDialogPutTrackbar(4, 30);
    const Raster r = draw_dialog(5);
    Dialog_State& d = model().dialogs.at(5);
    const Field_Template& ends = d.field(3)->t;
    const Field_Template& plain = d.field(4)->t;
    EXPECT_EQ(ends.end_texts[0], "Min.");
    EXPECT_EQ(ends.end_texts[1], "Max.");
    EXPECT_EQ(ends.height, plain.height + end_text_row);
    EXPECT_EQ(ends.width, plain.width);
    // Black pixels of a band of a field: the leftmost and rightmost columns, and their count.
    struct Ink {
        int left = 1 << 30, right = -1, count = 0;
    };
    auto ink = [&](const Field_Template& f, int y0, int y1, int x0, int x1) {
        Ink k;
        for (int y = f.y + y0; y < f.y + y1; ++y)
            for (int x = f.x + x0; x < f.x + x1; ++x)
                if (r.at(x, y) == 0x000000u) {
                    k.left = std::min(k.left, x - f.x);
                    k.right = std::max(k.right, x - f.x);
                    ++k.count;
                }
        return k;
    };
    const int bar = ends.height - end_text_row;
    // Its label stands beside the slider, centred on it, above the row of texts.
    const Field_Template* label = nullptr;
    for (const Field_State& f : d.fields)
        if (f.t.label == "Graphic quality") label = &f.t;
    ASSERT_NE(label, nullptr);
    EXPECT_NEAR(label->y + label->height / 2.0, ends.y + bar / 2.0, 1.0);
    const Ink row = ink(ends, bar, ends.height, 0, ends.width);
    ASSERT_GT(row.count, 0);
    EXPECT_LE(row.left, 4);                 // "Min." from the left end
    EXPECT_GT(row.right, ends.width - 2 - font_cell_width);  // "Max." up to the right end
    EXPECT_LT(row.right, ends.width - 2);
    EXPECT_EQ(ink(ends, bar, ends.height, 4 * font_cell_width + 4, ends.width - 4 * font_cell_width - 4).count, 0);
    EXPECT_GT(ink(ends, bar, ends.height, 0, ends.width / 2).count, 0);
    EXPECT_GT(ink(ends, bar, ends.height, ends.width / 2, ends.width).count, 0);
    // The slider above the texts is drawn as a trackbar without them is.
    for (int y = 0; y < bar; ++y)
        for (int x = 0; x < ends.width; ++x)
            ASSERT_EQ(r.at(ends.x + x, ends.y + y), r.at(plain.x + x, plain.y + y)) << x << "," << y;
    // Long texts widen the trackbar so that both are drawn whole, with no fault of the layout.
    const Field_Template& wide = d.field(6)->t;
    EXPECT_GE(wide.width, static_cast<int>(std::string("The lowest settingThe highest setting").size()) * font_cell_width);
    Resource_Set set = parse_resources("dialog 5 \"A\"\n  trackbar 6 ends \"The lowest setting\" \"The highest setting\"\nend\n");
    ASSERT_EQ(set.dialogs.size(), 1u);
    EXPECT_TRUE(layout_faults(set.dialogs[0]).empty());
    // A disabled trackbar greys its texts.
    WDialogFieldState(3, FieldDisabled);
    const Raster grey = draw_dialog(5);
    int black = 0;
    for (int y = ends.y + bar; y < ends.y + ends.height; ++y)
        for (int x = ends.x; x < ends.x + ends.width; ++x) black += grey.at(x, y) == 0x000000u;
    EXPECT_EQ(black, 0);
}

// A grid whose column titles are all blank has no header row: its first row stands at its
// top; a grid with titles keeps the row of titles above it. A row-label width given is the
// width of the labels' column.
TEST(Resources, AGridWithoutColumnTitlesShowsItsFirstRowAtTheTop) {
    for (const bool titled : {false, true}) {
        const std::string titles = titled ? "\"a\" \"b\"" : "\"\" \" \"";
        const Resource_Set s = parse_resources("dialog 1 \"g\" size 200 60\n  grid 2 rows 1 labels \"K\" labelwidth 60 cells real real columns " +
                                                   titles + " at 10 10 150 40\nend\n",
                                               "t.res");
        ASSERT_TRUE(s.faults.empty()) << s.faults.front();
        const Field_Template& g = s.dialogs.at(0).fields.at(0);
        const Raster r = draw_dialog_template(s.dialogs.at(0));
        // Just right of the labels' column, in the middle of the first band: white cell
        // without titles, the header's face with them.
        const std::uint32_t p = r.at(g.x + 60 + 10, g.y + 10);
        if (titled) EXPECT_NE(p, 0xFFFFFFu);
        else EXPECT_EQ(p, 0xFFFFFFu);
        // The labels' column ends at its given width: the column line stands there.
        EXPECT_NE(r.at(g.x + 60, g.y + 40), 0xFFFFFFu) << titled;
        EXPECT_EQ(r.at(g.x + 65, g.y + 40), 0xFFFFFFu) << titled;
    }
}

// A label too long for its box goes on in a second line when the box is tall enough, and
// is cut on one line otherwise.
TEST(Resources, ALongLabelInATallBoxIsBrokenIntoLines) {
    const std::string text = "SpaceGroup symbols or generators separated by semicolons";
    for (const int height : {10, 24}) {
        const Resource_Set s = parse_resources("dialog 1 \"l\" size 200 60\n  label 2 \"" + text + "\" at 10 10 100 " +
                                                   std::to_string(height) + "\nend\n",
                                               "t.res");
        ASSERT_TRUE(s.faults.empty()) << s.faults.front();
        const Field_Template& l = s.dialogs.at(0).fields.at(0);
        const Raster r = draw_dialog_template(s.dialogs.at(0));
        // The rows of the box that carry ink, in bands of text separated by blank rows.
        int bands = 0;
        bool inked_before = false;
        for (int y = l.y; y < l.y + l.height; ++y) {
            bool inked = false;
            for (int x = l.x; x < l.x + l.width; ++x) inked = inked || r.at(x, y) == 0x000000u;
            bands += inked && !inked_before;
            inked_before = inked;
        }
        // One line in a box of one line; in a taller box the text is wrapped into several, from the top down.
        if (height == 24)
            EXPECT_GE(bands, 2) << height;
        else
            EXPECT_EQ(bands, 1) << height;
    }
}

// Every resource file of the suite (programs/<p>/resources/*.res and the kit's gallery): its dialogs laid out without faults and drawn, with
// every control visible (pixels other than the dialog's face inside its box).
TEST(Resources, EveryDialogOfEveryResourceFileRendersCleanly) {
    std::vector<fs::path> files;
    const fs::path root(ODX_SOURCE_DIR);
    std::vector<fs::path> folders{root / "platform" / "gui" / "tests" / "data"};
    for (const fs::directory_entry& p : fs::directory_iterator(root / "programs"))
        if (fs::is_directory(p.path() / "resources")) folders.push_back(p.path() / "resources");
    for (const fs::path& folder : folders)
        for (const fs::directory_entry& e : fs::directory_iterator(folder))
            if (e.is_regular_file() && e.path().extension() == ".res") files.push_back(e.path());
    std::sort(files.begin(), files.end());
    ASSERT_FALSE(files.empty());
    int dialogs = 0;
    for (const fs::path& file : files) {
        const Resource_Set s = parse_resources(with_images(file), file.filename().string());
        for (const std::string& f : s.faults) ADD_FAILURE() << f;
        // The file's dialogs are known to the kit, so that tabs show their pages.
        reset_model();
        for (const Dialog_Template& d : s.dialogs) WDialogDefine(d);
        for (const Dialog_Template& d : s.dialogs) {
            ++dialogs;
            for (const std::string& f : layout_faults(d)) ADD_FAILURE() << file.filename() << ": " << f;
            const Raster r = draw_dialog_template(d);
            ASSERT_EQ(r.width, d.width);
            ASSERT_EQ(r.height, d.height);
            for (const Field_Template& f : d.fields) {
                // A blank label is a place the program fills at run time: nothing to draw yet.
                if (f.kind == Field_Kind::Label && f.label.find_first_not_of(' ') == std::string::npos) continue;
                int ink = 0;
                for (int y = f.y; y < f.y + f.height; ++y)
                    for (int x = f.x; x < f.x + f.width; ++x) ink += r.at(x, y) != 0xF0F0F0;
                EXPECT_GT(ink, 0) << file.filename() << " dialog " << d.id << " field " << f.id << " is not drawn";
            }
            // KIT_PICTURES names a folder that keeps the pictures for a look.
            const char* keep = std::getenv("KIT_PICTURES");
            const std::string png = (keep ? std::string(keep) + "/" : std::string()) + file.stem().string() +
                                    "_dialog_" + std::to_string(d.id) + ".png";
            EXPECT_TRUE(write_png(r, png));
        }
    }
    EXPECT_GE(dialogs, 4);
}

}  // namespace
}  // namespace gui
