/*
 * Turns the crystal structure held in the run's global records into text inputs for other
 * programs: a SHELX instruction file, a DENSMAP template, a structure-drawing file, and Superflip
 * and EDMA inputs. A writer opens its run file by kind, gives up if that raised Engine_Error_Flag,
 * then writes records to a fixed unit number and closes it. Four writers describe phase 1 and take
 * a pattern number p; Write_Sch_File takes a phase number instead. Both numbers count from 1, so 0
 * would index before the first record. Lattice_Centring_Vectors fills the shared
 * Current_Lattice_Centring, so it has to run for the right symbol before that object is read.
 */
#include "export/map_inputs.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <string_view>
#include <vector>

#include "atoms/site_images.h"
#include "data/integrated_intensity_file.h"
#include "cell/cell_conversions.h"
#include "files/run_files.h"
#include "runtime/channels.h"
#include "runtime/format.h"
#include "spacegroups/lattice_centring.h"
#include "state/atom_records.h"
#include "state/pattern_records.h"
#include "state/phase_records.h"
#include "state/run_flags.h"
#include "state/run_log.h"
#include "state/setup_state.h"
#include "structure_factors/species_table.h"
#include "text/fixed_text.h"

namespace korvane {

namespace ftext = odx::ftext;

namespace {

// Shared by the SHELX and DENSMAP writers, which both open kind 17. Open_Run_File is not told the
// unit, so this number has to match the one that kind is opened on.
constexpr int unit = 21;
// Converts an isotropic B to the U that SHELX reads: U = B / (8 pi^2), so B = 0.79 gives U = 0.01.
constexpr float Eight_Pi2 = 78.95683f;

// The title, without a leading "COMM".
std::string title_text() {
    // The prefix test runs before the blanks are trimmed, so "COMM" is removed only when it starts
    // in the first column: "COMM LaB6 run" becomes "LaB6 run".
    std::string t = ftext::fit(Run_Flags.Title, Title_Length);
    if (t.compare(0, 4, "COMM") == 0) t = t.substr(4);
    return ftext::trimmed(t);
}

// Returns false after handing the engine's message to Stop_Warning. The caller must then return at
// once, because its unit cannot be counted on to be open.
bool open_or_stop(int kind, int p) {
    Open_Run_File(kind, p, 0);
    if (Engine_Error_Flag) {
        Stop_Warning(ftext::fit(Engine_Error_Text, 132), 1);
        return false;
    }
    return true;
}

// Columns of the atom table used in these writers: 0-2 are x, y, z, 3 is the isotropic B, 4 the
// occupancy, and 12-17 the anisotropic betas.
odx::Vec3 position(const Atom_Record& a) {
    return {a.Atom_Parameter_Table[0], a.Atom_Parameter_Table[1], a.Atom_Parameter_Table[2]};
}

}  // namespace

// Phase 1 comes first in Atom_Records, so atom i is simply entry i - 1 here; a later phase would
// need the offset that Write_Sch_File computes.
void Write_SHELX_Ins(int p) {
    if (!open_or_stop(17, 0)) return;
    const Phase_Record& ph = Phase_Records[0];
    const Pattern_Record& pr = Pattern_Records[static_cast<std::size_t>(p - 1)];
    const odx::Cell_Type& cell = ph.Cell;

    rt::write(unit, "(A,A)", "TITL ", title_text());
    // Integrated intensities: the wavelength of the pattern's data set (the phase's own in a
    // simulation, which reads no data set).
    const float set_lambda = Intensity_Summaries[0][static_cast<std::size_t>(p - 1)].Lambda;
    // A data-set Lambda of zero or below counts as not set and falls back to SX_Wavelength.
    // Patterns that do not hold integrated intensities use their own Lambda1.
    const float lambda = std::abs(ph.Pattern[static_cast<std::size_t>(p - 1)].Irf) == 4 || Run_Flags.Cry == 4
                             ? (set_lambda > 0.0f ? set_lambda : SX_Wavelength(1, p))
                             : pr.Lambda1;
    rt::write(unit, "(A,F8.4,6F10.4)", "CELL ", lambda, cell.lengths[0], cell.lengths[1], cell.lengths[2],
              cell.angles[0], cell.angles[1], cell.angles[2]);
    // These are fixed values, not results of the refinement: one formula unit, errors of 0.001 on
    // the lengths and 0 on the angles.
    rt::write(unit, "(A,I4,6F10.4)", "ZERR ", 1, 0.001f, 0.001f, 0.001f, 0.0f, 0.0f, 0.0f);

    // lc below is a reference to the shared result, not a copy. It is read again for Num_Lattice
    // in the cell-content sum, so no call for another symbol may come in between.
    odx::Lattice_Centring_Vectors(ph.Space_Group_Symbol);
    const odx::Lattice_Centring_Set& lc = odx::Current_Lattice_Centring;
    static constexpr std::string_view letters = "PABCIRF";
    // SHELX lattice numbers, parallel to letters: 'C' stands at position 3 and gives 7, 'I' at
    // position 4 gives 2. The two tables must be changed together. An unknown letter is written as
    // primitive, 1.
    static constexpr std::array<int, 7> codes{1, 5, 6, 7, 2, 3, 4};
    const auto li = letters.find(lc.Lattice_Letter.empty() ? 'P' : lc.Lattice_Letter[0]);  // an empty lattice letter has no [0] to read
    int latt = li == std::string_view::npos ? 1 : codes[li];
    // SHELX reads a negative number as a structure without a centre of symmetry, so a C lattice
    // with Cen = 1 is written as -7.
    if (ph.Cen == 1) latt = -latt;
    rt::write(unit, "(A,I3)", "LATT ", latt);

    const odx::Space_Group_Type& g = ph.Space_Group;
    // Starts at the second operator because SHELX takes x,y,z as implied. The loop runs to Nsym
    // rather than Multip since the LATT record already carries the centring and the inversion.
    for (int k = 2; k <= ph.Nsym && k <= static_cast<int>(g.SymopSymb.size()); ++k)
        rt::write(unit, "(A,A)", "SYMM ", ftext::pad(g.SymopSymb[static_cast<std::size_t>(k - 1)], 50));

    const auto& index = Atom_Species_Index[static_cast<std::size_t>(p - 1)];
    const Species_Table& tab = Chemical_Species_Tables[static_cast<std::size_t>(p - 1)];
    std::array<float, N_SPE> units{};
    std::string sfac = "SFAC";
    int ns = 0;
    for (int i = 1; i <= ph.Nat; ++i) {
        const int s = std::abs(index[static_cast<std::size_t>(i - 1)][0]);
        // An atom without a species in the pattern (0) has no unit count to add to: it
        // would write outside the table of 16.
        if (s < 1 || s > N_SPE) continue;
        const Atom_Record& a = Atom_Records[static_cast<std::size_t>(i - 1)];
        // Adds the atom's contribution to the whole cell: occupancy times inversion, centring and
        // symmetry operators. With occupancy 0.5, Cen 2, Num_Lattice 2 and Nsym 4 the atom adds
        // 0.5 * 2 * 2 * 4 = 8.
        units[static_cast<std::size_t>(s - 1)] +=
            a.Atom_Parameter_Table[4] * static_cast<float>(ph.Cen) * static_cast<float>(lc.Num_Lattice) *
            static_cast<float>(ph.Nsym);
        bool seen = false;
        // Looks back over the earlier atoms so that a species shared by several atoms enters SFAC
        // once. The sign of the index entry is dropped on both sides of the comparison.
        for (int j = 1; j < i; ++j) seen = seen || std::abs(index[static_cast<std::size_t>(j - 1)][0]) == s;
        if (!seen) {
            sfac = ftext::cat({ftext::trim_right(sfac), "  ", ftext::pad(tab.Species[static_cast<std::size_t>(s - 1)].Symbol, 4)});
            ++ns;
        }
    }
    rt::write_record(unit, ftext::trim_right(sfac));
    std::vector<int> unit_counts;
    for (int s = 0; s < std::min(ns, N_SPE); ++s) unit_counts.push_back(static_cast<int>(units[static_cast<std::size_t>(s)]));  // more species than N_SPE would read past units
    rt::write(unit, "(A,16I4)", "UNIT ", unit_counts);

    for (const char* line :
         {"OMIT  ", "L.S.  3 ", "WGHT  0.000 ", "FMAP  2  -3  28  60  0 ", "GRID -2  -2  -2   2   2   2", "FVAR  1.0"})
        rt::write_record(unit, line);

    if (ph.Nat >= 1) {
        const float occ1 = Atom_Records[0].Atom_Parameter_Table[4];
        // Rescales the occupancies so that the first site gets its multiplicity over the general
        // one. With Site_Mult 4, Multip 8 and a stored occupancy of 1.0, f is 0.5; a second atom
        // stored as 2.0 then becomes 1.0.
        const float multip = static_cast<float>(g.Multip);
        // An empty first site or a group without operators leaves the occupancies as read.
        const float f = occ1 != 0.0f && multip != 0.0f ? static_cast<float>(Site_Mult[0]) / (multip * occ1) : 1.0f;
        for (int i = 1; i <= ph.Nat; ++i) {
            const Atom_Record& a = Atom_Records[static_cast<std::size_t>(i - 1)];
            const int s = std::abs(index[static_cast<std::size_t>(i - 1)][0]);
            const auto& t = a.Atom_Parameter_Table;
            // SHELX holds a parameter fixed when 10 is added to it, so an occupancy of 0.5 is
            // written as 10.5 and is not refined.
            const float sof = t[4] * f + 10.0f;
            const std::string label = ftext::pad(a.Atom, 6);
            // Anisotropic atoms take two lines. The first fills 10 columns for label and species,
            // 66 for six numbers and 3 for the mark, 79 in all, so widening a field would push it
            // towards the 80-column limit.
            if (a.N_t == 2 && std::abs(ph.Jbt) != 4) {
                // beta11 ... beta23 are columns 13-18 of the atom.
                const odx::Six u = odx::Betas_To_U({t[12], t[13], t[14], t[15], t[16], t[17]}, cell);
                // SHELX reads 80 columns: the continuation mark must stand within them.
                rt::write(unit, "(A,1X,I2,1X,6F11.5,A)", label, s, t[0], t[1], t[2], sof, u[0], u[1], " = ");
                // A SHELX continuation line must begin with a blank. SHELX wants U33, U23, U13,
                // U12 here, while u holds 11, 22, 33, 12, 13, 23, hence the indices 2, 5, 4, 3.
                rt::write(unit, "(A,4F12.5)", std::string(10, ' '), u[2], u[5], u[4], u[3]);
            } else {
                rt::write(unit, "(A,1X,I2,1X,5F12.5)", label, s, t[0], t[1], t[2], sof, t[3] / Eight_Pi2);
            }
        }
    }
    // The reflection file is the last instruction: SHELX reads no atom after it.
    rt::write_record(unit, "HKLF 3");
    rt::write_record(unit, "END  ");
    rt::close(unit);
}

// Works in two passes: the occupancies are first converted and normalised in o, then the template
// is written. The atom table itself is left unchanged.
void Write_Density_Map_Template(int p) {
    if (!open_or_stop(17, p)) return;
    const Phase_Record& ph = Phase_Records[0];
    const Pattern_Record& pr = Pattern_Records[static_cast<std::size_t>(p - 1)];
    const odx::Cell_Type& cell = ph.Cell;
    const odx::Space_Group_Type& g = ph.Space_Group;

    // The lower bound of 0 matters because a negative Nat cast to size_t would ask for an enormous
    // vector.
    std::vector<float> o(static_cast<std::size_t>(std::max(ph.Nat, 0)));
    // Turns each stored occupancy into the filled fraction of its site: 0.25 on a site with m = 4
    // in a group with Multip 8 gives 0.25 / (4 / 8) = 0.5. The casts to float keep 4 / 8 from
    // becoming 0.
    for (int i = 1; i <= ph.Nat; ++i) {
        const Atom_Record& a = Atom_Records[static_cast<std::size_t>(i - 1)];
        // A special position given rounded (0.33333 for 1/3) has images a few 1e-5 apart:
        // counted as distinct they would multiply the site and divide its occupancy.
        const int m = odx::Merged_Site_Multiplicity(position(a), g);
        // (A site without images, m = 0, would divide by zero: its occupancy is written 0.)
        o[static_cast<std::size_t>(i - 1)] =
            m > 0 ? a.Atom_Parameter_Table[4] / (static_cast<float>(m) / static_cast<float>(g.Multip)) : 0.0f;
    }
    if (ph.Nat >= 1) {
        // The first site is the reference that counts as full. If the second atom lies on the same
        // position the two share that site, so their sum is used: 0.3 and 0.2 give r = 0.5 and are
        // written as 0.6 and 0.4.
        float r = o[0];
        if (ph.Nat >= 2) {
            const odx::Vec3 x1 = position(Atom_Records[0]), x2 = position(Atom_Records[1]);
            if (std::fabs(x1[0] - x2[0]) + std::fabs(x1[1] - x2[1]) + std::fabs(x1[2] - x2[2]) < 0.001f) r += o[1];
        }
        // An empty reference site leaves the occupancies as they are.
        if (r != 0.0f)
            for (float& v : o) v /= r;
    }

    auto line = [](std::string_view s) { rt::write_record(unit, s); };
    line("  ! Template file to be used with the program DENSMAP");
    line("  ! Title of the job");
    // The closing "/" in this and the following formats ends an extra record, which leaves a blank
    // line between the blocks.
    rt::write(unit, "(A,2X,A,/)", "Titl", title_text());
    line("  ! Cell parameters");
    rt::write(unit, "(A,2X,6F10.4,/)", "Cell", cell.lengths[0], cell.lengths[1], cell.lengths[2], cell.angles[0],
              cell.angles[1], cell.angles[2]);
    if (ph.Nat > 0) {
        line("  ! Atoms in the asymmetric unit ");
        for (int i = 1; i <= ph.Nat; ++i) {
            const Atom_Record& a = Atom_Records[static_cast<std::size_t>(i - 1)];
            rt::write(unit, "(A,A,4F10.5)", "Atom  ", ftext::pad(a.Atom, 6), a.Atom_Parameter_Table[0],
                      a.Atom_Parameter_Table[1], a.Atom_Parameter_Table[2], o[static_cast<std::size_t>(i - 1)]);
        }
    }
    rt::write(unit, "(/,A)", "  ! Space group symbol");
    rt::write(unit, "(A,A,/)", "Spgr ", ftext::pad(ph.Space_Group_Symbol, 20));
    line("  ! Type of Fourier synthesis ");
    // Jbt is tested first, so a phase with Jbt = 2 gets the Patterson line whatever the sign of
    // Fou. Otherwise a negative Fou selects a difference map.
    rt::write(unit, "(A,/)", ph.Jbt == 2 ? "Fourier Patt FOSQ" : pr.Fou < 0 ? "Fourier Diff " : "Fourier Fobs ");
    line("  ! Name of the Fourier-reflection file");
    const std::string code = ftext::trimmed(CODFIL[0]);
    // For code "lab6" and pattern 2 of several this gives "lab6_2.fou"; with a single pattern it
    // is "lab6.fou". Write_Superflip_Input builds the same name, so the two must be changed
    // together.
    const std::string fou = Run_Flags.NPATT == 1 ? code + ".fou" : code + "_" + std::to_string(p) + ".fou";
    rt::write(unit, "(A,A,/)", "File  fou ", fou);
    line("  ! Format of the Fourier-reflection file");
    // The column list has to match the layout of the reflection file, which Fou selects. Other
    // values of Fou write no Form line, and the heading above then stands alone.
    if (pr.Fou == 3)
        rt::write(unit, "(A,/)", "Form    h k l   A  B  fo ");
    else if (pr.Fou == 4)
        rt::write(unit, "(A,/)", "Form    h k l fo fc phase");
    line("  ! List distances");
    rt::write(unit, "(A,/)", "List   dist  0.6  2.6");
    line("  ! Standard output binary file");
    rt::write(unit, "(A,/)", "File   bin");
    line("  ! Peak search ");
    // Asks for at least 5 peaks: 3 atoms give 5, and 12 atoms give 12.
    rt::write(unit, "(A,I3,/)", "Scan ", std::max(ph.Nat, 5));
    line("  ! End of file");
    line("End ");
    rt::close(unit);
}

}  // namespace korvane

namespace korvane {

// Jvi of the phase selects one of two layouts, 1 or 2. With another value the file is opened and
// closed without a record.
void Write_Sch_File(int phase) {
    Open_Run_File(15, 1, phase);
    if (Engine_Error_Flag) {
        Stop_Warning(ftext::fit(Engine_Error_Text, 132), 1);
        return;
    }
    constexpr int sch = 18;
    const Phase_Record& r = Phase_Records[static_cast<std::size_t>(phase - 1)];
    int base = 0;
    // Atom_Records holds the atoms of the phases one after another, so the atoms of the earlier
    // phases are skipped. If phases 1 and 2 have 3 and 5 atoms, base is 8 for phase 3 and atom(1)
    // is Atom_Records[8].
    for (int k = 1; k < phase; ++k) base += Phase_Records[static_cast<std::size_t>(k - 1)].Nat;
    const odx::Cell_Type& cell = r.Cell;
    const std::string name = ftext::pad(r.Phase_Name, 70);
    const std::string symbol = ftext::pad(r.Space_Group_Symbol, 20);
    odx::Lattice_Centring_Vectors(r.Space_Group_Symbol);
    const odx::Lattice_Centring_Set& lc = odx::Current_Lattice_Centring;
    // substr(0, 1) on an empty string gives an empty string rather than an error, so no test is
    // needed here.
    const std::string letter = lc.Lattice_Letter.substr(0, 1);
    auto line = [](std::string_view s) { rt::write_record(sch, s); };
    auto atom = [&](int i) -> const Atom_Record& { return Atom_Records[static_cast<std::size_t>(base + i - 1)]; };

    if (r.Jvi == 1) {
        rt::write(sch, "(A,A70)", "TITL ", name);
        rt::write(sch, "(A,A20)", "Remark: ", symbol);
        rt::write(sch, "(A,6F10.4)", "CELL ", cell.lengths[0], cell.lengths[1], cell.lengths[2], cell.angles[0],
                  cell.angles[1], cell.angles[2]);
        if (r.Nat <= 0) line("");
        for (int i = 1; i <= r.Nat; ++i) {
            const auto& t = atom(i).Atom_Parameter_Table;
            rt::write(sch, "(A,1X,A,1X,3F10.5)", "ATOM", ftext::pad(atom(i).Atom, 6), t[0], t[1], t[2]);
        }
        const auto& ops = r.Space_Group.SymOp;
        // Nsym beyond the operators held would read past the list.
        for (int s = 0; s < std::min<int>(r.Nsym, static_cast<int>(ops.size())); ++s) {
            const auto& op = ops[static_cast<std::size_t>(s)];
            // For each of the three rows the translation comes first, then the three rotation
            // elements.
            rt::write(sch, "(A,3(F12.6,3I4))", "SYMM ", op.Tr[0], op.Rot[0][0], op.Rot[0][1], op.Rot[0][2], op.Tr[1],
                      op.Rot[1][0], op.Rot[1][1], op.Rot[1][2], op.Tr[2], op.Rot[2][0], op.Rot[2][1], op.Rot[2][2]);
        }
        // Inversion through the middle of the cell, which equals -X,-Y,-Z plus one whole cell
        // along each axis. It is written separately because the loop above stops at Nsym.
        if (r.Cen == 2) line("DUPL  1-X,1-Y,1-Z");
        // One line for each centring translation besides the identity: F, with 4 lattice points,
        // needs three, and R, with 3, needs two. A letter not in the table writes none.
        if (lc.Num_Lattice != 1) {
            const char l = letter.empty() ? ' ' : letter[0];  // an empty letter has no [0] to read
            const std::vector<std::string_view> dupl =
                l == 'A'   ? std::vector<std::string_view>{"X, 1/2+Y, 1/2+Z    "}
                : l == 'B' ? std::vector<std::string_view>{"1/2+X, Y, 1/2+Z    "}
                : l == 'C' ? std::vector<std::string_view>{"1/2+X, 1/2+Y, Z    "}
                : l == 'I' ? std::vector<std::string_view>{"1/2+X, 1/2+Y, 1/2+Z"}
                : l == 'R' ? std::vector<std::string_view>{"1/3+X, 2/3+Y, 2/3+Z", "2/3+X, 1/3+Y, 1/3+Z"}
                : l == 'F' ? std::vector<std::string_view>{"X, 1/2+Y, 1/2+Z    ", "1/2+X, Y, 1/2+Z    ",
                                                           "1/2+X, 1/2+Y, Z    "}
                           : std::vector<std::string_view>{};
            for (auto d : dupl) line(ftext::cat({"DUPL ", d}));
        }
        line("BOX    0.05  0.05  0.05");
        line("ADD");
        line("END");
    } else if (r.Jvi == 2) {
        rt::write(sch, "(A,A70,3X,A)", "TITL ", name, letter);
        rt::write(sch, "(A,6F10.4)", "CELL ", cell.lengths[0], cell.lengths[1], cell.lengths[2], cell.angles[0],
                  cell.angles[1], cell.angles[2]);
        rt::write(sch, "(A,A20)", "SPGR ", symbol);
        // This block is fixed text and is not derived from the phase; the bond, polyhedron and
        // radius values are starting points for the user to edit.
        for (const char* s : {"FORM 4", "VIEW 1 0 0", "XYZR  -0.2 1.2 -0.2 1.2 -0.20 1.20", "OCTA 90 10 2.1 0.1",
                              "TETR 109 10 1.7 0.36", "SHAD -1 ", "BZRR 3.25 !Put here the correct information",
                              "PARA 1 1 1 1 1 1 1 3.3", "END"})
            line(s);
        for (int i = 1; i <= r.Nat; ++i) {
            const std::string c = ftext::pad(atom(i).Atom, 6);
            std::string sym, num;
            // Splits a label into symbol and number: "O12" gives "O" and "12", "Fe1" gives "Fe"
            // and "1", and "Fe" without a digit gets " 1". Symbol and number together take four
            // characters in each branch, so the coordinates stay in the same columns. The padding
            // to 6 makes c[1] and c[2] exist for short labels.
            if (ftext::is_digit(c[1])) {
                sym = c.substr(0, 1);
                num = c.substr(1, 3);
            } else if (ftext::is_digit(c[2])) {
                sym = c.substr(0, 2);
                num = c.substr(2, 2);
            } else {
                sym = c.substr(0, 2);
                num = " 1";
            }
            const auto& t = atom(i).Atom_Parameter_Table;
            rt::write(sch, "(A,1X,A,3F10.5)", sym, num, t[0], t[1], t[2]);
        }
    }
    rt::close(sch);
}

}  // namespace korvane

namespace korvane {

namespace {

// Cell content of phase 1 from the species of pattern p: "  Fe4  O6".
std::string composition_text(int p) {
    const Phase_Record& ph = Phase_Records[0];
    odx::Lattice_Centring_Vectors(ph.Space_Group_Symbol);
    // Num_Lattice is copied, so later calls that refill the shared centring do not alter nc.
    const int nc = odx::Current_Lattice_Centring.Num_Lattice;
    const auto& index = Atom_Species_Index[static_cast<std::size_t>(p - 1)];
    const Species_Table& tab = Chemical_Species_Tables[static_cast<std::size_t>(p - 1)];
    std::array<float, N_SPE> units{};
    std::vector<int> order;
    for (int i = 1; i <= ph.Nat; ++i) {
        const int s = std::abs(index[static_cast<std::size_t>(i - 1)][0]);
        if (s < 1 || s > N_SPE) continue;
        units[static_cast<std::size_t>(s - 1)] += Atom_Records[static_cast<std::size_t>(i - 1)].Atom_Parameter_Table[4] *
                                                 static_cast<float>(ph.Cen * nc * ph.Nsym);
        // units is indexed by species number, while order keeps the species as they first appear
        // among the atoms. The text follows order and looks up each count by number.
        if (std::find(order.begin(), order.end(), s) == order.end()) order.push_back(s);
    }
    std::string text;
    for (int s : order) {
        std::string code = ftext::pad(tab.Species[static_cast<std::size_t>(s - 1)].Symbol, 4);
        // A one-letter symbol may stand after a blank, where the first-character rule would miss
        // it. Such codes are therefore put wholly in upper case: " o" becomes " O", while "FE"
        // becomes "Fe".
        const bool short_code = ftext::len_trim(ftext::skip_blanks(code)) < 2;
        for (std::size_t k = 0; k < code.size(); ++k)
            code[k] = static_cast<char>(k == 0 || short_code ? std::toupper(static_cast<unsigned char>(code[k]))
                                                             : std::tolower(static_cast<unsigned char>(code[k])));
        // I4 right-aligns the count, so it is shifted left to stand directly behind the symbol:
        // "Fe" and "   4" become "Fe4". The blanks this leaves at the end are trimmed on the next
        // pass.
        text = ftext::cat({ftext::trim_right(text), "  ", ftext::trim_right(code),
                           ftext::adjustl(rt::format("(I4)", static_cast<int>(units[static_cast<std::size_t>(s - 1)])))});
    }
    return ftext::fit(text, 80);
}

// Without any usable species the text is blank, and a sample line beginning with "#" is written
// instead; it is a comment that shows the user the form to fill in.
void composition_line(int unit_no, int p) {
    const std::string c = composition_text(p);
    rt::write_record(unit_no, ftext::is_blank(c) ? std::string("#composition C62 H46 N14 (cell content !)")
                                                 : "composition " + c);
}

void symmetry_block(int unit_no) {
    const odx::Space_Group_Type& g = Phase_Records[0].Space_Group;
    // Runs to Multip, not Nsym, because these input files have no separate record for centring or
    // inversion. The list size is the second limit, so a larger Multip cannot read past it.
    for (int k = 0; k < std::min<int>(g.Multip, static_cast<int>(g.SymopSymb.size())); ++k) {
        std::string op = ftext::trimmed(g.SymopSymb[static_cast<std::size_t>(k)]);
        std::string out;
        // The operators are written as blank-separated columns, so each comma becomes two blanks:
        // "x,-y,z" turns into "x  -y  z".
        for (char ch : op) out += ch == ',' ? std::string("  ") : std::string(1, ch);
        rt::write_record(unit_no, ftext::pad(out, 48));
    }
}

void cell_and_group(int unit_no) {
    const Phase_Record& ph = Phase_Records[0];
    const odx::Cell_Type& cell = ph.Cell;
    rt::write(unit_no, "(A,6F10.4)", "cell ", cell.lengths[0], cell.lengths[1], cell.lengths[2], cell.angles[0],
              cell.angles[1], cell.angles[2]);
    rt::write_record(unit_no, "");
    // The symbol is written as a comment for the reader; the symmetry itself is given by the
    // operator list that both callers write next.
    rt::write_record(unit_no, "# Space group  " + ftext::trimmed(ph.Space_Group.SPG_Symb));
    rt::write_record(unit_no, "");
}

}  // namespace

// Describes a charge-flipping run. p selects the species table for the composition and the name of
// the reflection file; cell and symmetry come from phase 1.
void Write_Superflip_Input(int p) {
    if (!open_or_stop(25, 0)) return;
    constexpr int u = 31;
    auto line = [](std::string_view s) { rt::write_record(u, s); };
    line("# Superflip input file from Korvane");
    line("");
    line("title " + title_text());
    // The output name superflip.xplor is also the input that Write_EDMA_Input names, so a change
    // here must be made there too.
    for (const char* s : {"perform CF", "terminal yes", "# keywords describing the file output", "",
                          "outputfile superflip.xplor", "outputformat xplor", "",
                          "# keywords describing crystallographic data", "", "dimension 3", "realdimension 3",
                          "voxel  AUTO"})
        line(s);
    cell_and_group(u);
    line("symmetry");
    symmetry_block(u);
    line("endsymmetry");
    line("");
    for (const char* s : {"# keywords influencing the algorithm", "", "derivesymmetry yes", "searchsymmetry average",
                          "delta AUTO", "weakratio   0.00", "biso        2.500", "randomseed  AUTO",
                          "maxcycles 10000", "normalize no"})
        line(s);
    composition_line(u, p);
    // The dataformat line describes the columns of the file named after fbegin and must agree with
    // how that file is written.
    for (const char* s : {"polish yes", "coverage yes", "convergencemode normal       0.80", "expandedlog no",
                          "bestdensities 1", "repeatmode  1", "", "# Reflection list, as intensities (F**2)", "",
                          "dataformat shelx"})
        line(s);
    // The map reflection file as the run writes it: with the pattern suffix when there
    // are several patterns.
    const std::string code = ftext::trimmed(CODFIL[0]);
    line("fbegin  " + (Run_Flags.NPATT == 1 ? code + ".fou" : code + "_" + std::to_string(p) + ".fou"));
    line("endf");
    rt::close(u);
}

// Prepares the step after Superflip: EDMA reads the density map, looks for atoms in it and exports
// them to edma.ins. p is used only for the composition.
void Write_EDMA_Input(int p) {
    if (!open_or_stop(26, 0)) return;
    constexpr int u = 32;
    auto line = [](std::string_view s) { rt::write_record(u, s); };
    line("# EDMA input file from Korvane");
    line("");
    line("title " + title_text());
    for (const char* s : {"# keywords describing the file output", "", "inputfile superflip.xplor",
                          "outputbase superflip", "export edma.ins", "centerofcharge yes"})
        line(s);
    composition_line(u, p);
    // "numberofatoms composition" makes EDMA take the number of atoms from the composition record,
    // which is why that record is written just before it.
    for (const char* s : {"numberofatoms composition", "plimit 1.5 sigma", "", "# keywords describing crystallographic data"})
        line(s);
    cell_and_group(u);
    line("symmetry");
    symmetry_block(u);
    line("endsymmetry");
    rt::close(u);
}

}  // namespace korvane
