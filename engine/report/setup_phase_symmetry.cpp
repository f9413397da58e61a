/*
 * Writes the symmetry of one phase to the unit it is given. Isy picks one of three headings: a
 * space group known by symbol, Shubnikov group lines, or operators read from file. Whichever
 * branch goes on to the operator table first sets the shared hexagonal flag, since the table and
 * its helpers use it to choose the reference list and field widths. Under each operator come
 * either basis vectors or matrix texts with phases. Besides printing, the report updates the
 * current symbol and centre text and, for Isy = 0, the Laue and Cen fields of the phase.
 */
#include "report/setup_phase_symmetry.h"

#include <cstdlib>
#include <string>
#include <vector>

#include "control_file/pcr_lines.h"
#include "magnetic/magnetic_group_listing.h"
#include "runtime/format.h"
#include "spacegroups/lattice_centring.h"
#include "spacegroups/reference_rotations.h"
#include "spacegroups/space_group_record.h"
#include "spacegroups/symmetry_operators.h"
#include "state/phase_records.h"
#include "state/run_log.h"
#include "report/report_lines.h"

namespace korvane {
namespace {

constexpr std::array<const char*, 8> Lattice_Rows{
    "  P: { 000 }",
    "  A: { 000;  0  1/2 1/2 }+",
    "  B: { 000; 1/2  0  1/2 }+",
    "  C: { 000; 1/2 1/2  0  }+",
    "  I: { 000; 1/2 1/2 1/2 }+",
    "  R: { 000; 2/3 1/3 1/3; 1/3 2/3 2/3   }+",
    "  F: { 000;  0  1/2 1/2; 1/2  0  1/2; 1/2 1/2  0 }+",
    "  Z: { 000;  Unconventional Z-centering vectors  }+"};

// Used by the branches that have only a Laue number to go by; a space group given by symbol brings
// its own Hexa flag.
bool hexagonal_laue(int laue) { return laue >= 8 && laue <= 12; }

// Entry k (1-based) of a reference list, or an empty entry outside it.
template <std::size_t N>
const odx::Reference_Point_Operator& entry(const std::array<odx::Reference_Point_Operator, N>& list, int k) {
    // Static because the function returns a reference, which must stay valid after the call. A
    // number outside the list thus prints empty texts instead of reading beyond the array.
    static const odx::Reference_Point_Operator none{};
    return k >= 1 && k <= static_cast<int>(N) ? list[static_cast<std::size_t>(k - 1)] : none;
}

// Displacement or moment text of a matrix reference number, and the width of its field.
std::string matrix_text(int c, bool moment, int& width) {
    const bool hexa = odx::Hexagonal_Reference_Flag;
    const int a = std::abs(c);
    const odx::Reference_Point_Operator* op;
    // The sign of the number picks the second half of a list. Cubic 5 is entry 5 and -5 is entry
    // 29; hexagonal 25 is entry 1 and -25 is entry 13. In a hexagonal setting, numbers below 24 in
    // size still refer to the cubic list.
    if (!hexa || a < 24)
        op = &entry(odx::Cubic_Reference_Operations(), a + (c < 0 ? 24 : 0));
    else
        op = &entry(odx::Hexagonal_Reference_Operations(), a - 24 + (c < 0 ? 12 : 0));
    // The width follows the hexagonal flag, not the list the text came from, so all matrix lines
    // of a phase line up. The caller chooses its format from this value.
    width = hexa ? 19 : 13;
    return Padded_Text(moment ? op->Mom_Text : op->Disp_Text, 19).substr(0, static_cast<std::size_t>(width));
}

void basis_vectors(int unit, const Phase_Record& r, int k, int first_irrep, bool complex_basis) {
    const int nrep = std::abs(r.MagMat);
    const int nbas = std::min(r.N_Bas, NBASIS);  // N_Bas past NBASIS would read past the basis functions
    for (int rep = 1; rep <= nrep; ++rep) {
        // The basis tables hold the representations of all phases one after another, so a phase
        // starts where the earlier ones end. With first_irrep = 3, its first representation is
        // slot 3. Slots outside the table are skipped without a message.
        const int slot = first_irrep + rep - 1;
        if (slot < 0 || slot >= NIREPS) continue;
        for (int part = 0; part < (complex_basis ? 2 : 1); ++part) {
            const Basis_Function_Table& t = part == 0 ? BASR : BASI;
            // The number of values depends on the number of basis functions, so the items are
            // gathered in a list instead of being passed as fixed arguments.
            std::vector<rt::OutItem> items;
            auto text = [&items](std::string_view s) {
                rt::OutItem o;
                o.kind = rt::OutItem::Kind::text;
                o.s = s;
                items.push_back(o);
            };
            text(part == 0 ? "  Basis Vectors (Real) : " : "  Basis Vectors (Imag) : ");
            for (int f = 0; f < nbas; ++f) {
                text("(");
                for (float v : t[static_cast<std::size_t>(slot)][static_cast<std::size_t>(k)][static_cast<std::size_t>(f)]) {
                    rt::OutItem o;
                    o.kind = rt::OutItem::Kind::real4;
                    o.r = v;
                    items.push_back(o);
                }
                text(") ");
            }
            // The items must follow the format: the label, then an opening text, three reals and a
            // closing text per function. One blank and the 25-character label fill 26 columns, so
            // a seventh function wraps to a line starting under the first.
            rt::write_items(unit, "(1X,A,6(A,3F8.4,A),/,26X,6(A,3F8.4,A))", items);
        }
    }
}

void indicator_block(int unit, const Phase_Record& r) {
    rt::write(unit, "(/,A)", " => Real(0)-Imaginary(1) indicators of basis functions coefficients");
    const char* sep = odx::Hexagonal_Reference_Flag ? "  " : ",";
    std::vector<rt::OutItem> items;
    for (int f = 1; f <= std::min(r.N_Bas, NBASIS); ++f) {  // N_Bas past NBASIS would read past the basis functions
        rt::OutItem a;
        a.kind = rt::OutItem::Kind::text;
        a.s = "  C";
        rt::OutItem n;
        n.kind = rt::OutItem::Kind::integer;
        n.i = f;
        rt::OutItem c;
        c.kind = rt::OutItem::Kind::text;
        c.s = ":";
        rt::OutItem v;
        v.kind = rt::OutItem::Kind::integer;
        v.i = r.Ci_Kind[static_cast<std::size_t>(f - 1)];
        rt::OutItem s;
        s.kind = rt::OutItem::Kind::text;
        s.s = sep;
        // Five items per function match one A,I1,A,I1,A group of the format below. Function 1 with
        // kind 0 prints as "  C1:0" followed by the separator.
        items.insert(items.end(), {a, n, c, v, s});
    }
    if (items.empty())
        rt::write(unit, "(A)", "");
    else
        rt::write_items(unit, "(4X,9(A,I1,A,I1,A))", items);
}

}  // namespace

void Write_Phase_Symmetry_Report(int phase, int unit) {
    Phase_Record& r = Phase_Records[phase - 1];
    Current_Space_Group_Symbol = r.Space_Group_Symbol;
    const int ajbt = std::abs(r.Jbt);
    const bool magnetic = ajbt == 1 || ajbt == 5 || ajbt == 10 || ajbt == 15;
    const bool displacive = ajbt == 15;
    // Basis functions replace the matrices when Isy is -2 in a magnetic phase; a negative MagMat
    // then means they also have imaginary parts.
    const bool basis_mode = r.Isy == -2 && magnetic;
    const bool complex_basis = basis_mode && r.MagMat < 0;
    int first_irrep = 0;
    // The absolute value is summed because the sign only marks complex functions. After phases
    // with MagMat 2 and -1, the third phase starts at slot 3.
    for (int p = 1; p < phase; ++p) first_irrep += std::abs(Phase_Records[p - 1].MagMat);

    const std::string symbol = Padded_Text(r.Space_Group_Symbol, 20);
    bool operators = true;
    if (r.Isy == 0) {
        const odx::Space_Group_Type& g = r.Space_Group;
        r.Laue = odx::Laue_Class_Number(g.Laue);
        // Cen is kept at 1 or more, so a group with Centred = 0 is stored as 1, the value the
        // file-operator branch reads as non-centrosymmetric.
        r.Cen = std::max(g.Centred, 1);
        Current_Centre_Text = Padded_Text(g.Centre, 25);
        rt::write(unit, "(/,A,A)", " => Symmetry information on space group: ", symbol);
        if (g.NumSpg == 0) {
            Stop_Warning("Space Group Symbol " + symbol + " is illegal: reflections cannot be generated!", 1);
            return;
        }
        // Has to run before Lattice_Index is read from Current_Lattice_Centring just below. An
        // index outside 1 to 8 prints a blank row.
        odx::Lattice_Centring_Vectors(r.Space_Group_Symbol);
        rt::write(unit, "(A,I4)", " -> The multiplicity of the general position is:", g.Multip);
        rt::write(unit, "(A,A)", " -> The space group is ", Current_Centre_Text);
        const int li = odx::Current_Lattice_Centring.Lattice_Index;
        rt::write(unit, "(A,A51)", " -> Lattice type",
                  Padded_Text(li >= 1 && li <= 8 ? Lattice_Rows[static_cast<std::size_t>(li - 1)] : "", 51));
        rt::write(unit, "(A,/)", " -> Reduced set of symmetry operators:");
        rt::write(unit, "(A,A)", "  No.  IT   Symmetry symbol    Rotation part", "     Associated Translation");
        odx::Hexagonal_Reference_Flag = g.Hexa;
    } else if (r.Isy == 2) {
        rt::write(unit, "(/,A,/)", " => Symmetry operators read from file as a Shubnikov group");
        // The stored count is limited to the lines the record really holds.
        const int n = std::min<int>(r.Symmetry_Line_Count, static_cast<int>(r.Symmetry_Lines.size()));
        for (int i = 0; i < n; ++i) {
            rt::write(unit, "(A)", "      " + Trimmed_Text(r.Symmetry_Lines[static_cast<std::size_t>(i)]));
            rt::write(unit, "(A)", "      ");
        }
        // Here the magnetic group listing stands in for the operator table, which is then skipped
        // along with its matrix and basis lines.
        if (ajbt == 10) {
            odx::Write_Magnetic_SpaceGroup_Info(r.Magnetic_Group, unit, true);
            operators = false;
        } else {
            odx::Hexagonal_Reference_Flag = hexagonal_laue(r.Laue);
        }
    } else {
        rt::write(unit, "(/,A,/)", " => Symmetry operators read from file");
        rt::write(unit, "(A,I3,A,I3,/)", "  => NUMSPG:", r.Laue, " NMAGR:", r.MagMat);
        Current_Centre_Text = Padded_Text(r.Cen != 1 ? " centrosymmetric" : " non-centrosymmetric", 25);
        rt::write(unit, "(A,I4)", " -> The multiplicity of the general position is:", r.Nsym);
        rt::write(unit, "(A,A20)", " -> The structure is treated as", Current_Centre_Text.substr(0, 20));
        rt::write(unit, "(/,A,A)", "  No.  IT   Symmetry symbol    Rotation part", "     Associated Translation");
        odx::Hexagonal_Reference_Flag = hexagonal_laue(r.Laue);
    }

    if (operators) {
        const bool hexa = odx::Hexagonal_Reference_Flag;
        for (int k = 0; k < std::min(r.Nsym, N_EQ); ++k) {  // Nsym past N_EQ would read past the operators held
            const Phase_Operator& op = r.Operator_Table[static_cast<std::size_t>(k)];
            const int c = op.Rotation_Index;
            int n;
            const odx::Reference_Point_Operator* ref;
            // The same numbering as in matrix_text: 25 becomes entry 1 and -25 becomes entry 13.
            // In the cubic list below, -5 becomes entry 29.
            if (hexa) {
                n = c > 0 ? std::abs(c) - 24 : std::abs(c) - 12;
                ref = &entry(odx::Hexagonal_Reference_Operations(), n);
            } else {
                n = c > 0 ? c : 24 + std::abs(c);
                ref = &entry(odx::Cubic_Reference_Operations(), n);
            }
            // A hexagonal number below 1 has no entry, so the operator line is left out, but the
            // basis or matrix lines for that operator are still written.
            if (!hexa || n >= 1)
                rt::write(unit, "(I4,A,I2,A,A14,A,A14,A,3F8.4,A)", k + 1, ": (", n, ") ", Padded_Text(ref->Symbol, 14),
                          " --> ", ref->Text, " + {", op.Translation, "}");
            if (basis_mode) {
                basis_vectors(unit, r, k, first_irrep, complex_basis);
                continue;
            }
            // Jbt of 15 or -15 also counts as magnetic, so such a phase lists its displacement
            // matrices first and its moment matrices after them.
            if (displacive)
                for (int i = 0; i < std::min(r.DepMat, NMAGM); ++i) {  // DepMat past NMAGM would read past the displacive matrices
                    // Filled in by matrix_text, which must therefore be called in its own
                    // statement before the format is chosen from w.
                    int w = 0;
                    const std::string t =
                        matrix_text(r.Displacement_Matrix_Index[static_cast<std::size_t>(i)][static_cast<std::size_t>(k)],
                                    false, w);
                    rt::write(unit, w == 19 ? "(4X,A,I2,A,A19,A,F12.4)" : "(4X,A,I2,A,A13,A,F12.4)", "  (", i + 1,
                              "): ", t, " DPhas: ",
                              r.Displacement_Matrix_Phase[static_cast<std::size_t>(i)][static_cast<std::size_t>(k)]);
                }
            if (magnetic)
                for (int i = 0; i < std::min(r.MagMat, NMAGM); ++i) {  // MagMat past NMAGM would read past the magnetic matrices
                    int w = 0;
                    const std::string t =
                        matrix_text(r.Magnetic_Matrix_Index[static_cast<std::size_t>(i)][static_cast<std::size_t>(k)],
                                    true, w);
                    rt::write(unit, w == 19 ? "(4X,A,I2,A,A19,A,F12.4)" : "(4X,A,I2,A,A13,A,F12.4)", "  (", i + 1,
                              "): ", t, " MPhas: ",
                              r.Magnetic_Matrix_Phase[static_cast<std::size_t>(i)][static_cast<std::size_t>(k)]);
                }
        }
        // The indicators belong to the phase and not to an operator, so they come once, after the
        // loop.
        if (basis_mode) indicator_block(unit, r);
    }

    // Sign of the inversion in the magnetic symmetry, kept after the operators' signs.
    const int s = r.Nsym >= 0 && r.Nsym < Max_Time_Reversal_Symbols
                      ? r.Time_Reversal_Symbols[static_cast<std::size_t>(r.Nsym)] : 0;
    // With four operators their signs are entries 0 to 3 and this one is entry 4. Values other
    // than 1 and -1, including the 0 taken when Nsym is out of range, print neither line.
    if (s == -1) rt::write(unit, "(/,A,/)", " => The magnetic structure is non-centrosymmetric");
    if (s == 1) rt::write(unit, "(/,A,/)", " => The magnetic structure is centrosymmetric");
}

}  // namespace korvane
