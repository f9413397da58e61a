#include "report/setup_cell_content.h"

#include <cmath>
#include <cstdlib>
#include <string>

#include "control_file/read_phase_atoms.h"
#include "math/math_state.h"
#include "report/setup_listing.h"
#include "runtime/format.h"
#include "scattering/chemical_table.h"
#include "atoms/site_images.h"
#include "state/run_mode.h"
#include "report/report_lines.h"
#include "state/setup_state.h"

namespace korvane {
namespace {

void out(std::string_view text) { rt::write(Out_Unit, "(a)", text); }

odx::Vec3 position(const Atom_Record& a) {
    return {a.Atom_Parameter_Table[0], a.Atom_Parameter_Table[1], a.Atom_Parameter_Table[2]};
}

bool same_site(const Atom_Record& a, const Atom_Record& b) {
    const auto& x = a.Atom_Parameter_Table;
    const auto& y = b.Atom_Parameter_Table;
    return std::abs(x[0] - y[0]) + std::abs(x[1] - y[1]) + std::abs(x[2] - y[2]) < 0.001f;
}

// Entries of a listing, ten to a line, each line beginning with `lead`.
void entry_lines(const std::vector<std::string>& entries, const std::string& lead) {
    for (std::size_t i = 0; i < entries.size(); i += 10) {
        std::string line = lead;
        for (std::size_t k = i; k < std::min(entries.size(), i + 10); ++k) line += entries[k];  // the last line is short; ten would read past the entries
        out(line);
    }
}

}  // namespace

std::string Atom_Element_Symbol(const Atom_Record& a) {
    std::string s;
    if (a.N_t == 1)
        s = Padded_Text(a.Typ, 4).substr(1, 2);
    else if (a.N_t == 4)
        s = Padded_Text(a.Atom, 6).substr(0, 2);
    else
        s = Padded_Text(a.Typ, 4).substr(0, 2);
    for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    if (s[1] < 'A' || s[1] > 'Z') s[1] = ' ';
    return s;
}

void Calc_Phase_Mass_ATZ(int phase, float& cell_mass, float& atz, bool print) {
    const Phase_Record& r = Phase_Records[phase - 1];
    const odx::Space_Group_Type& g = r.Space_Group;
    const int first = First_Atom_Of_Phase(phase);
    // A phase running past the atom table would read atoms that do not exist.
    const int nat = std::min(r.Nat, NATS - first + 1);
    cell_mass = 0.0f;
    atz = 0.0f;
    if (nat < 1) return;  // no first site: the scale stays as it was
    const Atom_Record& a1 = Atom_Records[static_cast<std::size_t>(first - 1)];
    float t = a1.Atom_Parameter_Table[4];
    if (nat >= 2 && same_site(a1, Atom_Records[static_cast<std::size_t>(first)]))
        t += Atom_Records[static_cast<std::size_t>(first)].Atom_Parameter_Table[4];
    // Rounded special positions (0.333 for 1/3): images within the listing tolerance count once.
    const int m1 = odx::Merged_Site_Multiplicity(position(a1), g, odx::Listing_Site_Tolerance);
    const float multip = static_cast<float>(g.Multip);
    const float f = multip * t / static_cast<float>(m1);
    Setup_Phases[static_cast<std::size_t>(phase - 1)].Occupancy_Scale = f;
    for (int i = first; i < first + nat; ++i) {
        const Atom_Record& a = Atom_Records[static_cast<std::size_t>(i - 1)];
        const int m = odx::Merged_Site_Multiplicity(position(a), g, odx::Listing_Site_Tolerance);
        Site_Mult[static_cast<std::size_t>(i - 1)] = m;
        float c = a.Atom_Parameter_Table[4] / (static_cast<float>(m) / multip);
        const std::string symbol = Atom_Element_Symbol(a);
        const float w = a.N_t == 4 && Trimmed_Text(a.Typ) != "MULT" ? a.Mass_Weight : 1.0f;
        // An empty first site (f = 0) leaves the occupancies undivided: c / 0 would make the
        // cell mass and ATZ NaN, and that ATZ, stored for the phase, turns the weight fractions
        // of every phase of the pattern into NaN and is written into the new control file.
        if (f != 0.0f) c /= f;
        Chemical_Occupancy[static_cast<std::size_t>(i - 1)] = c;
        const float mass = w * odx::Element_Atomic_Weight(symbol);
        cell_mass += static_cast<float>(m) * c * mass;
        if (print)
            rt::write(Out_Unit, "(5a,f10.4)", "      -> Atom: ", Padded_Text(a.Typ, 4), ",  Chemical element: ", symbol,
                      "  Atomic Mass: ", mass);
    }
    atz = f * f * cell_mass;
}

void Write_Atom_Info(int phase, float& formula_weight, float& atz, int print) {
    Calc_Phase_Mass_ATZ(phase, formula_weight, atz, print != 0);
}

void Write_Cell_Content(int phase) {
    Phase_Record& r = Phase_Records[phase - 1];
    const int ajbt = std::abs(r.Jbt);
    const int first = First_Atom_Of_Phase(phase);
    const int nat = std::min(r.Nat, NATS - first + 1);  // Nat past the atoms left would read past the atom tables
    const bool content = ajbt == 0 || ajbt == 1 || ajbt == 4 || ajbt == 6 || ajbt == 10;
    // A phase without atoms has no first site: o(1) would be an atom of the next phase (or
    // past the table) and the mean 0/0, so it lists no content.
    if (content && nat >= 1) {
        auto o = [first](int i) { return Occupancy_Ratio[static_cast<std::size_t>(first + i - 1)]; };
        float sum = 0.0f;
        for (int i = 0; i < nat; ++i) sum += o(i);
        const float mean = sum / static_cast<float>(nat);
        float scale = o(0);
        if (nat >= 2 && same_site(Atom_Records[static_cast<std::size_t>(first - 1)],
                                  Atom_Records[static_cast<std::size_t>(first)]))
            scale += o(1);
        out("");
        out(" => IT IS ASSUMED THAT THE FIRST GIVEN SITE IS FULLY OCCUPIED ");
        out("    OR THE FIRST AND SECOND ATOMS ARE IN THE SAME SITE WITH TOTAL FULL OCCUPATION");
        out("  (If this is not the case, change the order of atoms to obtain correct values for the content of the "
            "unit cell)");
        if (mean < 0.9999999f)
            out("    The phase contains sites partially occupied");
        else if (mean >= 1.0f)
            rt::write(Out_Unit, "(a,f8.4)",
                      "    The given occupation factors have been obtained mutiplying m/M by ", scale);

        // Coordinates along the layer axis as fractions of the cell length.
        if (r.Layer_Axis >= 1 && r.Layer_Axis <= 3 && !Layer_Coordinates_Fractional[static_cast<std::size_t>(phase - 1)]) {
            const int k = r.Layer_Axis - 1;
            const float length = r.Cell.lengths[static_cast<std::size_t>(k)];
            // A cell length of 0 would make the stored coordinates infinite for the rest
            // of the run (and every structure factor NaN): they are left as given.
            for (int i = first; i < first + nat && length != 0.0f; ++i) {
                Atom_Record& a = Atom_Records[static_cast<std::size_t>(i - 1)];
                if (ajbt != 4)
                    a.Atom_Parameter_Table[static_cast<std::size_t>(k)] /= length;
                else if (Label_Number_Is_One(a.Atom))
                    a.Atom_Parameter_Table[static_cast<std::size_t>(11 + k)] /= length;
            }
            Layer_Coordinates_Fractional[static_cast<std::size_t>(phase - 1)] = true;
        }

        float cell_mass = 0.0f, atz = 0.0f;
        Calc_Phase_Mass_ATZ(phase, cell_mass, atz, true);
        const bool given = r.ATZ >= 2.0f && Sequential_Mode == 0;
        Setup_Phases[static_cast<std::size_t>(phase - 1)].ATZ_Calculated = !given;
        if (given) {
            rt::write(Out_Unit, "(a,f14.2,a,f14.2)", " => The given value of ATZ is", r.ATZ,
                      " the program has calculated: ", atz);
            out("    The value of ATZ given in the input PCR file will be used for quantitative analysis");
        } else {
            r.ATZ = atz;
            rt::write(Out_Unit, "(a,f10.2)", " => The suggested value of ATZ is", r.ATZ);
            out("    This value will be used for quantitative analysis and ouput to the PCR/NEW file");
        }

        std::vector<std::string> entries;
        for (int i = first; i < first + nat; ++i) {
            const Atom_Record& a = Atom_Records[static_cast<std::size_t>(i - 1)];
            const float mo = static_cast<float>(Site_Mult[static_cast<std::size_t>(i - 1)]) *
                             Chemical_Occupancy[static_cast<std::size_t>(i - 1)];
            entries.push_back(rt::format("(f8.4,1x,a4,a)", mo, Padded_Text(a.Typ, 4), i < first + nat - 1 ? " + " : "   "));
        }
        out(" => The chemical content of the unit cell is: ");
        entry_lines(entries, "     ");
        entries.clear();
        for (int i = first; i < first + nat; ++i) {
            const Atom_Record& a = Atom_Records[static_cast<std::size_t>(i - 1)];
            entries.push_back(rt::format("(5x,f8.4,1x,a6,a)", 100.0f * Chemical_Occupancy[static_cast<std::size_t>(i - 1)],
                                         Padded_Text(a.Atom, 6), i < first + nat - 1 ? " : " : "   "));
        }
        // Each occupation entry carries its own five leading blanks.
        out(" => The normalized site occupation numbers in % are: ");
        entry_lines(entries, "");

        const float v = r.Cell.volume;
        const float density = cell_mass * 1.66058f / v;
        rt::write(Out_Unit, "(a,f8.3,a)", " => The density (volumic mass) of the compound is: ", density, " g/cm3");
        rt::write(Sum_Unit, "(a,i2,a,f8.3,a)", " => The density (volumic mass) of phase", phase, " is: ", density,
                  " g/cm3");
    }
    odx::Reset_Epsilon_Math();
}

}  // namespace korvane
