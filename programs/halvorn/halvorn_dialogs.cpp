// Halvorn's dialogs: resolution circles, zone axis, cell display settings, resolution and
// wavelength, the box of the 3-D points, the electron-diffraction planes, the space group,
// the unit cells and the dynamic change of the first cell; and the field changes of the
// dialogs that stay open beside the main window.
#include <algorithm>
#include <cmath>

#include "gui/kit.h"
#include "halvorn/halvorn_core.h"
#include "halvorn/halvorn_views.h"
#include "messages/messages.h"
#include "runtime/format.h"
#include "spacegroups/set_spacegroup.h"
#include "spacegroups/symmetry_operators.h"
#include "text/fixed_text.h"
#include "text/number_reading.h"

namespace halvorn {

namespace {

// Control stays in this loop until a push button of this dialog returns its identifier or a close
// request returns 0, so callers test for 1 and treat the rest as a cancel. Field changes reach
// on_field meanwhile. The dialog is not unloaded here: the caller still has to read its fields and
// must then unload it on either result.
int modal(int dialog, void (*on_field)(const gui::Win_Message&) = nullptr) {
    gui::WDialogSelect(dialog);
    gui::WDialogShow(gui::Modal);
    for (;;) {
        int kind = 0;
        gui::Win_Message m;
        gui::WMessage(kind, m);
        if (kind == gui::CloseRequest) return 0;
        if (kind == gui::PushButton && m.win == dialog) return m.value1;
        if (kind == gui::FieldChanged && m.win == dialog && on_field) on_field(m);
    }
}

struct Numbers {
    std::vector<float> v = std::vector<float>(20, 0.0f);
    std::vector<int> iv = std::vector<int>(20, 0);
    int count = 0;
};
// Both arrays are zeroed first, so entries that the new text does not fill cannot hold numbers of
// an earlier text. Callers compare count with the number they need before they use the fixed
// positions.
void numbers(const std::string& text, Numbers& n) {
    std::fill(n.v.begin(), n.v.end(), 0.0f);
    std::fill(n.iv.begin(), n.iv.end(), 0);
    n.count = 0;
    odx::GETNUM(text, n.v, n.iv, n.count);
}

// The result is 63 characters wide, three times 11 plus three times 10, and so fits the 80
// characters that Cell_Parameters_Dialog keeps when it reads the text back. Lengths carry five
// decimals and angles three.
std::string cell_text(const odx::Cell_Type& c) {
    return rt::format("(3F11.5,3F10.3)", c.lengths[0], c.lengths[1], c.lengths[2], c.angles[0], c.angles[1], c.angles[2]);
}

// Work colours of dialog 103 while it is open.
std::array<int, 10> circle_colours{};

// The program's colours are red + 256 green + 65536 blue; the kit's dialogs take 0xRRGGBB.
int dialog_colour(int packed) {
    int r = 0, g = 0, b = 0;
    gui::WRGBsplit(packed, r, g, b);
    // Red moves from the lowest byte to the highest: packed 255, pure red, becomes 0xFF0000, and
    // packed 16711680, pure blue, becomes 255.
    return r << 16 | g << 8 | b;
}
// Inverse of dialog_colour. The shifts bind before the masks, so 0xFF8000 splits into 255, 128 and
// 0 and packs to 255 + 256 * 128 = 33023.
int packed_colour(int rgb) { return gui::WRGB(rgb >> 16 & 255, rgb >> 8 & 255, rgb & 255); }

// A changed cell of the circles grid (the same cell left and entered), by its column: a use
// box colours the row's colour cell or clears it; a colour button is unchecked again and
// the colour chosen goes into the colour cell and the work colours.
void circles_field(const gui::Win_Message& m) {
    // The row test also protects the work colours: with rows 1 to 5 the index k below stays
    // between 0 and 9.
    if (m.value1 != 1009 || m.value2 != 1009 || m.row < 1 || m.row > 5) return;
    const int r = m.row, column = m.column;
    // Columns 2 and 7 hold the use boxes, 5 and 10 the colour buttons. Edits of the d values in
    // columns 3 and 8 need no action here, as Resolution_Circles_Dialog reads them when the dialog
    // is accepted.
    if (column != 2 && column != 7 && column != 5 && column != 10) return;
    const int half = column > 5 ? 1 : 0;
    // The left half of the grid holds circles 1 to 5, the right half 6 to 10. Row 3, column 7
    // gives half 1, so k = 5 + 3 - 1 = 7 and the colour cell is in column 9.
    const std::size_t k = static_cast<std::size_t>(half * 5 + r - 1);
    const int colour_cell = half * 5 + 4;
    if (column == 2 || column == 7) {
        bool use = false;
        gui::WGridGetCellCheckBox(1009, r, column, use);
        // Clearing affects only the grid cell. The work colour is kept, so checking the box again
        // brings the same colour back.
        gui::WGridColourCell(1009, r, colour_cell, use ? dialog_colour(circle_colours[k]) : -1);
        return;
    }
    gui::WGridPutCellCheckBox(1009, r, column, false);
    int c = dialog_colour(circle_colours[k]);
    gui::WSelectColour(c);
    // When the colour choice is not confirmed, c is dropped and both the work colour and the cell
    // stay as they were.
    if (gui::WInfoDialog(gui::ExitButtonCommon) != gui::CommonOK) return;
    circle_colours[k] = packed_colour(c);
    // The cell takes the colour even if the row's use box is off. Whether the circle is kept
    // depends on that box alone.
    gui::WGridColourCell(1009, r, colour_cell, c);
}

// The comparison is exact, including case. A system name that matches none of the callers'
// literals therefore gets no ties and no free parameters.
bool is_system(const char* name) {
    return odx::ftext::adjustl(Dynamic_Cell.crystal_system) == name;
}

// The ties of the working cell in the crystal system.
void tie_working_cell() {
    // Entries 0 to 2 are the lengths and 3 to 5 the angles. The first member of a tied group wins:
    // a hexagonal cell of 5, 7, 12 becomes 5, 5, 12 with 90, 90, 120. Triclinic and unknown
    // systems pass through unchanged, and the monoclinic system leaves angle 4 free.
    auto& v = Dynamic_Cell.value;
    if (is_system("Monoclinic")) {
        v[3] = v[5] = 90.0f;
    } else if (is_system("Orthorhombic")) {
        v[3] = v[4] = v[5] = 90.0f;
    } else if (is_system("Tetragonal")) {
        v[1] = v[0];
        v[3] = v[4] = v[5] = 90.0f;
    } else if (is_system("Trigonal") || is_system("Hexagonal")) {
        v[1] = v[0];
        v[3] = v[4] = 90.0f;
        v[5] = 120.0f;
    } else if (is_system("Cubic")) {
        v[1] = v[2] = v[0];
        v[3] = v[4] = v[5] = 90.0f;
    }
}

// These tables run in parallel: position p stands for the same cell parameter in each of them, in
// the order of Dynamic_Cell.value. A reordering in one table must be repeated in the others.
constexpr int value_fields[6] = {1051, 1052, 1053, 1054, 1055, 1056};
// Field_Changed_Handler gets p by subtracting 1057 from the field number, so these identifiers
// must stay consecutive and in this order.
constexpr int trackbars[6] = {1057, 1058, 1059, 1060, 1061, 1062};
// The identifiers do not follow the parameter order: 1510 belongs to p = 2 and 1509 to p = 3. The
// handler therefore searches this table instead of subtracting a base number.
constexpr int fine_boxes[6] = {1507, 1508, 1510, 1509, 1511, 1512};
constexpr int minus_labels[6] = {1513, 1514, 1516, 1515, 1518, 1517};
constexpr int plus_labels[6] = {1524, 1523, 1522, 1521, 1520, 1519};

// Apply_Cell_Change_Fields reads the fields back into Dynamic_Cell.value. A value changed in code
// must be written out with this function first, or the old field content replaces it.
void put_value(int p) {
    gui::WDialogPutReal(value_fields[p], Dynamic_Cell.value[static_cast<std::size_t>(p)], p < 3 ? "(F12.4)" : "(F10.3)");
}

}  // namespace

void Resolution_Circles_Dialog() {
    auto& in = Visualiser_Input;
    // All ten colours are copied, also those of slots beyond Circle_Count, so a row checked for
    // the first time starts with the colour its slot holds.
    for (int k = 0; k < 10; ++k) circle_colours[static_cast<std::size_t>(k)] = Resolution_Circles[static_cast<std::size_t>(k)].colour;
    gui::WDialogLoad(103);
    gui::WDialogPutReal(1005, in.D_Min, "(f6.2)");
    for (int r = 1; r <= 5; ++r) {
        gui::WGridPutCellString(1009, r, 1, rt::format("(i2)", r));
        gui::WGridPutCellString(1009, r, 6, rt::format("(i2)", r + 5));
    }
    for (int k = 0; k < Circle_Count; ++k) {
        // Slot 7 gives half 1, row 3 and column offset 5: its use box is in column 7, its d value
        // in column 8 and its colour in column 9.
        const int half = k / 5, r = k % 5 + 1, col = half * 5;
        gui::WGridPutCellCheckBox(1009, r, col + 2, true);
        gui::WGridPutCellReal(1009, r, col + 3, Resolution_Circles[static_cast<std::size_t>(k)].d, "(f6.2)");
        gui::WGridColourCell(1009, r, col + 4, dialog_colour(Resolution_Circles[static_cast<std::size_t>(k)].colour));
    }
    const int button = modal(103, circles_field);
    gui::WDialogSelect(103);
    if (button == 1) {
        double d = in.D_Min;
        gui::WDialogGetReal(1005, d);
        // A resolution of zero or below has no sphere: the old one is kept.
        if (d > 0.0) in.D_Min = static_cast<float>(d);
        // The list is built anew from the checked rows and closes gaps: with only rows 1 and 4 in
        // use, the circles go to slots 0 and 1 and appear in rows 1 and 2 at the next opening.
        Circle_Count = 0;
        for (int half = 0; half < 2; ++half)
            for (int r = 1; r <= 5; ++r) {
                const int col = half * 5;
                bool use = false;
                gui::WGridGetCellCheckBox(1009, r, col + 2, use);
                if (!use) continue;
                // An error code left by an earlier call is fetched here, so that the test after
                // the read concerns this cell only.
                gui::WInfoError(gui::ErrorLast);
                double dk = 0.0;
                gui::WGridGetCellReal(1009, r, col + 3, dk);
                // A checked row whose d value cannot be read is left out and takes no slot.
                if (gui::WInfoError(gui::ErrorLast) != 0) continue;
                auto& slot = Resolution_Circles[static_cast<std::size_t>(Circle_Count)];
                slot.d = static_cast<float>(dk);
                // The colour comes from the work copy, not from Resolution_Circles. Slots are
                // overwritten while the list closes up, and a later row could otherwise find its
                // colour already replaced.
                slot.colour = circle_colours[static_cast<std::size_t>(half * 5 + r - 1)];
                ++Circle_Count;
            }
    }
    gui::WDialogUnload();
}

// status tells the caller what happened: -1 for a cancel, a blank text or fewer than three
// numbers, 0 for a plane that was found and 1 for a zone axis without a plane basis.
void Zone_Axis_Dialog(int& status) {
    auto& in = Visualiser_Input;
    status = -1;
    gui::WDialogLoad(105);
    const int button = modal(105);
    gui::WDialogSelect(105);
    if (button == 1) {
        std::string text;
        gui::WDialogGetString(1034, text);
        if (text.size() > 40) text.resize(40);
        if (!odx::ftext::adjustl(text).empty()) {
            Numbers n;
            numbers(text, n);
            if (n.count >= 3) {
                const Vec3i uvw{n.iv[0], n.iv[1], n.iv[2]};  // the integer parts of the numbers
                bool found = false;
                // The basis is searched for the first cell and the current D_Min, so the same axis
                // can give another result after either of them changes.
                odx::Plane_Basis_From_HKL(in.D_Min, uvw, in.Cells[0], Zone_Plane, found);
                if (found) {
                    status = 0;
                    // The value 4 makes the plane view and its legend use Zone_Plane. It is set
                    // only on success, so a failed search leaves the chosen view axis alone.
                    View_Axis = 4;
                } else {
                    status = 1;
                }
            }
        }
    }
    gui::WDialogUnload();
}

// The dialog is modeless, so this function returns while it is still open. Later edits arrive
// through Field_Changed_Handler, which stores the flags and ranges at once; no OK button is
// awaited.
void Show_Cells_Settings_Dialog() {
    gui::WDialogLoad(106);
    for (int i = 1; i <= Visualiser_Input.Cell_Count; ++i) {
        gui::WGridPutCellCheckBox(1035, 1, i, Cell_Plot_Flags[static_cast<std::size_t>(i - 1)]);
        gui::WGridPutCellCheckBox(1036, 1, i, Cell_Move_Flags[static_cast<std::size_t>(i - 1)]);
    }
    // Each cell takes two grid rows, lower limits first and upper limits second, with one column
    // for each axis. Row 4, column 3 goes to cell index 1, element 2 * 2 + 1 = 5, which is the
    // upper limit of the third index of the second cell.
    for (int c = 1; c <= 3; ++c)
        for (int r = 1; r <= 6; ++r)
            gui::WGridPutCellInteger(1046, r, c, Cell_Ranges[static_cast<std::size_t>((r + 1) / 2 - 1)][static_cast<std::size_t>(2 * (c - 1) + (r % 2 == 1 ? 0 : 1))]);
    gui::WDialogShow(gui::Modeless);
}

// Dialog 106 must be the selected one. The mapping from rows and columns to Cell_Ranges has to
// stay the same as in Show_Cells_Settings_Dialog. Rows beyond the cells in use are not read.
void Apply_Cell_Ranges() {
    gui::WInfoError(gui::ErrorLast);
    for (int c = 1; c <= 3; ++c)
        for (int r = 1; r <= 2 * Visualiser_Input.Cell_Count; ++r) {
            int v = 0;
            gui::WGridGetCellInteger(1046, r, c, v);
            // An entry that cannot be read keeps its former limit, and the loop goes on with the
            // next one.
            if (gui::WInfoError(gui::ErrorLast) != 0) continue;
            Cell_Ranges[static_cast<std::size_t>((r + 1) / 2 - 1)][static_cast<std::size_t>(2 * (c - 1) + (r % 2 == 1 ? 0 : 1))] = v;
        }
}

void Resolution_Wavelength_Dialog(int& status) {
    auto& in = Visualiser_Input;
    status = -1;
    gui::WDialogLoad(110);
    gui::WDialogPutReal(1040, in.D_Min, "(F8.4)");
    gui::WDialogPutReal(1065, in.D_Max, "(F8.4)");
    gui::WDialogPutReal(1041, in.Wavelength, "(F8.5)");
    // The old limit is kept because the test after the input must know whether the sphere has
    // grown.
    const float old = in.D_Min;
    const int button = modal(110);
    gui::WDialogSelect(110);
    if (button == 1) {
        status = 0;
        // The variables start from the current values, and both status and input change only after
        // button 1.
        double d = in.D_Min, dmax = in.D_Max, w = in.Wavelength;
        gui::WDialogGetReal(1040, d);
        gui::WDialogGetReal(1065, dmax);
        gui::WDialogGetReal(1041, w);
        // A resolution of zero or below has no sphere: the old one is kept.
        if (d > 0.0) in.D_Min = static_cast<float>(d);
        in.D_Max = static_cast<float>(dmax);
        in.Wavelength = static_cast<float>(w);
        // A smaller D_Min reaches farther into reciprocal space, so the box is opened to the new
        // radius: from 1.0 to 0.8 the limits become -1.25 and 1.25. This replaces limits set by
        // hand. With an equal or larger D_Min the box stays as it is.
        if (in.D_Min < old) {
            const float q = 1.0f / in.D_Min;
            in.Box_Limits = {-q, -q, -q, q, q, q};
        }
    }
    gui::WDialogUnload();
}

void XYZ_Limits_Dialog(int& status) {
    auto& in = Visualiser_Input;
    status = -1;
    gui::WDialogLoad(116);
    for (int r = 1; r <= 3; ++r) {
        // Box_Limits holds the three lower limits first and then the three upper ones, so row r
        // uses elements r - 1 and r + 2.
        gui::WGridPutCellReal(1063, r, 1, in.Box_Limits[static_cast<std::size_t>(r - 1)], "(F10.4)");
        gui::WGridPutCellReal(1063, r, 2, in.Box_Limits[static_cast<std::size_t>(r + 2)], "(F10.4)");
    }
    const int button = modal(116);
    gui::WDialogSelect(116);
    if (button == 1) {
        status = 0;
        bool defaults = false;
        gui::WDialogGetCheckBox(1064, defaults);
        // The default box wins over the grid, whose entries are then not read. It is the cube
        // around the resolution sphere: D_Min 0.8 gives limits of -1.25 and 1.25.
        if (defaults) {
            const float q = 1.0f / in.D_Min;
            in.Box_Limits = {-q, -q, -q, q, q, q};
        } else {
            for (int r = 1; r <= 3; ++r) {
                double lo = in.Box_Limits[static_cast<std::size_t>(r - 1)], hi = in.Box_Limits[static_cast<std::size_t>(r + 2)];
                gui::WGridGetCellReal(1063, r, 1, lo);
                gui::WGridGetCellReal(1063, r, 2, hi);
                in.Box_Limits[static_cast<std::size_t>(r - 1)] = static_cast<float>(lo);
                in.Box_Limits[static_cast<std::size_t>(r + 2)] = static_cast<float>(hi);
            }
        }
    }
    gui::WDialogUnload();
}

// Grid row i stands for plane i - 1. The title and the basis lengths and angle are for display;
// Apply_ED_Planes_Dialog reads back only the check box in column 3 and the reference angle in
// column 4.
void Show_ED_Planes_Dialog() {
    gui::WDialogLoad(112);
    for (int i = 1; i <= ED_Plane_Count; ++i) {
        const auto& p = ED_Planes[static_cast<std::size_t>(i - 1)];
        gui::WGridPutCellString(1043, i, 1, odx::ftext::adjustl(ED_Plane_Titles[static_cast<std::size_t>(i - 1)]));
        gui::WGridPutCellString(1043, i, 2, rt::format("(2F8.4,F8.2)", p.U1_Length, p.U2_Length, p.Basis_Angle));
        gui::WGridPutCellCheckBox(1043, i, 3, p.Active != 0);
        gui::WGridPutCellReal(1043, i, 4, p.Reference_Angle, "(F8.2)");
    }
    gui::WDialogShow(gui::Modeless);
}

// Dialog 112 must be selected by the caller. The grid is the source here: code that switches
// planes on or off has to set the check boxes first and then call this function.
void Apply_ED_Planes_Dialog() {
    gui::WInfoError(gui::ErrorLast);
    for (int i = 1; i <= ED_Plane_Count; ++i) {
        auto& p = ED_Planes[static_cast<std::size_t>(i - 1)];
        bool on = false;
        gui::WGridGetCellCheckBox(1043, i, 3, on);
        p.Active = on ? 1 : 0;
        // A plane that is switched off keeps its stored angle, and its angle cell is not read.
        if (!on) continue;
        double angle = p.Reference_Angle;
        gui::WGridGetCellReal(1043, i, 4, angle);
        if (gui::WInfoError(gui::ErrorLast) == 0) p.Reference_Angle = static_cast<float>(angle);
    }
    // The orientation must be renewed before the spots are generated, because it is passed to that
    // step. In the other order the spots would follow the previous orientation of the first cell.
    Update_Lattice_Orientation();
    Generate_ED_Plane_Spots(ED_Planes, ED_Plane_Count, Visualiser_Input.D_Min, Lattice_Orientation);
}

void Space_Group_Dialog(int& status) {
    auto& in = Visualiser_Input;
    // Set_SpaceGroup works directly on the shared space group, so a copy is needed to return to
    // the old group when the symbol is rejected.
    const odx::Space_Group_Type copy = in.Space_Group;
    gui::WDialogLoad(109);
    gui::WDialogPutString(1039, in.Space_Group.SPG_Symb);
    status = -1;
    const int button = modal(109);
    gui::WDialogSelect(109);
    if (button == 1) {
        // Zero means that the dialog was accepted. It is also returned when the text was blank or
        // the symbol was refused, in which case the old group remains.
        status = 0;
        std::string text;
        gui::WDialogGetString(1039, text);
        if (text.size() > 30) text.resize(30);
        if (!odx::ftext::adjustl(text).empty()) {
            // The flag is shared, so it is cleared first; an error from an earlier call would
            // otherwise reject a good symbol.
            odx::Symmetry_Error_Flag = false;
            odx::Set_SpaceGroup(text, in.Space_Group);
            if (odx::Symmetry_Error_Flag) {
                odx::Show_Error(odx::Symmetry_Error_Message);
                in.Space_Group = copy;
            }
        }
    }
    Show_Space_Group_Status(in.Space_Group);
    // Selecting the dialog again makes sure the unload acts on 109, whichever dialog is selected
    // after the status display.
    gui::WDialogSelect(109);
    gui::WDialogUnload();
}

void Cell_Parameters_Dialog(int& status) {
    auto& in = Visualiser_Input;
    gui::WDialogLoad(111);
    gui::WDialogPutString(1042, cell_text(in.Cells[0]));
    const odx::Cell_Type copy = in.Cells[0];
    if (in.Cell_Count > 1) gui::WDialogPutString(1043, cell_text(in.Cells[1]));
    if (in.Cell_Count > 2) gui::WDialogPutString(1045, cell_text(in.Cells[2]));
    status = -1;
    const int button = modal(111);
    gui::WDialogSelect(111);
    if (button == 1) {
        // Acceptance alone sets this status. A text with too few numbers or a refused cell is
        // reported to the user, yet the caller still receives 0.
        status = 0;
        bool multiple = false;
        gui::WDialogGetCheckBox(1044, multiple);
        std::string text;
        gui::WDialogGetString(1042, text);
        if (text.size() > 80) text.resize(80);
        if (!odx::ftext::adjustl(text).empty()) {
            Numbers n;
            numbers(text, n);
            // Three lengths and three angles are required, and numbers after the sixth are
            // ignored. With fewer, the first cell is not touched.
            if (n.count < 6) {
                odx::Show_Error("6 real numbers should be given for the cell parameters");
            } else {
                odx::Cell_Error_Flag = false;
                // The cell is redefined in place, so a failure has to be undone from the copy
                // taken before the dialog ran.
                odx::Define_Cell({n.v[0], n.v[1], n.v[2]}, {n.v[3], n.v[4], n.v[5]}, in.Cells[0]);
                if (odx::Cell_Error_Flag) {
                    odx::Show_Error(odx::Cell_Error_Message);
                    in.Cells[0] = copy;
                }
            }
        }
        // Without this check box the second and third cells and the cell count stay as they were.
        if (multiple) {
            const int fields[2] = {1043, 1045};
            for (int k = 0; k < 2; ++k) {
                gui::WDialogGetString(fields[k], text);
                if (!odx::ftext::adjustl(text).empty()) {
                    float v[6] = {0, 0, 0, 0, 0, 0};
                    // A text that does not yield six values is passed over without a message, and
                    // that cell keeps its parameters.
                    if (rt::read_list_from(text, v[0], v[1], v[2], v[3], v[4], v[5]).ok()) {
                        odx::Cell_Error_Flag = false;
                        odx::Define_Cell({v[0], v[1], v[2]}, {v[3], v[4], v[5]}, in.Cells[static_cast<std::size_t>(k + 1)]);
                        if (odx::Cell_Error_Flag) {
                            odx::Show_Error(odx::Cell_Error_Message);
                            in.Cells[static_cast<std::size_t>(k + 1)] = copy;
                        }
                    }
                }
                in.Cell_Count = k + 2;
            }
        }
    }
    // Orientations and the status display are renewed after a cancel too.
    Set_Cell_Orientations();
    Show_Cell_Status(in.Cells[0]);
    gui::WDialogSelect(111);
    gui::WDialogUnload();
}

void Reset_Cell_Change_Dialog() {
    auto& in = Visualiser_Input;
    for (int p = 0; p < 6; ++p) {
        const std::string& range = p < 3 ? Length_Range_Text : Angle_Range_Text;
        gui::WDialogPutString(minus_labels[p], "-" + odx::ftext::adjustl(range));
        gui::WDialogPutString(plus_labels[p], "+" + odx::ftext::adjustl(range));
        gui::WDialogPutCheckBox(fine_boxes[p], false);
        // With a divisor of 100 one trackbar step changes the parameter by one hundredth of its
        // base value.
        Dynamic_Cell.divisor[static_cast<std::size_t>(p)] = 100.0f;
        // The base value stands at the trackbar's centre: a trackbar left at the start of its
        // range would halve the parameter at its first step.
        gui::WDialogPutTrackbar(trackbars[p], 0);
    }
    Dynamic_Cell.crystal_system = in.Space_Group.CrystalSys;
    const auto& c = in.Cells[0];
    Dynamic_Cell.value = {c.lengths[0], c.lengths[1], c.lengths[2], c.angles[0], c.angles[1], c.angles[2]};
    // The base is the value that trackbar position 0 stands for, so it must be taken after the
    // values have been loaded from the first cell.
    Dynamic_Cell.base = Dynamic_Cell.value;
    for (int p = 0; p < 6; ++p) put_value(p);
}

// Dialog 115 must be selected. Trackbars and fine boxes are locked first and then opened where the
// crystal system leaves a parameter free; an unknown system returns early and leaves them locked.
void Set_Cell_Change_States() {
    auto& in = Visualiser_Input;
    gui::WDialogPutString(1050, in.Space_Group.SPG_Symb);
    Dynamic_Cell.crystal_system = in.Space_Group.CrystalSys;
    for (int p = 0; p < 6; ++p) {
        gui::WDialogFieldState(trackbars[p], gui::FieldDisabled);
        gui::WDialogFieldState(fine_boxes[p], gui::FieldReadOnly);
    }
    // The order is that of Dynamic_Cell.value. For a hexagonal cell only entries 0 and 2 are free,
    // since length 1 follows length 0 and the angles are fixed. These choices must agree with
    // tie_working_cell and with the trackbar table in Field_Changed_Handler.
    std::array<bool, 6> free{};
    if (is_system("Triclinic")) free = {true, true, true, true, true, true};
    else if (is_system("Monoclinic")) free = {true, true, true, false, true, false};
    else if (is_system("Orthorhombic")) free = {true, true, true, false, false, false};
    else if (is_system("Tetragonal") || is_system("Trigonal") || is_system("Hexagonal")) free = {true, false, true, false, false, false};
    else if (is_system("Cubic")) free = {true, false, false, false, false, false};
    else return;
    tie_working_cell();
    for (int p = 0; p < 6; ++p) {
        if (free[static_cast<std::size_t>(p)]) {
            gui::WDialogFieldState(value_fields[p], gui::FieldEnabled);
            gui::WDialogFieldState(trackbars[p], gui::FieldEnabled);
            gui::WDialogFieldState(fine_boxes[p], gui::FieldEnabled);
        } else {
            // A dependent parameter remains visible but cannot be typed over.
            gui::WDialogFieldState(value_fields[p], gui::FieldReadOnly);
        }
    }
}

void Open_Cell_Change_Dialog() {
    gui::WDialogLoad(115);
    // The reset has to come first: it loads the working values from the first cell, and
    // Set_Cell_Change_States then applies the ties to them.
    Reset_Cell_Change_Dialog();
    Set_Cell_Change_States();
    gui::WDialogShow(gui::Modeless);
}

// Takes the fields of the selected dialog 115 over into the space group and the first cell. status
// ends at 0 even when a new symbol was refused, because the work then goes on with the old group;
// message is only cleared.
void Apply_Cell_Change_Fields(int& status, std::string& message) {
    auto& in = Visualiser_Input;
    const odx::Space_Group_Type copy = in.Space_Group;
    status = -1;
    message.clear();
    std::string text;
    gui::WDialogGetString(1050, text);
    if (text.size() > 80) text.resize(80);
    // The space group is set up again only for a symbol that differs from the current one, leading
    // blanks aside.
    if (!odx::ftext::adjustl(text).empty() &&
        odx::ftext::adjustl(text) != odx::ftext::adjustl(in.Space_Group.SPG_Symb)) {
        odx::Symmetry_Error_Flag = false;
        odx::Set_SpaceGroup(odx::ftext::adjustl(text), in.Space_Group);
        if (odx::Symmetry_Error_Flag) {
            odx::Show_Error(odx::Symmetry_Error_Message);
            in.Space_Group = copy;
        }
    }
    Dynamic_Cell.crystal_system = in.Space_Group.CrystalSys;
    for (int p = 0; p < 6; ++p) {
        double v = Dynamic_Cell.value[static_cast<std::size_t>(p)];
        gui::WDialogGetReal(value_fields[p], v);
        Dynamic_Cell.value[static_cast<std::size_t>(p)] = static_cast<float>(v);
    }
    // The ties must follow the reading of the fields, as a dependent field can still show an older
    // number. In a tetragonal cell with 5.2 typed for the first length and 5.0 left in the second,
    // both lengths become 5.2.
    tie_working_cell();
    const auto& v = Dynamic_Cell.value;
    odx::Define_Cell({v[0], v[1], v[2]}, {v[3], v[4], v[5]}, in.Cells[0]);
    // This renews the bases from the new cell. The rotation on view is applied afterwards from
    // Shown_Orientation, which Draw_Cell_Axes stored at the last drawing.
    Set_Cell_Orientations();
    // The view keeps its orientation.
    for (int a = 1; a <= 3; ++a)
        Shown_Cell_Bases[0][static_cast<std::size_t>(a)] = mat_vec(Shown_Orientation, Shown_Cell_Bases[0][static_cast<std::size_t>(a)]);
    // Update_Lattice_Orientation reads Cell_Bases, so the turned axes are copied there; otherwise
    // the diffraction planes would follow another orientation than the one on view.
    Cell_Bases[0] = Shown_Cell_Bases[0];
    Show_Cell_Status(in.Cells[0]);
    status = 0;
}

void Field_Changed_Handler() {
    auto& in = Visualiser_Input;
    const auto& msg = Current_Message;
    const int field = msg.value1;
    const int dialog = msg.win;
    // Focus moving from one field to another: a change inside one field names it twice.
    if (msg.value2 != msg.value1) return;
    if (dialog == 106 && field == 1035) {
        gui::WDialogSelect(106);
        // The whole row of boxes is read again, so the handler does not need to know which cell
        // was changed.
        for (int i = 1; i <= in.Cell_Count; ++i) {
            bool on = false;
            gui::WGridGetCellCheckBox(1035, 1, i, on);
            Cell_Plot_Flags[static_cast<std::size_t>(i - 1)] = on;
        }
    } else if (dialog == 106 && field == 1036) {
        gui::WDialogSelect(106);
        for (int i = 1; i <= in.Cell_Count; ++i) {
            bool on = false;
            gui::WGridGetCellCheckBox(1036, 1, i, on);
            Cell_Move_Flags[static_cast<std::size_t>(i - 1)] = on;
        }
    } else if (dialog == 106 && field == 1046) {
        gui::WDialogSelect(106);
        Apply_Cell_Ranges();
    } else if (dialog == 112 && field == 1043) {
        gui::WDialogSelect(112);
        Apply_ED_Planes_Dialog();
    } else if (dialog == 112 && field == 1047) {
        gui::WDialogSelect(112);
        bool on = false;
        gui::WDialogGetCheckBox(1047, on);
        // The boxes 1047 and 1048 exclude each other, so switching one on clears the other.
        // Switching this one off leaves the grid as it is.
        if (on) {
            gui::WDialogPutCheckBox(1048, false);
            for (int i = 1; i <= ED_Plane_Count; ++i) gui::WGridPutCellCheckBox(1043, i, 3, true);
        }
        Apply_ED_Planes_Dialog();
    } else if (dialog == 112 && field == 1048) {
        gui::WDialogSelect(112);
        bool on = false;
        gui::WDialogGetCheckBox(1048, on);
        if (on) {
            gui::WDialogPutCheckBox(1047, false);
            // Every plane is switched off before the one numbered in field 1049 is switched on. A
            // number outside the grid's rows thus leaves no plane active.
            for (int i = 1; i <= ED_Plane_Count; ++i) gui::WGridPutCellCheckBox(1043, i, 3, false);
            int k = 1;
            gui::WDialogGetInteger(1049, k);
            if (k >= 1 && k <= Max_ED_Planes) gui::WGridPutCellCheckBox(1043, k, 3, true);  // the grid's rows
        }
        Apply_ED_Planes_Dialog();
    } else if (dialog == 115 && field == 1050) {
        gui::WDialogSelect(115);
        Set_Cell_Change_States();
        int status = 0;
        std::string message;
        Apply_Cell_Change_Fields(status, message);
    } else if (dialog == 115 && field >= 1057 && field <= 1062) {
        gui::WDialogSelect(115);
        const int p = field - 1057;
        // Row p lists the systems in which parameter p may be moved by its own trackbar; empty
        // strings only fill the rows. Cubic is absent because the next test admits it for p = 0
        // alone. A message from a tied trackbar therefore does not alter the value.
        static constexpr const char* allowed[6][6] = {
            {"Triclinic", "Monoclinic", "Orthorhombic", "Tetragonal", "Trigonal", "Hexagonal"},
            {"Triclinic", "Monoclinic", "Orthorhombic", "", "", ""},
            {"Triclinic", "Monoclinic", "Orthorhombic", "Tetragonal", "Trigonal", "Hexagonal"},
            {"Triclinic", "", "", "", "", ""},
            {"Triclinic", "Monoclinic", "", "", "", ""},
            {"Triclinic", "", "", "", "", ""}};
        const std::string system = odx::ftext::adjustl(Dynamic_Cell.crystal_system);
        bool may = system == "Cubic" && p == 0;
        for (const char* s : allowed[p])
            if (*s && system == s) may = true;
        if (may) {
            int pos = 0;
            gui::WDialogGetTrackbar(field, pos);
            auto& dc = Dynamic_Cell;
            // Position 0 gives the base itself. With base 10 and position 5 the result is 10.5 at
            // divisor 100 and 10.05 at divisor 1000.
            dc.value[static_cast<std::size_t>(p)] = (float(pos) / dc.divisor[static_cast<std::size_t>(p)] + 1.0f) * dc.base[static_cast<std::size_t>(p)];
            put_value(p);
            // Lengths tied to the first one follow at once, with field and trackbar, so that the
            // dialog shows what the cell will hold.
            if (p == 0 && (system == "Tetragonal" || system == "Trigonal" || system == "Hexagonal" || system == "Cubic")) {
                dc.value[1] = dc.value[0];
                put_value(1);
                gui::WDialogPutTrackbar(1058, pos);
                if (system == "Cubic") {
                    dc.value[2] = dc.value[0];
                    put_value(2);
                    gui::WDialogPutTrackbar(1059, pos);
                }
            }
        }
        int status = 0;
        std::string message;
        // The moved value travels through its text field, where put_value has just written it, so
        // the cell gets the number as displayed: four decimals for a length, three for an angle.
        Apply_Cell_Change_Fields(status, message);
    } else if (dialog == 115 && field >= 1507 && field <= 1512) {
        gui::WDialogSelect(115);
        int p = 0;
        for (int i = 0; i < 6; ++i)
            if (fine_boxes[i] == field) p = i;
        auto& dc = Dynamic_Cell;
        double v = dc.value[static_cast<std::size_t>(p)];
        gui::WDialogGetReal(value_fields[p], v);
        dc.value[static_cast<std::size_t>(p)] = static_cast<float>(v);
        // The present value becomes the new base and the trackbar returns to its centre, so a
        // change of divisor does not move the parameter. From base 10 at position 20 the value 12
        // is kept as the base.
        dc.base[static_cast<std::size_t>(p)] = dc.value[static_cast<std::size_t>(p)];
        gui::WDialogPutTrackbar(trackbars[p], 0);
        bool on = false;
        gui::WDialogGetCheckBox(field, on);
        const bool length = p < 3;
        if (on) {
            // One step is now 0.1 percent of a length or 0.5 percent of an angle: a base of 90
            // degrees moves by 0.45.
            dc.divisor[static_cast<std::size_t>(p)] = length ? 1000.0f : 200.0f;
            gui::WDialogPutString(minus_labels[p], length ? "-10%" : "-20%");
            gui::WDialogPutString(plus_labels[p], length ? "+10%" : "+20%");
        } else {
            dc.divisor[static_cast<std::size_t>(p)] = 100.0f;
            gui::WDialogPutString(minus_labels[p], "-100%");
            gui::WDialogPutString(plus_labels[p], "+100%");
        }
    }
    // Every field change ends with the 3-D view drawn again; in the plane view no 3-D
    // bitmap exists and the draw does nothing, the layer staying as it was drawn.
    Draw_Lattice_3D_View();
}

}  // namespace halvorn
