/*
 * Writes the set-up listing of one phase: heading and pattern notes, then symmetry, then the
 * starting atoms. Phase, pattern and atom numbers count from 1, and the tables are read at number
 * - 1. The atom step also fills shared state as it prints, namely Site_Mult, Occupancy_Ratio,
 * Covalent_Radius and the K_Used flags. With Run_Flags.Sym equal to 1 a second report grows on
 * Sym_Unit, where the symmetry step writes the heading under which the atom step puts its site
 * blocks, so the order in Write_Phase_Setup_Listing matters.
 */
#include "report/setup_phase_listing.h"

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "magnetic/magnetic_group_listing.h"
#include "math/math_state.h"
#include "math/profiles/axial_divergence.h"
#include "math/vector_utilities.h"
#include "report/setup_listing.h"
#include "report/setup_phase_constraints.h"
#include "report/setup_phase_notes.h"
#include "report/setup_phase_symmetry.h"
#include "report/setup_special_atoms.h"
#include "runtime/format.h"
#include "scattering/chemical_table.h"
#include "atoms/site_images.h"
#include "spacegroups/orbits.h"
#include "spacegroups/spacegroup_listing.h"
#include "spacegroups/symmetry_operators.h"
#include "spacegroups/symmetry_symbols.h"
#include "report/report_lines.h"
#include "state/setup_state.h"

namespace korvane {
namespace {

void out(std::string_view text) { rt::write(Out_Unit, "(a)", text); }

// The first three entries of the parameter table are the coordinates.
odx::Vec3 position(const Atom_Record& a) {
    return {a.Atom_Parameter_Table[0], a.Atom_Parameter_Table[1], a.Atom_Parameter_Table[2]};
}

// Text placed from column `col` (1-based) of a line.
void place(std::string& line, std::size_t col, const std::string& text) {
    // A short line is padded with blanks up to col - 1, and a longer one loses everything from col
    // onwards. Columns therefore have to be filled from left to right, and col must be at least 1
    // because col - 1 is unsigned.
    line.resize(std::max(line.size(), col - 1), ' ');
    line = line.substr(0, col - 1) + text;
}

void domain_lines(int phase) {
    const Phase_Record& r = Phase_Records[phase - 1];
    const int set = r.Domain_Set_Number;
    // The set number counts from 1; zero or a number beyond the table means there is nothing to
    // list.
    if (set < 1 || set > Max_Domain_Sets) return;
    const Magnetic_Domain_Set& d = Magnetic_Domain_Sets[static_cast<std::size_t>(set - 1)];
    Write_Out_Sum("(a,i2)", " => Magnetic Domains read for phase:", phase);
    const bool chiral = d.Two_Populations;
    if (chiral) out("    Chirality domains are included for this phase");
    for (int k = 0; k < std::min(d.Domain_Count, Max_Domains); ++k) {  // a domain count past Max_Domains would read past the domain tables
        const auto& pop = d.Population[static_cast<std::size_t>(k)];
        const auto& code = d.Code[static_cast<std::size_t>(k)];
        // With chirality domains both populations and both codes are printed; otherwise just the
        // first of each pair.
        if (chiral)
            rt::write(Out_Unit, "(a,i2,a,2f12.4,a,2f12.4)", "      Matrix of Magnetic Domain #:", k + 1,
                      " -> Populations: ", pop, "  Codes:", code);
        else
            rt::write(Out_Unit, "(a,i2,a,f12.4,a,f12.4)", "      Matrix of Magnetic Domain #:", k + 1,
                      " -> Population: ", pop[0], "  Code:", code[0]);
        for (const auto& row : d.Rotation[static_cast<std::size_t>(k)]) rt::write(Out_Unit, "(20x,3i4)", row);
    }
}

// Goes through the patterns the phase contributes to and notes where it departs from the pattern's
// own settings. Model and domain notes come before the integrated-intensity test, so they appear
// for those patterns as well.
void pattern_lines(int phase) {
    const Phase_Record& r = Phase_Records[phase - 1];
    for (int n = 1; n <= Run_Flags.NPATT; ++n) {
        const Pattern_Record& p = Pattern_Records[n - 1];
        const Phase_Pattern_Record& pp = r.Pattern[n - 1];
        if (pp.Contribution == 0) continue;
        Write_Out_Sum("(a,i3)", " =>-------> Pattern#", n);
        // The data type is named only when the phase's Jtyp differs from the pattern's Job. A Jtyp
        // outside the listed cases gets the heading line without a type.
        if (pp.Jtyp != p.Job) {
            Write_Out_Sum("(a,i2)", " => Different job for phase: ", phase);
            switch (pp.Jtyp) {
                case 0: Write_Out_Sum("(a)", "    X-ray diffraction data"); break;
                case 1: Write_Out_Sum("(a)", "    Neutron diffraction data"); break;
                case -1: Write_Out_Sum("(a)", "    Neutron T.O.F. diffraction data"); break;
                case 4: Write_Out_Sum("(a)", "    Electron diffraction data"); break;
                default: break;
            }
        }
        Write_Integrated_Intensity_Note(phase, n);
        if (r.Jbt == 0) {
            out(" => Crystal Structure Refinement");
            rt::write(Sum_Unit, "(a,i2)", " => Crystal Structure Refinement for phase:", phase);
        }
        Write_Model_Notes(phase);
        if (r.Domain_Set_Number > 0) {
            domain_lines(phase);
            if (p.Hkl == 10) Open_Magnetic_Domain_File(phase);
        }
        // Integrated intensities involve no peak profile, so the profile notes, the profile
        // function and the orientation vector are skipped for such a pattern.
        if (p.Integrated_Intensities || p.Int != 0) continue;
        Write_Profile_Matching_Notes(phase, n);
        if (pp.Npr != p.Npr && std::abs(pp.Irf) != 4 && Run_Flags.Cry != 4) {
            // The shared quadrature tables are built at most once, guarded by
            // Quadrature_Tables_Ready, and from here only for a phase whose profile function
            // differs from the pattern's.
            Write_Out_Sum("(a,i4,a,i2)", " => The ", pp.Npr, "th profile function was selected for phase no. ", phase);
            // Axial divergence of the phase's TCH function: the Gauss-Legendre rules, once.
            if ((pp.Npr == 7 || pp.Npr == 12) && !odx::Quadrature_Tables_Ready) odx::Init_Profile_Quadrature_Tables();
        }
        const auto& v = pp.Orientation_Axes[0];
        rt::write(Out_Unit, "(a,3f8.4)", " => Preferred orientation vector: ", v[0], v[1], v[2]);
    }
}

}  // namespace

void Write_SASH_Lines(const Atom_Record& a) {
    // Spc serves here as the atom's record number in SASH_Records, counted from 1. A value outside
    // 1 to NATS prints nothing.
    if (a.Spc < 1 || a.Spc > NATS) return;
    const SASH_Record& s = SASH_Records[static_cast<std::size_t>(a.Spc - 1)];
    rt::write(Out_Unit, "(a,a,a,a,i3)", "  ", "Symmetry Adapted Spherical Harmonics: ", s.Type_Word,
              "   Number of coefficients: ", s.Term_Count);
    out("  Transformation matrix to local cartesian axes: ");
    for (const auto& row : s.Orientation) rt::write(Out_Unit, "(15x,3f10.4)", row);
    const std::string word = Trimmed_Text(s.Type_Word);
    const int n = std::min(s.Term_Count, Max_SASH_Terms);  // more terms than Max_SASH_Terms would read past the term table
    std::vector<int> v;
    // The type word decides how many indices each term shows: three for ylm, two for klj. Any
    // other word gets no index line. The ylm test is case-sensitive, while klj is accepted in
    // either case.
    if (word.rfind("ylm", 0) == 0) {
        for (int i = 0; i < n; ++i) v.insert(v.end(), s.Term_Indexes[i].begin(), s.Term_Indexes[i].end());
        rt::write(Out_Unit, "(a,a,12(3i3,2x))", "  ", "Indices of ylmp (l,m,p): ", v);
    } else if (word.size() >= 3 && std::tolower(static_cast<unsigned char>(word[0])) == 'k' &&
               std::tolower(static_cast<unsigned char>(word[1])) == 'l' &&
               std::tolower(static_cast<unsigned char>(word[2])) == 'j') {
        // Only the first two of the three stored indices belong to a klj term. Two terms thus put
        // four numbers in v, which the format prints in pairs.
        for (int i = 0; i < n; ++i) v.insert(v.end(), s.Term_Indexes[i].begin(), s.Term_Indexes[i].begin() + 2);
        rt::write(Out_Unit, "(a,a,12(2i3,2x))", "  ", "Indices of Klj (l,j): ", v);
    }
}

namespace {

// Besides printing, this stores the site multiplicity and occupancy ratio of each atom for use
// outside this listing. The header lines name the columns of the rows below, so a change of format
// has to be made in both.
void nuclear_atom_lines(int phase, int first, int nat) {
    const Phase_Record& r = Phase_Records[phase - 1];
    const int big_m = r.Space_Group.Multip;
    out("");
    out(" => Initial parameters ==>");
    out(" Atom    Ntyp                  X         Y         Z         B         occ.         in  fin  Spc  Mult");
    out("                             B11       B22       B33       B12       B13       B23");
    for (int i = first; i < first + nat; ++i) {
        const Atom_Record& a = Atom_Records[static_cast<std::size_t>(i - 1)];
        // Images within the listing tolerance count once: coordinates rounded to three
        // decimals keep their special position, a split site off a mirror stays general.
        const int m = odx::Merged_Site_Multiplicity(position(a), r.Space_Group, odx::Listing_Site_Tolerance);
        // Stored before the site block is written, because Write_Atom_Site_Block prints the
        // multiplicity from this table.
        Site_Mult[static_cast<std::size_t>(i - 1)] = m;
        // Divides the occupancy by the site's share of the general multiplicity. An occupancy of
        // 0.25 on a site of 2 in a group of 8 gives 0.25 / (2 / 8) = 1, a full site. Zero
        // multiplicities give 0 instead of a division by zero.
        Occupancy_Ratio[static_cast<std::size_t>(i - 1)] =
            m > 0 && big_m > 0 ? a.Atom_Parameter_Table[4] / (static_cast<float>(m) / static_cast<float>(big_m)) : 0.0f;
        if (Run_Flags.Sym == 1) Write_Atom_Site_Block(phase, i);
        const auto& v = a.Atom_Parameter_Table;
        const auto& c = a.Atom_Code_Table;
        rt::write(Out_Unit, "(1x,a6,1x,a4,12x,5f10.5,7x,4i5)", Padded_Text(a.Atom, 6), Padded_Text(a.Typ, 4), v[0], v[1], v[2], v[3], v[4], a.In,
                  a.Fin, a.Spc, m);
        rt::write(Out_Unit, "(17x,a,5f10.5)", "Codes: ", c[0], c[1], c[2], c[3], c[4]);
        // The magnitude of N_t selects the extra rows: 2 and 5 print six betas from entries 12 to
        // 17, and 4 prints form-factor values from entries 18 to 31 in two rows of seven.
        const int nt = std::abs(a.N_t);
        if (nt == 2 || nt == 5) {
            rt::write(Out_Unit, "(17x,a,6f10.5)", "Betas: ", std::span<const float>(v.data() + 12, 6));
            rt::write(Out_Unit, "(17x,a,6f10.5)", "Codes: ", std::span<const float>(c.data() + 12, 6));
        } else if (nt == 4) {
            for (int half = 0; half < 2; ++half) {
                rt::write(Out_Unit, "(17x,a,7f10.5)", "Formf: ", std::span<const float>(v.data() + 18 + 7 * half, 7));
                rt::write(Out_Unit, "(17x,a,7f10.5)", "Codes: ", std::span<const float>(c.data() + 18 + 7 * half, 7));
            }
            if (Trimmed_Text(a.Typ) == "SASH") Write_SASH_Lines(a);
        }
    }
}

// Magnetic counterpart of nuclear_atom_lines. It stores Site_Mult too, but leaves Occupancy_Ratio
// alone and writes no site blocks.
void magnetic_atom_lines(int phase, int first, int nat) {
    Phase_Record& r = Phase_Records[phase - 1];
    const int ajbt = std::abs(r.Jbt);
    // The label names the second row of values: one text for |Jbt| = 5, blanks when Isy is -2 or
    // Hel is 2, and the Imm text otherwise.
    const std::string label = ajbt == 5 ? "P9-15->" : (r.Isy == -2 || r.Hel == 2) ? "       " : " Imm-> ";
    for (int i = first; i < first + nat; ++i) {
        const Atom_Record& a = Atom_Records[static_cast<std::size_t>(i - 1)];
        // Rounded special positions: images within the listing tolerance count once (as above).
        const int m = odx::Merged_Site_Multiplicity(position(a), r.Space_Group, odx::Listing_Site_Tolerance);
        Site_Mult[static_cast<std::size_t>(i - 1)] = m;
        const auto& v = a.Atom_Parameter_Table;
        const auto& c = a.Atom_Code_Table;
        rt::write(Out_Unit, "(1x,a6,1x,a4,3x,i4,2x,i2,1x,8f10.5)", Padded_Text(a.Atom, 6), Padded_Text(a.Typ, 4), a.Mag[0], a.Vek[0],
                  std::span<const float>(v.data(), 8));
        rt::write(Out_Unit, "(17x,a,8f10.2)", "Codes: ", std::span<const float>(c.data(), 8));
        // Entry 11 is printed last, after 12 to 14. The codes below follow the same order, so each
        // code stands under its value.
        rt::write(Out_Unit, "(17x,a7,7f10.5)", label, v[8], v[9], v[10], v[12], v[13], v[14], v[11]);
        rt::write(Out_Unit, "(17x,a,7f10.5)", "Codes: ", c[8], c[9], c[10], c[12], c[13], c[14], c[11]);
        // Marks the vector number of an atom with a nonzero Mag[0] as used by the phase. Number 0
        // is accepted, and the range test keeps the index inside the flags. Flags are only set
        // here, not cleared.
        if (a.Mag[0] != 0 && a.Vek[0] >= 0 && a.Vek[0] <= Max_K_Flags)
            Setup_Phases[static_cast<std::size_t>(phase - 1)].K_Used[static_cast<std::size_t>(a.Vek[0])] = true;
    }
}

}  // namespace

// The pattern notes come before the line that opens the phase's own data, so the counts below that
// line describe the phase and not one pattern.
void Write_Phase_Header(int phase) {
    const Phase_Record& r = Phase_Records[phase - 1];
    const std::string rule = " " + std::string(80, '-');
    out(rule);
    rt::write(Out_Unit, "(a,i2)", " => Phase  No.", phase);
    out("      " + Padded_Text(r.Phase_Name, 70));
    out(rule);
    if (r.More != 0) {
        const std::string note = Phase_Output_Note(phase);
        if (!note.empty()) Write_Out_Sum("(a,i2)", note, phase);
    }
    pattern_lines(phase);
    rt::write(Out_Unit, "(/,a,i2)", " =>-------> Data for PHASE:", phase);
    const int ajbt = std::abs(r.Jbt);
    // For |Jbt| 1 and 5 the third count is that of moment constraints; the other phases show angle
    // constraints in its place.
    if (ajbt == 1 || ajbt == 5) {
        rt::write(Out_Unit, "(a,i4)", " => Number of atoms: ", r.Nat);
        rt::write(Out_Unit, "(a,i4)", " => Number   of   distance    constraints: ", r.Dis);
        rt::write(Out_Unit, "(a,i4)", " => Number of magnetic moment constraints: ", r.Mom);
    } else {
        rt::write(Out_Unit, "(a,i4)", " => Number of atoms: ", r.Nat);
        rt::write(Out_Unit, "(a,i4)", " => Number of distance  constraints: ", r.Dis);
        rt::write(Out_Unit, "(a,i4)", " => Number of angle     constraints: ", r.Ang);
    }
}

void Write_Phase_Symmetry_Listing(int phase) {
    const Phase_Record& r = Phase_Records[phase - 1];
    Write_Phase_Symmetry_Report(phase, Out_Unit);
    // The magnitude of Jbt is tested first, so a |Jbt| = 1 phase gets the listing of its generated
    // space group even when it also has a magnetic group block.
    if (std::abs(r.Jbt) == 1) {
        const std::string dash = "  " + std::string(62, '-');
        out("");
        out(dash);
        out("  GENERATED SPACE GROUP WITH OPERATORS GIVEN IN A MAGNETIC PHASE");
        out(dash);
        out("");
        odx::Write_SpaceGroup_Info(r.Space_Group, Out_Unit, true);
    } else if (r.Magnetic_Group_Block) {
        odx::Write_Magnetic_SpaceGroup_Info(r.Magnetic_Group, Out_Unit, true);
    } else {
        odx::Write_SpaceGroup_Info(r.Space_Group, Out_Unit);
    }
    if (Run_Flags.Sym == 1) {
        const std::string dash = "            --------------------------------";
        rt::write(Sym_Unit, "(a)", "");
        rt::write(Sym_Unit, "(a)", dash);
        rt::write(Sym_Unit, "(a,i2)", "            SYMMETRY INFORMATION ON PHASE:", phase);
        rt::write(Sym_Unit, "(a)", dash);
        rt::write(Sym_Unit, "(a)", "");
        Write_Phase_Symmetry_Report(phase, Sym_Unit);
        odx::Write_SpaceGroup_Info(r.Space_Group, Sym_Unit, true);
        const std::string line = "       -------------------------------------------------";
        rt::write(Sym_Unit, "(a)", "");
        rt::write(Sym_Unit, "(a)", line);
        // This heading stays open: the blocks below it are written later, atom by atom, by
        // Write_Atom_Site_Block as nuclear_atom_lines runs.
        rt::write(Sym_Unit, "(a,i2)", "       INFORMATION ON SITE SYMMETRY OF ATOMS IN PHASE:", phase);
        rt::write(Sym_Unit, "(a)", line);
        rt::write(Sym_Unit, "(a)", "");
    }
}

// Returns false when the phase type lists no atoms, which is |Jbt| = 3, or 2 with Nat = 0. True
// means the step ran, not that a table was printed: a type without a branch below still returns
// true.
bool Write_Initial_Atoms(int phase) {
    const Phase_Record& r = Phase_Records[phase - 1];
    const int ajbt = std::abs(r.Jbt);
    if (ajbt == 3 || (ajbt == 2 && r.Nat == 0)) return false;
    const int first = First_Atom_Of_Phase(phase);
    const int nat = std::min(r.Nat, NATS - first + 1);  // Nat past the atoms left would read past the atom tables
    if (r.Jbt == 0 || ajbt == 4 || ajbt == 10 || (ajbt == 6 && (r.Jdi == 3 || r.Jdi == 4))) {
        for (int i = first; i < first + nat; ++i) {
            const Atom_Record& a = Atom_Records[static_cast<std::size_t>(i - 1)];
            // For these N_t values the element is looked up from the atom label, for the rest from
            // the type. The sign counts here, so N_t = -4 uses the type.
            const bool by_label = a.N_t == 1 || a.N_t == 4 || a.N_t == 5;
            Covalent_Radius[static_cast<std::size_t>(i - 1)] =
                odx::Element_Covalent_Radius(by_label ? Padded_Text(a.Atom, 6) : Padded_Text(a.Typ, 4));
        }
    }
    // This changes a tolerance of the math library itself, and nothing in this function puts the
    // earlier value back.
    odx::Set_Epsilon_Math(0.001f);
    // Isy = 2 sends a phase to the nuclear listing whatever its Jbt is: Jbt = 1 with Isy = 2
    // prints nuclear rows, while Jbt = 1 with Isy = 0 goes on to the magnetic ones.
    const bool other = r.Jbt != 0 && ajbt != 2 && ajbt != 6 && r.Isy != 2;
    if (!other) {
        nuclear_atom_lines(phase, first, nat);
    } else if (ajbt == 1 || ajbt == 5) {
        Write_Magnetic_Atom_Headers(phase);
        magnetic_atom_lines(phase, first, nat);
    } else if (ajbt == 4) {
        Write_Rigid_Body_Atoms(phase);
    } else if (ajbt == 10) {
        Write_Multipolar_Atoms(phase);
    } else if (ajbt == 15) {
        Write_Modulated_Atoms(phase);
    }
    // Comes after the atom table, so the vectors can be read against the atoms they refer to.
    if (ajbt == 6) Write_Symmetry_Modes(phase);
    Write_Multiple_Cell_Transformation(phase);
    return true;
}

// Writes the site symmetry and the orbit of one atom on Sym_Unit. Site_Mult must already hold this
// atom's multiplicity.
void Write_Atom_Site_Block(int phase, int atom) {
    const Phase_Record& r = Phase_Records[phase - 1];
    const odx::Space_Group_Type& g = r.Space_Group;
    const Atom_Record& a = Atom_Records[static_cast<std::size_t>(atom - 1)];
    const odx::Vec3 x = position(a);
    // The orbit and the stabilizer both start from this reduced position, so the lattice shifts
    // listed belong to it and not to the coordinates as entered.
    const odx::Vec3 xr{odx::Reduce_To_Cell(x[0]), odx::Reduce_To_Cell(x[1]), odx::Reduce_To_Cell(x[2])};
    int mult = 0;
    std::vector<odx::Vec3> orbit;
    std::vector<int> from;
    odx::Orbit_Of_Point(xr, g, mult, orbit, &from);
    int order = 0;
    std::vector<int> ops;
    std::vector<odx::Vec3> shifts;
    odx::Site_Stabilizer(xr, g, order, ops, shifts);
    const int u = Sym_Unit;
    rt::write(u, "(a)", "");
    rt::write(u, "(a,a,a,3f10.5,a,i3)", "  -> Information on Atom: ", Padded_Text(a.Atom, 6), " at position: ", xr, "  Multiplicity: ",
              Site_Mult[static_cast<std::size_t>(atom - 1)]);
    if (order >= 2) {
        rt::write(u, "(a)", "     List of symmetry operators and symmetry elements of the site point group:");
        // Entry 0 is left out, so a site of order 4 lists operators 1 to 3. An order below 2
        // leaves nothing beyond that entry, which is the general position reported in the other
        // branch.
        for (int k = 1; k < order && k < static_cast<int>(ops.size()); ++k) {
            const int op = ops[static_cast<std::size_t>(k)];
            if (op < 1 || op > static_cast<int>(g.SymOp.size())) continue;
            const odx::Vec3 t = shifts[static_cast<std::size_t>(k)];
            const odx::Symmetry_Operator_Type& s = g.SymOp[static_cast<std::size_t>(op - 1)];
            // The operator keeps its own translation beside the lattice shift: with the
            // shift alone, an element off the origin (a mirror at y = 1/4) would be listed
            // as an operator that moves the atom, and its element away from the site.
            odx::Vec3 tr{s.Tr[0] + t[0], s.Tr[1] + t[1], s.Tr[2] + t[2]};
            const std::string text = odx::Operator_To_Text(s.Rot, tr);
            std::string symbol;
            odx::Symmetry_Symbol_From_Text(text, symbol);
            std::string line = rt::format("(a,i2,a)", "     Operator ", k, ": ");
            // The prefix fills 18 columns, so the operator starts after one blank at column 20.
            // The symbol goes to column 50 and cuts off any operator text that reaches that far.
            place(line, 20, text);
            place(line, 50, Trimmed_Text(symbol));
            rt::write(u, "(a)", line);
        }
        if (Run_Flags.Aut) {
            rt::write(u, "(a,3f10.4)", "     Codes for atom coordinates  (Automatic Constraints):",
                      std::span<const float>(a.Atom_Code_Table.data(), 3));
            rt::write(u, "(a,6f10.4)", "     Codes for anisotropic betas (Automatic Constraints):",
                      std::span<const float>(a.Atom_Code_Table.data() + 12, 6));
        }
    } else {
        rt::write(u, "(a)", "     The above atom is in a general position (no constraints in atom positions)");
    }
    rt::write(u, "(a)", "");
    rt::write(u, "(a,a)", "     --> Complete orbit of the atom: ", Padded_Text(a.Atom, 6));
    rt::write(u, "(a)", "");
    // This count comes from Orbit_Of_Point, while the heading shows Site_Mult, found with the
    // listing tolerance, so the two need not agree for rounded coordinates.
    for (int j = 0; j < mult && j < static_cast<int>(orbit.size()); ++j) {
        std::string line = "         " + Trimmed_Text(a.Atom) + rt::format("(a,i3,a)", "(", j + 1, ")");
        place(line, 20, rt::format("(3f9.5)", orbit[static_cast<std::size_t>(j)]));
        // Operator numbers count from 1. With 0, used when no number is held for the point, the
        // line shows the position alone.
        const int op = j < static_cast<int>(from.size()) ? from[static_cast<std::size_t>(j)] : 0;
        std::string text;
        if (op >= 1 && op <= static_cast<int>(g.SymOp.size()))
            text = odx::Operator_To_Text(g.SymOp[static_cast<std::size_t>(op - 1)]);
        rt::write(u, "(a)", line + "    " + Trimmed_Text(text));
    }
}

// The result of Write_Initial_Atoms is ignored, since a phase without an atom table is a normal
// case here.
void Write_Phase_Setup_Listing(int phase) {
    Write_Phase_Header(phase);
    Write_Phase_Symmetry_Listing(phase);
    Write_Initial_Atoms(phase);
}

}  // namespace korvane
