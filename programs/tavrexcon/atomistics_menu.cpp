// The atomistics menu: multiplicity of a position, the current structure read from a
// keyword or CIF file and its listing.
#include <cmath>
#include <string>
#include <vector>

#include "atoms/atom_listing.h"
#include "atoms/file_lines.h"
#include "atoms/structure_input.h"
#include "cell/cell_type.h"
#include "runtime/channels.h"
#include "runtime/format.h"
#include "spacegroups/orbits.h"
#include "spacegroups/set_spacegroup.h"
#include "spacegroups/spacegroup_listing.h"
#include "spacegroups/symmetry_operators.h"
#include "tavrexcon/tavrexcon_console.h"
#include "tavrexcon/tavrexcon_menus.h"
#include "tavrexcon/tavrexcon_state.h"
#include "text/number_reading.h"

namespace tavrexcon {

namespace {

void block(std::initializer_list<const char*> lines) {
    for (const char* l : lines) put(l);
}

void Position_Multiplicity() {
    for (;;) {
        Clear_Screen();
        block({" ", "     GENERAL CRYSTALLOGRAPHY CALCULATOR ", " ", "     Space Groups Information ", " ================================", " ", " "});
        const std::string text = ask(" Space Group (HM/Hall/Num): ", 30);
        if (is_blank(text)) return;
        odx::Space_Group_Type spg;
        odx::Set_SpaceGroup(trimmed(text), spg);
        if (odx::Symmetry_Error_Flag) {
            put(trimmed(odx::Symmetry_Error_Message));
            wait();
            continue;
        }
        for (;;) {
            Clear_Screen();
            block({" ", "       GENERAL CRYSTALLOGRAPHY CALCULATOR ", " ", "     Multiplicity and Occupancy of Position ",
                   "   ===========================================", " ", " "});
            const std::string pos = ask(" Position: ", 30);
            if (is_blank(pos)) break;
            for (const char* l : {" ", "     Multiplicity and Occupancy of Position ", "   ===========================================", " "}) put_log(l);
            std::vector<float> v(4);
            std::vector<int> iv(4);
            int n = 0;
            odx::GETNUM(trimmed(pos), v, iv, n);
            if (n != 3) continue;
            const int m = odx::Site_Multiplicity({v[0], v[1], v[2]}, spg);
            const float occ = float(m) / float(spg.Multip);
            put("");
            put(rt::format("(a,i4,a,f7.4)", " Multiplicity: ", m, "     Occupancy(SHELX/Korvane) proportional to: ", occ));
            wait();
        }
    }
}

void Read_Structure_File() {
    for (;;) {
        Clear_Screen();
        block({" ", "     GENERAL CRYSTALLOGRAPHY CALCULATOR ", " ", "     Atomistic Calculations ", " ================================",
               " Reading a CFL or CIF file ...", " "});
        const std::string text = ask(" => Enter the full name of the file: ", 256);
        if (is_blank(text)) return;
        Structure_File_Name = text;
        for (const char* l : {" ", "     Atomistic Calculations ", " ================================", " Reading a CFL or CIF file ...", " "})
            put_log(l);
        const std::string name = trimmed(text);
        std::string kind;
        if (name.find(".cif") != std::string::npos) {
            kind = "CIF";
        } else if (name.find(".cfl") != std::string::npos) {
            kind = "CFL";
        } else {
            put(" => Illegal File name: " + name);
            wait();
            continue;
        }
        if (!rt::file_exists(name)) {
            put(" => File: " + name + "  does not exist!");
            wait();
            continue;
        }
        odx::Reset_File_Input_Error();
        odx::Structure_From_Lines(name, Structure_Cell, Structure_Space_Group, Structure_Atoms, kind);
        if (odx::Structure_File_Error_Flag) {
            put(trimmed(odx::Structure_File_Error_Message));
            wait();
            continue;
        }
        put(" => File: " + name + " successfully read!");
        Structure_Read = true;
        Total_Positive_Charge = Total_Negative_Charge = 0.0f;
        for (int i = 0; i < Structure_Atoms.N_Atoms && i < int(Structure_Atoms.Atoms.size()); ++i) {
            const auto& a = Structure_Atoms.Atoms[std::size_t(i)];
            if (a.Charge > 0.01f) {
                Total_Positive_Charge += float(a.Mult) * a.Charge;
            } else {
                Total_Negative_Charge += float(a.Mult) * std::fabs(a.Charge);
            }
        }
        wait();
        return;
    }
}

void Show_Structure() {
    Clear_Screen();
    block({" ", "     GENERAL CRYSTALLOGRAPHY CALCULATOR ", " ", "     Atomistic Calculations ", " ================================",
           " Showing Cell, Space Group and Atom positions ...", " "});
    if (!Structure_Read) {
        block({"", " => A CIF or CFL file must read before using this option! ", ""});
        wait();
        return;
    }
    for (const char* l : {" ", "     Atomistic Calculations ", " ================================", " Showing Cell, Space Group and Atom positions ...",
                          " ", "", " => UNIT CELL information: ", ""})
        put_log(l);
    block({"", " => UNIT CELL information: ", ""});
    odx::List_Cell(Structure_Cell, rt::screen_unit);
    odx::List_Cell(Structure_Cell, log_unit);
    wait();
    Clear_Screen();
    block({"", " => SPACE GROUP information: ", ""});
    odx::Write_SpaceGroup_Info(Structure_Space_Group, rt::screen_unit, true);
    odx::Write_SpaceGroup_Info(Structure_Space_Group, log_unit, true);
    wait();
    Clear_Screen();
    block({"", " => ATOMS information: ", ""});
    odx::Write_Atom_List(Structure_Atoms, 1, rt::screen_unit);
    odx::Write_Atom_List(Structure_Atoms, 1, log_unit);
    const std::vector<std::string> totals = {"", rt::format("(a,f12.4)", " => Total positive charge per unit cell: ", Total_Positive_Charge),
                                             rt::format("(a,f12.4)", " => Total negative charge per unit cell: ", -Total_Negative_Charge), ""};
    for (const auto& l : totals) put(l);
    for (const auto& l : totals) put_log(l);
    wait();
}

}  // namespace

void Atomistics_Menu() {
    for (;;) {
        Clear_Screen();
        block({" ", "     GENERAL CRYSTALLOGRAPHY CALCULATOR ", " ", "     Atomistic Calculations ", " ==============================", " ", " ",
               " [0] Back...", " ", " [1] Multiplicity of an atom position", " [2] Read a CFL or CIF file to load a crystal structure",
               " [3] Show current structure information",
               " [4] Calculate Ionic Dipolar moment & polarisation of a symmetrized single unit cell", " "});
        const std::string a = menu_answer();
        if (a.empty() || a == "0") return;
        if (a == "1") Position_Multiplicity();
        else if (a == "2") Read_Structure_File();
        else if (a == "3") Show_Structure();
    }
}

}  // namespace tavrexcon
