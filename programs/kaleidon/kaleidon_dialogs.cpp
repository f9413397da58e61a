// The dialogs of Kaleidon: space group (102), cell (105), atoms (107), bond rules (112),
// magnetic phase (110) and the display options: box (103), graphics (117), lamp (118),
// moment arrows (120). Each routine selects the dialog it needs and dialog 101 again at
// the end.
#include <cmath>

#include "gui/kit.h"
#include "gui/dialogs/kit_fields.h"
#include "gui/dialogs/kit_resources.h"
#include "kaleidon/kaleidon_window.h"
#include "kaleidon/scene.h"
#include "runtime/format.h"
#include "spacegroups/symmetry_operators.h"
#include "text/fixed_text.h"

namespace kaleidon {

namespace {

// Reads from whichever dialog is selected at the moment, as do the other small readers below, so
// the caller must call WDialogSelect first. The zero start value keeps the result defined if the
// call stores nothing.
double real_of(int field) {
    double v = 0;
    gui::WDialogGetReal(field, v);
    return v;
}
// Cuts the text to its first n characters, so "Fe3+" read with n = 2 gives "Fe". The cut comes
// before any adjustl by the caller, so leading blanks use up part of the n characters.
std::string text_of(int field, std::size_t n) {
    std::string t;
    gui::WDialogGetString(field, t);
    return t.substr(0, std::min(n, t.size()));
}
bool check_of(int field) {
    bool on = false;
    gui::WDialogGetCheckBox(field, on);
    return on;
}
bool radio_of(int field) {
    bool on = false;
    gui::WDialogGetRadioButton(field, on);
    return on;
}
int trackbar_of(int field) {
    int v = 0;
    gui::WDialogGetTrackbar(field, v);
    return v;
}
// Returns the option number and puts the option's wording in text. Callers treat the number as
// counting from 1, with 0 for no choice, and compare the wording to recognise the "-New ...-"
// entries.
int selection(int field, std::string& text) {
    int option = 0;
    gui::WDialogGetMenu(field, option, text);
    return option;
}
// The selected entry counts from 1. A value below 1, as Fill_Atom_List passes for a scene without
// atoms, fills the menu and sets no option.
void put_list(int field, const std::vector<std::string>& items, int selected) {
    gui::WDialogPutMenu(field, items);
    if (selected >= 1) gui::WDialogPutOption(field, selected);
}

// Works on the selected dialog, and the array must hold at least eight field numbers.
void colour_controls(const int* fields, bool enabled) {
    for (int i = 0; i < 8; ++i) gui::WDialogFieldState(fields[i], enabled ? gui::FieldEnabled : gui::FieldDisabled);
}
// In both arrays the last four entries are the trackbars of the colour's four components, in
// component order. The routines that show an atom or a bond rule fill the same four.
constexpr int atom_colour_controls[8] = {1121, 1122, 1123, 1104, 1124, 1125, 1126, 1105};
constexpr int bond_colour_controls[8] = {1159, 1160, 1161, 1162, 1163, 1164, 1165, 1166};

// The symbol the symmetry dialog shows for the scene's group: OK with it unchanged keeps the
// group (a group read by its operators may show a symbol the library does not build again).
std::string Shown_Group_Symbol;

// Leaves dialog 102 selected, so callers must select their own dialog again afterwards. The
// remembered symbol is cleared first and set again only for a group with a positive multiplicity.
// In the other cases it stays empty, and Dialog_Accept then cannot take a typed symbol as
// unchanged.
void fill_space_group() {
    gui::WDialogSelect(102);
    Shown_Group_Symbol.clear();
    if (!Scene_Space_Group) {
        gui::WGridRows(1012, 0);
        return;
    }
    const odx::Space_Group_Type& g = *Scene_Space_Group;
    if (g.Multip > 0) {
        gui::WGridRows(1012, g.Multip);
        // The group's own operator texts (50 characters), rebuilt from an operator that has none.
        const std::vector<std::string>& texts = g.SymopSymb.view();
        // Bounded by the operator array as well as by the multiplicity: with a multiplicity of 8
        // and 6 operators, rows 1 to 6 get text and the array is not read past its end.
        for (int i = 0; i < g.Multip && i < int(g.SymOp.size()); ++i) {
            const std::size_t k = std::size_t(i);
            gui::WGridLabelRow(1012, i + 1, rt::format("(I3)", i + 1));
            gui::WGridPutCellString(1012, i + 1, 1,
                                    odx::ftext::fit(k < texts.size() ? texts[k] : odx::Operator_To_Text(g.SymOp[k]), 50));
        }
        gui::WDialogFieldState(1012, gui::FieldDisabled);
        gui::WDialogPutRadioButton(1009);
        // A group with a blank symbol is shown by its Hall symbol instead. The text put in the
        // field is the one remembered, which is what lets OK compare the two.
        Shown_Group_Symbol = odx::ftext::adjustl(g.SPG_Symb).empty() ? g.Hall : g.SPG_Symb;
        gui::WDialogPutString(1008, Shown_Group_Symbol);
        gui::WDialogPutString(1061, g.SPG_Symb);
        gui::WDialogPutString(1057, g.Hall);
        gui::WDialogPutString(1059, g.CrystalSys);
    } else {
        gui::WDialogPutString(1008, "--Non valid--");
        for (int f : {1061, 1057, 1059}) gui::WDialogPutString(f, "-NA-");
        gui::WGridRows(1012, 1);
        gui::WGridPutCellString(1012, 1, 1, "X,Y,Z");
    }
}

// The components of the selected vector, when it is one.
void show_selected_k_vector() {
    gui::WDialogSelect(110);
    std::string text;
    const int n = selection(1113, text);
    const auto& k = Magnetic_Setting.k_vectors;
    // Entry n belongs to vector n - 1. Both the upper bound and the wording keep the final "-New k
    // vector-" entry from indexing past the vectors; for that entry the three fields keep what
    // they hold.
    if (n >= 1 && n <= int(k.size()) && odx::ftext::adjustl(text) != "-New k vector-") {
        gui::WDialogPutReal(1117, k[std::size_t(n - 1)][0]);
        gui::WDialogPutReal(1118, k[std::size_t(n - 1)][1]);
        gui::WDialogPutReal(1119, k[std::size_t(n - 1)][2]);
    }
}

}  // namespace

// The entry selected is the one numbered by the count of atoms, so any earlier choice in the menu
// is lost. The menu must be filled before Show_Selected_Atom, which reads the selection back from
// it and ends on the main dialog.
void Fill_Atom_List() {
    gui::WDialogSelect(107);
    const auto names = Atom_Names_List();
    put_list(1069, names, int(Scene_Atoms.size()));
    Show_Selected_Atom();
}

void Fill_Bond_List() {
    gui::WDialogSelect(112);
    put_list(1139, Bond_Names_List(), int(Bond_Rules.size()));
    Show_Selected_Bond();
}

// Rebuilds the menu from the stored vectors with "-New k vector-" as the last entry, and selects
// that entry. With two vectors the third entry is chosen, so an insert straight afterwards adds a
// vector. Dialog 110 stays selected on return.
void Fill_K_Vector_List() {
    gui::WDialogSelect(110);
    std::vector<std::string> items;
    const auto& k = Magnetic_Setting.k_vectors;
    // A first vector (0.5, 0, 0) becomes " 1-   0.500  0.000  0.000": two places for the number,
    // the dash, then seven places for each component.
    for (std::size_t i = 0; i < k.size(); ++i)
        items.push_back(rt::format("(I2,A,3F7.3)", int(i + 1), "- ", k[i][0], k[i][1], k[i][2]));
    items.push_back("-New k vector-");
    put_list(1113, items, int(items.size()));
    if (!k.empty()) show_selected_k_vector();
}

void Fill_Magnetic_Phase_Dialog() {
    gui::WDialogSelect(110);
    if (Magnetic_Setting.lattice) {
        // The option is the letter's place in this string, counted from 1: "P" gives 1 and "I"
        // gives 5. An unlisted letter gives 0. The separate test for an empty lattice text is
        // needed because searching for an empty string succeeds at position 0, which would select
        // P.
        const std::string letters = "PABCIRF";
        const auto p = letters.find(Magnetic_Setting.lattice->substr(0, 1));
        gui::WDialogPutOption(1110, p == std::string::npos || Magnetic_Setting.lattice->empty() ? 0 : int(p) + 1);
    }
    Fill_K_Vector_List();
}

namespace {

// The fields run in pairs, lower then upper limit, one pair for each axis. All six are read each
// time, whichever of them changed.
void apply_box() {
    gui::WDialogSelect(103);
    Set_Box_Limits(float(real_of(1015)), float(real_of(1017)), float(real_of(1019)), float(real_of(1021)),
                   float(real_of(1023)), float(real_of(1025)));
}

void apply_main_dialog() {
    gui::WDialogSelect(Main_Dialog);
    // The first ticked button wins, and with none ticked the current mode is kept.
    Mouse_Mode = radio_of(1002) ? 1 : radio_of(1003) ? 2 : radio_of(1004) ? 3 : Mouse_Mode;
    Continuous_Reading = check_of(Continuous_Check);
    if (Continuous_Reading) gui::WDialogPutString(Status_Field, "READ CONTINUOUS");
    else Show_File_Name();
}

}  // namespace

void Load_Viewer_Dialogs() {
    // Must run before the other routines here, since they select these dialogs and write to their
    // fields.
    for (int d : {102, 103, 105, 108, 106, 107, 112, 110, 111, 117, 118, 119, 120, Main_Dialog}) gui::WDialogLoad(d);
    // The axes dialog shows the glyph's origin, -0.3 of the cell on each axis.
    gui::WDialogSelect(106);
    for (int f : {1041, 1043, 1062}) gui::WDialogPutReal(f, -0.3);
    // The symmetry dialog's information fields are shown, not typed.
    gui::WDialogSelect(102);
    for (int f : {1061, 1057, 1059}) gui::WDialogFieldState(f, gui::FieldReadOnly);
    // The multiplicity is shown, not typed; the page of the displacement parameters is shown
    // but never filled or read.
    gui::WDialogSelect(109);
    gui::WDialogFieldState(1085, gui::FieldDisabled);
    gui::WDialogSelect(113);
    for (int f = 1086; f <= 1100; ++f) gui::WDialogFieldState(f, gui::FieldDisabled);
    // The bond rule's distance limits start at 0 and 2 A.
    gui::WDialogSelect(115);
    gui::WDialogPutReal(1149, 0.0);
    gui::WDialogPutReal(1150, 2.0);
    // The box dialog starts on the unit cell, 0 to 1 on each axis, until a box is read.
    gui::WDialogSelect(103);
    const int box[6] = {1015, 1017, 1019, 1021, 1023, 1025};
    // i % 2 gives 0, 1, 0, 1, 0, 1, matching the lower and upper order of the fields.
    for (int i = 0; i < 6; ++i) gui::WDialogPutReal(box[i], i % 2);
    gui::WDialogSelect(Main_Dialog);
}

// The chosen entry is read from dialog 107, while the values go to two others: label, symbol,
// position and multiplicity to 109, visibility, radius and colour to 114. Each group of writes
// therefore needs its own WDialogSelect first.
void Show_Selected_Atom() {
    gui::WDialogSelect(107);
    std::string text;
    const Atom_Values a = Get_Atom(selection(1069, text));
    gui::WDialogSelect(109);
    gui::WDialogPutString(1080, a.label);
    gui::WDialogPutString(1081, a.symbol);
    gui::WDialogPutReal(1082, a.position[0]);
    gui::WDialogPutReal(1083, a.position[1]);
    gui::WDialogPutReal(1084, a.position[2]);
    gui::WDialogPutInteger(1085, a.multiplicity);
    gui::WDialogSelect(114);
    // The box means "shown", the opposite of the stored flag. Every read of 1101 negates it again.
    gui::WDialogPutCheckBox(1101, !a.hidden);
    gui::WDialogPutReal(1103, a.radius);
    const int tracks[4] = {1124, 1125, 1126, 1105};
    // The bars hold whole hundredths and the conversion drops the rest, so a component of 0.255 is
    // shown as 25.
    for (int i = 0; i < 4; ++i) gui::WDialogPutTrackbar(tracks[i], int(a.colour[std::size_t(i)] * 100.0f));
    gui::WDialogPutRadioButton(a.default_colour ? 1107 : 1108);
    colour_controls(atom_colour_controls, !a.default_colour);
    gui::WDialogSelect(Main_Dialog);
}

void Show_Selected_Bond() {
    gui::WDialogSelect(112);
    std::string text;
    const int n = selection(1139, text);
    const Bond_Rule_Values r = Get_Bond_Rule(n);
    const Colour& c = r.colour;
    gui::WDialogSelect(115);
    // 1144 stands for a rule that matches by symbol, 1145 for one by label; Bond_Dialog_Insert
    // reads the same choice back.
    gui::WDialogPutRadioButton(r.by_symbol ? 1144 : 1145);
    gui::WDialogPutString(1168, r.first_name);
    gui::WDialogPutString(1169, r.second_name);
    gui::WDialogPutReal(1149, r.dmin);
    gui::WDialogPutReal(1150, r.dmax);
    gui::WDialogSelect(116);
    gui::WDialogPutCheckBox(1154, !r.hidden);
    gui::WDialogPutReal(1156, r.radius);
    const int tracks[4] = {1163, 1164, 1165, 1166};
    for (int i = 0; i < 4; ++i) gui::WDialogPutTrackbar(tracks[i], int(c[std::size_t(i)] * 100.0f));
    // The flag has the opposite sense to the atoms' default_colour: here true means the rule has
    // its own colour, and the colour controls are enabled for true.
    gui::WDialogPutRadioButton(r.user_colour ? 1158 : 1157);
    colour_controls(bond_colour_controls, r.user_colour);
    gui::WDialogSelect(Main_Dialog);
}

// Copies the scene's state into the dialogs. Without a cell or a box the matching fields are left
// alone, so the box dialog keeps the 0 to 1 limits set at loading.
void Fill_Dialogs_From_Scene() {
    Show_File_Name();
    fill_space_group();
    if (Scene_Cell) {
        gui::WDialogSelect(105);
        const int f[6] = {1029, 1031, 1033, 1035, 1037, 1039};
        for (int i = 0; i < 3; ++i) {
            gui::WDialogPutReal(f[i], Scene_Cell->lengths[std::size_t(i)]);
            gui::WDialogPutReal(f[i + 3], Scene_Cell->angles[std::size_t(i)]);
        }
    }
    if (Box_Limits) {
        gui::WDialogSelect(103);
        const int f[6] = {1015, 1017, 1019, 1021, 1023, 1025};
        for (int i = 0; i < 6; ++i) gui::WDialogPutReal(f[i], (*Box_Limits)[std::size_t(i)]);
    }
    Fill_Atom_List();
    Fill_Bond_List();
    Fill_Magnetic_Phase_Dialog();
    gui::WDialogSelect(117);
    gui::WDialogPutTrackbar(1171, Shape_Primitives.sphere_slices);
    gui::WDialogPutTrackbar(1175, Shininess);
    for (int i = 0; i < 3; ++i) gui::WDialogPutTrackbar(1181 + i, int(Specular_Colour[std::size_t(i)] * 100.0f));
    gui::WDialogSelect(118);
    for (int i = 0; i < 3; ++i) {
        gui::WDialogPutReal(1189 + i, Lamp_Position[std::size_t(i)]);
        gui::WDialogPutTrackbar(1196 + i, int(Lamp_Colour[std::size_t(i)] * 100.0f));
    }
    gui::WDialogSelect(120);
    gui::WDialogPutTrackbar(1203, int(100.0 * Shape_Primitives.head_radius));
    // This bar shows the complement of the shaft fraction: 0.75 appears as 25. The other two bars
    // show their values directly in hundredths.
    gui::WDialogPutTrackbar(1202, int(100.0 * (1.0 - Shape_Primitives.shaft_fraction)));
    gui::WDialogPutTrackbar(1207, int(100.0 * Shape_Primitives.shaft_radius));
    gui::WDialogSelect(Main_Dialog);
}

void Dialog_Accept(int dialog) {
    switch (dialog) {
        case 102: {
            gui::WDialogSelect(102);
            const bool by_symbol = radio_of(1009) || !radio_of(1010);
            gui::WDialogFieldState(1008, by_symbol ? gui::FieldEnabled : gui::FieldDisabled);
            gui::WDialogFieldState(1011, by_symbol ? gui::FieldDisabled : gui::FieldEnabled);
            const std::string symbol = odx::ftext::adjustl(text_of(1008, 80));
            // The comparison ignores blanks around the remembered symbol. With nothing remembered,
            // any symbol in the field counts as new.
            const bool unchanged = !Shown_Group_Symbol.empty() &&
                                   symbol == odx::ftext::trimmed(odx::ftext::adjustl(Shown_Group_Symbol));
            if (!symbol.empty() && !unchanged) {
                // The order matters: the group is set first, then each atom's orbit is generated
                // under it, and only then are the dialogs refilled. fill_space_group also
                // remembers the new symbol, so a second OK without an edit does nothing.
                Set_Scene_Space_Group(symbol);
                // The atoms' positions under the new group, for the multiplicity shown.
                for (Scene_Atom_Type& a : Scene_Atoms) Generate_Atom_Orbit(a);
                fill_space_group();
                Show_Selected_Atom();
            }
            break;
        }
        case 105: {
            gui::WDialogSelect(105);
            Set_Cell({float(real_of(1029)), float(real_of(1031)), float(real_of(1033))},
                     {float(real_of(1035)), float(real_of(1037)), float(real_of(1039))});
            break;
        }
        case 101: apply_main_dialog(); break;
        case 103: apply_box(); break;
        case 118: {
            gui::WDialogSelect(118);
            for (int i = 0; i < 3; ++i) Lamp_Position[std::size_t(i)] = float(real_of(1189 + i));
            break;
        }
        // The graphics and moment arrow dialogs need no case here, because Dialog_Field_Changed
        // applies their values as each field changes.
        default: break;
    }
    gui::WDialogSelect(Main_Dialog);
}

// Applies a change at once, without waiting for OK. Each break, including the early one for dialog
// 114, leads to the final line that selects the main dialog again.
void Dialog_Field_Changed(int dialog, int field) {
    switch (dialog) {
        case Main_Dialog: apply_main_dialog(); break;
        case 102: {
            gui::WDialogSelect(102);
            // Neither choice ticked (an empty scene) counts as by symbol, as OK takes it.
            const bool by_symbol = radio_of(1009) || !radio_of(1010);
            for (int f : {1007, 1008}) gui::WDialogFieldState(f, by_symbol ? gui::FieldEnabled : gui::FieldDisabled);
            for (int f : {1011, 1012}) gui::WDialogFieldState(f, by_symbol ? gui::FieldDisabled : gui::FieldEnabled);
            break;
        }
        case 103: apply_box(); break;
        case 107:
            if (field == 1069) Show_Selected_Atom();
            break;
        case 114: {
            // The atom being edited is known only from the menu in dialog 107, so that is read
            // before returning to 114 for the changed field.
            gui::WDialogSelect(107);
            std::string text;
            const int n = selection(1069, text);
            // With no selection, or an entry beyond the atoms, no atom is changed; the fields keep
            // their values for Atom_Dialog_Insert to read.
            if (n < 1 || n > int(Scene_Atoms.size())) break;
            gui::WDialogSelect(114);
            Atom_Changes c;
            if (field == 1101) {
                c.hidden = !check_of(1101);
                Set_Atom(n, c);
            } else if (field == 1103) {
                c.radius = float(real_of(1103));
                Set_Atom(n, c);
            } else if (field == 1124 || field == 1125 || field == 1126 || field == 1105) {
                // The colour is set as a whole, so moving one bar takes the other three components
                // from their bars too, in hundredths.
                c.colour = Colour{trackbar_of(1124) / 100.0f, trackbar_of(1125) / 100.0f, trackbar_of(1126) / 100.0f,
                                  trackbar_of(1105) / 100.0f};
                Set_Atom(n, c);
            } else if (field == 1107) {
                c.colour_from_table = true;
                Set_Atom(n, c);
                colour_controls(atom_colour_controls, false);
                // Reads the atom back so that the bars show the colour it has after the switch to
                // the table.
                Show_Selected_Atom();
            } else if (field == 1108) {
                // Only unlocks the controls; the atom's colour stays as it is until a bar is
                // moved.
                colour_controls(atom_colour_controls, true);
            }
            break;
        }
        case 110:
            if (field == 1113 && !Magnetic_Setting.k_vectors.empty()) show_selected_k_vector();
            break;
        case 112:
            if (field == 1139) Show_Selected_Bond();
            break;
        case 117:
            gui::WDialogSelect(117);
            if (field == 1171) Set_Graphic_Quality(trackbar_of(1171));
            if (field == 1175) Shininess = trackbar_of(1175);
            // The field number gives the component: 1182 is component 1, and a bar at 35 stores
            // 0.35.
            if (field >= 1181 && field <= 1183) Specular_Colour[std::size_t(field - 1181)] = trackbar_of(field) / 100.0f;
            break;
        case 118:
            gui::WDialogSelect(118);
            if (field >= 1189 && field <= 1191) Lamp_Position[std::size_t(field - 1189)] = float(real_of(field));
            if (field >= 1196 && field <= 1198) Lamp_Colour[std::size_t(field - 1196)] = trackbar_of(field) / 100.0f;
            break;
        case 120:
            gui::WDialogSelect(120);
            if (field == 1202) Set_Moment_Arrow_Length(trackbar_of(1202));
            if (field == 1203) Set_Moment_Head_Radius(trackbar_of(1203));
            if (field == 1207) Set_Moment_Shaft_Radius(trackbar_of(1207));
            break;
        default: break;
    }
    gui::WDialogSelect(Main_Dialog);
}

// The menu entry's wording decides between adding an atom and changing atom n. All fields are read
// before Fill_Atom_List, which moves the selection and overwrites them.
void Atom_Dialog_Insert() {
    gui::WDialogSelect(107);
    std::string text;
    const int n = selection(1069, text);
    gui::WDialogSelect(109);
    const std::string label = odx::ftext::adjustl(text_of(1080, 10)), symbol = text_of(1081, 2);
    const Vec3 p{float(real_of(1082)), float(real_of(1083)), float(real_of(1084))};
    gui::WDialogSelect(114);
    const float radius = float(real_of(1103));
    const bool from_table = radio_of(1107);
    if (odx::ftext::trimmed(odx::ftext::adjustl(text)) == "-New atom-") {
        New_Atom(label, symbol, p, 0.5f, radius, !check_of(1101));
    } else {
        // Visibility is not among the changes for an existing atom; ticking box 1101 has already
        // applied it through Dialog_Field_Changed.
        Atom_Changes c;
        c.label = label;
        c.symbol = symbol;
        c.position = p;
        c.radius = radius;
        c.colour_from_table = from_table;
        Set_Atom(n, c);
    }
    Fill_Atom_List();
    gui::WDialogSelect(Main_Dialog);
}

void Atom_Dialog_Delete() {
    gui::WDialogSelect(107);
    std::string text;
    const int n = selection(1069, text);
    if (n != 0) {
        Delete_Atom(n);
        // Runs after the deletion so that it works on the atoms that remain.
        Compile_Atom_Set();
    }
    Fill_Atom_List();
    gui::WDialogSelect(Main_Dialog);
}

// Acts only when "-New bond-" is selected; with an existing rule chosen, neither the rule nor the
// menu changes. The radius and visibility come from dialog 116, the names, limits and kind of
// match from 115.
void Bond_Dialog_Insert() {
    gui::WDialogSelect(112);
    std::string text;
    selection(1139, text);
    if (odx::ftext::adjustl(text) == "-New bond-") {
        gui::WDialogSelect(116);
        const float radius = float(real_of(1156));
        const bool hidden = !check_of(1154);
        gui::WDialogSelect(115);
        const std::string a = odx::ftext::adjustl(text_of(1168, 10)), b = odx::ftext::adjustl(text_of(1169, 10));
        const float dmin = float(real_of(1149)), dmax = float(real_of(1150));
        // Matching by symbol is also what results when neither button is ticked.
        if (radio_of(1145))
            New_Bond_By_Label(a, b, dmin, dmax, radius, hidden);
        else
            New_Bond_By_Symbol(a, b, dmin, dmax, radius, hidden);
        Fill_Bond_List();
    }
    gui::WDialogSelect(Main_Dialog);
}

void Bond_Dialog_Delete() {
    gui::WDialogSelect(112);
    std::string text;
    const int n = selection(1139, text);
    if (n != 0) {
        Delete_Bond_Rule(n);
        Compile_Bond_Set();
    }
    Fill_Bond_List();
    gui::WDialogSelect(Main_Dialog);
}

// Adds a vector for the "-New k vector-" entry and otherwise overwrites vector n. The refill then
// selects the new-vector entry, so a second insert adds instead of changing the same vector again.
void K_Vector_Dialog_Insert() {
    gui::WDialogSelect(110);
    std::string text;
    const int n = selection(1113, text);
    const Vec3 k{float(real_of(1117)), float(real_of(1118)), float(real_of(1119))};
    if (odx::ftext::trimmed(odx::ftext::adjustl(text)) == "-New k vector-")
        Add_K_Vector(k);
    else
        Set_K_Vector(n, k);
    Fill_K_Vector_List();
    gui::WDialogSelect(Main_Dialog);
}

void K_Vector_Dialog_Delete() {
    gui::WDialogSelect(110);
    std::string text;
    const int n = selection(1113, text);
    // The "-New k vector-" entry also has a positive number, so its wording must be tested as well
    // before deleting.
    if (n > 0 && odx::ftext::adjustl(text) != "-New k vector-") Delete_K_Vector(n);
    Fill_K_Vector_List();
    gui::WDialogSelect(Main_Dialog);
}

}  // namespace kaleidon
