/*
 * Turns the global records of a phase into the text of a structure-drawing file. Write_Viewer_File
 * writes the header, cell and box and then, by mode, the atom and bond records (0), a magnetic
 * block in their place (-1), both (-10), or the block alone for a file already open (positive). It
 * first copies the cell to the Viewer_ globals, from which the block converts spherical moments.
 * Write_Viewer_Domain_Files builds one magnetic file per domain with the same cell, vector and
 * atom writers. Keywords in titles and comments are mostly found in an upper-cased copy and cut
 * from the original, so the user's spelling survives.
 */
#include "export/viewer_file.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <initializer_list>
#include <string>
#include <vector>

#include "cycles/magnetic_update.h"
#include "export/export_support.h"
#include "math/degree_trigonometry.h"
#include "geometry3d/math3d.h"
#include "runtime/format.h"
#include "spacegroups/symmetry_operators.h"
#include "state/atom_records.h"
#include "state/phase_records.h"
#include "structure_factors/magnetic_kernel.h"
#include "text/fixed_text.h"
#include "text/fraction_text.h"
#include "text/string_utilities.h"
#include "state/pattern_records.h"
#include "state/run_log.h"
#include "text/findfmt.h"

namespace korvane {

namespace ftext = odx::ftext;

namespace {

struct Colour {
    std::string_view name;
    float r, g, b;
};
// Order matters, because the search runs from the end: a name that ends in another has to stand
// after it. DARKGREEN and SEAGREEN therefore follow GREEN, and DEEPPINK follows PINK.
constexpr std::array<Colour, 19> colours{{
    {"BLACK", 0.0f, 0.0f, 0.0f},       {"WHITE", 1.0f, 1.0f, 1.0f},        {"YELLOW", 1.0f, 1.0f, 0.0f},
    {"RED", 1.0f, 0.0f, 0.0f},         {"GREEN", 0.0f, 1.0f, 0.0f},        {"BLUE", 0.0f, 0.0f, 1.0f},
    {"GREY", 0.5f, 0.5f, 0.5f},        {"VIOLET", 0.9f, 0.5f, 0.9f},       {"CYAN", 0.0f, 1.0f, 1.0f},
    {"BROWN", 0.54f, 0.27f, 0.07f},    {"DARKGREEN", 0.0f, 0.39f, 0.0f},   {"SEAGREEN", 0.18f, 0.54f, 0.34f},
    {"ORANGE", 1.0f, 0.64f, 0.0f},     {"SALMON", 0.97f, 0.5f, 0.44f},     {"PINK", 1.0f, 0.75f, 0.79f},
    {"DEEPPINK", 1.0f, 0.08f, 0.57f},  {"MAGENTA", 1.0f, 0.0f, 1.0f},      {"PURPLE", 0.63f, 0.12f, 0.94f},
    {"GOLD", 1.0f, 0.84f, 0.0f},
}};

// Filling a text to this width gives a colour name at its very end the blanks it is matched with.
constexpr std::size_t Work_Length = 132;

// Length is unchanged, so positions found in the copy can be used to cut the original.
std::string upper(std::string_view s) {
    std::string u(s);
    for (char& c : u) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return u;
}

// 1-based position of what in text, 0 when absent.
std::size_t pos(std::string_view text, std::string_view what) {
    const auto k = text.find(what);
    return k == std::string_view::npos ? 0 : k + 1;
}

// Characters i..j (1-based, both included) of a fixed-length text; empty when j < i.
std::string part(const std::string& fixed, std::size_t i, std::size_t j) {
    if (j < i || i < 1 || i > fixed.size()) return {};  // a start past the field would make substr throw
    return fixed.substr(i - 1, std::min(j, fixed.size()) - i + 1);
}

// Element field: two characters of the species, capitalised, a digit as the second blanked.
std::string element(std::string_view species, std::size_t from) {
    std::string s = ftext::pad(species, 4).substr(from, 2);
    s[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(s[0])));
    s[1] = ftext::is_digit(s[1]) ? ' ' : static_cast<char>(std::tolower(static_cast<unsigned char>(s[1])));
    return ftext::pad(s, 4);
}


// Display text of an atom: what follows "#" up to the first of the end keywords, its
// first colour name replaced by the colour.
std::string display_text(const std::string& t, std::initializer_list<std::string_view> ends);

// Keyword, one blank, then the operator without blanks: "  SYMM  -x, y, -z" becomes "SYMM
// -x,y,-z". The first blank after the keyword is the dividing point, so a line without one is
// returned as it is, trimmed.
std::string stored_record(std::string_view line) {
    std::string t(ftext::skip_blanks(line));
    t = t.substr(0, std::min<std::size_t>(t.size(), Work_Length));
    const auto b = t.find(' ');
    if (b == std::string::npos) return ftext::trimmed(t);
    std::string rest = t.substr(b + 1);
    rest.erase(std::remove(rest.begin(), rest.end(), ' '), rest.end());
    return ftext::trimmed(t.substr(0, b + 1) + rest);
}

// The stored SYMM and MSYM lines, repeated with the inverted operators for a centric
// phase.
void stored_lines(const Phase_Record& r, int unit) {
    auto line = [unit](std::string_view s) { rt::write_record(unit, s); };
    const int n = std::min<int>(r.Symmetry_Line_Count, static_cast<int>(r.Symmetry_Lines.size()));
    for (int k = 0; k < n; ++k) line(stored_record(r.Symmetry_Lines[static_cast<std::size_t>(k)]));
    if (r.Cen != 2) return;
    for (int k = 0; k < n; ++k) {
        std::string t(ftext::skip_blanks(r.Symmetry_Lines[static_cast<std::size_t>(k)]));
        if (upper(t.substr(0, std::min<std::size_t>(4, t.size()))) == "SYMM") {
            // Just the rotation changes sign. The result is the operator applied after the
            // inversion, R(-x) + t, so the translation stays: x+1/2,y,z stands for -x+1/2,-y,-z in
            // the repetition.
            odx::Symmetry_Operator_Type op = odx::Read_Symmetry_Operator(std::string_view(t).substr(4));
            for (auto& row : op.Rot)
                for (int& e : row) e = -e;
            t = "SYMM " + odx::Operator_To_Text(op);
        }
        line(stored_record(t));
    }
}

// Used where no operators are listed, or where the atoms and moments are already written out one
// by one.
void identity_records(int unit) {
    rt::write_record(unit, "SYMM  x,y,z");
    rt::write_record(unit, "MSYM  u,v,w,0.0");
}

odx::Vec3 position_of(const Atom_Record& a) {
    return {a.Atom_Parameter_Table[0], a.Atom_Parameter_Table[1], a.Atom_Parameter_Table[2]};
}

// x' = Rx + t, without bringing the result back into the cell; coordinates may lie outside 0 to 1.
odx::Vec3 apply_operator(const odx::Symmetry_Operator_Type& op, const odx::Vec3& x) {
    odx::Vec3 r{};
    for (int c = 0; c < 3; ++c)
        r[c] = static_cast<float>(op.Rot[c][0]) * x[0] + static_cast<float>(op.Rot[c][1]) * x[1] +
               static_cast<float>(op.Rot[c][2]) * x[2] + op.Tr[c];
    return r;
}

// A sign on the vector number is dropped and 0 counts as the first vector: -2 gives 2, 0 gives 1.
int vector_number(const Atom_Record& a) { return std::abs(a.Vek[0]) == 0 ? 1 : std::abs(a.Vek[0]); }

// Label of the image of an atom under operator s: Fe1 and 2 give Fe1_2.
std::string generated_label(const Atom_Record& a, int s) {
    return ftext::fit(odx::Remove_Blanks(rt::format("(A,A,I3)", ftext::trimmed(a.Atom), "_", s)), 10);
}

// Moment of an atom under operator s from its basis-function coefficients: the sum of
// c_j S_js, c_j real or imaginary as the phase's indicator says.
void basis_moment(const Phase_Record& r, const Atom_Record& a, int set, int s, odx::Vec3& R, odx::Vec3& I) {
    R = {};
    I = {};
    if (set < 1 || set > NIREPS || s < 1 || s > N_EQ) return;
    for (int b = 1; b <= std::min(r.N_Bas, 9); ++b) {
        // Counted from 1, coefficients 1 to 6 are in slots 6 to 11 and 7 to 9 in slots 13 to 15;
        // slot 12 is passed over.
        const int slot = b <= 6 ? 5 + b : 6 + b;
        const float cb = a.Atom_Parameter_Table[static_cast<std::size_t>(slot - 1)];
        const bool imaginary = r.Ci_Kind[static_cast<std::size_t>(b - 1)] == 1;
        const auto& br = BASR[static_cast<std::size_t>(set - 1)][static_cast<std::size_t>(s - 1)][static_cast<std::size_t>(b - 1)];
        const auto& bi = BASI[static_cast<std::size_t>(set - 1)][static_cast<std::size_t>(s - 1)][static_cast<std::size_t>(b - 1)];
        for (int c = 0; c < 3; ++c) {
            R[c] += imaginary ? -cb * bi[c] : cb * br[c];
            I[c] += imaginary ? cb * br[c] : cb * bi[c];
        }
    }
}

// Moment of a helix: Mr along u and Mi along v of the frame set by chi, phi and theta.
void helix_moment(const odx::Cell_Type& cell, const Atom_Record& a, odx::Vec3& R, odx::Vec3& I) {
    const auto& p = a.Atom_Parameter_Table;
    const float mr = p[5], mi = p[6], chi = p[7], phi = p[8], theta = p[9];
    const float cc = odx::Cos_Deg_sp(chi), sc = odx::Sin_Deg_sp(chi);
    const float cp = odx::Cos_Deg_sp(phi), sp = odx::Sin_Deg_sp(phi);
    const float ct = odx::Cos_Deg_sp(theta), st = odx::Sin_Deg_sp(theta);
    const odx::Vec3 u{cp * ct * cc - sp * sc, sp * ct * cc + cp * sc, -st * cc};
    const odx::Vec3 v{-cp * ct * sc - sp * cc, cp * cc - sp * ct * sc, st * sc};
    R = export_support::Cartesian_To_Crystal(cell, {mr * u[0], mr * u[1], mr * u[2]});
    I = export_support::Cartesian_To_Crystal(cell, {mi * v[0], mi * v[1], mi * v[2]});
}

// Moment of an atom in a file of its own: helix, spherical (Jbt -1) or as stored.
void own_file_moment(const Phase_Record& r, const Atom_Record& a, odx::Vec3& R, odx::Vec3& I) {
    const auto& p = a.Atom_Parameter_Table;
    R = {p[5], p[6], p[7]};
    I = {p[8], p[9], p[10]};
    if (r.Hel == 2) {
        helix_moment(r.Cell, a, R, I);
    } else if (r.Jbt == -1) {
        R = export_support::Spherical_To_Crystal(r.Cell.Orth_Cr_cel, r.Cell.lengths, p[5], p[6], p[7]);
        I = export_support::Spherical_To_Crystal(r.Cell.Orth_Cr_cel, r.Cell.lengths, p[8], p[9], p[10]);
    }
}

// Cell record with its display text, and the box record, from the cell-line text.
void cell_and_box(const Phase_Record& r, int unit) {
    const std::string c = ftext::pad(r.Cell_Info_Text, 80);
    const std::string v = upper(c);
    const std::size_t b = pos(v, "BOX"), h = pos(v, "#");
    const std::string display = b == 0 ? (h == 0 ? std::string(" DISPLAY MULTIPLE") : part(c, h + 1, 80))
                                       : part(c, h + 1, b - 1);
    const auto& cl = r.Cell;
    rt::write(unit, "(A,3F12.6,3F9.4,2X,A)", "CELL ", cl.lengths[0], cl.lengths[1], cl.lengths[2], cl.angles[0],
              cl.angles[1], cl.angles[2], display);
    rt::write_record(unit, b == 0 ? std::string("BOX   -0.15  1.15   -0.15  1.15    -0.15  1.15 ") : part(c, b, 80));
}

// Same layout as vector_record gives for a zero vector.
constexpr const char* Zero_K_Record = "K     0.00000   0.00000   0.00000";

// j counts from 1. A vector counted in Nvk but absent from the list is written as zero instead of
// being read past the end.
void vector_record(const Phase_Record& r, int unit, int j) {
    const odx::Vec3 k = j <= static_cast<int>(r.Propagation_Vectors.size())
                            ? r.Propagation_Vectors[static_cast<std::size_t>(j - 1)].Value
                            : odx::Vec3{};
    rt::write(unit, "(A,3F10.5)", "K  ", k[0], k[1], k[2]);
}

// The propagation vectors, the first half only when the phase holds k and -k.
void propagation_vector_records(const Phase_Record& r, int unit) {
    int n = r.Nvk;
    if (n == 0) rt::write_record(unit, Zero_K_Record);
    if (ftext::trimmed(r.Minus_K_Flag) == "Y") n /= 2;
    for (int j = 1; j <= n; ++j) vector_record(r, unit, j);
}

// Magnetic atom and moment records of one block, with the envelope text they share.
struct Block_Writers {
    int unit;
    std::string* envelope;

    // Display text of a magnetic atom, or its envelope instruction.
    std::string atom_text(const Atom_Record& a, bool with_poly) const {
        const std::string t = ftext::pad(a.Atom_Comment, 80);
        const std::string w = upper(t);
        if (const std::size_t v = pos(w, "ENVELOP"); v > 0) {
            *envelope = part(t, v, 80);
            return std::string();
        }
        return with_poly ? display_text(t, {"BOND", "CONN", "POLY"}) : display_text(t, {"BOND", "CONN"});
    }
    void matom(std::string_view label, std::size_t width, const Atom_Record& a, const odx::Vec3& x) const {
        rt::write(unit, "(A,A,2X,A,2X,3F9.5,A)", "MATOM ", ftext::pad(label, width),
                  ftext::pad(export_support::element_of(a.Typ, 1), 4), x[0], x[1], x[2],
                  "  SCALE 1.0 GROUP " + ftext::trimmed(*envelope));
    }
    // A null text leaves the last field out, while an empty one still writes two blanks; the two
    // records differ in length.
    void skp(int ivk, int sym, const odx::Vec3& R, const odx::Vec3& I, float phase, const std::string* text) const {
        if (text)
            rt::write(unit, "(A,2I3,3F9.5,2X,3F9.5,2X,F9.5,A)", "SKP         ", ivk, sym, R[0], R[1], R[2], I[0], I[1],
                      I[2], phase, "  " + ftext::trimmed(*text));
        else
            rt::write(unit, "(A,2I3,3F9.5,2X,3F9.5,2X,F9.5)", "SKP         ", ivk, sym, R[0], R[1], R[2], I[0], I[1],
                      I[2], phase);
    }
};

// The magnetic block of phase ph (atoms base+1 ..) in the given mode.
void magnetic_block(const Phase_Record& r, int ph, int base, int unit, int mode) {
    auto line = [unit](std::string_view s) { rt::write_record(unit, s); };
    const int ajbt = std::abs(r.Jbt);
    const bool cone = ajbt == 5;
    // Filled to at least one character, so an empty symbol can still give its lattice letter.
    const std::string symbol = ftext::pad(r.Space_Group_Symbol, 1);
    const int irf = r.Pattern[0].Irf;
    const odx::Cell_Type& cell = r.Cell;
    // Local to the call, so an envelope of one phase does not reach the block of the next.
    std::string envelope;
    const Block_Writers w{unit, &envelope};

    line(" ");
    line("{");
    line(!cone && r.Magnetic_Group_Block ? std::string("LATTICE  P") : "LATTICE " + symbol.substr(0, 1));
    if (cone) {
        // With Irf = 0 the zero vector becomes number 1 and k number 2; the SKP records of the
        // cone below count on this order.
        if (irf == 0) line(Zero_K_Record);
        vector_record(r, unit, 1);
    } else {
        propagation_vector_records(r, unit);
    }

    // Symmetry.
    const bool has_lines = r.Symmetry_Line_Count > 0;
    // Cone moments are worked out atom by atom below, so the identity is enough. Otherwise stored
    // lines have precedence, except for basis functions, whose atoms are generated operator by
    // operator. Mode -10 also knows the magnetic group (Isy 2) and the space-group operators with
    // time-reversal signs.
    if (cone) {
        identity_records(unit);
    } else if (mode != -10) {
        if (has_lines && r.Isy != -2) stored_lines(r, unit);
        else identity_records(unit);
    } else if (has_lines && r.Isy != -2 && r.Isy != 2) {
        stored_lines(r, unit);
    } else if (r.Isy == 2) {
        const auto& g = r.Magnetic_Group;
        // A text missing from the list gives an empty operator, so the number of record pairs
        // still equals Multip.
        for (int j = 0; j < g.Multip; ++j) {
            const auto jj = static_cast<std::size_t>(j);
            line("SYMM  " + (jj < g.Operator_Texts.size() ? ftext::trimmed(g.Operator_Texts[jj]) : std::string()));
            line("MSYM  " +
                 (jj < g.Magnetic_Operator_Texts.size() ? ftext::trimmed(g.Magnetic_Operator_Texts[jj]) : std::string()) +
                 ",0.0");
        }
    } else if (r.Time_Reversal_Symbols[0] == 1) {
        const auto& g = r.Space_Group;
        const int nops = std::min<int>(g.NumOps, static_cast<int>(g.SymOp.size()));
        // Writes one SYMM record and the MSYM record made from the same operator and its sign; the
        // two have to stay together as a pair.
        auto records = [&](int j, int sign) {
            const auto jj = static_cast<std::size_t>(j);
            const std::string text = jj < g.SymopSymb.size() ? g.SymopSymb[jj] : std::string();
            line("SYMM " + ftext::pad(text, 50));
            std::string mt;
            Magnetic_Operator_To_Text(g.SymOp[jj], sign, mt);
            line("MSYM " + ftext::trimmed(mt) + ",0.0");
        };
        // Beyond the end of the table an operator counts as leaving time unreversed.
        auto tr = [&](int k) {
            return k < Max_Time_Reversal_Symbols ? r.Time_Reversal_Symbols[static_cast<std::size_t>(k)] : 1;
        };
        for (int j = 0; j < nops; ++j) records(j, tr(j));
        // The second half of the list is the centre times the first, so the signs multiply, the
        // centre's being stored at index nops. With two operators and the signs 1, -1 and 1 for
        // the centre, the four records get 1, -1, 1, -1.
        if (g.Centred == 2)
            for (int j = 0; j < nops && j + nops < static_cast<int>(g.SymOp.size()); ++j) records(j + nops, tr(nops) * tr(j));
    } else {
        identity_records(unit);
    }

    if (cone) {
        if (r.Nat >= 1 && mode != -10) {
            // The cone axis is read from the first atom and shared by the whole phase; angles
            // given for later atoms are not used.
            const Atom_Record& first = export_support::atom(base + 1);
            const float phi = first.Atom_Parameter_Table[8], theta = first.Atom_Parameter_Table[9];
            const float cp = odx::Cos_Deg_sp(phi), sp = odx::Sin_Deg_sp(phi);
            const float ct = odx::Cos_Deg_sp(theta), st = odx::Sin_Deg_sp(theta);
            // Orthonormal frame: wv is the axis, u and v span the plane in which the moment turns.
            // For phi = theta = 0 they are z, x and y.
            const odx::Vec3 u{cp * ct, sp * ct, -st}, v{-sp, cp, 0.0f}, wv{cp * st, sp * st, ct};
            const odx::Vec3 k1 = r.Propagation_Vectors.empty() ? odx::Vec3{} : r.Propagation_Vectors[0].Value;  // no vectors would be read past Propagation_Vectors
            for (int i = 1; i <= r.Nat; ++i) {
                const Atom_Record& a = export_support::atom(base + i);
                const std::string text = w.atom_text(a, mode > 0);
                const float m = a.Atom_Parameter_Table[5], psi = a.Atom_Parameter_Table[6], p3 = a.Atom_Parameter_Table[7];
                // psi is the half-angle: m sin psi rotates, m cos psi lies along the axis. For m =
                // 2 and psi = 30 these are 1 and 1.73.
                const float ms = m * odx::Sin_Deg_sp(psi), mc = m * odx::Cos_Deg_sp(psi);
                const odx::Vec3 R = export_support::Cartesian_To_Crystal(cell, {ms * u[0], ms * u[1], ms * u[2]});
                const odx::Vec3 I = export_support::Cartesian_To_Crystal(cell, {ms * v[0], ms * v[1], ms * v[2]});
                const odx::Vec3 F = export_support::Cartesian_To_Crystal(cell, {mc * wv[0], mc * wv[1], mc * wv[2]});
                const odx::Vec3 x = position_of(a);
                // Adds the advance k.x of the position to the atom's own phase terms.
                const float phase = x[0] * k1[0] + x[1] * k1[1] + x[2] * k1[2] + p3 + export_support::magnetic_phase(a);
                w.matom(a.Atom, 6, a, x);
                // Both parts are written, numbered as the K records above. Otherwise k is the sole
                // vector and the rotating part takes number 1.
                if (irf == 0) {
                    w.skp(1, 1, F, odx::Vec3{}, 0.0f, &text);
                    w.skp(2, 1, R, I, phase, mode > 0 ? &text : nullptr);
                } else {
                    w.skp(1, 1, R, I, phase, &text);
                }
            }
        }
    } else if (r.Isy == -2) {
        // Basis-vector sets of the run: those of the earlier phases come first.
        int earlier_sets = 0;
        // With MagMat 2 and -1 in two earlier phases, set 1 of the third phase is number 4 in the
        // common tables.
        for (int q = 1; q < ph; ++q) earlier_sets += std::abs(Phase_Records[static_cast<std::size_t>(q - 1)].MagMat);
        const int nsym = std::min<int>(r.Nsym, static_cast<int>(r.Space_Group.SymOp.size()));
        for (int i = 1; i <= r.Nat; ++i) {
            const Atom_Record& a = export_support::atom(base + i);
            // Values 0 and 2 of N_t mark atoms without a magnetic part.
            if (a.N_t == 0 || a.N_t == 2) continue;
            const std::string text = w.atom_text(a, mode != -1);  // POLY ends the text except in a file of its own
            const odx::Vec3 x = position_of(a);
            for (int s = 1; s <= nsym && s <= N_EQ; ++s) {
                odx::Vec3 R{}, I{};
                basis_moment(r, a, a.Mag[0] + earlier_sets, s, R, I);
                // The position is moved by the operator, but the moment is not turned by it: the
                // basis functions of operator s already describe the image atom.
                w.matom(generated_label(a, s), 10, a, apply_operator(r.Space_Group.SymOp[static_cast<std::size_t>(s - 1)], x));
                // Operator number 1 refers to the identity pair written above.
                w.skp(vector_number(a), 1, R, I, export_support::magnetic_phase(a), &text);
            }
        }
    } else {
        int n = 0;
        for (int i = 1; i <= r.Nat; ++i) {
            const Atom_Record& a = export_support::atom(base + i);
            // In a combined phase the nonmagnetic atoms are left out. n goes up after this test,
            // so it numbers the atoms that remain, and it is n, not i, that indexes
            // Phase_Moment_List below.
            if (mode == -10 && a.N_t != 1 && a.N_t != 3) continue;
            ++n;
            const std::string text = w.atom_text(a, mode > 0);  // appended blocks end the text at POLY too
            const auto& p = a.Atom_Parameter_Table;
            odx::Vec3 R{p[5], p[6], p[7]}, I{p[8], p[9], p[10]};
            if (r.Hel == 2) {
                helix_moment(cell, a, R, I);
            } else if ((mode != -10 && r.Jbt == -1) || (mode == -10 && r.Jbt == -10)) {
                // These globals hold the cell of this phase, because Write_Viewer_File sets them
                // before it calls this function.
                R = export_support::Spherical_To_Crystal(Viewer_Orth_Cr, Viewer_Cell_Lengths, p[5], p[6], p[7]);
                I = export_support::Spherical_To_Crystal(Viewer_Orth_Cr, Viewer_Cell_Lengths, p[8], p[9], p[10]);
            } else if (mode == -10 && r.Jbt == -6) {
                const auto& list = Phase_Moment_List[static_cast<std::size_t>(ph - 1)];
                // The list is shorter than the atoms in some cases; an atom past its end gets a
                // zero moment.
                R = static_cast<std::size_t>(n) <= list.size() ? list[static_cast<std::size_t>(n - 1)].Moment : odx::Vec3{};
                I = {};
            }
            const odx::Vec3 x = position_of(a);
            bool same_site = false;
            // Compares with earlier atoms by the sum of coordinate differences, without lattice
            // translations: 0 and 1 count as different sites. For a shared site the SKP record
            // goes under the last MATOM record written, so atoms of one site belong next to each
            // other in the list.
            for (int j = 1; j < i && !same_site; ++j) {
                const odx::Vec3 y = position_of(export_support::atom(base + j));
                same_site = std::fabs(x[0] - y[0]) + std::fabs(x[1] - y[1]) + std::fabs(x[2] - y[2]) < 0.001f;
            }
            if (!same_site) w.matom(a.Atom, 6, a, x);
            w.skp(vector_number(a), a.Mag[0], R, I, export_support::magnetic_phase(a), &text);
        }
    }
    line("}");
}

// The order of the ends decides, not their place in the text: the first listed keyword that is
// present is taken, so "# POLY Fe BOND" ends at BOND and keeps the POLY part. Without "#" the text
// starts at column 1. A recognised colour name also cuts off what follows it.
std::string display_text(const std::string& t, std::initializer_list<std::string_view> ends) {
    const std::string w = upper(t);
    const std::size_t h = pos(w, "#");
    std::size_t e = 0;
    for (std::string_view k : ends)
        if (e == 0) e = pos(w, k);
    std::string text = e > 0 ? part(t, h + 1, e - 1) : part(t, h + 1, 80);
    if (upper(text).find("COLOR") != std::string::npos) text = Viewer_Colour_Text(text, false);
    return text;
}

}  // namespace

// Multiplies the rotation by its determinant and by the time-reversal sign, since moments are
// axial vectors. For x,-y,z with sign 1 the determinant is -1, so the matrix is negated and the
// text is -u,v,-w. The translation is replaced by zero.
void Magnetic_Operator_To_Text(const odx::Symmetry_Operator_Type& op, int sign, std::string& text) {
    const int c = odx::Determinant_3x3_I(op.Rot) < 0 ? -sign : sign;
    odx::Mat3i m{};
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) m[i][j] = c * op.Rot[i][j];
    std::string t = odx::Operator_To_Text(m, odx::Vec3{});
    const std::size_t n = ftext::len_trim(t);
    // The operator text is made with x, y, z and then relettered for moment components.
    for (std::size_t k = 0; k < n; ++k) t[k] = t[k] == 'x' ? 'u' : t[k] == 'y' ? 'v' : t[k] == 'z' ? 'w' : t[k];
    text = ftext::pad(t, 20);
}

// With whole set, the search respects case and the result is the figures alone; otherwise case is
// ignored and the text before the name is kept in front of them. A text without a known colour
// comes back unchanged.
std::string Viewer_Colour_Text(std::string_view text, bool whole) {
    const std::string padded = ftext::pad(text, Work_Length);
    const std::string searched = whole ? padded : upper(padded);
    for (std::size_t k = colours.size(); k-- > 0;) {
        // The filled name has to be followed by blanks: RED needs six, GREEN four, DARKGREEN none.
        // This keeps GREENISH from matching GREEN.
        const std::string name = ftext::pad(colours[k].name, 9);
        const auto r = searched.find(name);
        if (r == std::string::npos) continue;
        const std::string c = rt::format("(4F5.2)", colours[k].r, colours[k].g, colours[k].b, 1.0f);
        return whole ? c : padded.substr(0, r) + c;
    }
    return std::string(text);
}

// ph counts from 1 and base is the number of atom records before this phase. The unit must already
// be open and is left open, so the caller closes it.
void Write_Viewer_File(int ph, int base, int unit, int mode) {
    const Phase_Record& r = Phase_Records[static_cast<std::size_t>(ph - 1)];
    // Has to come before the return for positive modes, because the appended block needs this
    // phase's cell too.
    Viewer_Cell_Lengths = r.Cell.lengths;
    Viewer_Orth_Cr = r.Cell.Orth_Cr_cel;
    if (mode > 0) {
        magnetic_block(r, ph, base, unit, mode);  // appended to the file of phase `mode`
        return;
    }

    // View and background from the title.
    const std::string title = ftext::pad(r.Phase_Name, 164);
    const std::string u = upper(title.substr(0, Work_Length));
    std::string view, bkg;
    // Later keys replace earlier ones. SVIEW has to follow VIEW, as VIEW is also found inside it;
    // the second match restores the leading S.
    for (std::string_view key : {"ROTAX", "VIEW", "SVIEW", "ROTXYZ"})
        if (const std::size_t q = pos(u, key); q > 0) view = title.substr(q - 1, Work_Length);
    if (!ftext::is_blank(view)) {
        // "VIEW 1 1 0 BKG white" has BKG at 12: the view keeps the first 11 characters and the
        // background starts after the keyword. This search respects case, unlike the one in the
        // title.
        if (const std::size_t q = pos(view, "BKG"); q > 0) {
            bkg = view.substr(q + 2);
            view = view.substr(0, q - 1);
        }
    } else if (const std::size_t q = pos(u, "BKG"); q > 0) {
        bkg = u.substr(q + 2);
    }

    auto line = [unit](std::string_view s) { rt::write_record(unit, s); };
    line("!   FILE for Kaleidon: generated automatically by Korvane ");
    line(mode == -10 ? "!Title: " + ftext::trimmed(title) : "!Title: " + title);

    // Twenty characters also guarantee that symbol[0] exists for the switch below.
    const std::string symbol = ftext::pad(r.Space_Group_Symbol, 20);
    if (mode == 0 || (mode == -1 && r.Cen == 2)) {
        line("SPACEG " + symbol);
    } else if (mode == -1) {
        // The lattice letter is kept: "I 4" gives "I 1".
        line("SPACEG " + symbol.substr(0, 1) + " 1");
    } else if (r.Isy == -1) {
        // Combined phase with stored operators: generators are written instead of a symbol, first
        // the stored ones, then inversion, then centring.
        const int n = std::min<int>(r.Symmetry_Line_Count, static_cast<int>(r.Symmetry_Lines.size()));
        for (int k = 0; k < n; ++k) {
            const std::string& s = r.Symmetry_Lines[static_cast<std::size_t>(k)];
            if (s.find("MSYM") != std::string::npos) continue;
            const std::string t = std::string(ftext::skip_blanks(s));
            const auto b = t.find(' ');
            std::string op = b == std::string::npos ? std::string() : t.substr(b + 1);
            op.erase(std::remove(op.begin(), op.end(), ' '), op.end());
            line("GENR " + op);
        }
        if (r.Cen == 2) line("GENR -x,-y,-z");
        // Two generators are enough for F, as the third translation is their sum modulo 1:
        // (1/2,1/2,0) + (1/2,0,1/2) gives (0,1/2,1/2). A letter not listed, such as P, adds
        // nothing.
        switch (symbol[0]) {
            case 'A': line("GENR x,y+1/2,z+1/2"); break;
            case 'B': line("GENR x+1/2,y,z+1/2"); break;
            case 'C': line("GENR x+1/2,y+1/2,z"); break;
            case 'I': line("GENR x+1/2,y+1/2,z+1/2"); break;
            case 'R':
                line("GENR x+2/3,y+1/3,z+1/3");
                line("GENR x+1/3 ,y+2/3,z+2/3");
                break;
            case 'F':
                line("GENR x+1/2,y+1/2,z");
                line("GENR x+1/2,y,z+1/2");
                break;
            default: break;
        }
    } else if (r.Isy == 2) {
        line("!Symmetry Operators of the Shubnikov Group: " + ftext::fit(r.Magnetic_Group.BNS_Symbol, 34));
        const auto& g = r.Space_Group;
        for (int j = 0; j < std::min<int>(g.Multip, static_cast<int>(g.SymopSymb.size())); ++j)
            line("SYMM  " + ftext::trimmed(g.SymopSymb[static_cast<std::size_t>(j)]));
    } else {
        line("SPACEG " + symbol);
    }

    cell_and_box(r, unit);
    if (!ftext::is_blank(view)) line(ftext::trimmed(view));
    if (!ftext::is_blank(bkg)) line("BKG " + ftext::trimmed(Viewer_Colour_Text(bkg, true)));

    // The magnetic block replaces the atom and bond records, so the return comes before both
    // loops.
    if (mode == -1) {
        magnetic_block(r, ph, base, unit, mode);
        return;
    }

    for (int i = 1; i <= r.Nat; ++i) {
        const Atom_Record& a = Atom_Records[static_cast<std::size_t>(base + i - 1)];
        const std::string t = ftext::pad(a.Atom_Comment, 80);
        const std::string w = upper(t);
        const std::size_t hh = pos(w, "#"), kb = pos(w, "BOND"), kc = pos(w, "CONN"), kp = pos(w, "POLY");
        // BOND is tried before CONN and CONN before POLY, whichever stands first in the text.
        const std::size_t e = kb > 0 ? kb : kc > 0 ? kc : kp;
        std::string text = e > 0 ? part(t, hh + 1, e - 1) : part(t, hh + 1, 80);
        if (upper(text).find("COLOR") != std::string::npos) text = Viewer_Colour_Text(text, false);
        // For magnetic atoms the species is a form-factor name with the element in characters 2
        // and 3, as in MFE3.
        const bool magnetic = mode == -10 && (a.N_t == 1 || a.N_t == 3);
        rt::write(unit, "(A,A,2X,A,2X,3F9.5,A,A)", "ATOM ", ftext::pad(a.Atom, 6), element(a.Typ, magnetic ? 1 : 0),
                  a.Atom_Parameter_Table[0], a.Atom_Parameter_Table[1], a.Atom_Parameter_Table[2], "  ",
                  ftext::trimmed(text));
    }
    // A second loop, so that the bond records follow the complete list of atoms. Each keyword
    // found gives a record to column 80, so with BOND and CONN in one comment the CONN text is
    // written twice.
    for (int i = 1; i <= r.Nat; ++i) {
        const Atom_Record& a = Atom_Records[static_cast<std::size_t>(base + i - 1)];
        if (ftext::is_blank(a.Atom_Comment)) continue;
        const std::string t = ftext::pad(a.Atom_Comment, 80);
        const std::string w = upper(t);
        for (std::string_view key : {"BOND", "CONN", "POLY"})
            if (const std::size_t k = pos(w, key); k > 0) line(part(t, k, 80));
    }
    if (mode == -10) magnetic_block(r, ph, base, unit, mode);
}

// Phases without a valid domain set, and sets marked as twins, give no file. Phase 2 of run "feo"
// with two domains gives feo_ph2_dom1.kvs and feo_ph2_dom2.kvs.
void Write_Viewer_Domain_Files(int ph) {
    const Phase_Record& r = Phase_Records[static_cast<std::size_t>(ph - 1)];
    if (r.Domain_Set_Number < 1 || r.Domain_Set_Number > Max_Domain_Sets) return;
    const Magnetic_Domain_Set& set = Magnetic_Domain_Sets[static_cast<std::size_t>(r.Domain_Set_Number - 1)];
    if (set.Twin) return;
    const int base = export_support::atom_offset(ph);
    const std::string symbol = ftext::pad(r.Space_Group_Symbol, 20);
    for (int d = 1; d <= std::min(set.Domain_Count, Max_Domains); ++d) {  // a domain count past Max_Domains would read past the domain tables
        const std::string name = ftext::trimmed(CODFIL[0]) + "_ph" + std::to_string(ph) + "_dom" + std::to_string(d) + ".kvs";
        const int unit = odx::Find_Free_Unit();
        // One file that fails is reported and passed over; the remaining domains are still tried.
        if (unit < 1 || !rt::open_write(unit, name, rt::Replace::at_close).ok()) {
            Write_Message(" => Error opening the file: " + name);
            continue;
        }
        odx::Mat3 R{};
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j) R[i][j] = static_cast<float>(set.Rotation[static_cast<std::size_t>(d - 1)][i][j]);
        const odx::Vec3 t = set.Translation[static_cast<std::size_t>(d - 1)];
        auto turn = [&R](const odx::Vec3& v) {
            odx::Vec3 o{};
            // Adding 0.0f turns a negative zero into a positive one, which would otherwise print
            // as -0.00000.
            for (int i = 0; i < 3; ++i) o[i] = R[i][0] * v[0] + R[i][1] * v[1] + R[i][2] * v[2] + 0.0f;
            return o;
        };
        auto moved = [&](const odx::Vec3& x) {
            // Positions move with the domain only under MAGDOMT, while the moments below are
            // turned in either case.
            if (!set.MAGDOMT) return x;
            const odx::Vec3 o = turn(x);
            return odx::Vec3{o[0] + t[0], o[1] + t[1], o[2] + t[2]};
        };
        auto line = [unit](std::string_view s) { rt::write_record(unit, s); };
        rt::write(unit, "(A,I2)", "!   FILE for Kaleidon: Magnetic Domain #", d);
        line("!Title: " + ftext::pad(r.Phase_Name, 164));
        line("SPACEG " + symbol);
        cell_and_box(r, unit);
        line(" ");
        line("{");
        line("LATTICE " + symbol.substr(0, 1));
        propagation_vector_records(r, unit);
        // Made anew for each domain, so the first atom of a file does not inherit an envelope from
        // the file before it.
        std::string envelope;
        const Block_Writers w{unit, &envelope};
        if (r.Isy == -2) {
            identity_records(unit);
            int earlier_sets = 0;
            for (int q = 1; q < ph; ++q) earlier_sets += std::abs(Phase_Records[static_cast<std::size_t>(q - 1)].MagMat);
            const int nsym = std::min<int>(r.Nsym, static_cast<int>(r.Space_Group.SymOp.size()));
            for (int i = 1; i <= r.Nat; ++i) {
                const Atom_Record& a = export_support::atom(base + i);
                // Clearing the bit of value 2 leaves zero just for N_t 0 and 2, the same selection
                // as in magnetic_block.
                if ((a.N_t & ~2) == 0) continue;
                const std::string text = w.atom_text(a, false);
                const odx::Vec3 x = moved(position_of(a));
                for (int s = 1; s <= nsym && s <= N_EQ; ++s) {
                    const odx::Vec3 xs = apply_operator(r.Space_Group.SymOp[static_cast<std::size_t>(s - 1)], x);
                    odx::Vec3 MR{}, MI{};
                    basis_moment(r, a, a.Mag[0] + earlier_sets, s, MR, MI);
                    w.matom(generated_label(a, s), 10, a, xs);
                    // The moment is built for operator s first and then turned into the domain's
                    // orientation.
                    w.skp(vector_number(a), 1, turn(MR), turn(MI), export_support::magnetic_phase(a), &text);
                }
            }
        } else {
            if (r.Symmetry_Line_Count > 0) {
                const int n = std::min<int>(r.Symmetry_Line_Count, static_cast<int>(r.Symmetry_Lines.size()));
                for (int k = 0; k < n; ++k) line(stored_record(r.Symmetry_Lines[static_cast<std::size_t>(k)]));
            } else {
                identity_records(unit);
            }
            for (int i = 1; i <= r.Nat; ++i) {
                const Atom_Record& a = export_support::atom(base + i);
                const std::string text = w.atom_text(a, false);
                odx::Vec3 MR{}, MI{};
                own_file_moment(r, a, MR, MI);
                w.matom(a.Atom, 6, a, moved(position_of(a)));
                w.skp(vector_number(a), a.Mag[0], turn(MR), turn(MI), export_support::magnetic_phase(a), &text);
            }
        }
        line("}");
        // Closed inside the loop, since the next domain asks for a free unit again.
        rt::close(unit);
    }
}

}  // namespace korvane
