/*
 * Writes the current model as text records for a structure viewer: the crystal structure of a
 * phase in one function, one frame of its magnetic structure in the other. The magnetic path calls
 * prepare at a phase's first frame, which fills the phase's entry in Magnetic_Frames with cell
 * data and operators and writes the MULT and SYMM records. Later frames reuse that entry until
 * Reset_Annealing_Frames clears it. Positions, moments and phases of the atoms are read from
 * Atom_Records again at every call, so each frame shows the model as it then stands.
 */
#include "rigid_bodies/annealing_frames.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <string>

#include "math/degree_trigonometry.h"
#include "text/fixed_text.h"
#include "text/value_sigma.h"
#include "report/moment_vectors.h"
#include "runtime/format.h"
#include "state/atom_records.h"
#include "structure_factors/magnetic_kernel.h"
#include "structure_factors/nuclear_kernel.h"

namespace korvane {

namespace {

// Fills with blanks up to n characters and cuts what is longer, so the fields that follow keep
// their columns.
std::string padded(std::string s, std::size_t n) {
    s.resize(n, ' ');
    return s;
}

// Into the cell [0, 1): the translations applied are added to T.
odx::Vec3 reduced(odx::Vec3 r, odx::Vec3& T) {
    // T is cleared first and so holds the translations of this call alone. For r = -0.25 the
    // result is 0.75 with T = 1; for r = 1.25 it is 0.25 with T = -1.
    T = {};
    for (int i = 0; i < 3; ++i) {
        while (r[i] < 0.0f) {
            r[i] += 1.0f;
            T[i] += 1.0f;
        }
        // The limit lies just under 1, so that 0.999995, short of 1 by rounding, lands beside 0
        // with the atoms there. The result can then be a tiny negative number.
        while (r[i] >= 0.99999f) {
            r[i] -= 1.0f;
            T[i] -= 1.0f;
        }
    }
    return r;
}

float dot(const odx::Vec3& a, const odx::Vec3& b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

odx::Vec3 times(const Mat3f& m, const odx::Vec3& v) {
    odx::Vec3 o{};
    // + 0 turns a negative zero of a reversed zero component into a plain zero.
    for (int i = 0; i < 3; ++i) o[i] = m[i][0] * v[0] + m[i][1] * v[1] + m[i][2] * v[2] + 0.0f;
    return o;
}

Vector3 to_vector(const odx::Vec3& v) { return {v[0], v[1], v[2]}; }
odx::Vec3 from_vector(const Vector3& v) { return {v[0], v[1], v[2]}; }

// Column order: element (i, j) goes to i + 3 j, so m[0][1] lands in c[3].
Column_Matrix by_columns(const odx::Mat3& m) {
    Column_Matrix c{};
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) c[static_cast<std::size_t>(i + 3 * j)] = m[i][j];
    return c;
}

// Runs at the first frame after a reset. The cell lengths, Gamma, Orth_Cr and the operators stay
// as they were then, even if the phase's cell changes during later frames.
void prepare(int phase, int offset, int unit) {
    Phase_Record& ph = Phase_Records[static_cast<std::size_t>(phase - 1)];
    Magnetic_Frame_Work& w = Magnetic_Frames[static_cast<std::size_t>(phase - 1)];
    const auto& cell = ph.Pattern[0].Phase_Pattern_Cell;
    w.Lengths = {cell[0], cell[1], cell[2]};
    w.Gamma = cell[5];
    w.Orth_Cr = ph.Cell.Orth_Cr_cel;
    w.Rotations.clear();
    w.Translations.clear();
    // The phase's own operators, in the order of its lines: the moment codes c(i, d)
    // belong to those lines. The space group built from them lists its operators in
    // another order (and, for a group from a symbol, with centring operators that carry
    // no code), so its list would turn the moments by another operator's matrix or by none.
    const int multip = std::clamp(ph.Nsym, 0, N_EQ);
    // Operators are numbered from 1 here but stored from 0: operator g becomes entry g - 1 of both
    // lists, the index by which the moment codes are read later.
    for (int g = 1; g <= multip; ++g) {
        const SF_Operator op = Phase_Operator_Matrix(phase, g);
        odx::Mat3i r{};
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j) r[i][j] = op.R[static_cast<std::size_t>(i)][static_cast<std::size_t>(j)];
        w.Rotations.push_back(r);
        w.Translations.push_back(op.t);
    }
    // Entries g and g + multip form a pair. The list is doubled only while the result stays within
    // N_EQ; otherwise it keeps the operators as they are.
    if (ph.Cen == 2 && 2 * multip <= N_EQ) {
        // The inversion added: its moment codes repeat those of the operators, in the
        // phase's own table so that the change outlives the frame.
        for (int g = 0; g < multip; ++g) {
            odx::Mat3i r = w.Rotations[static_cast<std::size_t>(g)];
            for (auto& row : r)
                for (int& x : row) x = -x;
            const odx::Vec3 t = w.Translations[static_cast<std::size_t>(g)];
            w.Rotations.push_back(r);
            // -(R x + t) equals -R x - t, so the translation changes sign along with the matrix. A
            // t of 0.5 becomes -0.5, which the reduction into the cell later brings back to 0.5.
            w.Translations.push_back({-t[0], -t[1], -t[2]});
        }
        for (int j = 1; j <= ph.Nat; ++j) {
            const int d = Atom_Records[static_cast<std::size_t>(offset + j - 1)].Mag[0];
            // Atoms whose set number is outside 1 to NMAGM have no codes to repeat. Atoms that
            // share a set copy the same half again, which changes nothing.
            if (d < 1 || d > NMAGM) continue;
            auto& codes = ph.Magnetic_Matrix_Index[static_cast<std::size_t>(d - 1)];
            for (int g = 0; g < multip; ++g) codes[static_cast<std::size_t>(g + multip)] = codes[static_cast<std::size_t>(g)];
        }
    }
    // With the identity alone, the image loop of a frame runs once per atom.
    if (ph.Jbt == 5 || w.Rotations.empty()) {
        w.Rotations.assign(1, odx::Mat3i{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}});
        w.Translations.assign(1, odx::Vec3{});
    }
    // Two counts: the entries of the list, then the phase's own operators. Four operators with the
    // inversion added give 8 and 4, and only the four own texts follow as SYMM records.
    rt::write(unit, "(A,2I3)", "MULT ", static_cast<int>(w.Rotations.size()), multip);
    for (int g = 0; g < multip; ++g)
        rt::write(unit, "(A,A)", "SYMM ", padded(ph.Operator_Texts[static_cast<std::size_t>(g)], 50));
    w.Prepared = true;
}

struct Colour {
    const char* name;   // 9 characters
    float r, g, b;
};
// The trailing blanks are part of each name in the search. The list is searched from its end,
// because DARKGREEN and SEAGREEN end in GREEN and DEEPPINK ends in PINK: a longer name must stand
// after the shorter one it contains, or the shorter one would match inside it.
constexpr std::array<Colour, 19> Colours{{{"BLACK    ", 0.00f, 0.00f, 0.00f}, {"WHITE    ", 1.00f, 1.00f, 1.00f},
                                          {"YELLOW   ", 1.00f, 1.00f, 0.00f}, {"RED      ", 1.00f, 0.00f, 0.00f},
                                          {"GREEN    ", 0.00f, 1.00f, 0.00f}, {"BLUE     ", 0.00f, 0.00f, 1.00f},
                                          {"GREY     ", 0.50f, 0.50f, 0.50f}, {"VIOLET   ", 0.90f, 0.50f, 0.90f},
                                          {"CYAN     ", 0.00f, 1.00f, 1.00f}, {"BROWN    ", 0.54f, 0.27f, 0.07f},
                                          {"DARKGREEN", 0.00f, 0.39f, 0.00f}, {"SEAGREEN ", 0.18f, 0.54f, 0.34f},
                                          {"ORANGE   ", 1.00f, 0.64f, 0.00f}, {"SALMON   ", 0.97f, 0.50f, 0.44f},
                                          {"PINK     ", 1.00f, 0.75f, 0.79f}, {"DEEPPINK ", 1.00f, 0.08f, 0.57f},
                                          {"MAGENTA  ", 1.00f, 0.00f, 1.00f}, {"PURPLE   ", 0.63f, 0.12f, 0.94f},
                                          {"GOLD     ", 1.00f, 0.84f, 0.00f}}};

// The length is unchanged, so a position found in the upper-case copy also holds in the original
// text. The cast to unsigned char is needed because toupper is undefined for negative char values.
std::string upper(std::string s) {
    for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

}  // namespace

// Goes over the atoms twice: first for the Atom lines, then for the BOND, CONN and POLY
// instructions, which therefore follow all the atoms they may refer to.
void Write_Annealing_Structure(int phase, int unit) {
    const Phase_Record& ph = Phase_Records[static_cast<std::size_t>(phase - 1)];
    int offset = 0;
    for (int q = 1; q < phase; ++q) offset += Phase_Records[static_cast<std::size_t>(q - 1)].Nat;
    // The cell of the current configuration, as the magnetic frames take it.
    const auto& c = ph.Pattern[0].Phase_Pattern_Cell;
    rt::write(unit, "(A)", "!Title: Current Structure output by Simulated Annealing");
    rt::write(unit, "(A)", "SPACEG " + padded(ph.Space_Group.SPG_Symb, 20));
    rt::write(unit, "(A)", rt::format("(A,3F12.5,3F12.3)", "CELL ", c[0], c[1], c[2], c[3], c[4], c[5]));
    rt::write(unit, "(A)", "box -0.29 1.29  -0.31 1.31 -0.25 1.25");
    const std::vector<Mode_Vector> none;
    // A phase beyond the end of the mode table uses the empty list, and its atoms stay at their
    // held positions.
    const auto& modes = static_cast<std::size_t>(phase) <= Polarisation_Vectors.size()
                            ? Polarisation_Vectors[static_cast<std::size_t>(phase - 1)] : none;
    const auto& amplitudes = Phase_Pattern_Parameters[static_cast<std::size_t>(phase - 1)][0].Value;
    for (int j = 1; j <= ph.Nat; ++j) {
        const Atom_Record& ar = Atom_Records[static_cast<std::size_t>(offset + j - 1)];
        std::string line = "Atom " + padded(ar.Atom, 6) + " " + padded(ar.Typ, 4);
        // The comment: after "#", up to the first viewer instruction.
        std::string text = padded(ar.Atom_Comment, 80);
        const std::string up = upper(text);
        std::string comment;
        if (const auto hash = up.find('#'); hash != std::string::npos) {
            std::size_t end = 80;
            for (const char* key : {"BOND", "CONN", "POLY"})
                if (const auto k = up.find(key); k != std::string::npos) {
                    end = k;
                    break;
                }
            // For "# red BOND" the hash is at 0 and the key at 6, so the five characters " red "
            // remain. A key before the hash or right after it leaves an empty comment.
            comment = end > hash + 1 ? text.substr(hash + 1, end - hash - 1) : std::string();
        }
        // A fixed-length text: a colour name right before a cut still finds its blanks.
        comment = padded(comment, 80);
        const std::string ucomment = upper(comment);
        if (ucomment.find("COLOR") != std::string::npos)
            for (int n = 19; n >= 1; --n) {
                const Colour& col = Colours[static_cast<std::size_t>(n - 1)];
                const auto at = ucomment.find(col.name);
                if (at == std::string::npos) continue;
                // The name and everything after it give way to three colour values and a fixed 1:
                // "COLOR RED" becomes "COLOR " followed by 1.00 0.00 0.00 1.00.
                comment = comment.substr(0, at) + rt::format("(4F5.2)", col.r, col.g, col.b, 1.0f);
                break;
            }
        for (int k = 0; k < 3; ++k) {
            float x = ar.Atom_Parameter_Table[static_cast<std::size_t>(k)];
            // A mode moves every atom that bears its label, by coefficient times component times
            // amplitude. The amplitude of mode Nm stands in slot Last_Fixed_Slot + Nm; a mode
            // whose slot falls outside the table is passed over. The sum goes into x alone, so the
            // atom record is not changed.
            for (const Mode_Vector& m : modes)
                if (m.Atm == ar.Atom && m.Nm >= 1 && Last_Fixed_Slot + m.Nm <= N_Phase_Slots)
                    x += m.Coeff * m.Components[k] * amplitudes[static_cast<std::size_t>(Last_Fixed_Slot + m.Nm - 1)];
            // The head of the line takes 5 + 6 + 1 + 4 = 16 characters, so the coordinates start
            // at offsets 16, 28 and 40. The padding also cuts an earlier value that runs past its
            // 12 characters.
            const std::size_t column = 16 + 12 * static_cast<std::size_t>(k);
            // The value text keeps the blank that leads a positive value.
            line = padded(line, column) + odx::ftext::trimmed(odx::Value_Sigma_String(x, 0.0f));
        }
        rt::write(unit, "(A)", odx::ftext::trimmed(line) + "  " + odx::ftext::trimmed(comment));
    }
    for (int j = 1; j <= ph.Nat; ++j) {
        const Atom_Record& ar = Atom_Records[static_cast<std::size_t>(offset + j - 1)];
        if (odx::ftext::adjustl(ar.Atom_Comment).empty()) continue;
        const std::string text = padded(ar.Atom_Comment, 80), up = upper(text);
        for (const char* key : {"BOND", "CONN", "POLY"})
            // The instruction as read, to column 80 (its trailing blanks included).
            if (const auto k = up.find(key); k != std::string::npos) rt::write_record(unit, text.substr(k));
    }
}

// Once Prepared is false, the next frame of a phase writes its MULT and SYMM records again. Moment
// codes that prepare repeated in the phase's own table are not undone; the next preparation writes
// over them.
void Reset_Annealing_Frames() {
    for (Magnetic_Frame_Work& w : Magnetic_Frames) w = Magnetic_Frame_Work{};
}

// Brings each moment to crystal components R and I, carries position and moment through the
// operators, drops images that coincide, and collects the phase shift of each translation on the
// way. Only atoms with N_t equal to 1 are written.
void Write_Annealing_Magnetic_Frame(int phase, int offset, int unit) {
    Phase_Record& ph = Phase_Records[static_cast<std::size_t>(phase - 1)];
    Magnetic_Frame_Work& w = Magnetic_Frames[static_cast<std::size_t>(phase - 1)];
    if (!w.Prepared) prepare(phase, offset, unit);
    const int count = static_cast<int>(w.Rotations.size());
    rt::write(unit, "(A,I3)", "   ", count);
    const int ajbt = std::abs(ph.Jbt);
    // In these types slots 6 to 8 and 9 to 11 hold a modulus and two angles, for the real and the
    // imaginary part. Outside these types and the cone they are taken as components directly.
    const bool spherical = ph.Jbt == -1 || ph.Jbt == -10 || ph.Jbt == -15;
    const bool fundamental_cone = ph.Pattern[0].Irf == 0;
    const Column_Matrix orth = by_columns(w.Orth_Cr);
    const Vector3 lengths = to_vector(w.Lengths);
    // A number with no vector behind it gives k = 0, so the k terms of the phase vanish.
    const auto vector_k = [&](int n) {
        if (n < 1 || n > static_cast<int>(ph.Propagation_Vectors.size())) return odx::Vec3{};
        return ph.Propagation_Vectors[static_cast<std::size_t>(n - 1)].Value;
    };
    for (int j = 1; j <= ph.Nat; ++j) {
        const Atom_Record& ar = Atom_Records[static_cast<std::size_t>(offset + j - 1)];
        if (ar.N_t != 1) continue;
        const auto& v = ar.Atom_Parameter_Table;
        odx::Vec3 R{v[5], v[6], v[7]}, I{v[8], v[9], v[10]}, C{};
        if (spherical) {
            Vector3 r{}, i{};
            Spherical_Moment_To_Crystal(v[5], v[6], v[7], orth, lengths, r);
            Spherical_Moment_To_Crystal(v[8], v[9], v[10], orth, lengths, i);
            R = from_vector(r);
            I = from_vector(i);
        } else if (ajbt == 5) {
            // Cone: axis angles from the first atom of the phase, modulus and half-angle.
            const auto& first = Atom_Records[static_cast<std::size_t>(offset)].Atom_Parameter_Table;
            const float phi = first[8], theta = first[9], m = v[5], beta = v[6];
            Vector3 r{}, i{}, axis{};
            // Two vectors perpendicular to the axis and to each other span the plane in which the
            // moment turns. With phi = 0 and theta = 0 the axis is the polar direction, and they
            // lie at azimuths 180 and -90 in the plane normal to it.
            Spherical_Moment_To_Crystal_Angles(m, phi + 180.0f, 90.0f - theta, w.Gamma, r);
            Spherical_Moment_To_Crystal_Angles(m, phi - 90.0f, 90.0f, w.Gamma, i);
            Spherical_Moment_To_Crystal_Angles(1.0f, phi, theta, w.Gamma, axis);
            R = from_vector(r);
            I = from_vector(i);
            if (fundamental_cone) {
                // The constant part along the axis: a modulus of 4 with a half-angle of 60 degrees
                // gives 2.
                const float ca = m * odx::Cos_Deg_sp(beta);
                C = {ca * axis[0], ca * axis[1], ca * axis[2]};
            }
        }
        int n = 1;
        if (ajbt != 5) {
            n = ar.Vek[0] == 0 ? 1 : ar.Vek[0];
            // When the vectors come in pairs, a negative number points into the second half of the
            // list: with Nvk = 4, Vek = -1 gives 2 + 1 = 3. Without pairs, -1 gives vector 2.
            if (ar.Vek[0] < 0) n = ph.PairFlag() == "Y" ? ph.Nvk / 2 - ar.Vek[0] : -ar.Vek[0] + 1;
        }
        if (n <= 0 || n > Max_Propagation_Vectors) n = 1;
        const odx::Vec3 k = vector_k(n);
        odx::Vec3 T{};
        const odx::Vec3 r = ajbt == 5 ? odx::Vec3{v[0], v[1], v[2]} : reduced({v[0], v[1], v[2]}, T);
        // Moving an atom by the lattice translation T changes its phase by k . T, and adding that
        // term keeps the moment the same wave after the reduction. The cone's position is not
        // reduced here, so its phase has no such term.
        const float p0 = ajbt == 5 ? v[11] : v[11] + dot(k, T);
        const int d = ar.Mag[0];
        std::vector<odx::Vec3> kept;
        for (int g = 0; g < count; ++g) {
            odx::Vec3 x = r;
            if (ajbt != 5) {
                const odx::Mat3i& m = w.Rotations[static_cast<std::size_t>(g)];
                const odx::Vec3& t = w.Translations[static_cast<std::size_t>(g)];
                for (int i = 0; i < 3; ++i)
                    x[i] = static_cast<float>(m[i][0]) * r[0] + static_cast<float>(m[i][1]) * r[1] +
                           static_cast<float>(m[i][2]) * r[2] + t[i];
            }
            odx::Vec3 T2{};
            x = reduced(x, T2);
            // The sum of the three differences is compared. An atom on a symmetry element is
            // written once, with the moment given by the first operator that reaches the place: at
            // the origin, the image under an added inversion is dropped in this way.
            const bool seen = std::any_of(kept.begin(), kept.end(), [&](const odx::Vec3& y) {
                return std::fabs(y[0] - x[0]) + std::fabs(y[1] - x[1]) + std::fabs(y[2] - x[2]) <= 3.0e-4f;
            });
            if (seen) continue;
            kept.push_back(x);
            float p = p0 + (ph.Nvk != 0 ? dot(k, T2) : 0.0f);
            odx::Vec3 R2 = R, I2 = I;
            if (ajbt == 5) {
                // The cone has no operators to turn its moments, so the phase alone sets the
                // direction at each atom: the atom's own term v[7] less k . x, with x already
                // reduced.
                p += v[7] - dot(k, x);
            } else {
                // An atom without a matrix set keeps its moment unchanged under every operator.
                Mat3f M{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
                if (d >= 1 && d <= NMAGM) {
                    M = Magnetic_Matrix(ph.Magnetic_Matrix_Index[static_cast<std::size_t>(d - 1)][static_cast<std::size_t>(g)]);
                    p += ph.Magnetic_Matrix_Phase[static_cast<std::size_t>(d - 1)][static_cast<std::size_t>(g)];
                }
                R2 = times(M, R);
                I2 = times(M, I);
            }
            const std::string label = padded(ar.Atom, 6), species = padded(ar.Typ, 4);
            if (ajbt == 5) {
                rt::write(unit, "(A,A,1X,3F12.5,5X,A)", "ATOM ", label, x[0], x[1], x[2], species);
                // The axial part does not turn, so it gets a Sk_j record of its own, with
                // imaginary part and phase zero, ahead of the turning part.
                if (fundamental_cone)
                    rt::write(unit, "(A,5X,6F12.5,F9.5)", "Sk_j ", C[0], C[1], C[2], 0.0f, 0.0f, 0.0f, 0.0f);
                rt::write(unit, "(A,5X,6F12.5,F9.5)", "Sk_j ", R2[0], R2[1], R2[2], I2[0], I2[1], I2[2], p);
            } else if (std::abs(ar.Vek[0]) <= 1) {
                rt::write(unit, "(A,A,1X,3F12.5,5X,A,/,A,5X,6F12.5,F9.5)", "ATOM ", label, x[0], x[1], x[2], species,
                          "Sk_j ", R2[0], R2[1], R2[2], I2[0], I2[1], I2[2], p);
            } else {
                // A vector number above 1 in size gives the Sk_j record alone, with no ATOM record
                // before it.
                rt::write(unit, "(A,5X,6F12.5,F9.5)", "Sk_j ", R2[0], R2[1], R2[2], I2[0], I2[1], I2[2], p);
            }
        }
    }
}

}  // namespace korvane
