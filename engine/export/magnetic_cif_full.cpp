#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "cell/cell_conversions.h"
#include "control_file/refinement_codes.h"
#include "cycles/magnetic_update.h"
#include "math/comparisons.h"
#include "math/matrix.h"
#include "export/export_support.h"
#include "export/magnetic_cif.h"
#include "runtime/channels.h"
#include "runtime/format.h"
#include "state/parameter_numbers.h"
#include "state/run_log.h"
#include "state/setup_state.h"
#include "text/string_utilities.h"
#include "text/value_sigma.h"

namespace korvane {

namespace ftext = odx::ftext;
using namespace export_support;

namespace {

constexpr float Eight_Pi2 = 78.95683520871486f;
constexpr int Cif_Unit = 61;

std::string vs(float v, float s) { return ftext::trimmed(odx::Value_Sigma_String(v, std::fabs(s))); }

// Value and its su from a parameter number (the stored value alone when not refined).
std::string refined(float stored, int p) { return p != 0 ? vs(valx(p), svalx(p)) : vs(stored, 0.0f); }

bool magnetic(const Atom_Record& a) { return a.N_t == 1 || a.N_t == 3; }

std::string type_symbol(const Atom_Record& a) {
    std::string s = magnetic(a) ? ftext::pad(a.Typ, 4).substr(1, 2) : ftext::trimmed(a.Typ);
    if (magnetic(a) && ftext::is_digit(s[1])) s[1] = ' ';
    if (!s.empty()) s[0] = upper(s[0]);
    if (s.size() > 1) s[1] = lower(s[1]);
    return ftext::trimmed(s);
}

// The six U and their su of an anisotropic atom.
void u_values(const Atom_Record& a, int n, const odx::Cell_Type& cell, odx::Six& u, odx::Six& su) {
    odx::Six b{}, sb{};
    for (int k = 0; k < 6; ++k) {
        b[k] = a.Atom_Parameter_Table[static_cast<std::size_t>(12 + k)];
        sb[k] = svalx(Atom_Numbers[static_cast<std::size_t>(n - 1)][static_cast<std::size_t>(12 + k)]);
    }
    u = odx::Betas_To_U(b, cell);
    su = odx::Betas_To_U(sb, cell);
}

// Moments along the cell axes of the phase's magnetic atoms (no loop when it has none).
void moment_loop(int u, const Phase_Record& r, int first, std::size_t t) {
    auto L = [u](std::string_view s) { rt::write_record(u, s); };
    L(" ");
    L("");
    bool magnetic_rows = false;
    for (int i = 1; i <= r.Nat; ++i) magnetic_rows = magnetic_rows || magnetic(atom(first + i));
    // No header without a magnetic atom: a loop_ with tags and no values is no CIF, and
    // common CIF readers (the VESTA file's import among them) refuse the whole file.
    if (magnetic_rows)
        for (const char* s : {"loop_", "    _atom_site_moment.label", "    _atom_site_moment.crystalaxis_x",
                              "    _atom_site_moment.crystalaxis_y", "    _atom_site_moment.crystalaxis_z"})
            L(s);
    int k = 0;
    for (int i = 1; i <= r.Nat; ++i) {
        const int n = first + i;
        const Atom_Record& a = atom(n);
        if (!magnetic(a)) continue;
        ++k;
        std::string row = " " + ftext::trimmed(a.Atom);
        for (int c = 0; c < 3; ++c) {
            if (r.Jbt == 10) {
                row += " " + refined(a.Atom_Parameter_Table[static_cast<std::size_t>(5 + c)],
                                     Atom_Numbers[static_cast<std::size_t>(n - 1)][static_cast<std::size_t>(5 + c)]);
            } else {
                const auto& list = Phase_Moment_List[t];
                const bool have = static_cast<std::size_t>(k) <= list.size();
                const float v = have ? list[static_cast<std::size_t>(k - 1)].Moment[c] : 0.0f;
                const float s = have ? list[static_cast<std::size_t>(k - 1)].Sigma[c] : 0.0f;
                row += " " + vs(v, s > 1.0e-4f ? s : 0.0f);
            }
        }
        L(ftext::trimmed(row));
    }
}

}  // namespace

void Write_Engine_Magnetic_CIF(const std::string& file_name, int ph, int q) {
    const Phase_Record& r = phase(ph);
    const odx::Magnetic_Space_Group_Type& g = r.Magnetic_Group;
    const int first = atom_offset(ph);

    int u = Cif_Unit;
    for (int k = rt::min_unit; k <= rt::max_unit; ++k)
        if (k != rt::keyboard_unit && k != rt::screen_unit && rt::is_open(k) && rt::unit_file_name(k) == file_name) {
            rt::close(k);
            u = k;
            break;
        }
    if (rt::is_open(u)) rt::close(u);
    if (!rt::open_write(u, file_name, rt::Replace::at_close).ok()) {
        Write_Message(" => Error opening the file: " + file_name);
        return;
    }
    auto L = [u](std::string_view s) { rt::write_record(u, s); };
    const std::string hashes(78, '#');
    const std::string rule = "#" + std::string(77, '=');
    L(hashes);
    L("###      Korvane-generated mCIF output file  (version: March 2017)        ###");
    L(hashes);
    L(" ");
    L("# Please notify any error or suggestion to: ");
    L("#     the Korvane developers");
    L("# Improvements will be progressively added as needed.");
    L(" ");
    L(rule);
    L(" data_global");
    L(rule);
    L(" ");
    // A data block needs a name: "data_" alone is refused by common CIF readers.
    L("data_" + Magnetic_Block_Name(r.Phase_Name, file_name));
    for (const char* s :
         {"_citation_journal_abbrev ?", "_citation_journal_volume ?", "_citation_page_first     ?",
          "_citation_page_last      ?", "_citation_article_id     ?", "_citation_year           ?", "loop_",
          "_citation_author_name", "?", "", "_atomic_positions_source_database_code_ICSD  ?",
          "_atomic_positions_source_other    .  ", "", "_Neel_temperature  ?", "_magn_diffrn_temperature  ?",
          "_exptl_crystal_magnetic_properties_details", ";", ";", "_active_magnetic_irreps_details", ";", ";", " ",
          "_magnetic_space_group_standard_setting  'no'"})
        L(s);
    L("_parent_space_group_name_H-M  \"" + odx::Remove_Blanks(g.Parent_Symbol) + "\"");
    rt::write(u, "(A,I3)", "_parent_space_group.IT_number  ", g.Parent_Number);
    L("");
    L("_space_group.magn_number_BNS " + ftext::trimmed(g.BNS_Number));
    L("_space_group.magn_name_BNS   " + odx::Remove_Blanks(g.BNS_Symbol));
    L("_magnetic_space_group.transform_from_parent_Pp_abc  '" + ftext::trimmed(g.Transform_From_Parent) + "'");
    // Trimmed like the transformation from the parent: blanks inside the quotes are part of
    // a CIF value, and the setting read back (by the VESTA file, which imports this file, and
    // by other mCIF readers) would not be the Pp_abc text "a,b,c;0,0,0".
    L("_magnetic_space_group.transform_to_standard_Pp_abc  '" + ftext::trimmed(g.Transform_To_Standard) + "'");
    L("_space_group.magn_number_OG  ?");
    L("_space_group.magn_name_OG    ?");
    L("");
    L("");

    // Cell of pattern q, refined values with their su.
    const std::size_t t = static_cast<std::size_t>(ph - 1), p = static_cast<std::size_t>(q - 1);
    const auto& cell = r.Pattern[p].Phase_Pattern_Cell;
    const auto& num = Phase_Pattern_Numbers[t][p];
    std::array<std::string, 6> text;
    for (int k = 0; k < 6; ++k) text[static_cast<std::size_t>(k)] = refined(cell[static_cast<std::size_t>(k)], num[static_cast<std::size_t>(5 + k)]);
    if (r.Laue >= 8 && r.Laue <= 12) {
        text[1] = text[0];
        for (int k = 3; k < 6; ++k) text[static_cast<std::size_t>(k)] = vs(cell[static_cast<std::size_t>(k)], 0.0f);
    }
    const char* labels[6] = {"_cell_length_a    ", "_cell_length_b    ", "_cell_length_c    ",
                             "_cell_angle_alpha ", "_cell_angle_beta  ", "_cell_angle_gamma "};
    for (int k = 0; k < 6; ++k) L(labels[k] + ftext::trimmed(text[static_cast<std::size_t>(k)]));
    L("");
    L("");

    // Operators, then the centring translations.
    auto op_row = [&](int number, int j) {
        const auto jj = static_cast<std::size_t>(j);
        // A count of the control file beyond the operators held reads no further: indexing
        // past the tables would be an out-of-bounds read.
        const std::string op = jj < g.Operator_Texts.size() ? ftext::trimmed(g.Operator_Texts[jj]) : std::string();
        const float tr = jj < g.Magnetic_Operators.size() ? g.Magnetic_Operators[jj].Time_Reversal : 1.0f;
        rt::write(u, "(I4,A)", number, "  " + op + "," + (tr > 0.0f ? "+1" : "-1"));
    };
    L("loop_");
    L("    _space_group_symop_magn_operation.id");
    L("    _space_group_symop_magn_operation.xyz");
    const int nop = std::min(g.Reduced_Operator_Count * (g.Centrosymmetry_Code == 2 ? 2 : 1), g.Multip);  // more operators than Multip would read past the operators held
    for (int j = 0; j < nop; ++j) op_row(j + 1, j);
    if (g.Centring_Count >= 2 || g.Anti_Centring_Count >= 1) {
        L("");
        L("loop_");
        L("    _space_group_symop_magn_centering.id");
        L("    _space_group_symop_magn_centering.xyz");
        const std::string op1 = g.Operator_Texts.empty() ? std::string() : ftext::trimmed(g.Operator_Texts[0]);  // no operator texts would be read past Operator_Texts
        rt::write(u, "(I4,A)", 1, "  " + op1 + ",+1");
        const odx::Matrix<int> identity{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
        int n = 1;
        // Up to the multiplicity, within the operators held (no out-of-bounds read).
        for (int j = nop; j < std::min<int>(g.Multip, static_cast<int>(g.Operators.size())); ++j) {
            const odx::Mat3i& rot = g.Operators[static_cast<std::size_t>(j)].Rot;
            odx::Matrix<int> m(3, 3);
            for (int a = 0; a < 3; ++a)
                for (int b = 0; b < 3; ++b) m(a, b) = rot[a][b];
            if (odx::Matrices_Equal_I(m, identity, 3)) op_row(++n, j);
        }
    }

    // Atoms. A loop without rows is no CIF (common CIF readers refuse the file or fail on
    // it): each loop stands only when it has rows.
    L("");
    if (r.Nat >= 1)
    for (const char* s : {"loop_", "    _atom_site_label", "    _atom_site_type_symbol", "    _atom_site_fract_x",
                          "    _atom_site_fract_y", "    _atom_site_fract_z", "    _atom_site_U_iso_or_equiv",
                          "    _atom_site_occupancy", "    _atom_site_adp_type"})
        L(s);
    // A phase described by symmetry modes: the end of the run has already replaced its
    // reference positions by the final ones (reference plus every mode's displacement), so
    // the stored coordinates are written as they stand (adding the displacements again would
    // count them twice); their uncertainties come from the refined amplitudes.
    const std::vector<Mode_Vector>* modes =
        r.Jbt == -6 && t < Polarisation_Vectors.size() ? &Polarisation_Vectors[t] : nullptr;
    // An empty first site (f = 0) leaves the occupancies unscaled: dividing by it would write
    // infinite or NaN occupancies, which the VESTA file and other mCIF readers then read.
    const float f = Setup_Phases[t].Occupancy_Scale != 0.0f ? Setup_Phases[t].Occupancy_Scale : 1.0f;
    for (int i = 1; i <= r.Nat; ++i) {
        const int n = first + i;
        const Atom_Record& a = atom(n);
        const auto& nums = Atom_Numbers[static_cast<std::size_t>(n - 1)];
        std::string row = " " + ftext::trimmed(a.Atom);
        auto add = [&row](const std::string& item) { row += " " + ftext::trimmed(item); };
        add(type_symbol(a));
        for (int c = 0; c < 3; ++c) {
            float x = a.Atom_Parameter_Table[static_cast<std::size_t>(c)];
            float s = svalx(nums[static_cast<std::size_t>(c)]);
            if (modes) {
                float s2 = 0.0f;
                for (const Mode_Vector& m : *modes) {
                    if (!ftext::equal_padded(m.Atm, a.Atom) || m.Nm < 1) continue;
                    const std::size_t slot = static_cast<std::size_t>(Last_Fixed_Slot + m.Nm - 1);
                    if (slot >= N_Phase_Slots) continue;
                    const float d = m.Coeff * m.Components[c];
                    if (const int pa = Phase_Pattern_Numbers[t][0][slot]; pa != 0) s2 += (d * svalx(pa)) * (d * svalx(pa));
                }
                s = std::sqrt(s2);
            }
            add(vs(x, s));
        }
        std::string adp = ".";
        if (a.N_t == 0 || a.N_t == 1 || a.N_t == 4) {
            adp = "Uiso";
            const int pb = nums[3];
            add(pb != 0 ? vs(valx(pb) / Eight_Pi2, svalx(pb) / Eight_Pi2) : vs(a.Atom_Parameter_Table[3] / Eight_Pi2, 0.0f));
        } else if (a.N_t == 2 || a.N_t == 3 || a.N_t == 5) {
            adp = "Uani";
            odx::Six uu{}, su{};
            u_values(a, n, r.Cell, uu, su);
            add(vs((uu[0] + uu[1] + uu[2]) / 3.0f, (su[0] + su[1] + su[2]) / 3.0f));
        } else {
            add("?");  // no displacement parameter of this atom type
        }
        const float m = static_cast<float>(Site_Mult[static_cast<std::size_t>(n - 1)]) / static_cast<float>(g.Multip);
        const float div = m * f;
        float occ = a.Atom_Parameter_Table[4] / div;
        if (std::fabs(occ - 1.0f) < 0.001f) occ = 1.0f;
        add(vs(occ, nums[4] != 0 ? svalx(nums[4]) / div : 0.0f));
        add(adp);
        L(ftext::trimmed(row));
    }

    bool aniso_rows = false;
    for (int i = 1; i <= r.Nat; ++i) aniso_rows = aniso_rows || atom(first + i).N_t == 2 || atom(first + i).N_t == 3;
    // Without an atom of type 2 or 3 the loop would have tags and no values: no CIF (see
    // the atom loop), so the anisotropic loop stands only with rows.
    if (Atom_Line_Level[t] != 0 && aniso_rows) {
        L(" ");
        for (const char* s : {"loop_", "    _atom_site_aniso_label ", "    _atom_site_aniso_U_11  ",
                              "    _atom_site_aniso_U_22  ", "    _atom_site_aniso_U_33  ", "    _atom_site_aniso_U_12  ",
                              "    _atom_site_aniso_U_13  ", "    _atom_site_aniso_U_23  ",
                              "    _atom_site_aniso_type_symbol"})
            L(s);
        for (int i = 1; i <= r.Nat; ++i) {
            const int n = first + i;
            const Atom_Record& a = atom(n);
            if (a.N_t != 2 && a.N_t != 3) continue;
            odx::Six uu{}, su{};
            u_values(a, n, r.Cell, uu, su);
            std::string row = " " + ftext::trimmed(a.Atom);
            for (int k = 0; k < 6; ++k) row += " " + vs(uu[static_cast<std::size_t>(k)], su[static_cast<std::size_t>(k)]);
            // The type symbol in its six columns, blanks after it kept.
            L(row + "  " + ftext::pad(type_symbol(a), 6));
        }
    }

    moment_loop(u, r, first, t);
    L("");
    rt::close(u);
}

}  // namespace korvane
