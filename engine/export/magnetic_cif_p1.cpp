/*
 * Expands a commensurate magnetic phase into an explicit list of atoms and moments and writes it
 * as a CIF with the single operation x,y,z,+1. The propagation vectors first give a multiplier for
 * each cell axis, which sets the written cell and the lattice translations. supercell_images then
 * builds the images of the atoms under operators, centre and translations, and place_and_label
 * drops coincident ones and numbers the rest. The order matters: images start in units of the
 * parent cell and become fractions of the supercell only in that last step.
 */
#include <algorithm>
#include <array>
#include <cmath>
#include <complex>
#include <numbers>
#include <string>
#include <vector>

#include "export/export_support.h"
#include "export/magnetic_cif.h"
#include "math/comparisons.h"
#include "math/date_time_stamp.h"
#include "math/vector_utilities.h"
#include "runtime/channels.h"
#include "runtime/format.h"
#include "state/parameter_numbers.h"
#include "state/pattern_records.h"
#include "state/run_log.h"
#include "structure_factors/magnetic_kernel.h"
#include "text/findfmt.h"
#include "text/fraction_text.h"
#include "text/string_utilities.h"
#include "text/value_sigma.h"

namespace korvane {

namespace ftext = odx::ftext;
using namespace export_support;

namespace {

// x starts as parent-cell coordinates plus a translation and ends as a fraction of the supercell.
// Duplicates stay in the vector with keep false, so later loops have to test it.
struct Image {
    std::string label, species;
    odx::Vec3 x{}, m{};
    bool keep = true;
};

odx::Vec3 apply(const Mat3f& m, const odx::Vec3& v) {
    odx::Vec3 r{};
    for (int i = 0; i < 3; ++i) r[i] = m[i][0] * v[0] + m[i][1] * v[1] + m[i][2] * v[2];
    return r;
}

// Centring translations of a lattice letter.
std::vector<odx::Vec3> centrings(char lattice) {
    // The zero translation is left out because the caller adds each lattice point itself; P, or a
    // letter not listed, gives an empty list.
    switch (lattice) {
        case 'A': return {{0.0f, 0.5f, 0.5f}};
        case 'B': return {{0.5f, 0.0f, 0.5f}};
        case 'C': return {{0.5f, 0.5f, 0.0f}};
        case 'I': return {{0.5f, 0.5f, 0.5f}};
        case 'R': return {{2.0f / 3.0f, 1.0f / 3.0f, 1.0f / 3.0f}, {1.0f / 3.0f, 2.0f / 3.0f, 2.0f / 3.0f}};
        case 'F': return {{0.5f, 0.5f, 0.0f}, {0.5f, 0.0f, 0.5f}, {0.0f, 0.5f, 0.5f}};
        default: return {};
    }
}

// Smallest n in 1..8 with n x integral, 0 when there is none.
int multiplier(float x) {
    // Counting up finds the smallest multiplier: 0.25 gives 4, and 0 gives 1, so an axis without
    // modulation keeps its length.
    for (int n = 1; n <= 8; ++n)
        if (odx::Near_Integer(static_cast<float>(n) * x)) return n;
    return 0;
}

// Type symbol of a species: a magnetic form-factor name (M or J first, a digit last)
// loses both, then the first character is capitalised and the second lowered.
std::string type_symbol(std::string_view species) {
    std::string s = ftext::trimmed(species);
    const std::size_t n = s.size();
    // MFE3 has four characters, so substr(1, 2) leaves FE, which becomes Fe; O2- keeps all three
    // characters.
    if (n >= 2 && (s[0] == 'M' || s[0] == 'J') && ftext::is_digit(s[n - 1])) s = s.substr(1, n - 2);
    if (!s.empty()) s[0] = upper(s[0]);
    if (s.size() > 1) s[1] = lower(s[1]);
    return ftext::pad(s, 4);
}

// The images of the phase's magnetic atoms under its operators, its centre and the
// translations of the supercell, with their moments.
std::vector<Image> supercell_images(const Phase_Record& r, int ph, int atoms_before, const std::vector<odx::Vec3>& translations) {
    const odx::Cell_Type& cell = r.Cell;
    const odx::Vec3 k1 = r.Propagation_Vectors.empty() ? odx::Vec3{} : r.Propagation_Vectors[0].Value;  // no vectors would be read past Propagation_Vectors
    const int nsym = std::clamp(r.Nsym, 0, static_cast<int>(r.Space_Group.SymOp.size()));  // Nsym past the operators held would read past SymOp
    const bool basis = r.Isy == -2;
    const bool spherical = r.Jbt == -1 || r.Jbt == -10;
    // The entry after the nsym operators belongs to the centre; the bound on nsym is tested before
    // that entry is read.
    const bool reversed_centre = r.Time_Reversal_Symbols[0] == 1 && nsym < Max_Time_Reversal_Symbols &&
                                 r.Time_Reversal_Symbols[static_cast<std::size_t>(nsym)] == -1;
    // Basis-function sets are numbered through the phases: with MagMat 2 and -1 in the phases
    // before, set 1 of this phase is number 4.
    int earlier_sets = 0;
    for (int q = 1; q < ph; ++q) earlier_sets += std::abs(phase(q).MagMat);

    std::vector<Image> images;
    // The lower bounds keep a negative count from becoming a huge size in the cast.
    images.reserve(static_cast<std::size_t>(std::max(r.Nat, 0) * std::max(nsym, 1) * std::max(r.Cen, 1)) *
                   translations.size());
    for (int i = 1; i <= r.Nat; ++i) {
        const Atom_Record& a = atom(atoms_before + i);
        // Types 0 and 2 are passed over only in the basis-function case; with magnetic matrices
        // each atom of the phase goes on.
        if (basis && (a.N_t == 0 || a.N_t == 2)) continue;
        const odx::Vec3 x{a.Atom_Parameter_Table[0], a.Atom_Parameter_Table[1], a.Atom_Parameter_Table[2]};
        odx::Vec3 R = moment_real(a), I = moment_imaginary(a);
        // With Jbt -1 or -10 the three parameters are modulus, phi and theta, converted here so
        // that the matrices below act on crystal components. In the basis-function case the same
        // columns hold coefficients and are left alone.
        if (!basis && spherical) {
            R = Spherical_To_Crystal(cell.Orth_Cr_cel, cell.lengths, R[0], R[1], R[2]);
            I = Spherical_To_Crystal(cell.Orth_Cr_cel, cell.lengths, I[0], I[1], I[2]);
        }
        for (int s = 1; s <= nsym; ++s) {
            const auto& op = r.Space_Group.SymOp[static_cast<std::size_t>(s - 1)];
            odx::Vec3 rs{};
            for (int c = 0; c < 3; ++c)
                rs[c] = static_cast<float>(op.Rot[c][0]) * x[0] + static_cast<float>(op.Rot[c][1]) * x[1] +
                        static_cast<float>(op.Rot[c][2]) * x[2] + op.Tr[c];
            odx::Vec3 MR{}, MI{};
            float phi = magnetic_phase(a);
            if (basis) {
                const int set = a.Mag[0] + earlier_sets;
                // S stays zero when the set or the operator lies outside the tables; the atom is
                // still listed, with a zero moment.
                std::array<std::complex<float>, 3> S{};
                if (set >= 1 && set <= NIREPS && s <= N_EQ)
                    for (int b = 1; b <= std::min(r.N_Bas, NBASIS); ++b) {  // N_Bas past NBASIS would read past the basis functions
                        // Coefficients 1 to 6 sit in slots 6 to 11 and 7 to 9 in slots 13 to 15,
                        // stepping over slot 12, the magnetic phase. Slots count from 1, so
                        // coefficient 7 is read from element 12.
                        const int slot = b <= 6 ? 5 + b : 6 + b;
                        if (b > 9) break;
                        const float cb = a.Atom_Parameter_Table[static_cast<std::size_t>(slot - 1)];
                        // Ci_Kind 1 makes the coefficient imaginary: cb = 2 with the real basis
                        // vector (1,0,0) gives S = (2i,0,0), so the contribution goes to MI
                        // instead of MR.
                        const std::complex<float> c =
                            r.Ci_Kind[static_cast<std::size_t>(b - 1)] == 1 ? std::complex<float>(0.0f, cb)
                                                                             : std::complex<float>(cb, 0.0f);
                        const auto& br = BASR[static_cast<std::size_t>(set - 1)][static_cast<std::size_t>(s - 1)]
                                             [static_cast<std::size_t>(b - 1)];
                        const auto& bi = BASI[static_cast<std::size_t>(set - 1)][static_cast<std::size_t>(s - 1)]
                                             [static_cast<std::size_t>(b - 1)];
                        for (int c3 = 0; c3 < 3; ++c3) S[c3] += c * std::complex<float>(br[c3], bi[c3]);
                    }
                MR = {S[0].real(), S[1].real(), S[2].real()};
                MI = {S[0].imag(), S[1].imag(), S[2].imag()};
            } else {
                // M stays zero for a matrix number or operator outside the tables, which gives a
                // zero moment. Mag[0] = 0 takes the parameters unchanged for each operator.
                Mat3f M{};
                if (a.Mag[0] == 0) {
                    M = {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
                } else if (a.Mag[0] >= 1 && a.Mag[0] <= NMAGM && s <= N_EQ) {
                    M = Magnetic_Matrix(r.Magnetic_Matrix_Index[static_cast<std::size_t>(a.Mag[0] - 1)]
                                                               [static_cast<std::size_t>(s - 1)]);
                }
                const int set = std::clamp(std::max(a.Mag[0], 1), 1, NMAGM);  // a set outside 1..NMAGM would read past the magnetic matrices
                // The matrix phase adds to the atom's own; both are fractions of a turn, as theta
                // multiplies the sum by 2 pi.
                phi += r.Magnetic_Matrix_Phase[static_cast<std::size_t>(set - 1)][static_cast<std::size_t>(s - 1)];
                MR = apply(M, R);
                MI = apply(M, I);
            }
            for (const auto& t : translations) {
                // t is in parent-cell units, so a step to another cell turns the moment by k1 . t.
                // With k1 = (1/2,0,0) and phi = 0, t = (1,0,0) gives theta = pi and m = -MR, while
                // t = (0,0,0) gives m = MR.
                const float theta =
                    2.0f * std::numbers::pi_v<float> * (k1[0] * t[0] + k1[1] * t[1] + k1[2] * t[2] + phi);
                const float ct = std::cos(theta), st = std::sin(theta);
                // + 0 turns the negative zeros of vanishing components into zeros.
                const odx::Vec3 m{MR[0] * ct + MI[0] * st + 0.0f, MR[1] * ct + MI[1] * st + 0.0f,
                                  MR[2] * ct + MI[2] * st + 0.0f};
                images.push_back({ftext::trimmed(a.Atom), a.Typ, {rs[0] + t[0], rs[1] + t[1], rs[2] + t[2]}, m});
                if (r.Cen == 2) {
                    // Inversion leaves an axial vector unchanged, so the moment flips only for a
                    // centre combined with time reversal. Subtracting from 0.0f, unlike a plain
                    // minus sign, keeps zero components from becoming negative zeros.
                    const odx::Vec3 mi = !basis && reversed_centre ? odx::Vec3{0.0f - m[0], 0.0f - m[1], 0.0f - m[2]} : m;
                    images.push_back({ftext::trimmed(a.Atom), a.Typ, {-rs[0] + t[0], -rs[1] + t[1], -rs[2] + t[2]}, mi});
                }
            }
        }
    }
    return images;
}

// Positions in the supercell, duplicates dropped, labels numbered per parent atom.
void place_and_label(std::vector<Image>& images, const std::array<int, 3>& mult) {
    // A coordinate of 1.25 along an axis with multiplier 2 becomes 0.625. This has to precede the
    // comparison below, which works on supercell fractions.
    for (auto& g : images)
        for (int c = 0; c < 3; ++c) g.x[c] = odx::Reduce_To_Cell(g.x[c] / static_cast<float>(mult[static_cast<std::size_t>(c)]));
    // The first image at a site wins and its moment is the one written, so the order of the list
    // matters. The limit 0.001 applies to the sum of the three coordinate differences.
    for (std::size_t i = 0; i < images.size(); ++i) {
        if (!images[i].keep) continue;
        for (std::size_t j = i + 1; j < images.size(); ++j) {
            if (!images[j].keep) continue;
            const odx::Vec3& p = images[i].x;
            const odx::Vec3& q = images[j].x;
            if (std::fabs(p[0] - q[0]) + std::fabs(p[1] - q[1]) + std::fabs(p[2] - q[2]) <= 0.001f) images[j].keep = false;
        }
    }
    // previous keeps the original label, since g.label is overwritten below. Images of one atom
    // stand together, so a change of label restarts the count; neighbouring atoms with equal
    // labels share one count and still get distinct numbers.
    std::string previous = images.empty() ? std::string() : images.front().label;  // no images would be read past the image list
    int counter = 0;
    for (auto& g : images) {
        if (!g.keep) continue;
        if (g.label != previous) {
            previous = g.label;
            counter = 0;
        }
        ++counter;
        // I5 pads the count with blanks, which are then removed: Fe1 with count 3 becomes Fe1_3.
        g.label = ftext::fit(odx::Remove_Blanks(rt::format("(A,A,I5)", g.label, "_", counter)), 10);
    }
}

}  // namespace

std::string Magnetic_Block_Name(const std::string& phase_name, const std::string& file_name) {
    // Both searches may find nothing, and substr then takes the whole string. A file name such as
    // ".mcif" leaves an empty word, hence the fixed name at the end.
    std::string word = ftext::adjustl(phase_name);
    word = word.substr(0, word.find(' '));
    if (word.empty()) {
        word = file_name.substr(0, file_name.rfind('.'));
        std::replace(word.begin(), word.end(), ' ', '_');
    }
    return word.empty() ? std::string("magnetic") : word;
}

void Write_Magnetic_CIF_P1(int ph, int atoms_before) {
    const Phase_Record& r = phase(ph);
    const odx::Cell_Type& cell = r.Cell;

    // Propagation vectors and the supercell multipliers.
    std::array<int, 3> mult{1, 1, 1};
    std::vector<std::string> k_labels;
    int nk = r.Nvk;
    // j counts from 1; an index outside the list gives the zero vector, so a phase without vectors
    // is written with a single k = 0 row.
    auto vector_k = [&](int j) -> odx::Vec3 {
        return j >= 1 && j <= static_cast<int>(r.Propagation_Vectors.size())
                   ? r.Propagation_Vectors[static_cast<std::size_t>(j - 1)].Value
                   : odx::Vec3{};
    };
    if (nk == 0) {
        k_labels.push_back("GM");
        nk = 1;
    } else {
        // With the flag Y only the first half of the list is used: Nvk = 2 leaves one vector,
        // labelled Kv_1.
        if (ftext::trimmed(r.Minus_K_Flag) == "Y") nk /= 2;
        for (int j = 1; j <= nk; ++j) {
            k_labels.push_back(odx::Remove_Blanks(rt::format("(A,I2)", "Kv_", j)));
            const odx::Vec3 k = vector_k(j);
            for (int c = 0; c < 3; ++c) {
                const int n = multiplier(k[c]);
                // Returning before a unit is opened leaves an existing file of that name
                // untouched; no message is logged.
                if (n == 0) return;  // not a simple commensurate structure
                mult[c] = std::max(mult[c], n);
            }
        }
    }

    const std::string name = ftext::trimmed(CODFIL[0]) + std::to_string(ph) + ".mcif";
    const int u = odx::Find_Free_Unit();
    if (u < 1 || !rt::open_write(u, name, rt::Replace::at_close).ok()) {
        Write_Message(" => Error opening the file: " + name);
        return;
    }
    auto L = [u](std::string_view s) { rt::write_record(u, s); };
    L("#  ---------------------------------------------");
    L("#  Magnetic CIF file generated by Korvane in P1");
    L("#  ---------------------------------------------");
    L("# This is a simple mCIF in P1 in the magnetic unit cell");
    L("# This is valid only for simple commensurate structures");
    L("# (waiting for a more appropriate tool in the future...)");
    L("# MagCIF file for: " + ftext::trimmed(r.Phase_Name));
    std::string stamp;
    odx::Stamp_Date_Time(stamp);
    L(ftext::trimmed(stamp));
    L(" ");
    // A data block needs a name: a bare "data_" is no CIF, and strict readers refuse the file.
    L("data_" + Magnetic_Block_Name(r.Phase_Name, name));
    for (const char* s : {"_citation_journal_abbrev ?", "_citation_journal_volume ?", "_citation_page_first     ?",
                          "_citation_page_last      ?", "_citation_article_id     ?", "_citation_year           ?",
                          "loop_", "_citation_author_name", "?", "", "_atomic_positions_source_database_code_ICSD  ?",
                          "_atomic_positions_source_other    .  ", "", "_Neel_temperature  ?",
                          "_magn_diffrn_temperature  ?", "_exptl_crystal_magnetic_properties_details", ";", ";", " ",
                          "_magnetic_space_group_standard_setting  'no'"})
        L(s);
    L("_parent_space_group.name_H-M  \"" + ftext::trimmed(r.Space_Group_Symbol) + "\"");
    for (const char* s : {"", "_space_group.magn_number_BNS  ?", "_space_group.magn_name_BNS    ?",
                          "_space_group.magn_number_OG   ?", "_space_group.magn_name_OG     ?", "", ""})
        L(s);

    // Cell of the magnetic supercell.
    const char* cell_items[6] = {"_cell_length_a    ", "_cell_length_b    ", "_cell_length_c    ",
                                 "_cell_angle_alpha ", "_cell_angle_beta  ", "_cell_angle_gamma "};
    for (int c = 0; c < 6; ++c) {
        // The standard deviation of a length scales with it: 5.4 with 0.002 doubles to 10.8 with
        // 0.004. Angles stay, since the axes keep their directions.
        const float m = c < 3 ? static_cast<float>(mult[static_cast<std::size_t>(c)]) : 1.0f;
        const float v = c < 3 ? cell.lengths[c] * m : cell.angles[c - 3];
        const float s = c < 3 ? cell.lengths_sigma[c] * m : cell.angles_sigma[c - 3];
        L(cell_items[c] + ftext::trimmed(odx::Value_Sigma_String(v, s)));
    }
    L("");

    L("loop_");
    L("_magnetic_propagation_vector_seq_id");
    L("_magnetic_propagation_vector_kxkykz");
    for (int j = 1; j <= nk; ++j) {
        const std::string t = ftext::trimmed(odx::Vector_To_Fraction_Text_10(vector_k(j)));
        // The first and last characters of the text are cut off before quoting; the size test
        // keeps the unsigned t.size() - 2 from wrapping around.
        const std::string inner = t.size() >= 2 ? ftext::trimmed(t.substr(1, t.size() - 2)) : std::string();
        L(ftext::trimmed(k_labels[static_cast<std::size_t>(j - 1)]) + "  '" + inner + "'");
    }
    L("");
    for (const char* s : {"loop_", "_space_group_symop_magn_operation.id", "_space_group_symop_magn_operation.xyz",
                          "1   x,y,z,+1", ""})
        L(s);

    // Lattice translations of the supercell, with the centrings of the phase's lattice.
    const std::string symbol = ftext::pad(r.Space_Group_Symbol, 1);
    // The padding above makes symbol[0] readable even for an empty symbol, which then gives no
    // centrings.
    const std::vector<odx::Vec3> cv = centrings(symbol[0]);
    std::vector<odx::Vec3> translations;
    for (int i = 0; i < mult[0]; ++i)
        for (int j = 0; j < mult[1]; ++j)
            for (int l = 0; l < mult[2]; ++l) {
                const odx::Vec3 t{static_cast<float>(i), static_cast<float>(j), static_cast<float>(l)};
                translations.push_back(t);
                for (const auto& c : cv) translations.push_back({t[0] + c[0], t[1] + c[1], t[2] + c[2]});
            }

    std::vector<Image> images = supercell_images(r, ph, atoms_before, translations);
    place_and_label(images, mult);
    // Loops without rows are no CIF: a phase without magnetic atoms lists none.
    const bool any = std::any_of(images.begin(), images.end(), [](const Image& g) { return g.keep; });
    if (any) {
        for (const char* s : {"loop_", "_atom_site_label", "_atom_site_type_symbol", "_atom_site_fract_x",
                              "_atom_site_fract_y", "_atom_site_fract_z", "_atom_site_occupancy"})
            L(s);
        for (const auto& g : images)
            if (g.keep)
                rt::write(u, "(A8,A6,3F14.5,F8.4)", ftext::pad(g.label, 10), type_symbol(g.species), g.x[0], g.x[1],
                          g.x[2], 1.0f);
    }
    L("");
    if (any) {
        for (const char* s : {"loop_", "_atom_site_moment.label", "_atom_site_moment.crystalaxis_x",
                              "_atom_site_moment.crystalaxis_y", "_atom_site_moment.crystalaxis_z"})
            L(s);
        // This loop takes the same images in the same order as the atom loop, so each moment label
        // has its atom.
        for (const auto& g : images)
            if (g.keep) rt::write(u, "(A8,3F14.5)", ftext::pad(g.label, 10), g.m[0], g.m[1], g.m[2]);
    }
    L("");
    rt::close(u);
}

}  // namespace korvane
