/*
 * Turns one structure file into phase k of the control-file data model: the extension picks the
 * reader, and its cell, space group and atoms are copied into the phase record. The atoms of all
 * phases lie end to end in one shared array, each phase starting where the counts of the earlier
 * phases end. Phases are therefore loaded in ascending order, as a later change to an earlier
 * count would shift every offset after it. Both records are written only once the checks have
 * passed.
 */
#include "ardvell/converter/phase_loading.h"

#include <algorithm>

#include "atoms/atom_records.h"
#include "atoms/file_lines.h"
#include "atoms/structure_input.h"
#include "cell/cell_conversions.h"
#include "cell/cell_type.h"
#include "spacegroups/space_group_record.h"
#include "state/atom_records.h"
#include "state/phase_records.h"
#include "state/run_flags.h"
#include "text/fixed_text.h"
#include "text/string_utilities.h"

namespace ardvell {

namespace ftext = odx::ftext;
using namespace korvane;

namespace {

// The cell of the last structure read, kept over the run.
odx::Cell_Type Converter_Cell{};

void fail(const std::string& message) {
    Converter_Error_State.Flag = true;
    Converter_Error_State.Message = std::string(ftext::trim_right(ftext::fit(message, 180)));
}

// Mode F erases one occurrence of each digit in turn: "C12" becomes "C", but "C11" becomes "C1"
// and "O10" becomes "O0", since zero is not in the loop.
std::string label_of(const std::string& label, char mode, const std::string& kept) {
    if (mode == 'N') return label.substr(0, std::min<std::size_t>(6, label.size()));
    if (mode == 'F') {
        std::string s = label;
        for (char d = '1'; d <= '9'; ++d)
            if (const auto at = s.find(d); at != std::string::npos) s.erase(at, 1);
        s = std::string(ftext::trim_right(s));
        return s.substr(0, std::min<std::size_t>(6, s.size()));
    }
    return kept;
}

// The six anisotropic terms of a structure reader as betas: they come as U, B or beta.
odx::Six betas_of(const odx::Atom_Type& a, const odx::Cell_Type& cell) {
    // The kind is compared in lower case, and whatever is neither "u_ij" nor "beta" is converted
    // as B.
    const std::string kind = odx::Lower_Case(std::string(ftext::trim_right(a.Aniso_Kind)));
    if (kind == "u_ij") return odx::U_To_Betas(a.U, cell);
    if (kind == "beta") return a.U;
    return odx::B_To_Betas(a.U, cell);
}

}  // namespace

void Load_Phase_From_File(int k, const std::string& file_name, const std::string& label_mode) {
    Converter_Error_State = {};
    const std::string name(ftext::trim_right(file_name));
    const auto dot = name.rfind('.');
    // An empty name, such as a blank line of a list, also ends here.
    if (dot == std::string::npos) return fail("Impossible to detect the type of atoms data");
    const std::string ext = odx::Lower_Case(name.substr(dot + 1, 3));
    const char* mode = ext == "cfl" ? "cfl" : ext == "cif" ? "cif" : ext == "pcr" ? "pcr"
                       : (ext == "ins" || ext == "res") ? "shx" : nullptr;
    odx::Space_Group_Type spg;
    odx::Atom_List_Type atoms;
    if (mode) {
        odx::Structure_From_Lines(name, Converter_Cell, spg, atoms, std::string_view(mode));
        // The reader's message in its 150 characters.
        if (odx::File_Input_Error_Flag) return fail(ftext::fit(odx::File_Input_Error_Message, 150));
    }
    // With 44 atoms in each of phases 1 and 2, phase 3 starts at index 88.
    int first = 0;
    for (int p = 1; p < k; ++p) first += std::max(Phase_Records[static_cast<std::size_t>(p - 1)].Nat, 0);
    const int nat = std::max(atoms.N_Atoms, 0);
    // Tested before the first write, so a refused structure cannot run into the array's end.
    if (first + nat > NATS) return fail("Too many atoms: a control file holds at most 830 atoms of all phases");

    Phase_Record& r = Phase_Records[static_cast<std::size_t>(k - 1)];
    r.Phase_Name = ftext::fit(name, 164);
    r.Phase_Name = std::string(ftext::trim_right(r.Phase_Name));
    r.Nat = nat;
    // Only the first letter counts, in either case; an empty mode becomes a blank, which keeps the
    // labels already in the records.
    const std::string mode_text = odx::Upper_Case(label_mode.substr(0, std::min<std::size_t>(1, label_mode.size())));
    const char m = mode_text.empty() ? ' ' : mode_text[0];
    for (int j = 0; j < nat; ++j) {
        const odx::Atom_Type& a = atoms.Atoms[static_cast<std::size_t>(j)];
        Atom_Record& t = Atom_Records[static_cast<std::size_t>(first + j)];
        t.Atom = label_of(std::string(ftext::trim_right(a.Label)), m, t.Atom);
        t.Typ = std::string(ftext::trim_right(a.Chem_Symbol.substr(0, std::min<std::size_t>(2, a.Chem_Symbol.size()))));
        auto& v = t.Atom_Parameter_Table;
        v[0] = a.Coords[0];
        v[1] = a.Coords[1];
        v[2] = a.Coords[2];
        v[4] = a.Occ;
        if (ftext::trim_right(a.Thermal_Kind) == "aniso") {
            t.N_t = 2;
            const odx::Six b = betas_of(a, Converter_Cell);
            for (std::size_t i = 0; i < 6; ++i) v[12 + i] = b[i];
            // The betas carry the displacement, so the isotropic slot is zeroed.
            v[3] = 0.0f;
        } else {
            t.N_t = 0;
            // A missing or tiny Biso gets the starting value 1.0: 0.0 becomes 1.0, while 0.01
            // stays.
            v[3] = a.Biso < 0.005f ? 1.0f : a.Biso;
        }
    }
    auto& cell = r.Pattern[0].Phase_Pattern_Cell;
    for (std::size_t i = 0; i < 3; ++i) {
        cell[i] = Converter_Cell.lengths[i];
        cell[3 + i] = Converter_Cell.angles[i];
    }
    r.Space_Group_Symbol = std::string(ftext::trim_right(ftext::fit(spg.SPG_Symb, 20)));
    r.Symbol_Kind = 0;
    odx::Deallocate_Atom_List(atoms);
}

}  // namespace ardvell
