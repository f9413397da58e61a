// The preferences dialog 115 with its eight pages: filled from the preferences, edited in
// a working copy (colours and curve styles) or read from the fields (the rest) at Apply,
// saved to and loaded from the preferences file.
#include <algorithm>
#include <array>
#include <filesystem>
#include <string>
#include <vector>

#include "gui/kit.h"
#include "gui/dialogs/kit_tabs.h"
#include "runtime/system.h"
#include "text/fixed_text.h"
#include "zentrel/graphics/message_kinds.h"
#include "zentrel/graphics/plot_draw.h"
#include "zentrel/plot_state.h"
#include "zentrel/preferences.h"
#include "zentrel/series/series_views.h"
#include "zentrel/window/dialogs.h"
#include "zentrel/window/zentrel_window.h"
#include "zentrel/zentrel_state.h"

namespace zentrel {

namespace ftext = odx::ftext;

namespace {

// Dialog is the frame with the tab field Tab; each page below is a dialog of its own and has to be
// selected with page() before its fields are read or written.
constexpr int Dialog = 115, Tab = 1075;
constexpr int Page_Environment = 118, Page_Graph2D = 111, Page_Graph3D = 112, Page_Surface = 114,
              Page_Profiles = 116, Page_PRF = 117, Page_QuickView = 113, Page_Contour = 125;
// The first entry is also the tab opened when the plot mode is none of those named in
// Preferences_Dialog.
constexpr std::array<int, 8> Pages{Page_Environment, Page_Graph2D, Page_Graph3D, Page_Surface,
                                   Page_Profiles,    Page_PRF,     Page_QuickView, Page_Contour};

// The working copy. Colours, line styles, pitches, the surface and contour types and the custom
// levels are edited here and reach Display_Preferences through apply(), so leaving the dialog
// without it drops them. Titles, fonts and sizes are not followed here; they stay in their fields
// until Apply reads them. PutFields_Preferences overwrites the whole copy.
Display_Preferences_Type Preferences_Work;

// Fields of the curve rows of page 116.
struct Curve_Row {
    int line_swatch, line_button, line_style, pitch, marker_swatch, marker_button, marker, size, match;
};
// Row k serves curve_style[k], so the rows must keep the order of the styles. The numbers follow
// no step that could be computed from k: the marker swatch is 1182 in row 7 and 1146 in row 8.
constexpr std::array<Curve_Row, 12> Curve_Rows{{
    {1107, 1187, 1108, 1109, 1110, 1199, 1213, 1082, 1114}, {1115, 1191, 1205, 1209, 1116, 1200, 1214, 1089, 1117},
    {1118, 1195, 1206, 1210, 1119, 1201, 1215, 1094, 1120}, {1121, 1196, 1122, 1123, 1124, 1202, 1216, 1097, 1125},
    {1126, 1197, 1207, 1211, 1127, 1203, 1217, 1106, 1128}, {1129, 1198, 1208, 1212, 1130, 1204, 1131, 1132, 1133},
    {1134, 1139, 1135, 1136, 1137, 1140, 1218, 1138, 1141}, {1142, 1143, 1144, 1145, 1182, 1147, 1148, 1149, 1150},
    {1151, 1152, 1153, 1154, 1146, 1156, 1157, 1158, 1159}, {1160, 1161, 1162, 1163, 1155, 1165, 1166, 1167, 1168},
    {1169, 1170, 1171, 1172, 1164, 1174, 1175, 1176, 1177}, {1178, 1179, 1180, 1181, 1173, 1183, 1184, 1185, 1186},
}};

// The colour buttons of the graph pages and their swatches, by the colour they choose.
struct Colour_Button {
    // colour is a pointer to a member, so one entry reaches the same colour in the working copy
    // and in the stored preferences. A null pointer marks a blank entry.
    int page, button, swatch;
    int Display_Preferences_Type::*colour;
};
// The last three entries are blank. Each loop over the table tests colour before using it, because
// reading through a null member pointer is undefined. A new button needs no more than an entry
// here to be painted, chosen and applied.
const std::array<Colour_Button, 25> Colour_Buttons{{
    {Page_Graph2D, 1059, 1057, &Display_Preferences_Type::frame_background},
    {Page_Graph2D, 1060, 1058, &Display_Preferences_Type::frame_foreground},
    {Page_Graph2D, 1078, 1077, &Display_Preferences_Type::title_colour},
    {Page_Graph2D, 1084, 1083, &Display_Preferences_Type::label_x_colour},
    {Page_Graph2D, 1090, 1292, &Display_Preferences_Type::label_y_colour},
    {Page_Graph2D, 1096, 1095, &Display_Preferences_Type::scale_x_colour},
    {Page_Graph2D, 1102, 1101, &Display_Preferences_Type::scale_y_colour},
    {Page_Graph3D, 1074, 1073, &Display_Preferences_Type::graph3d_background},
    {Page_QuickView, 1071, 1069, &Display_Preferences_Type::quickview_background},
    {Page_QuickView, 1072, 1070, &Display_Preferences_Type::quickview_foreground},
    {Page_Surface, 1065, 1061, &Display_Preferences_Type::surface_background},
    {Page_Surface, 1066, 1062, &Display_Preferences_Type::surface_lattice},
    {Page_Surface, 1067, 1063, &Display_Preferences_Type::surface_min_z_colour},
    {Page_Surface, 1068, 1064, &Display_Preferences_Type::surface_max_z_colour},
    {Page_Contour, 1277, 1273, &Display_Preferences_Type::contour_background},
    {Page_Contour, 1278, 1274, &Display_Preferences_Type::contour_foreground},
    {Page_Contour, 1279, 1275, &Display_Preferences_Type::contour_min_z_colour},
    {Page_Contour, 1280, 1276, &Display_Preferences_Type::contour_max_z_colour},
    {Page_PRF, 1255, 1251, &Display_Preferences_Type::ycalc_colour},
    {Page_PRF, 1254, 1250, &Display_Preferences_Type::ydif_colour},
    {Page_PRF, 1256, 1252, &Display_Preferences_Type::reflexion_colour},
    {Page_PRF, 1398, 1399, &Display_Preferences_Type::excluded_colour},
    {0, 0, 0, nullptr}, {0, 0, 0, nullptr}, {0, 0, 0, nullptr},
}};

// Zentrel's colour (red + 256 green + 65536 blue) as the kit's 0xRRGGBB, and back.
int kit_colour(int c) { return ((c & 255) << 16) | (c & 0xFF00) | ((c >> 16) & 255); }
// The two formats differ by the exchange of red and blue, so going there and back gives the same
// colour: full red is 0x0000FF here, 0xFF0000 for the kit, and 0x0000FF again. Bits above the
// lowest 24 are dropped.
int zentrel_colour(int k) { return ((k >> 16) & 255) | (k & 0xFF00) | ((k & 255) << 16); }

// The field calls act on the dialog selected last. Many functions below select a page and leave it
// selected, so code that goes on to other fields after calling them has to select its own page
// again.
void page(int id) { gui::WDialogSelect(id); }
void option(int field, int value) { gui::WDialogPutOption(field, value); }
// This reader and the three after it start from zero, false or an empty text, so the caller gets a
// defined value even if the kit writes nothing.
int option_of(int field) {
    int v = 0;
    gui::WDialogGetOption(field, v);
    return v;
}
int integer_of(int field) {
    int v = 0;
    gui::WDialogGetInteger(field, v);
    return v;
}
bool checked(int field) {
    bool v = false;
    gui::WDialogGetCheckBox(field, v);
    return v;
}
std::string text_of(int field) {
    std::string v;
    gui::WDialogGetString(field, v);
    return ftext::trimmed(v);
}
void state(int field, bool on) { gui::WDialogFieldState(field, on ? gui::FieldEnabled : gui::FieldDisabled); }

// The entries of the style lists; a list offers the first few of them, and more when the
// entry it shows lies beyond those.
const std::vector<std::string> Line_Style_Entries = {"-None-", "Solid", "Dotted", "Dashed", "DotDash", "DotDotDash"};
const std::vector<std::string> Marker_Entries = {"-none-",  "circle",  "custom1", "custom2",
                                                 "custom3", "custom4", "custom5", "custom6"};
// There is no "-None-" entry here, so list positions differ by one from the curve lists: Solid,
// stored as 0, is position 1 in these lists and position 2 in those, where position 1 is "-None-",
// stored as -1.
const std::vector<std::string> Prf_Line_Style_Entries = {"Solid", "Dotted", "Dashed", "DotDash", "DotDotDash"};
// Counts of entries, not positions of a last style: the short lists end at "DotDash", "custom4"
// and "DotDash".
constexpr int Curve_Line_Styles_Offered = 5, Curve_Markers_Offered = 6, Prf_Line_Styles_Offered = 4;

// Lists the first n entries and selects the one at position shown, counted from 1. With 5 line
// styles offered and position 6 stored, all 6 are listed, so that the stored choice can be
// displayed; with position 3 stored, 5 are listed. The menu is put before the option because the
// position refers to the new entries.
void offer(int field, const std::vector<std::string>& entries, int offered, int shown) {
    const int n = std::clamp(std::max(offered, shown), 1, static_cast<int>(entries.size()));  // an option outside the entries would read past them
    gui::WDialogPutMenu(field, std::vector<std::string>(entries.begin(), entries.begin() + n));
    option(field, shown);
}

// The curve marker lists offer all eight markers once the "All" marker list was used.
bool All_Markers_Offered = false;

// A colour chosen from the given one; false when the user cancelled.
bool choose_colour(int& colour) {
    int k = kit_colour(colour);
    gui::WSelectColour(k, "Colour");
    // colour is written after OK and not before: callers pass members of the working copy
    // directly, and a cancelled choice must leave them unchanged.
    if (gui::WInfoDialog(gui::ExitButtonCommon) != gui::CommonOK) return false;
    colour = zentrel_colour(k);
    return true;
}

// ---- Swatches ----

void ShowColours_Pref_Profiles() {
    page(Page_Profiles);
    for (std::size_t k = 0; k < 12; ++k) {
        gui::WDialogPutColour(Curve_Rows[k].line_swatch, kit_colour(Preferences_Work.curve_style[k].line_colour));
        gui::WDialogPutColour(Curve_Rows[k].marker_swatch, kit_colour(Preferences_Work.curve_style[k].marker_colour));
    }
}

// Paints from the working copy, so colours not yet applied are shown. The page p stays selected
// afterwards.
void colours_of_page(int p) {
    page(p);
    for (const Colour_Button& b : Colour_Buttons)
        if (b.colour && b.page == p) gui::WDialogPutColour(b.swatch, kit_colour(Preferences_Work.*b.colour));
}

void ShowColours_Pref_Contour() {
    colours_of_page(Page_Contour);
    const int n = Preferences_Work.custom_levels;
    for (int k = 1; k <= 20; ++k) {
        // The swatches come in rows of four. The first row is in use whatever the count; a later
        // row is in use when the count goes beyond the rows before it. With 8 levels, k = 5 to 8
        // test 8 > 4 and show their colours, while k = 9 tests 8 > 8 and is painted grey.
        const bool used = k <= 4 || n > 4 * ((k - 1) / 4);
        // Fields 1444 to 1463 are the swatches; the buttons that choose these colours follow at
        // 1464 to 1483. Grey hides a colour but does not erase it, so it comes back when the count
        // is raised again.
        gui::WDialogPutColour(1443 + k, used ? kit_colour(Preferences_Work.custom_colours[std::size_t(k - 1)]) : 0xC0C0C0);
    }
}

void ShowColours_Pref_PRF() { colours_of_page(Page_PRF); }
void ShowColours_Pref_Graph2D() { colours_of_page(Page_Graph2D); }
void ShowColours_Pref_Graph3D() { colours_of_page(Page_Graph3D); }
void ShowColours_Pref_Graph3DSurf() { colours_of_page(Page_Surface); }
void ShowColours_Pref_QuickView() { colours_of_page(Page_QuickView); }

// The quick-view page is left selected at the end.
void all_swatches() {
    ShowColours_Pref_Profiles();
    ShowColours_Pref_PRF();
    ShowColours_Pref_Contour();
    ShowColours_Pref_Graph2D();
    ShowColours_Pref_Graph3D();
    ShowColours_Pref_Graph3DSurf();
    ShowColours_Pref_QuickView();
}

void custom_buttons() {
    page(Page_Contour);
    const int n = Preferences_Work.custom_levels;
    // Enables a button when the count reaches the end of its row of four: with 12 levels, k = 12
    // needs 12 and is on, k = 13 needs 16 and is off. This agrees with the rows coloured by
    // ShowColours_Pref_Contour as long as the count is a multiple of 4, which both places that set
    // it in the working copy ensure.
    for (int k = 1; k <= 20; ++k) state(1463 + k, k <= 4 || n >= 4 * ((k - 1) / 4 + 1));
}

// ---- Filling the pages ----

void PutFieldSubD_Pref_Environment() {
    page(Page_Environment);
    // The environment has no working copy. The two check boxes and the path buttons of this page
    // write straight to this record; text typed into the fields waits for Apply.
    const Environment_Preferences_Type& e = Environment_Preferences;
    gui::WDialogPutString(1232, e.suite_directory);
    gui::WDialogPutString(1563, e.engine_executable);
    gui::WDialogPutString(1233, e.text_editor);
    gui::WDialogPutString(1234, e.web_navigator);
    gui::WDialogPutString(1387, e.pdf_reader);
    gui::WDialogPutString(1389, e.cif_viewer);
    gui::WDialogPutString(1391, e.ps_viewer);
    gui::WDialogPutString(1645, e.compression_program);
    gui::WDialogPutString(1576, e.console_prefix);
    gui::WDialogPutCheckBox(1235, e.always_save_context);
    gui::WDialogPutCheckBox(1236, e.use_internal_editor);
    // The editor's path and the button that browses for it serve an external editor, so both are
    // off while the internal one is ticked.
    state(1233, !e.use_internal_editor);
    state(1238, !e.use_internal_editor);
}

void PutFieldSubD_Pref_Profiles() {
    page(Page_Profiles);
    // Cleared before the loop, which takes the length of the marker lists from it. A stored marker
    // beyond the short list is still listed, because offer lengthens the list up to it.
    All_Markers_Offered = false;
    for (std::size_t k = 0; k < 12; ++k) {
        Curve_Style& s = Preferences_Work.curve_style[k];
        const Curve_Row& r = Curve_Rows[k];
        // Stored style -1 becomes position 1, "-None-", and 0 becomes position 2, Solid.
        // FieldChanged_Preferences takes the same 2 off again, so the two offsets must change
        // together. The pitch list is off for a curve without a line.
        offer(r.line_style, Line_Style_Entries, Curve_Line_Styles_Offered, s.line_style + 2);
        option(r.pitch, s.pitch);
        state(r.pitch, s.line_style != -1);
        gui::WDialogPutCheckBox(r.match, s.match_colour);
        state(r.marker_button, !s.match_colour);
        // A ticked box makes the marker colour equal to the line colour in the working copy at
        // once, so the swatches painted later and a following Apply agree with the box even if the
        // stored colours differed.
        if (s.match_colour) s.marker_colour = s.line_colour;
        // Marker type and size are shown from the stored preferences, unlike the line style and
        // pitch: Apply reads these two back from the fields.
        offer(r.marker, Marker_Entries, All_Markers_Offered ? 8 : Curve_Markers_Offered, Display_Preferences.curve_style[k].marker_type);
        gui::WDialogPutInteger(r.size, Display_Preferences.curve_style[k].marker_size);
    }
    // Entry 1 of the three lists that act on all curves changes nothing: FieldChanged_Preferences
    // reacts to positions above 1 and then puts the list back to 1, ready for the next choice.
    option(1189, 1);
    option(1190, 1);
    option(1193, 1);
}

void PutFieldSubD_Pref_PRF() {
    page(Page_PRF);
    if (ProfilePRFloaded) {
        // ProfilePRFactive counts from 1 and is the index into Store_Profile. With a profile
        // loaded, 0 or a number beyond nperfiles means the state is inconsistent, and the program
        // is stopped before the wrong slot is read.
        if (ProfilePRFactive == 0) rt::stop_program(1, "Fault: /zentl_preferences/PutFieldSubD_Pref_PRF/020 ProfilePRFactive=0");
        if (ProfilePRFactive > nperfiles)
            rt::stop_program(1, "Fault: /zentl_preferences/PutFieldSubD_Pref_PRF/020 ProfilePRFactive>nperfiles");
        const Prf_Profile& f = Store_Profile[std::size_t(ProfilePRFactive)];
        gui::WDialogPutString(1241, ftext::fit(f.file_name, 250));
        // The number shown runs from 1 to 12 and then starts again, as there are twelve curve
        // rows: profile 12 gives 11 % 12 + 1 = 12, profile 13 gives 12 % 12 + 1 = 1.
        gui::WDialogPutString(1240, std::to_string((ProfilePRFactive - 1) % 12 + 1));
        const bool mono = ftext::trimmed(f.kind.substr(0, std::min<std::size_t>(10, f.kind.size()))) == "MONO";
        // The line style and pitch lists of both the calculated and the difference curve are off
        // for a profile of kind "MONO".
        for (int id : {1243, 1242, 1249, 1248}) state(id, !mono);
    } else {
        gui::WDialogPutString(1241, "--- No file PRF loaded --");
        gui::WDialogPutString(1240, "---");
    }
    offer(1243, Prf_Line_Style_Entries, Prf_Line_Styles_Offered, Preferences_Work.ycalc_line_style + 1);
    offer(1249, Prf_Line_Style_Entries, Prf_Line_Styles_Offered, Preferences_Work.ydif_line_style + 1);
    option(1242, Preferences_Work.ycalc_pitch);
    option(1248, Preferences_Work.ydif_pitch);
    option(1253, Preferences_Work.reflexion_pitch);
    // From here the marker fields and the excluded-region boxes show the stored values, since
    // Apply reads them from the fields. The lists above and the box 1260 show the working copy,
    // which FieldChanged_Preferences keeps up to date.
    option(1244, Display_Preferences.ycalc_marker_type);
    option(1247, Display_Preferences.ydif_marker_type);
    gui::WDialogPutInteger(1194, Display_Preferences.ycalc_marker_size);
    gui::WDialogPutInteger(1245, Display_Preferences.ydif_marker_size);
    gui::WDialogPutCheckBox(1260, Preferences_Work.live_reflexions);
    gui::WDialogPutCheckBox(1394, Display_Preferences.show_excluded);
    gui::WDialogPutCheckBox(1396, Display_Preferences.excluded_match_foreground);
    gui::WDialogPutCheckBox(1395, Display_Preferences.ignore_excluded_at_sides);
    gui::WDialogPutCheckBox(1397, Display_Preferences.hide_negative);
    // The button for the excluded regions' colour is off while they take the frame's foreground
    // colour.
    state(1398, !Display_Preferences.excluded_match_foreground);
}

void PutFieldSubD_Pref_Contour() {
    page(Page_Contour);
    Display_Preferences_Type& d = Display_Preferences;
    gui::WDialogPutString(1286, d.contour_title);
    option(1281, d.contour_type);
    // Corrects the stored preferences themselves, so a count outside 3 to 50 is brought into range
    // when the page is filled, without waiting for Apply.
    d.contour_levels = std::clamp(d.contour_levels, 3, 50);
    gui::WDialogPutInteger(1484, d.contour_levels);
    // Brings the count into 4 to 20 and down to whole rows of four: 18 gives 18 / 4 * 4 = 16, and
    // 30 gives 20. The list position below (16 / 4 = 4), the row tests of the buttons and swatches
    // and the palettes of Set_Palette_A all rely on a multiple of 4.
    Preferences_Work.custom_levels = std::clamp(Preferences_Work.custom_levels, 4, 20) / 4 * 4;
    d.custom_levels = Preferences_Work.custom_levels;
    option(1442, Preferences_Work.custom_levels / 4);
    custom_buttons();
}

// The fields filled here are not followed while the user edits. GetFieldSubD_Pref_Graph2D reads
// them back at Apply, so each field number has to stand for the same member in both functions.
void PutFieldSubD_Pref_Graph2D() {
    page(Page_Graph2D);
    const Display_Preferences_Type& d = Display_Preferences;
    gui::WDialogPutString(1301, d.title_single);
    gui::WDialogPutString(1283, d.title_multi);
    option(1080, d.title_position);
    option(1079, d.title_font);
    option(1081, d.title_style);
    gui::WDialogPutInteger(1088, d.title_size);
    option(1085, d.label_x_position);
    option(1086, d.label_x_font);
    option(1087, d.label_x_style);
    gui::WDialogPutInteger(1296, d.label_x_size);
    option(1091, d.label_y_position);
    option(1092, d.label_y_font);
    option(1093, d.label_y_style);
    gui::WDialogPutInteger(1298, d.label_y_size);
    option(1302, d.legend_position);
    option(1303, d.legend_font);
    option(1295, d.legend_style);
    gui::WDialogPutInteger(1297, d.legend_size);
    option(1294, d.scale_x_font);
    option(1099, d.scale_x_style);
    gui::WDialogPutInteger(1100, d.scale_x_size);
    option(1104, d.scale_y_font);
    option(1105, d.scale_y_style);
    gui::WDialogPutInteger(1304, d.scale_y_size);
    state(1098, false);
    state(1103, false);
}

void PutFieldSubD_Pref_Graph3D() {
    page(Page_Graph3D);
    gui::WDialogPutString(1284, Display_Preferences.graph3d_title);
    state(1223, false);
}

void PutFieldSubD_Pref_Graph3DSurf() {
    page(Page_Surface);
    gui::WDialogPutString(1287, Display_Preferences.surface_title);
    option(1222, Preferences_Work.surface_type);
}

// The copy is taken first because the functions after it read it and correct it on the way:
// matched marker colours and the custom level count. The swatches come last, so they show the
// corrected values. A call drops edits not yet applied.
void PutFields_Preferences() {
    Preferences_Work = Display_Preferences;
    PutFieldSubD_Pref_Environment();
    PutFieldSubD_Pref_Profiles();
    PutFieldSubD_Pref_PRF();
    PutFieldSubD_Pref_Contour();
    PutFieldSubD_Pref_Graph2D();
    PutFieldSubD_Pref_Graph3D();
    PutFieldSubD_Pref_Graph3DSurf();
    all_swatches();
}

// ---- Apply ----

// The colours of one page, from the working copy.
void apply_colours(int p) {
    // Covers the colours listed in Colour_Buttons. The curve colours and the custom level colours
    // are not in that table; GetFieldSubD_Pref_Profiles and apply() copy them.
    for (const Colour_Button& b : Colour_Buttons)
        if (b.colour && b.page == p) Display_Preferences.*b.colour = Preferences_Work.*b.colour;
}

// Gathers each curve style from two sources: marker type and size from the fields, the rest from
// the working copy, which the field changes and colour buttons have kept current. The page must be
// selected before the first field is read.
void GetFieldSubD_Pref_Profiles() {
    Display_Preferences_Type& d = Display_Preferences;
    page(Page_Profiles);
    for (std::size_t k = 0; k < 12; ++k) {
        Curve_Style& s = d.curve_style[k];
        const Curve_Style& w = Preferences_Work.curve_style[k];
        s.marker_type = option_of(Curve_Rows[k].marker);
        s.marker_size = integer_of(Curve_Rows[k].size);
        s.line_colour = w.line_colour;
        s.line_style = w.line_style;
        s.pitch = w.pitch;
        s.marker_colour = w.marker_colour;
        s.match_colour = w.match_colour;
    }
}

void GetFieldSubD_Pref_Graph2D() {
    Display_Preferences_Type& d = Display_Preferences;
    page(Page_Graph2D);
    d.title_multi = text_of(1283);
    d.title_single = text_of(1301);
    d.title_position = option_of(1080);
    d.title_font = option_of(1079);
    d.title_style = option_of(1081);
    d.title_size = integer_of(1088);
    d.label_x_position = option_of(1085);
    d.label_x_font = option_of(1086);
    d.label_x_style = option_of(1087);
    d.label_x_size = integer_of(1296);
    d.label_y_position = option_of(1091);
    d.label_y_font = option_of(1092);
    d.label_y_style = option_of(1093);
    d.label_y_size = integer_of(1298);
    d.legend_position = option_of(1302);
    d.legend_font = option_of(1303);
    d.legend_style = option_of(1295);
    d.legend_size = integer_of(1297);
    d.scale_x_font = option_of(1294);
    d.scale_x_style = option_of(1099);
    d.scale_x_size = integer_of(1100);
    d.scale_y_font = option_of(1104);
    d.scale_y_style = option_of(1105);
    d.scale_y_size = integer_of(1304);
    apply_colours(Page_Graph2D);
}

void GetFieldSubD_Pref_PRF() {
    Display_Preferences_Type& d = Display_Preferences;
    page(Page_PRF);
    d.ycalc_marker_type = option_of(1244);
    d.ydif_marker_type = option_of(1247);
    d.ycalc_marker_size = integer_of(1194);
    d.ydif_marker_size = integer_of(1245);
    // These members are already in their stored numbering in the working copy, where a line style
    // is the list position less 1. Reading the lists here instead would need that offset again.
    d.ycalc_line_style = Preferences_Work.ycalc_line_style;
    d.ydif_line_style = Preferences_Work.ydif_line_style;
    d.ycalc_pitch = Preferences_Work.ycalc_pitch;
    d.ydif_pitch = Preferences_Work.ydif_pitch;
    d.reflexion_pitch = Preferences_Work.reflexion_pitch;
    d.live_reflexions = Preferences_Work.live_reflexions;
    d.show_excluded = checked(1394);
    d.excluded_match_foreground = checked(1396);
    d.ignore_excluded_at_sides = checked(1395);
    d.hide_negative = checked(1397);
    apply_colours(Page_PRF);
}

// Moves the edits into the live records, then redraws from them. Each page is selected just before
// its own fields are read, because field reads act on the selected dialog; moving a text_of call
// away from its page() call would read from another page. Nothing is saved to a file here.
void apply() {
    Display_Preferences_Type& d = Display_Preferences;
    GetFieldSubD_Pref_Profiles();
    GetFieldSubD_Pref_Graph2D();
    GetFieldSubD_Pref_PRF();
    apply_colours(Page_QuickView);
    page(Page_Graph3D);
    d.graph3d_title = text_of(1284);
    apply_colours(Page_Graph3D);
    page(Page_Contour);
    d.contour_title = text_of(1286);
    apply_colours(Page_Contour);
    d.contour_type = Preferences_Work.contour_type;
    d.custom_levels = Preferences_Work.custom_levels;
    d.custom_colours = Preferences_Work.custom_colours;
    d.contour_levels = integer_of(1484);
    page(Page_Surface);
    d.surface_title = text_of(1287);
    d.surface_type = Preferences_Work.surface_type;
    apply_colours(Page_Surface);
    page(Page_Environment);
    Environment_Preferences_Type& e = Environment_Preferences;
    // The widths are those given to select_path for the same entries, so a typed path and a chosen
    // one are cut at the same length: 512 for the suite folder, 30 for the executable, 200 for the
    // others. The prefix has no chooser.
    e.suite_directory = ftext::fit(text_of(1232), 512);
    e.engine_executable = ftext::fit(text_of(1563), 30);
    e.text_editor = ftext::fit(text_of(1233), 200);
    e.web_navigator = ftext::fit(text_of(1234), 200);
    e.pdf_reader = ftext::fit(text_of(1387), 200);
    e.cif_viewer = ftext::fit(text_of(1389), 200);
    e.ps_viewer = ftext::fit(text_of(1391), 200);
    e.compression_program = ftext::fit(text_of(1645), 200);
    e.console_prefix = ftext::fit(text_of(1576), 30);
    // Trims again after the fit, so that no padding stays at the end of a path and a blank field
    // is stored as an empty text.
    for (std::string* s : {&e.suite_directory, &e.engine_executable, &e.text_editor, &e.web_navigator, &e.pdf_reader,
                           &e.cif_viewer, &e.ps_viewer, &e.compression_program, &e.console_prefix})
        *s = ftext::trimmed(*s);
    Redraw_QuickView();
    // The detector viewer keeps its own range; elsewhere the x range of the series is made
    // again (the excluded regions at the sides may now count). The contour and surface
    // grids are built again over that range: a grid kept from a zoom would be drawn under
    // plot units of the new range, and the cursor read-out and the zoom box would then give
    // wrong 2theta values.
    if (ftext::trimmed(Plot_Mode) != "graph_2dcontour") {
        Remake_Series_Range();
        Plot_Redraw();
    }
}

// ---- Reactions ----

void Set_Palette_A(int n) {
    using C = std::vector<int>;
    const C p4{RGB(255, 255, 0), RGB(0, 255, 0), RGB(0, 0, 255), RGB(255, 0, 0)};
    const C p8{RGB(255, 255, 192), RGB(255, 255, 0), RGB(192, 255, 0), RGB(0, 255, 0),
               RGB(0, 128, 128),   RGB(0, 0, 255),   RGB(128, 0, 128), RGB(255, 0, 0)};
    const C p12{RGB(255, 255, 255), RGB(255, 255, 162), RGB(255, 255, 0), RGB(212, 255, 0),
                RGB(150, 255, 0),   RGB(0, 255, 0),     RGB(0, 192, 64),  RGB(0, 128, 128),
                RGB(0, 0, 255),     RGB(64, 0, 192),    RGB(128, 0, 128), RGB(255, 0, 0)};
    // The two longer palettes are built from shorter ones: the first 8 colours of p12 and 8 more
    // make 16, and 4 added to those make 20. The length of each list must equal its level count,
    // because the copy below writes as many entries as the list holds.
    C p16(p12.begin(), p12.begin() + 8);
    for (int c : {RGB(200, 193, 255), RGB(0, 169, 255), RGB(0, 0, 255), RGB(100, 0, 115), RGB(170, 0, 153),
                  RGB(255, 0, 137), RGB(100, 0, 115), RGB(255, 0, 0)})
        p16.push_back(c);
    C p20 = p16;
    for (int c : {RGB(170, 0, 153), RGB(255, 0, 137), RGB(100, 0, 115), RGB(255, 0, 0)}) p20.push_back(c);
    const C* p = n == 4 ? &p4 : n == 8 ? &p8 : n == 12 ? &p12 : n == 16 ? &p16 : n == 20 ? &p20 : nullptr;
    // A count without a palette leaves the custom colours as they are. With one, the first n
    // entries are replaced and those beyond keep their colours for a later, higher count.
    if (!p) return;
    for (std::size_t k = 0; k < p->size(); ++k) Preferences_Work.custom_colours[k] = (*p)[k];
}

// Keeps the excluded regions' colour equal to the frame's foreground while box 1396 is ticked. It
// is needed after a change of the box and after a use of the foreground button, since either can
// make the two differ. When the box is unticked, the colour last copied stays. The PRF page is
// left selected.
void excluded_follows_foreground() {
    page(Page_PRF);
    if (checked(1396)) {
        Preferences_Work.excluded_colour = Preferences_Work.frame_foreground;
        colours_of_page(Page_PRF);
    }
}

// Carries the change of one field into the working copy and switches the fields that depend on it.
// The page is tested along with the field number. The two environment boxes are the exception:
// they write to Environment_Preferences directly, so their change holds without Apply.
void FieldChanged_Preferences(int win, int field) {
    if (win == Page_Profiles) {
        page(Page_Profiles);
        for (std::size_t k = 0; k < 12; ++k) {
            const Curve_Row& r = Curve_Rows[k];
            Curve_Style& s = Preferences_Work.curve_style[k];
            if (field == r.line_style) {
                const int e = option_of(field);
                // The reverse of the offset used when the list was filled: position 1 gives -1, no
                // line, and position 2 gives 0, Solid.
                s.line_style = e - 2;
                state(r.pitch, e != 1);
            } else if (field == r.pitch) {
                s.pitch = option_of(field);
            } else if (field == r.match) {
                s.match_colour = checked(field);
                state(r.marker_button, !s.match_colour);
                // Ticking the box overwrites the marker's own colour, and unticking it does not
                // bring that colour back. The swatches are painted again because this may have
                // changed one.
                if (s.match_colour) s.marker_colour = s.line_colour;
                ShowColours_Pref_Profiles();
            }
        }
        if (field == 1189 && option_of(1189) > 1) {
            const int e = option_of(1189);
            for (std::size_t k = 0; k < 12; ++k) {
                // This list has an idle entry in front, so its positions lie one further on than
                // those of the rows. e = 2 stores -1 and shows "-None-", position 1, in each row;
                // e = 3 stores 0 and shows Solid, position 2.
                Preferences_Work.curve_style[k].line_style = e - 3;
                offer(Curve_Rows[k].line_style, Line_Style_Entries, Curve_Line_Styles_Offered, std::max(1, e - 1));
                state(Curve_Rows[k].pitch, e != 2);
            }
            state(1190, e != 2);
            option(1189, 1);
        } else if (field == 1190 && option_of(1190) > 1) {
            const int e = option_of(1190);
            for (std::size_t k = 0; k < 12; ++k) {
                // The same shift by the idle entry: position 4 here is pitch 3 in each row.
                Preferences_Work.curve_style[k].pitch = e - 1;
                option(Curve_Rows[k].pitch, e - 1);
            }
            option(1190, 1);
        } else if (field == 1193 && option_of(1193) > 1) {
            const int e = option_of(1193);
            for (std::size_t k = 0; k < 12; ++k) {
                Preferences_Work.curve_style[k].marker_type = e - 1;
                // Apply takes the marker types from these row lists, so selecting the entry in
                // each of them is what makes the choice count. All eight markers are offered,
                // whichever was chosen.
                offer(Curve_Rows[k].marker, Marker_Entries, 8, e - 1);
            }
            All_Markers_Offered = true;
            option(1193, 1);
        }
    } else if (win == Page_PRF) {
        page(Page_PRF);
        switch (field) {
            case 1243: Preferences_Work.ycalc_line_style = option_of(field) - 1; break;
            case 1249: Preferences_Work.ydif_line_style = option_of(field) - 1; break;
            case 1242: Preferences_Work.ycalc_pitch = option_of(field); break;
            case 1248: Preferences_Work.ydif_pitch = option_of(field); break;
            case 1253: Preferences_Work.reflexion_pitch = option_of(field); break;
            case 1260: Preferences_Work.live_reflexions = checked(field); break;
            case 1396:
                state(1398, !checked(field));
                excluded_follows_foreground();
                break;
            default: break;
        }
    } else if (win == Page_Surface && field == 1222) {
        page(Page_Surface);
        Preferences_Work.surface_type = option_of(field);
        colours_of_page(Page_Surface);
    } else if (win == Page_Contour) {
        page(Page_Contour);
        if (field == 1281) Preferences_Work.contour_type = option_of(field);
        if (field == 1442) {
            // The reverse of the division in PutFieldSubD_Pref_Contour: position 3 gives 12
            // levels. Both calls below are needed, as the buttons and the swatches each work out
            // their rows from this count.
            Preferences_Work.custom_levels = 4 * option_of(field);
            custom_buttons();
            ShowColours_Pref_Contour();
        }
    } else if (win == Page_Environment) {
        page(Page_Environment);
        if (field == 1235) Environment_Preferences.always_save_context = checked(field);
        if (field == 1236) {
            Environment_Preferences.use_internal_editor = checked(field);
            state(1233, !checked(field));
            state(1238, !checked(field));
        }
    }
}

// Opens the chooser on the path in the field and, after OK, writes the choice to both target and
// the field. target is a member of the live environment record, so the choice holds without Apply.
// The field has to be updated too, because apply() reads it back and would otherwise store the old
// path again.
void select_path(int field, int width, bool directory, const char* title, const char* filter, std::string& target) {
    page(Page_Environment);
    std::string path = text_of(field).substr(0, 180);
    if (directory) gui::WSelectDir(0, path, title);
    else gui::WSelectFile(filter, gui::LoadDialog, path, title);
    if (gui::WInfoDialog(gui::ExitButtonCommon) != gui::CommonOK) return;
    // The text is cut at the first null character, if there is one; without one find gives npos
    // and substr keeps the whole text. It is then held to the width of the entry.
    target = ftext::trimmed(ftext::fit(path.substr(0, path.find('\0')), std::size_t(width)));
    page(Page_Environment);
    gui::WDialogPutString(field, target);
}

// The buttons with a task of their own are handled in the switch. Other numbers are looked for
// among the curve rows, then the custom level buttons, then Colour_Buttons, and the first match
// ends the search. A number found nowhere has no effect.
void PushButton_Preferences(int id) {
    Environment_Preferences_Type& e = Environment_Preferences;
    switch (id) {
        // Applying leaves the dialog open; button 2, handled in the loop of Preferences_Dialog,
        // closes it.
        case 1: apply(); return;
        case 1076:
        case 1321: {
            bool error = false;
            std::string message;
            // The working copy is local to this file and is not passed on, so colours and styles
            // have to be applied before they can be saved.
            Write_Preferences(error, message, id == 1076 ? "global" : "local");
            if (error) Show_Error_Box("Trouble saving preferences! Check file!");
            return;
        }
        case 1393: {
            std::string cwd;
            gui::IOsDirName(cwd);
            const std::string path = cwd + Path_Sep + Pref_File_Name;
            if (!std::filesystem::exists(path)) {
                Show_Info_Box("ERROR: Local preferences file not found", "Loading preferences file");
                return;
            }
            // Starts as true, so a reader that returns without setting it counts as failed.
            bool error = true;
            std::string message;
            Read_Preferences(path, error, message);
            if (error) {
                Show_Info_Box("ERROR: Reading local preferences file.\r" + ftext::trimmed(message) +
                                  "The preferences default will be restore",
                              "Loading preferences file");
                Init_Multi_Plot_Styles();
            }
            // Done after a good and a failed read alike: the pages and the working copy then show
            // what the stored preferences hold now, and edits not yet applied are lost.
            PutFields_Preferences();
            Plot_Redraw();
            return;
        }
        case 1237: select_path(1232, 512, true, "Select Korvane Directory", "", e.suite_directory); return;
        case 1564:
            select_path(1563, 30, false, "Select Korvane Executable file", "Input executable Korvane File |*.exe|",
                        e.engine_executable);
            return;
        case 1238: select_path(1233, 200, false, "Select text editor program", "Programs files|*.exe;*|", e.text_editor); return;
        case 1239: select_path(1234, 200, false, "Select web navigator program", "Programs files|*.exe;*|", e.web_navigator); return;
        case 1388: select_path(1387, 200, false, "Select PDF reader program", "Programs files|*.exe;*|", e.pdf_reader); return;
        case 1390: select_path(1389, 200, false, "Select CIF viewer program", "Programs files|*.exe;*|", e.cif_viewer); return;
        case 1392: select_path(1391, 200, false, "Select PS viewer program", "Programs files|*.exe;*|", e.ps_viewer); return;
        case 1646:
            select_path(1645, 200, false, "Select Compression program", "Programs files|*.exe;*|", e.compression_program);
            return;
        case 1506:
            Set_Palette_A(Preferences_Work.custom_levels);
            ShowColours_Pref_Contour();
            return;
        case 1188: {
            // The chooser starts from the first curve's line colour, and the result goes to every
            // curve. A marker that matches its line has to change with it, or its box would no
            // longer be true.
            int c = Preferences_Work.curve_style[0].line_colour;
            if (choose_colour(c))
                for (Curve_Style& s : Preferences_Work.curve_style) {
                    s.line_colour = c;
                    if (s.match_colour) s.marker_colour = c;
                }
            ShowColours_Pref_Profiles();
            return;
        }
        case 1192: {
            int c = Preferences_Work.curve_style[0].marker_colour;
            if (choose_colour(c)) {
                Preferences_Work.curve_style[0].marker_colour = c;
                for (std::size_t k = 1; k < 12; ++k)
                    if (!Preferences_Work.curve_style[k].match_colour) Preferences_Work.curve_style[k].marker_colour = c;
            }
            ShowColours_Pref_Profiles();
            return;
        }
        default: break;
    }
    for (std::size_t k = 0; k < 12; ++k) {
        Curve_Style& s = Preferences_Work.curve_style[k];
        if (id == Curve_Rows[k].line_button) {
            // choose_colour changes the line colour itself and returns true after OK, so a matched
            // marker follows only when a colour was really chosen.
            if (choose_colour(s.line_colour) && s.match_colour) s.marker_colour = s.line_colour;
            ShowColours_Pref_Profiles();
            return;
        }
        if (id == Curve_Rows[k].marker_button) {
            if (choose_colour(s.marker_colour)) ShowColours_Pref_Profiles();
            return;
        }
    }
    // Buttons 1464 to 1483, in the numbering used by custom_buttons: button 1470 is k = 7 and
    // changes entry 6 of custom_colours.
    for (int k = 1; k <= 20; ++k)
        if (id == 1463 + k) {
            if (choose_colour(Preferences_Work.custom_colours[std::size_t(k - 1)])) ShowColours_Pref_Contour();
            return;
        }
    for (const Colour_Button& b : Colour_Buttons) {
        if (!b.colour || b.button != id) continue;
        if (choose_colour(Preferences_Work.*b.colour)) {
            if (b.page == Page_Contour) ShowColours_Pref_Contour();
            else colours_of_page(b.page);
        }
        // Button 1060 chooses the frame's foreground, which the excluded regions may follow. After
        // a cancelled choice the call merely copies the unchanged colour again.
        if (id == 1060) excluded_follows_foreground();
        return;
    }
}

// A message can name the frame or one of its pages as its window, so both count as this dialog.
bool is_preferences_window(int win) {
    if (win == Dialog) return true;
    for (int p : Pages)
        if (p == win) return true;
    return false;
}

}  // namespace

// Loads and fills the dialog, opens the tab that suits the current plot and then handles messages
// until button 2 or a close request. The dialog is shown semi-modeless, and the loop also has to
// deal with messages from other windows. Edits of the working copy not applied by then are
// dropped.
void Preferences_Dialog(std::optional<int> parent) {
    if (parent) gui::WDialogLoad(Dialog, *parent);
    else gui::WDialogLoad(Dialog);
    // Filled before it is shown, so the dialog does not appear with empty fields.
    PutFields_Preferences();
    page(Dialog);
    gui::WDialogShow(gui::SemiModeless);
    const std::string mode = ftext::trimmed(Plot_Mode);
    // Kept when the plot mode is none of those compared below.
    int shown = Pages[0];
    if (mode == "none") shown = Page_Environment;
    else if (mode == "single" || mode == "multi" || mode == "multi_log") shown = ProfilePRFloaded ? Page_PRF : Page_Graph2D;
    else if (mode == "graph2dcontour" || mode == "graph_2dcontour" || mode == "graph2dcontour_log") shown = Page_Contour;
    else if (mode == "graph3d") shown = Page_Graph3D;
    else if (mode == "graph3dsurf") shown = Page_Surface;
    // The curve styles do not apply to the series views.
    const bool series = shown == Page_Contour || shown == Page_Graph3D || shown == Page_Surface;
    // Comes after series is worked out: an open quick view changes the tab that is opened, but not
    // which tabs are disabled.
    if (QuickView_Open) shown = Page_QuickView;
    page(Dialog);
    for (int p : {Page_Profiles, Page_PRF}) gui::WDialogTabState(Tab, p, series ? gui::FieldDisabled : gui::FieldEnabled);
    gui::WDialogSetTab(Tab, shown);
    {
        // The enclosing block ends the life of this object once the loop is left, before the
        // dialog is unloaded.
        const Messages_Until_Closed field_changes(gui::FieldChanged);
        for (;;) {
            int type = 0;
            gui::Win_Message m;
            gui::WMessage(type, m);
            // Selected anew for each message, since the handling of the one before may have left a
            // page selected.
            page(Dialog);
            // Buttons and fields of another open dialog (the generator's, the clipboard's)
            // share numbers with these: their OK must not apply the preferences.
            if (type == gui::PushButton && is_preferences_window(m.win)) {
                if (m.value1 == 2) break;
                PushButton_Preferences(m.value1);
            } else if (type == gui::FieldChanged && is_preferences_window(m.win) && m.value1 == m.value2) {
                // a selection in a list or a click in a box: not the focus leaving a field
                FieldChanged_Preferences(m.win, m.value1);
            } else if (type == gui::Expose) {
                // The swatches are put again from the working copy, so colours chosen but not yet
                // applied remain visible.
                all_swatches();
                Plot_Repaint();
            } else if (type == gui::CloseRequest) {
                // of the dialog or of any other window: the dialog is left, nothing applied
                break;
            }
        }
    }
    // WDialogUnload is given no number, so the dialog to unload is selected first.
    page(Dialog);
    gui::WDialogUnload();
}

}  // namespace zentrel
