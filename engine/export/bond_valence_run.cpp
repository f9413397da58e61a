/*
 * Writes a refined phase as a keyword file, has the library read it back, and from that reading
 * produces the distance file with cell, group, atoms, distances, angles and, when switched on,
 * bond-valence sums. Going through the file means the calculation works on what was printed, so
 * values carry the rounding of their printed text. Run_Bond_Valence drives it all; write_cfl and
 * atom_line only make the input. Library failures come back in global error flags that are tested
 * after the calls. The run also changes the library's global tolerance, so each way out goes
 * through one clean-up step that restores it.
 */
#include "export/bond_valence_run.h"

#include <optional>
#include <string>

#include "atoms/atom_listing.h"
#include "atoms/file_lines.h"
#include "atoms/structure_input.h"
#include "bondvalence/bond_valence.h"
#include "cell/cell_type.h"
#include "data/observed_data.h"
#include "export/export_support.h"
#include "geometry/geometry_state.h"
#include "geometry/restraints_file.h"
#include "math/math_state.h"
#include "runtime/channels.h"
#include "runtime/format.h"
#include "spacegroups/spacegroup_listing.h"
#include "state/parameter_numbers.h"
#include "state/pattern_records.h"
#include "state/run_flags.h"
#include "state/run_log.h"
#include "state/sequential_series.h"
#include "text/findfmt.h"
#include "text/value_sigma.h"

namespace korvane {

namespace ftext = odx::ftext;
using namespace export_support;

namespace {

// Failures to read the keyword file or to open the distance file are reported on this unit, since
// in both cases there is no distance file to write to.
constexpr int Listing_Unit = 7;

// The text is trimmed so that callers alone decide the spacing between fields.
std::string vs(float v, float s) { return ftext::trimmed(odx::Value_Sigma_String(v, s)); }

// Atom line of the keyword file: "Atom", label, species and the five values with
// their su, each value field led by a blank from its column on (17, 31, 45, 59, 73).
// The species goes after the whole label (column 13), so that a six-character label
// stays one word. A value text is appended after a longer line instead of replacing it
// from its column: replacing would cut the end off the value before it (a corrupted
// number in the file read back).
std::string atom_line(const std::string& label, const std::string& species, const float* v, const float* s) {
    // With a label of up to six and a species of up to four characters this gives 5 + 6 + 1 + 4 =
    // 16 characters, so the first value needs no filling up to column 17.
    std::string line = "Atom " + ftext::pad(label, 6) + " " + ftext::pad(species, 4);
    static constexpr int columns[5] = {17, 31, 45, 59, 73};
    for (int k = 0; k < 5; ++k) {
        // For the second value a shorter line is filled to 30 characters, the blank goes to column
        // 31 and the digits start at 32. A line already longer than that is left as it is, and the
        // blank alone keeps the two numbers apart.
        if (line.size() < static_cast<std::size_t>(columns[k] - 1)) line.resize(static_cast<std::size_t>(columns[k] - 1), ' ');
        line += " " + ftext::adjustl(vs(v[k], s[k]));
    }
    return ftext::trimmed(line);
}

// The keyword file of the refined phase.
void write_cfl(const std::string& name, int ph, bool restraints) {
    const Phase_Record& r = phase(ph);
    const int u = odx::Find_Free_Unit();
    if (u < 1 || !rt::open_write(u, name, rt::Replace::at_close).ok()) return;  // the reading back reports it
    auto L = [u](std::string_view s) { rt::write_record(u, s); };
    L("!");
    L("Title  CFL-file generated from Korvane for phase: " + ftext::trimmed(r.Phase_Name));
    L("!");
    std::string cell = "Cell  ";
    for (int k = 0; k < 3; ++k) cell += " " + vs(r.Cell.lengths[k], r.Cell.lengths_sigma[k]);
    for (int k = 0; k < 3; ++k) cell += " " + vs(r.Cell.angles[k], r.Cell.angles_sigma[k]);
    L(ftext::trimmed(cell));
    L("!");
    const std::string symbol = ftext::trimmed(r.Space_Group_Symbol);
    // A blank symbol, or one containing "unknown", cannot name the group, so the symmetry
    // operators are listed one by one instead.
    if (!symbol.empty() && symbol.find("unknown") == std::string::npos) {
        L("SpGR  " + symbol);
    } else {
        const auto& g = r.Space_Group;
        // Multip beyond the texts held would read past the list.
        for (int k = 0; k < g.Multip && k < static_cast<int>(g.SymopSymb.size()); ++k)
            L("Symm  " + ftext::trimmed(g.SymopSymb[static_cast<std::size_t>(k)]));
    }
    L("!");
    if (r.Nat > 0) {
        L("!  Atom-strings in the order: Label, Species, x, y, z, Biso, Occ [,2*Spin, charge]");
        const bool bvs = ftext::trimmed(r.BVS_Switch) == "BVS";
        // Atoms of all phases lie in one list and first is the count before this phase. atom()
        // takes a number from 1, while Atom_Numbers is indexed from 0, hence the extra - 1 further
        // down.
        const int first = atom_offset(ph);
        for (int i = 1; i <= r.Nat; ++i) {
            const Atom_Record& a = atom(first + i);
            std::string species = a.Typ;
            if (bvs) {
                // Ion numbers run through the cations first and then the anions. With N_cations =
                // 3, n = 2 takes Cation_Names[1] and n = 5 takes Anion_Names[1].
                const int n = a.Spc;
                // A number outside the two name lists would read outside them: the atom then
                // keeps its own species.
                if (n >= 1 && n <= r.N_cations) species = r.Cation_Names[static_cast<std::size_t>(n - 1)];
                else if (n > r.N_cations && n - r.N_cations <= Max_Bond_Valence_Ions)
                    species = r.Anion_Names[static_cast<std::size_t>(n - r.N_cations - 1)];
            }
            float v[5], s[5];
            for (int k = 0; k < 5; ++k) {
                v[k] = a.Atom_Parameter_Table[static_cast<std::size_t>(k)];
                // The su is looked up through the parameter number of the value, not stored beside
                // it in the atom.
                s[k] = svalx(Atom_Numbers[static_cast<std::size_t>(first + i - 1)][static_cast<std::size_t>(k)]);
            }
            L(atom_line(a.Atom, species, v, s));
        }
        L("!");
    }
    L("!   Valsum instructions ");
    if (restraints) {
        L("DISTANCE ");
        L("RESTRAINTS ");
    }
    rt::write(u, "(A,2F8.4)", "DMAX ", r.Max_dst, r.Max_dst_Angles);
    rt::write(u, "(A,F8.4)", "TOL  ", r.Tolerance);
    // The file is put in place at its close, so it must be closed before Run_Bond_Valence reads it
    // by name.
    rt::flush(u);
    rt::close(u);
}

}  // namespace

// Takes a phase number counted from 1. Results go to files named after the run and the phase, and
// nothing is returned: a failure shows in the messages and in the files.
void Run_Bond_Valence(int ph) {
    const Phase_Record& r = phase(ph);
    // This setting is global to the library. Each return below must call finish() first, or later
    // calculations would go on with 0.001.
    odx::Set_Epsilon_Math(0.001f);
    const bool restraints = r.Jdi == 3;
    const std::string base = ftext::trimmed(CODFIL[0]) + "_" + std::to_string(ph);
    const std::string restraints_name = "ODX_Restraints_" + std::to_string(ph) + ".tpcr";
    const bool cif = Run_Flags.Rpa == -1 || Run_Flags.Rpa == -4 || Run_Flags.Rpa == -5;
    const bool bvs = ftext::trimmed(r.BVS_Switch) == "BVS";

    // A phase with Jbt 6 or -6 gets no file here, so the reading below takes the .cfl of that name
    // as it already stands.
    if (std::abs(r.Jbt) != 6) write_cfl(base + ".cfl", ph, restraints);

    odx::Cell_Type cell;
    odx::Space_Group_Type spg;
    odx::Atom_List_Type atoms;
    odx::File_Lines_Type lines;
    odx::Bond_Valence_Atom_List_Type bv;
    // Set once the list has been allocated, so that finish() frees it only then.
    bool bv_built = false;
    // Zero stands for "no file open" in both units, and finish() relies on it.
    int dis = 0, cif_unit = 0;
    auto finish = [&]() {
        if (dis > 0 && rt::is_open(dis)) rt::close(dis);
        if (cif_unit > 0 && rt::is_open(cif_unit)) rt::close(cif_unit);
        if (bv_built) odx::Deallocate_Bond_Valence_Atom_List(bv);
        odx::Reset_Epsilon_Math();
    };

    // Besides the cell, group and atoms, the reading hands back the text lines, which are copied
    // into the distance file further on.
    odx::Structure_From_Lines(base + ".cfl", cell, spg, atoms, "CFL", std::nullopt, nullptr, &lines);
    if (odx::File_Input_Error_Flag) {
        const std::string m = ftext::trimmed(odx::File_Input_Error_Message);
        Write_Message(m);
        rt::write(Listing_Unit, "(/,A)", " => " + m);
        rt::write(Listing_Unit, "(A,/)", " => PROGRAM VALSUM finished in error!");
        finish();
        return;
    }

    dis = odx::Find_Free_Unit();
    if (dis < 1 || !rt::open_write(dis, base + ".dis", rt::Replace::at_close).ok()) {
        rt::write(Listing_Unit, "(A)",
                  " => Error opening the file: " + base + ".dis," +
                      " probably there are two instances of the program running simultaneuously");
        rt::write(Listing_Unit, "(A)", " => No calculation of distances/angles/BVS have been performed ");
        // With the unit back at zero, finish() does not close a unit that this run failed to open.
        dis = 0;
        finish();
        return;
    }
    if (cif) {
        cif_unit = odx::Find_Free_Unit();
        // The CIF companion is optional: if it cannot be opened, the run goes on without it.
        if (cif_unit < 1 || !rt::open_write(cif_unit, base + "_dis.cif", rt::Replace::at_close).ok()) cif_unit = 0;
    }

    auto L = [dis](std::string_view s) { rt::write_record(dis, s); };
    L("");
    L("");
    L("                      ==============================");
    L("                      ====== PROGRAM VALSUM ======");
    L("                      ==============================");
    L("    ***********************************************************************");
    L("    * Distances, angles and Bond-Valence Sums from  *.cfl or *.cif files  *");
    L("    ***********************************************************************");
    L("");
    L("            (Version: December 2026 bound to Korvane)");
    L("");
    L("");
    L(" => Content of the Korvane generated CFL file: ");
    L("");
    // A count beyond the lines held would read past the list.
    for (int k = 0; k < lines.N_Lines && k < static_cast<int>(lines.Line.size()); ++k)
        L("         " + ftext::trimmed(lines.Line[static_cast<std::size_t>(k)]));
    L("");
    rt::write(dis, "(A,I9,F10.3)", " => PARVAL (Numfile/Temperature): ", Numfile + 1, Observed_Patterns[0].Tsample);
    L("");
    odx::List_Cell(cell, dis);
    odx::Write_SpaceGroup_Info(spg, dis, true);
    odx::Write_Atom_List(atoms, 0, dis);

    // Reports a bond-valence failure and returns true. It does not clean up, so the caller must
    // still call finish() and return.
    auto bv_failed = [&]() {
        if (!odx::Bond_Valence_Error_Flag) return false;
        L(ftext::trimmed(odx::Bond_Valence_Error_Message));
        L("");
        L(" => PROGRAM VALSUM finished in error!");
        return true;
    };
    if (bvs) {
        // The bond-valence set-up only sets its flag on failure: a flag left by an earlier
        // phase would report this one as failed (a failure where there is none).
        odx::Bond_Valence_Error_Flag = false;
        odx::Allocate_Bond_Valence_Atom_List(atoms, bv);
        bv_built = true;
        bv.Atoms = atoms.Atoms;
        // Occupancies of the file are in the control-file form m/M: normalised by the group.
        odx::Set_Bond_Valence_Species(bv, spg.Multip, r.Tolerance);
        if (bv_failed()) {
            finish();
            return;
        }
        // The table step comes after the species step has succeeded, as both work on the same
        // list.
        odx::Set_Bond_Valence_Table(bv);
        if (bv_failed()) {
            finish();
            return;
        }
    }

    // Asked for after the other files are open, so that the free unit found is not one of theirs.
    const int rest = odx::Find_Free_Unit();
    if (!restraints)
        odx::Write_Distances_Angles_Restraints(r.Max_dst, r.Max_dst_Angles, cell, spg, atoms);
    else if (cif && cif_unit > 0)
        odx::Write_Distances_Angles_Restraints(r.Max_dst, r.Max_dst_Angles, cell, spg, atoms, dis, rest, cif_unit,
                                               restraints_name);
    else
        odx::Write_Distances_Angles_Restraints(r.Max_dst, r.Max_dst_Angles, cell, spg, atoms, dis, rest, std::nullopt,
                                               restraints_name);
    // A geometry error is reported but does not end the run, so the bond-valence sums below are
    // still attempted.
    if (odx::Geometry_Error_Flag) {
        L("");
        L(ftext::trimmed(odx::Geometry_Error_Message));
        Write_Message(odx::Geometry_Error_Message);
    }

    if (bvs) {
        odx::Calc_BVS(bv, dis, nullptr, base);
        if (odx::Bond_Valence_Error_Flag) {
            L("");
            L(ftext::trimmed(odx::Bond_Valence_Error_Message));
        }
    }
    finish();
}

}  // namespace korvane
