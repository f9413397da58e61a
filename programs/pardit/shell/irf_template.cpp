// The template of the instrumental resolution file: a dialog that writes an .irf file
// from its pages and loads one into them.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <map>
#include <tuple>
#include <string>
#include <vector>

#include "gui/kit.h"
#include "messages/messages.h"
#include "pardit/shell/shell.h"
#include "runtime/format.h"
#include "text/fixed_text.h"
#include "text/number_reading.h"
#include "text/string_utilities.h"
#include "pardit/pages/page_cells.h"

namespace pardit {

namespace ftext = odx::ftext;

namespace {

// Saves the settings of one dialog as a text file of keyword lines and number lines, and fills the
// dialog again from such a file. The resolution type decides everything: it picks the one page
// that is enabled, the keywords that are written and the number of values some of them take.
// Dialog_IRF_Template runs the message loop; on a load it takes the type from the file's first
// line with Get_IRF_Resolution_Type before Read_IRF_Template, which needs it. Field access goes to
// the dialog or page selected last, so a page has to be selected before its fields are read or
// set. The writer and the reader share keywords, columns and value counts, so a change in one
// needs the same change in the other.
constexpr int Irf_Dialog = 305;
constexpr int CW_Page = 310;
constexpr int TOF_Page = 309;
constexpr int Table_Page = 308;

// Profile list item -> profile number, and the inverse.
constexpr std::array<int, 13> Profiles = {1, 0, 2, 3, 8, 6, 5, 12, 11, 7, 4, 9, 10};
// The position plus one is both the item of list 1465 and the number compared on saving: items 1
// to 4 belong to the constant wavelength types, 5 and 6 to time of flight. Reordering the entries
// would break that test.
constexpr std::array<const char*, 6> Jobs = {"XR", "XRC", "NEUT", "NEUC", "TOF", "TOFC"};

// A check box and the fields that can be used only while it is ticked. One box may govern several
// fields, as 1467 does with a list and a grid.
struct Keyword_Box {
    int check;
    std::vector<int> controls;
};
// Box 1501 with list 1465 is in this list and in TOF_Boxes, as both pages carry the job; the
// selected page tells which of the two is meant.
const std::vector<Keyword_Box> CW_Boxes = {{1501, {1465}}, {1467, {1470, 1461}}, {1466, {1469}}, {1468, {1471}},
                                           {1484, {1485}}, {1494, {1497}},       {1495, {1498}}, {1502, {1503}},
                                           {1496, {1499, 1500}}};
const std::vector<Keyword_Box> TOF_Boxes = {{1501, {1465}}, {1504, {1505}}, {1475, {1481}}, {1472, {1480}}, {1474, {1462}},
                                            {1476, {1482}}, {1477, {1483}}, {1478, {1464}}, {1479, {1473}}};

bool checked(int box) {
    bool on = false;
    gui::WDialogGetCheckBox(box, on);
    return on;
}

// List items count from 1, so the 0 set here fails the range tests of the callers if no option is
// delivered.
int option(int field) {
    int v = 0;
    gui::WDialogGetOption(field, v);
    return v;
}

void state(int field, bool on) { gui::WDialogFieldState(field, on ? gui::FieldEnabled : gui::FieldDisabled); }

// A number of a text; false (0) when it holds none.
bool number_of(const std::string& text, double& v) {
    // The whole text must be one number, with blanks allowed around it: " 1.5 " gives 1.5, while
    // "1.5x" and an empty text give false and 0.
    const std::string t(ftext::skip_blanks(text));
    char* end = nullptr;
    v = std::strtod(t.c_str(), &end);
    if (end == t.c_str() || !ftext::is_blank(std::string_view(end))) {
        v = 0.0;
        return false;
    }
    return true;
}
// An empty or unreadable cell counts as 0, so a saved row always has its full number of values,
// which the reader insists on.
double cell_value(int grid, int row, int column) {
    std::string t;
    gui::WGridGetCellString(grid, row, column, t);
    double v = 0.0;
    number_of(t, v);
    return v;
}
double field_value(int field) {
    double v = 0.0;
    // The result of this first call is dropped on purpose: it takes away an error left by an
    // earlier call, so that the test after the read concerns this field alone.
    gui::WInfoError(gui::ErrorLast);
    gui::WDialogGetReal(field, v);
    if (gui::WInfoError(gui::ErrorLast) != 0) v = 0.0;
    return v;
}
// Grid columns count from 1, so column c ends up at index c - 1 of the result.
std::vector<double> row_values(int grid, int row, int n) {
    std::vector<double> v;
    for (int c = 1; c <= n; ++c) v.push_back(cell_value(grid, row, c));
    return v;
}

// The values are narrowed to float before formatting. The count in the format should match the
// number of values passed, so that the row stays on one line.
std::string fmt_values(const char* format, const std::vector<double>& v) {
    std::vector<float> f(v.begin(), v.end());
    return rt::format(format, f);
}

// The page of the type is the only one enabled, and shown: constant wavelength, table,
// time of flight.
void switch_pages(int type) {
    // Types -1 and 1 to 3 share the constant wavelength page, 4 has the table, 5 and 6 time of
    // flight. Any other type returns before anything is touched, so the tabs stay as they were.
    int page = 0;
    if (type == -1 || (type >= 1 && type <= 3)) page = CW_Page;
    else if (type == 4) page = Table_Page;
    else if (type == 5 || type == 6) page = TOF_Page;
    else return;
    gui::WDialogSelect(Irf_Dialog);
    for (int p : {CW_Page, TOF_Page, Table_Page})
        gui::WDialogTabState(1131, p, p == page ? gui::FieldEnabled : gui::FieldDisabled);
    gui::WDialogSetTab(1131, page);
}

// The type is the single number after the word "ireso", or 0 when the word is missing or is not
// followed by exactly one number. Numbers earlier in the title do no harm because the text is cut
// at the keyword first: "LaB6 660 ireso 5" gives 5. The search is for lower case only.
int type_of_first_line(const std::string& line) {
    const auto at = line.find("ireso");
    if (at == std::string::npos) return 0;
    std::string rest = line.substr(at);
    odx::Cut_First_Word(rest);
    std::vector<float> v;
    std::vector<int> iv;
    int n = 0;
    odx::GETNUM(rest, v, iv, n);
    return n == 1 ? iv.empty() ? static_cast<int>(v[0]) : iv[0] : 0;  // iv[0] of no integers is out of bounds
}

// Enables or disables the fields of the box whose number is given; a field that is not a check box
// of the list matches nothing and changes nothing. The page holding the boxes must be selected.
void box_changed(const std::vector<Keyword_Box>& boxes, int field) {
    for (const Keyword_Box& b : boxes)
        if (b.check == field)
            for (int c : b.controls) {
                bool on = checked(b.check);
                // Field 1500 needs more than its tick: only geometries 3, 4 and 6 have a value,
                // the same three for which the writer adds one to the GEOM line.
                if (c == 1500) on = on && (option(1499) == 3 || option(1499) == 4 || option(1499) == 6);
                state(c, on);
            }
}

// Fits the table grid to n points. Each row holds two points, the first in columns 1 to 4 and the
// second in 5 to 8, so the 30 rows take 60. With n at 0 or below the whole grid is disabled and
// its cells keep their text.
void table_rows(int n) {
    if (n <= 0) {
        state(1489, false);
        return;
    }
    state(1489, true);
    const int used = (n + 1) / 2;
    for (int r = 1; r <= 30; ++r)
        for (int c = 1; c <= 8; ++c) {
            // For n = 5, used is 3: rows 1 and 2 are open in full, row 3 only in columns 1 to 4,
            // since n is odd. Cells beyond the last point are emptied as well as locked, so
            // lowering n discards their values.
            const bool editable = r < used || (r == used && (c <= 4 || n % 2 == 0));
            if (!editable) gui::WGridPutCellString(1489, r, c, "");
            gui::WGridStateCell(1489, r, c, editable ? gui::FieldEnabled : gui::FieldReadOnly);
        }
}

}  // namespace

// Returns 0 alike for a file that cannot be opened, an empty one and a first line without a type;
// callers cannot tell these apart. Only the first 150 characters are searched, the same cut that
// the title gets.
int Get_IRF_Resolution_Type(const std::string& file) {
    std::ifstream in(file);
    std::string line;
    if (!in || !std::getline(in, line)) return 0;
    return type_of_first_line(line.substr(0, std::min<std::size_t>(150, line.size())));
}

// Collects all lines in memory first and opens the file last, so a refused combination leaves an
// existing file as it was. The type of field 1488 decides which page is read.
bool Write_IRF_Template(const std::string& name) {
    gui::WDialogSelect(Irf_Dialog);
    std::string title = Field_Text(1463);
    title = title.substr(0, std::min<std::size_t>(150, title.size()));
    int type = 0;
    gui::WDialogGetInteger(1488, type);
    std::vector<std::string> out;
    // A loaded title is the complete first line, "ireso" and number included, so it is written
    // back as it stands and does not gain a second keyword. A plain title "LaB6" with type 5
    // becomes "LaB6 ireso    5".
    out.push_back(title.find("ireso") != std::string::npos
                      ? ftext::trimmed(title)
                      : ftext::trimmed(title) + " ireso " + rt::format("(i4)", type));
    // Writes a heading and its data line. The heading starts with "!", which makes the reader skip
    // it.
    auto block = [&](const char* head, const std::string& line) {
        out.emplace_back(head);
        out.push_back(line);
    };
    const bool cw = type == -1 || (type >= 1 && type <= 3), tof = type == 5 || type == 6;
    if (cw || tof) {
        // Both pages have a box 1501 and a list 1465, so the right page must be selected before
        // they are read.
        gui::WDialogSelect(cw ? CW_Page : TOF_Page);
        if (checked(1501)) {
            const int job = option(1465);
            // Constant wavelength types accept jobs 1 to 4 and time of flight types 5 and 6. A
            // mismatch ends the save here, before any file is opened. A job of 0 passes this test,
            // and then only the heading is written.
            if ((cw && job >= 5) || (tof && job >= 1 && job <= 4)) {
                odx::Show_Error("JOBT and IRESO are incompatibles!");
                return false;
            }
            out.emplace_back("!       JOBT");
            if (job >= 1 && job <= 6) out.push_back(std::string("JOBT ") + Jobs[static_cast<std::size_t>(job - 1)]);
        }
    }
    if (cw) {
        gui::WDialogSelect(CW_Page);
        if (checked(1467)) {
            const int item = option(1470);
            // Turns the list position into the profile number: item 10 gives 7, and a position
            // outside 1 to 13 gives 0.
            const int profile = item >= 1 && item <= 13 ? Profiles[static_cast<std::size_t>(item - 1)] : 0;
            // Profile 7 takes no shapes, but three zeros are still written, because the reader
            // drops a PROF line with fewer than four numbers.
            const std::vector<double> shapes = profile == 7 ? std::vector<double>(3, 0.0) : row_values(1461, 1, 3);
            block("!      Profile      Shape_1     Shape_2     Shape_3",
                  "PROF " + rt::format("(i6)", profile) + "   " + fmt_values("(3F12.4)", shapes));
        }
        if (checked(1466)) block("!         Lambda_1    Lambda_2    Ratio", "WAVE " + fmt_values("(3F12.4)", row_values(1469, 1, 3)));
        if (checked(1496)) {
            const int g = option(1499);
            // The trailing blanks of the entries that take a value matter: they keep it apart from
            // the word and make it start at column 11 for SYNC and TRMF and at column 10 for PSD,
            // where the reader looks for it.
            static const char* words[] = {"GEOM BRAG", "GEOM DEBY", "GEOM SYNC ", "GEOM PSD ", "GEOM TRMB", "GEOM TRMF "};
            if (g >= 1 && g <= 6) {
                std::string line = words[g - 1];
                if (g == 3 || g == 4 || g == 6) line += rt::format("(F12.4)", static_cast<float>(field_value(1500)));
                block("!   Geometry Type", line);
            }
        }
        if (checked(1502)) block("!         Th_min       Step        Th_max", "THRG " + fmt_values("(3F12.4)", row_values(1503, 1, 3)));
        if (checked(1494))
            block("!       Cos(TwoThetaMonochromator)^2", "CTHM " + rt::format("(F12.4)", static_cast<float>(field_value(1497))));
        if (checked(1495)) block("!     Polarization factor", "RKK " + rt::format("(F12.4)", static_cast<float>(field_value(1498))));
        if (checked(1468)) block("!         S_L         S_D", "ASYM " + fmt_values("(2F12.4)", row_values(1471, 1, 2)));
        if (checked(1484)) {
            out.emplace_back(type == -1 ? "!    U-inst      V-inst      W-inst      Eta-inst   X-inst"
                                        : "!    U-inst      V-inst      W-inst      X-inst     Y-inst     Z-inst");
            // This line has no keyword; the reader knows it by its six numbers, so all six must be
            // written even when some are zero.
            out.push_back(fmt_values("(6F12.5)", row_values(1485, 1, 6)));
            std::string first;
            gui::WGridGetCellString(1485, 2, 1, first);
            double v = 0.0;
            // The second row is optional and its first cell decides: without a number there, no
            // second line is written.
            if (number_of(first, v)) {
                std::vector<double> row2(6, 0.0);
                for (int c = 1; c <= 6; ++c) {
                    std::string t;
                    gui::WGridGetCellString(1485, 2, c, t);
                    // Reading stops at the first cell without a number and the rest stay zero:
                    // cells 0.1, 0.2, empty, 0.4 are written as 0.1, 0.2, 0, 0, 0, 0.
                    if (!number_of(t, row2[static_cast<std::size_t>(c - 1)])) break;
                }
                out.push_back(fmt_values("(6F12.5)", row2));
            }
        }
    } else if (type == 4) {
        gui::WDialogSelect(Table_Page);
        int n = 0;
        gui::WDialogGetInteger(1493, n);
        // Sixty is what the grid can hold, 30 rows of two points; a larger count would address
        // rows that do not exist.
        n = std::clamp(n, 0, 60);
        out.emplace_back("!   Points");
        out.push_back(rt::format("(i4)", n));
        out.emplace_back("!     2-Theta     Gaussian-HW   Lorentzian-HW");
        for (int k = 1; k <= n; ++k) {
            // Odd points sit in the left half of a row and even ones in the right: point 3 is row
            // 2 from column 2, point 4 is row 2 from column 6. Columns 1 and 5 are passed over, as
            // they show the point's number.
            const int row = (k + 1) / 2, c = k % 2 == 1 ? 2 : 6;
            out.push_back(rt::format("(F15.4,2F15.6)", static_cast<float>(cell_value(1489, row, c)),
                                     static_cast<float>(cell_value(1489, row, c + 1)),
                                     static_cast<float>(cell_value(1489, row, c + 2))));
        }
    } else if (tof) {
        gui::WDialogSelect(TOF_Page);
        if (checked(1475)) block("!     TwoThetaBank", "TWOTH " + rt::format("(F14.5)", static_cast<float>(field_value(1481))));
        if (checked(1504)) block("!         Tof_min       Step        Tof_max", "TOFRG " + fmt_values("(3F12.4)", row_values(1505, 1, 3)));
        if (checked(1472)) {
            // Type 5 has two values here and type 6 only one; the reader asks for the same counts,
            // depending on the type it is given.
            if (type == 5) block("!      Dtt1_i         Dtt2_i", "D2TOF " + fmt_values("(2F14.5)", row_values(1480, 1, 2)));
            else block("!      Dtt1_i", "D2TOF " + fmt_values("(F14.5)", row_values(1480, 1, 1)));
        }
        if (checked(1476)) block("!      Sig2_i        Sig1_i        Sig0_i", "SIGMA " + fmt_values("(3F14.5)", row_values(1482, 1, 3)));
        if (checked(1477)) block("!      Gamma2_i      Gamma1_i      Gamma0_i", "GAMMA " + fmt_values("(3F14.5)", row_values(1483, 1, 3)));
        if (checked(1474))
            block("!      Dtt1t_i       Dtt2t_i       Xcross_i      Wcross_i", "D2TOT " + fmt_values("(4F14.5)", row_values(1462, 1, 4)));
        if (checked(1478))
            block("!      Alpha0_i      Beta0_i       Alfa1_i       Beta1_i", "ALFBE " + fmt_values("(4F14.5)", row_values(1464, 1, 4)));
        if (checked(1479))
            block("!      Alpha0t_i     Beta0t_i      Alfa1t_i      Beta1t_i", "ALFBT " + fmt_values("(4F14.5)", row_values(1473, 1, 4)));
    }
    // An existing file of this name is replaced. The extension is added here, so the name must
    // come without it.
    std::ofstream file(ftext::trimmed(name) + ".irf", std::ios::trunc);
    for (const std::string& l : out) file << l << "\n";
    gui::WDialogSelect(Irf_Dialog);
    // False when the file could not be opened or a write was seen to fail.
    return static_cast<bool>(file);
}

// Works in two stages: the file is first sorted into keyword lines, points and six-number lines,
// then the page of the given type is filled from them. If the first line cannot be read, a message
// is shown and the dialog is left untouched. The type is the caller's and is not taken from the
// line again.
void Read_IRF_Template(const std::string& name, int type) {
    std::ifstream in(ftext::trimmed(name) + ".irf");
    std::string line;
    if (!in || !std::getline(in, line)) {
        odx::Show_Error("Error reading IRF File! ");
        return;
    }
    const std::string title =
        ftext::trimmed(std::string(ftext::skip_blanks(line.substr(0, std::min<std::size_t>(150, line.size())))));
    // What one keyword line gave. The choice is a list item counted from 1, with 0 for a word that
    // is not known, in which case the list keeps its present item.
    struct Found {
        bool on = false;
        std::vector<float> v;
        int choice = 0;
    };
    std::map<std::string, Found> found;
    // Lines without a keyword: three numbers make a point of the table, six a row of grid 1485.
    std::vector<std::vector<float>> points, uvw;
    // Reads count numbers from a column that is counted from 1. Starting after the keyword keeps
    // the digit of names such as D2TOF out of the values. Too few numbers give false and an empty
    // v; extra ones are ignored.
    auto values_from = [](const std::string& text, std::size_t column, std::size_t count, std::vector<float>& v) {
        v.clear();
        if (text.size() < column) return false;
        std::vector<float> all;
        std::vector<int> iv;
        int n = 0;
        odx::GETNUM(text.substr(column - 1), all, iv, n);
        if (n < static_cast<int>(count)) return false;
        v.assign(all.begin(), all.begin() + static_cast<std::ptrdiff_t>(count));
        return true;
    };
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();  // back() of an empty line is undefined
        line = line.substr(0, std::min<std::size_t>(150, line.size()));
        if (ftext::is_blank(line) || line[0] == '!' || line[0] == '#') continue;
        // At most five characters, cut at the first blank: "RKK 0.95" gives "RKK 0" and then
        // "RKK". A line that starts with a blank has an empty key and goes on to be sorted by its
        // count of numbers.
        std::string key = line.substr(0, std::min<std::size_t>(5, line.size()));
        key = odx::Upper_Case(key.substr(0, key.find(' ')));
        Found f;
        if (key == "JOBT" || key == "GEOM") {
            std::string word = line.size() > 4 ? std::string(ftext::skip_blanks(line.substr(4))) : std::string();
            word = odx::Upper_Case(word.substr(0, word.find(' ')));
            f.on = true;
            if (key == "JOBT") {
                for (std::size_t j = 0; j < Jobs.size(); ++j)
                    if (word == Jobs[j]) f.choice = static_cast<int>(j) + 1;
            } else {
                f.choice = word == "BRAG" ? 1 : word == "DEBY" ? 2 : word == "SYNC" ? 3 : word.rfind("PSD", 0) == 0 ? 4
                           : word == "TRMB" ? 5 : word == "TRMF" ? 6 : 0;
                if (f.choice == 3 || f.choice == 6) values_from(line, 11, 1, f.v);
                if (f.choice == 4) values_from(line, 10, 1, f.v);
            }
            // When a keyword occurs twice, the later line replaces the earlier one.
            found[key] = f;
            continue;
        }
        // For each keyword, the column where its values begin and how many it must have; the
        // columns follow the length of the keyword, 5 for "PROF" and 6 for "TOFRG".
        static const std::map<std::string, std::pair<std::size_t, std::size_t>> columns = {
            {"PROF", {5, 4}},  {"THRG", {5, 3}},  {"WAVE", {5, 3}},  {"CTHM", {5, 1}},  {"ASYM", {5, 2}},
            {"RKK", {4, 1}},   {"TWOTH", {6, 1}}, {"TOFRG", {6, 3}}, {"D2TOT", {6, 4}}, {"SIGMA", {6, 3}},
            {"GAMMA", {6, 3}}, {"ALFBE", {6, 4}}, {"ALFBT", {6, 4}}, {"D2TOF", {6, 2}}};
        if (const auto c = columns.find(key); c != columns.end()) {
            const std::size_t count = key == "D2TOF" && type != 5 ? 1 : c->second.second;
            // A line with too few values is left out of found, so its box stays unticked. This is
            // also why v[0] can be used without a test for these keywords further down.
            if (values_from(line, c->second.first, count, f.v)) {
                f.on = true;
                found[key] = f;
            }
            continue;
        }
        std::vector<float> v;
        std::vector<int> iv;
        int n = 0;
        odx::GETNUM(line, v, iv, n);
        // The count of numbers tells what such a line is: one is the number of points, three a
        // point, six a row. Points beyond 60 and rows beyond two are dropped, as the grids have no
        // place for them; other counts are ignored.
        if (n == 1) found["N"] = Found{true, {v[0]}, 0};
        else if (n == 3 && points.size() < 60) points.push_back(v);
        else if (n == 6 && uvw.size() < 2) uvw.push_back(v);
    }
    gui::WDialogSelect(Irf_Dialog);
    gui::WDialogPutString(1463, title);
    gui::WDialogPutInteger(1488, type);
    // Grids with a format of their own show the values in it; the others in (g12.5).
    auto put_cell = [](int grid, int row, int column, float value) {
        if (grid == 1461 || grid == 1469 || grid == 1503 || grid == 1471 || grid == 1485 || grid == 1505)
            gui::WGridPutCellReal(grid, row, column, value);
        else
            gui::WGridPutCellString(grid, row, column, ftext::trimmed(std::string(ftext::skip_blanks(rt::format("(g12.5)", value)))));
    };
    // The values from index "from" on go to row 1, starting at column 1. PROF uses from = 1
    // because its first value is the profile number, not a shape.
    auto put_row = [&](int grid, const std::vector<float>& v, std::size_t from = 0) {
        for (std::size_t c = from; c < v.size(); ++c) put_cell(grid, 1, static_cast<int>(c - from + 1), v[c]);
    };
    const bool cw = type == -1 || (type >= 1 && type <= 3), tof = type == 5 || type == 6;
    if (cw || tof) {
        gui::WDialogSelect(cw ? CW_Page : TOF_Page);
        // Everything on the page is cleared, unticked and disabled first, so that values of a file
        // loaded before do not remain under keywords this file lacks.
        for (const Keyword_Box& b : cw ? CW_Boxes : TOF_Boxes) {
            for (int c : b.controls)
                if (c != 1465 && c != 1470 && c != 1499) gui::WDialogClearField(c);  // lists keep their items
            gui::WDialogPutCheckBox(b.check, false);
            for (int c : b.controls) state(c, false);
        }
        // Sets the box to whether the keyword was found and returns its data, or null when it was
        // not. The pointer goes into found, which must not change while it is used.
        auto tick = [&](int box, const char* key) {
            const auto it = found.find(key);
            const bool on = it != found.end() && it->second.on;
            gui::WDialogPutCheckBox(box, on);
            return on ? &it->second : nullptr;
        };
        if (const Found* f = tick(1501, "JOBT")) {
            state(1465, true);
            if (f->choice) gui::WDialogPutOption(1465, f->choice);
        }
        if (cw) {
            if (const Found* f = tick(1467, "PROF")) {
                state(1470, true);
                const int profile = static_cast<int>(f->v[0]);
                // The way back from profile number to list item: 7 is at index 9 and selects item
                // 10. A number not in the table leaves the list as it is.
                for (std::size_t i = 0; i < Profiles.size(); ++i)
                    if (Profiles[i] == profile) gui::WDialogPutOption(1470, static_cast<int>(i) + 1);
                state(1461, profile != 7);
                if (profile != 7) put_row(1461, f->v, 1);
            }
            const std::pair<int, std::pair<const char*, int>> grids[] = {
                {1466, {"WAVE", 1469}}, {1502, {"THRG", 1503}}, {1468, {"ASYM", 1471}}};
            for (const auto& [box, g] : grids)
                if (const Found* f = tick(box, g.first)) {
                    state(g.second, true);
                    put_row(g.second, f->v);
                }
            if (const Found* f = tick(1496, "GEOM")) {
                state(1499, true);
                state(1500, true);
                if (f->choice) gui::WDialogPutOption(1499, f->choice);
                if (!f->v.empty()) gui::WDialogPutReal(1500, f->v[0], "(f10.4)");  // v[0] of a keyword without values is out of bounds
            }
            for (const auto& [box, key, field] : {std::tuple{1494, "CTHM", 1497}, std::tuple{1495, "RKK", 1498}})
                if (const Found* f = tick(box, key)) {
                    state(field, true);
                    gui::WDialogPutReal(field, f->v[0], "(f10.4)");
                }
            // This box has no keyword of its own; it is ticked when at least one line of six
            // numbers was read.
            gui::WDialogPutCheckBox(1484, !uvw.empty());
            state(1485, !uvw.empty());
            for (std::size_t r = 0; r < uvw.size(); ++r)
                for (std::size_t c = 0; c < 6; ++c) put_cell(1485, static_cast<int>(r) + 1, static_cast<int>(c) + 1, uvw[r][c]);
        } else {
            if (const Found* f = tick(1475, "TWOTH")) {
                state(1481, true);
                gui::WDialogPutReal(1481, f->v[0], "(f10.4)");
            }
            const std::pair<int, std::pair<const char*, int>> grids[] = {
                {1504, {"TOFRG", 1505}}, {1472, {"D2TOF", 1480}}, {1476, {"SIGMA", 1482}}, {1477, {"GAMMA", 1483}},
                {1474, {"D2TOT", 1462}}, {1478, {"ALFBE", 1464}}, {1479, {"ALFBT", 1473}}};
            for (const auto& [box, g] : grids)
                if (const Found* f = tick(box, g.first)) {
                    state(g.second, true);
                    put_row(g.second, f->v);
                }
        }
    } else if (type == 4) {
        gui::WDialogSelect(Table_Page);
        // The number of points is the file's own (its line of one number); the points
        // shown are those read, up to it.
        const auto given = found.find("N");
        // With a count of 10 and only four points in the file, ten points can be edited and four
        // are filled. Without a count line the number of points read is used.
        const int n = given != found.end() ? std::clamp(static_cast<int>(given->second.v[0]), 0, 60) : static_cast<int>(points.size());
        gui::WDialogPutInteger(1493, n);
        table_rows(n);
        for (int k = 1; k <= std::min(n, static_cast<int>(points.size())); ++k) {  // a count above the points read would read past points
            // Point 5 goes to row 3 from column 1 and point 6 to row 3 from column 5. The first of
            // the four cells is the running number, the other three are the values.
            const int row = (k + 1) / 2, c = k % 2 == 1 ? 1 : 5;
            gui::WGridPutCellString(1489, row, c, rt::format("(i2)", k));
            for (int j = 0; j < 3; ++j)
                gui::WGridPutCellString(
                    1489, row, c + 1 + j,
                    ftext::trimmed(std::string(ftext::skip_blanks(
                        rt::format("(f10.4)", points[static_cast<std::size_t>(k - 1)][static_cast<std::size_t>(j)])))));
        }
    }
    gui::WDialogSelect(Irf_Dialog);
}

// Opens with the constant wavelength page as the only enabled one and every field that hangs on a
// check box disabled, then handles messages until the dialog is closed.
void Dialog_IRF_Template() {
    gui::WDialogLoad(Irf_Dialog);
    gui::WDialogTabState(1131, TOF_Page, gui::FieldDisabled);
    gui::WDialogTabState(1131, Table_Page, gui::FieldDisabled);
    gui::WDialogSelect(CW_Page);
    for (const Keyword_Box& b : CW_Boxes)
        for (int c : b.controls) state(c, false);
    gui::WDialogSelect(TOF_Page);
    for (const Keyword_Box& b : TOF_Boxes)
        for (int c : b.controls) state(c, false);
    gui::WDialogSelect(Table_Page);
    state(1489, false);
    gui::WDialogSelect(Irf_Dialog);
    gui::WDialogShow(gui::Modal);
    // Kept as a named object so that it lives until the method returns; a temporary would be gone
    // before the loop starts.
    const pages::Message_Kind_On field_changes(gui::FieldChanged);
    for (;;) {
        int type = 0;
        gui::Win_Message m;
        gui::WMessage(type, m);
        // Handling a message may leave one of the pages selected, so the main dialog, which holds
        // the type and the file name, is selected anew each time round.
        gui::WDialogSelect(Irf_Dialog);
        if (type == gui::CloseRequest) break;
        if (type == gui::FieldChanged) {
            const int f = m.value1;
            // The page whose field changed.
            int page = m.win;
            // When the message names a window other than the three pages, the page shown at
            // present is taken instead.
            if (page != CW_Page && page != TOF_Page && page != Table_Page) gui::WDialogGetTab(1131, page);
            if (f == 1488) {
                int t = 0;
                gui::WDialogGetInteger(1488, t);
                // Zero is the value that stands for "no type found" when a file is read, so it is
                // refused here and the pages stay unchanged.
                if (t == 0) odx::Show_Error("Zero value is not permitted");
                else switch_pages(t);
            } else if (f == 1493) {
                gui::WDialogSelect(Table_Page);
                int n = 0;
                gui::WDialogGetInteger(1493, n);
                table_rows(n);
            } else if (page == CW_Page || page == TOF_Page) {
                gui::WDialogSelect(page);
                if (page == CW_Page && f == 1470) state(1461, option(1470) != 10);  // TCH * axial: no shapes
                else if (page == CW_Page && f == 1499) box_changed(CW_Boxes, 1496);
                else box_changed(page == CW_Page ? CW_Boxes : TOF_Boxes, f);
            }
            gui::WDialogSelect(Irf_Dialog);
            continue;
        }
        if (type != gui::PushButton) continue;
        if (m.value1 == 1486) break;
        // The name is held without extension; saving and loading both add ".irf" themselves.
        const std::string name = Field_Text(1460).substr(0, 255);
        if (m.value1 == 1458 || m.value1 == 1459) {
            if (ftext::is_blank(name)) {
                odx::Show_Error("You need introduce the name of the IRF file");
                continue;
            }
            if (m.value1 == 1458) {
                Write_IRF_Template(name);
            } else {
                // The type has to be known before the load, as it picks the page and the number of
                // D2TOF values. A file that cannot be opened gives 0 here, and its message then
                // comes from Read_IRF_Template.
                const int t = Get_IRF_Resolution_Type(ftext::trimmed(name) + ".irf");
                if (t != 0) {
                    gui::WDialogPutInteger(1488, t);
                    switch_pages(t);
                }
                Read_IRF_Template(name, t);
            }
        } else if (m.value1 == 1105) {
            std::string chosen;
            gui::WSelectFile("Name of Instrumental Resolution File|*.irf|", gui::LoadDialog | gui::PromptOn, chosen,
                             "Template Files for Korvane");
            // A cancelled choice empties the name field, so the next save or load asks for a name.
            if (gui::WInfoDialog(gui::ExitButtonCommon) != gui::CommonOK) chosen.clear();
            // Cut at the last "." of the file's own name: cut at a folder's ".", the file
            // "/data/v1.2/d1a" would become "/data/v1", and Save would replace /data/v1.irf,
            // another file outside the chosen folder, while Load read that other file.
            else chosen = Code_Of(chosen);
            gui::WDialogSelect(Irf_Dialog);
            gui::WDialogPutString(1460, chosen);
        }
    }
    // The unload that follows acts on the selected dialog, so the main one must be selected first.
    gui::WDialogSelect(Irf_Dialog);
    gui::WDialogUnload();
}

}  // namespace pardit
