/*
 * Turns the group parameters held in the atom records into atom positions, and keeps the tables of
 * groups, internal coordinates and molecules that go with them. Refresh_Groups is the entry during
 * the cycles: it builds a phase once per cycle, by Rigid_Body_Constraints with matrices,
 * derivatives and listing, or by Rigid_Body_Positions with positions alone. Both walk the atoms in
 * order; a label number 1 opens a group, higher numbers join it and 0 marks a free atom. Groups
 * are numbered through all phases, so earlier phases must be counted first and a main group must
 * come before its satellites.
 */
#include "rigid_bodies/rigid_body_groups.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <numbers>

#include "cycles/cycle_state.h"
#include "geometry/rotation_matrices.h"
#include "geometry3d/coordinate_systems.h"
#include "geometry3d/eigen_and_systems.h"
#include "math/degree_trigonometry.h"
#include "rigid_bodies/rigid_body_molecules.h"
#include "runtime/channels.h"
#include "runtime/format.h"
#include "state/pattern_records.h"
#include "state/run_flags.h"
#include "state/run_log.h"

namespace korvane {

namespace {

constexpr int Listing = 7;
constexpr int Summary = 8;
// The square of 57.29578, since L is in square radians. S is a length times an angle and takes the
// factor once.
constexpr float L_To_Degrees2 = 3282.8064f;
constexpr float S_To_Degrees = 57.29578f;

struct Mass_Entry {
    const char* Symbol;
    float Mass;
};
// Symbols are upper case and filled to two characters, the form Atomic_Mass_Of_Symbol brings its
// argument to before comparing. The search is linear, so the order of the entries is free, but the
// array size must follow their number.
constexpr std::array<Mass_Entry, 98> Atomic_Mass_Table{{
    {"H ", 1.00f},   {"D ", 2.00f},   {"LI", 6.94f},   {"BE", 9.01f},   {"B ", 10.81f},  {"C ", 12.01f},
    {"N ", 14.01f},  {"O ", 16.00f},  {"F ", 19.00f},  {"NA", 22.99f},  {"MG", 24.31f},  {"AL", 26.98f},
    {"SI", 28.09f},  {"P ", 30.97f},  {"S ", 32.06f},  {"CL", 35.45f},  {"K ", 39.10f},  {"CA", 40.08f},
    {"SC", 44.96f},  {"TI", 47.90f},  {"V ", 50.94f},  {"CR", 52.00f},  {"MN", 54.94f},  {"FE", 55.85f},
    {"CO", 58.93f},  {"NI", 58.71f},  {"CU", 63.55f},  {"ZN", 65.38f},  {"GA", 69.74f},  {"GE", 72.59f},
    {"AS", 74.92f},  {"SE", 78.96f},  {"BR", 79.90f},  {"RB", 85.47f},  {"SR", 87.62f},  {"Y ", 88.91f},
    {"ZR", 91.22f},  {"NB", 92.91f},  {"MO", 95.94f},  {"TC", 98.91f},  {"RU", 101.07f}, {"RH", 102.91f},
    {"PD", 106.40f}, {"AG", 107.87f}, {"CD", 112.41f}, {"IN", 114.82f}, {"SN", 118.69f}, {"SB", 121.75f},
    {"TE", 127.60f}, {"I ", 126.90f}, {"CS", 132.91f}, {"BA", 137.33f}, {"LA", 138.91f}, {"HF", 178.49f},
    {"TA", 180.95f}, {"W ", 183.85f}, {"RE", 186.21f}, {"OS", 190.20f}, {"IR", 192.22f}, {"PT", 195.09f},
    {"AU", 196.97f}, {"HG", 200.59f}, {"TL", 204.37f}, {"PB", 207.20f}, {"BI", 208.98f}, {"PO", 209.00f},
    {"AT", 210.00f}, {"FR", 223.00f}, {"RA", 226.03f}, {"AC", 227.00f}, {"CE", 140.12f}, {"PR", 140.91f},
    {"ND", 144.24f}, {"PM", 145.00f}, {"SM", 150.40f}, {"EU", 151.96f}, {"GD", 157.25f}, {"TB", 158.93f},
    {"DY", 162.50f}, {"HO", 164.93f}, {"ER", 167.26f}, {"TM", 168.93f}, {"YB", 173.04f}, {"LU", 174.97f},
    {"TH", 232.04f}, {"PA", 231.04f}, {"U ", 238.03f}, {"NP", 237.05f}, {"PU", 244.00f}, {"AM", 243.00f},
    {"CM", 247.00f}, {"BK", 247.00f}, {"CF", 251.00f}, {"ES", 254.00f}, {"FM", 257.00f}, {"MD", 258.00f},
    {"NO", 259.00f}, {"LR", 260.00f},
}};

using odx::Mat3;
using odx::Vec3;

Vec3 mul(const Mat3& m, const Vec3& v) {
    Vec3 r{};
    for (int i = 0; i < 3; ++i) r[i] = m[i][0] * v[0] + m[i][1] * v[1] + m[i][2] * v[2];
    return r;
}
Mat3 mul(const Mat3& a, const Mat3& b) {
    Mat3 r{};
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) r[i][j] = a[i][0] * b[0][j] + a[i][1] * b[1][j] + a[i][2] * b[2][j];
    return r;
}
// Rotation about z by an angle in radians; ry is the same about y.
Mat3 rz(float a) {
    const float c = std::cos(a), s = std::sin(a);
    return {{{c, -s, 0.0f}, {s, c, 0.0f}, {0.0f, 0.0f, 1.0f}}};
}
Mat3 ry(float a) {
    const float c = std::cos(a), s = std::sin(a);
    return {{{c, 0.0f, s}, {0.0f, 1.0f, 0.0f}, {-s, 0.0f, c}}};
}
// Element by element derivative of rz. The last diagonal element is constant in rz, so it is zero
// here; dry follows the same pattern for ry.
Mat3 drz(float a) {
    const float c = std::cos(a), s = std::sin(a);
    return {{{-s, -c, 0.0f}, {c, -s, 0.0f}, {0.0f, 0.0f, 0.0f}}};
}
Mat3 dry(float a) {
    const float c = std::cos(a), s = std::sin(a);
    return {{{-s, 0.0f, c}, {0.0f, 0.0f, 0.0f}, {-c, 0.0f, -s}}};
}

// Rounds to the nearest integer with halves away from zero. The packed parameters below depend on
// rounding: truncation would turn 0.9999 into 0.
int nint(float x) { return static_cast<int>(std::lround(x)); }

void stop(std::string_view text) { Stop_Warning(text, 1); }

void both(std::string_view text) {
    Write_Message(text);
    rt::write(Listing, "(A)", text);
}

// Cuts or fills with blanks to exactly n characters, which keeps the columns of the listings
// aligned.
std::string padded(std::string_view s, std::size_t n) {
    std::string r(s.substr(0, std::min(s.size(), n)));
    r.resize(n, ' ');
    return r;
}

Vec3 position(int atom) {
    const auto& p = Atom_Records[static_cast<std::size_t>(atom - 1)].Atom_Parameter_Table;
    return {p[0], p[1], p[2]};
}

// The reference atom of a satellite must sit in its reference group, inside the phase.
bool satellite_reference_found(int phase, int nat, int offset, int ref_atom, int ref_group) {
    // The count starts from the groups of the earlier phases, as group numbers run through all of
    // them. For atoms C1 C2 O1 O2 in the first phase, reference atom 3 is met with count = 2, so
    // only group 2 is accepted. Labels are split again here because Label_Number is not yet filled
    // for atoms further on.
    int count = phase > 1 ? Groups_Up_To_Phase[static_cast<std::size_t>(phase - 2)] : 0;
    for (int k = 1; k <= nat; ++k) {
        const int i = offset + k;
        std::string prefix;
        int number = 0;
        Split_Atom_Label(Atom_Records[static_cast<std::size_t>(i - 1)].Atom, prefix, number);
        if (number == 1) ++count;
        if (i == ref_atom) return count == ref_group;
    }
    return false;
}

// Groups_Up_To_Phase is cumulative, so the entry of the previous phase is the number of the last
// group before this one.
int earlier_groups(int phase) { return phase > 1 ? Groups_Up_To_Phase[static_cast<std::size_t>(phase - 2)] : 0; }
// Molecule_Count holds the number for each phase by itself, so the earlier ones are summed.
int earlier_molecules(int phase) {
    int m = 0;
    for (int q = 1; q < phase; ++q) m += Molecule_Count[static_cast<std::size_t>(q - 1)];
    return m;
}

void open_group_common(Rigid_Body_Group& g, Atom_Record& a, int atom, const std::string& prefix) {
    auto& p = a.Atom_Parameter_Table;
    g = Rigid_Body_Group{};
    g.Label = prefix;
    g.First_Atom = atom;
    // A negative option asks for a listing. During a search the sign is removed, otherwise a group
    // could be listed again for trial after trial.
    if (std::abs(Run_Flags.Cry) >= 2) p[5] = std::fabs(p[5]);
    g.Option = nint(p[5]);
    g.IPG = std::abs(nint(100.0f * (p[5] - static_cast<float>(nint(p[5])))));
    // An option of zero counts as 1, and the parameter is rewritten so that later builds read the
    // same choice.
    if (g.Option == 0) {
        g.Option = 1;
        p[5] = 1.0f;
    }
}

// The second reference atom of a satellite, when it names an atom of the table (a
// negative or too large number from P16 leaves the axis to the main group).
bool second_reference(const Rigid_Body_Group& g) { return g.Ref_Atom2 >= 1 && g.Ref_Atom2 <= NATS; }

// Satellite reference atoms and axis; false when the checks fail (the run stops).
void open_satellite(Rigid_Body_Group& g, int gnum, Atom_Record& a, int phase, int nat, int offset, bool write_centre) {
    auto& p = a.Atom_Parameter_Table;
    // For a satellite the decimals of P6 name its reference group, not a centre of mass request.
    g.Ref_Group = g.IPG;
    g.Ref_Atom = nint(p[15]);
    // P16 packs both reference atoms: 12.07 gives atoms 12 and 7. Because the first is rounded,
    // the decimals must stay below one half: 12.60 gives 13 and -40, which second_reference
    // rejects.
    g.Ref_Atom2 = nint(100.0f * (p[15] - static_cast<float>(g.Ref_Atom)));
    if (!satellite_reference_found(phase, nat, offset, g.Ref_Atom, g.Ref_Group)) {
        Write_Message(rt::format_whole("(A,I2,A)", " => The satellite group No", gnum, " has not a reference group"));
        Write_Message("   or the reference group is not correct");
        stop(" Satellite group without ref. group");
        return;
    }
    // The main group must already be built in this pass, since its axis and the position of its
    // atom are read below; a later group would still hold old values.
    if (g.Ref_Group >= gnum) {
        stop("Put Main Group before its satellites");
        return;
    }
    g.Ref_Pos = position(g.Ref_Atom);
    // Copies the reference position into P12 to P14, so that the centre in the atom record follows
    // the main group.
    if (write_centre)
        for (int c = 0; c < 3; ++c) p[static_cast<std::size_t>(11 + c)] = g.Ref_Pos[c];
    if (second_reference(g)) {
        g.Ref_Pos2 = position(g.Ref_Atom2);
        Vec3 d{};
        // The axis points from the second reference atom to the first. The difference is made
        // Cartesian before the angles are taken, because fractional axes need be neither
        // orthogonal nor of equal length.
        for (int c = 0; c < 3; ++c) d[c] = g.Ref_Pos[c] - g.Ref_Pos2[c];
        float r = 0.0f, th = 0.0f, ph = 0.0f;
        odx::Spherical_From_Cartesian(mul(Fractional_To_Cartesian(phase), d), r, th, ph);
        g.Theta = th;
        g.Phi = ph;
    } else {
        const Rigid_Body_Group& main = Rigid_Body_Groups[static_cast<std::size_t>(g.Ref_Group - 1)];
        g.Theta = main.Theta;
        g.Phi = main.Phi;
    }
    // The angles found are written back, so the parameters of the satellite agree with the axis in
    // use. Chi stays its own parameter, P15.
    p[6] = g.Theta;
    p[7] = g.Phi;
    g.Chi = p[14];
}

// Brings P9 to P11 to the form local_vector expects: distance, polar angle, azimuth. Kind 0 is
// already in that form, kind 1 is Cartesian and kind 2 cylindrical, which goes through Cartesian;
// another kind is taken as it stands.
Vec3 internal_from_kind(const Atom_Record& a) {
    const auto& p = a.Atom_Parameter_Table;
    Vec3 v{p[8], p[9], p[10]};
    Vec3 s{};
    switch (a.Mag[0]) {
        case 0: return v;
        case 1: odx::Spherical_From_Cartesian(v, s[0], s[1], s[2]); return s;
        case 2: {
            Vec3 c{};
            odx::Cartesian_From_Cylindrical(v[0], v[1], v[2], c);
            odx::Spherical_From_Cartesian(c, s[0], s[1], s[2]);
            return s;
        }
        default: return v;
    }
}

// Adding chi to the azimuth is the same as turning the vector about the local z axis. With r =
// 1.5, a polar angle of pi/2 and azimuth plus chi zero, the result is (1.5, 0, 0).
Vec3 local_vector(const Vec3& q, float chi) {
    const float r = q[0], th = q[1], ph = q[2] + chi;
    return {r * std::sin(th) * std::cos(ph), r * std::sin(th) * std::sin(ph), r * std::cos(th)};
}

// Rotates the internal vector with m, keeps the Cartesian offset from the group centre, and writes
// offset plus centre as the fractional position. Chi must enter only once: pass it with the polar
// matrix, or pass zero when m already contains it.
void place(int phase, int atom, const Rigid_Body_Group& g, const Mat3& m, float chi) {
    Vec3& c = Cartesian_Offset[static_cast<std::size_t>(atom - 1)];
    c = mul(m, local_vector(Internal_Coordinates[static_cast<std::size_t>(atom - 1)], chi));
    const Vec3 f = mul(Cartesian_To_Fractional(phase), c);
    auto& p = Atom_Records[static_cast<std::size_t>(atom - 1)].Atom_Parameter_Table;
    for (int k = 0; k < 3; ++k) p[static_cast<std::size_t>(k)] = f[k] + g.Centre[k];
}

void add_mass(int atom, Rigid_Body_Group& target, const Vec3& offset) {
    std::string sym = Atom_Records[static_cast<std::size_t>(atom - 1)].Typ.substr(0, 2);
    sym.resize(2, ' ');
    float m = 0.0f;
    int nf = 0;
    Atomic_Mass_Of_Symbol(sym, m, nf);
    if (nf != 0) {
        Write_Message(rt::format("(A,A4,A)", " => Undefined atom : ", Atom_Records[static_cast<std::size_t>(atom - 1)].Typ,
                                 " in centre of mass calculations"));
        stop(" Problem with IPG=1 option");
        return;
    }
    const float w = target.Mass;
    for (int k = 0; k < 3; ++k) target.Centre_Of_Mass[k] = (target.Centre_Of_Mass[k] * w + offset[k] * m) / (w + m);
    target.Mass = w + m;
}

void list_tls(const Rigid_Body_Group& g, int gnum, int phase) {
    // The centre of mass is kept as a Cartesian offset from the group centre, so it is converted
    // first and the fractional centre added afterwards.
    const Vec3 c0 = mul(Cartesian_To_Fractional(phase), g.Centre_Of_Mass);
    Vec3 f{};
    for (int k = 0; k < 3; ++k) f[k] = c0[k] + g.Centre[k];
    rt::write(Listing, "(A,A,3F6.3)", " ==> TLS option: coord. ", "of centre of mass:", f[0], f[1], f[2]);
    Write_Message(rt::format("(A,A,3F6.3)", " ==> TLS option: coord.", " of centre of mass:", f[0], f[1], f[2]));
    // T and L are stored as 11, 22, 33, 12, 13, 23, so the rows of the upper triangle pick
    // elements 0 3 4, then 1 5, then 2.
    const auto& T = g.T;
    std::array<float, 6> L{};
    for (int k = 0; k < 6; ++k) L[k] = g.L[k] * L_To_Degrees2;
    std::array<float, 9> S{};
    for (int k = 0; k < 9; ++k) S[k] = g.S[k] * S_To_Degrees;
    // S11 S22 S33 S12 S13 S23 S21 S31 S32 -> rows (S11 S12 S13) (S21 S22 S23) (S31 S32 S33)
    rt::write(Listing,
              "('    |',3(f6.4,' '),'|    |', 3(f6.2,' '),'|    |',3(f6.4,' '),'|',/, ' T= |       ',2(f6.4,' '),"
              "'| L= |       ',2(f6.2,' '),'| S= |', 3(f6.4,' '),'|'/ '    |              ',(f6.4,' '),"
              "'|    |              ',(f6.2,' '),'|    |', 3(f6.4,' '),'|')",
              T[0], T[3], T[4], L[0], L[3], L[4], S[0], S[3], S[4], T[1], T[5], L[1], L[5], S[6], S[1], S[5], T[2],
              L[2], S[7], S[8], S[2]);
    Write_Message(rt::format("(1X,2X,'|',3(f6.4,1X),'|',1X,2X,'|', 3(f6.2,1X),'|',1X,2X,'|',3(f6.4,1X),'|')", T[0],
                             T[3], T[4], L[0], L[3], L[4], S[0], S[3], S[4]));
    Write_Message(rt::format("(1X,'T=|',7X,2(f6.4,1X),'|',1X,'L=|',7X,2(f6.2,1X),'|',1X,'S=|',3(f6.4,1X),'|')", T[1],
                             T[5], L[1], L[5], S[6], S[1], S[5]));
    Write_Message(rt::format("(1X,2X,'|',14X,(f6.4,1X),'|',1X,2X,'|',14X,(f6.2,1X),'|',1X,2X,'|', 3(f6.4,1X),'|')",
                             T[2], L[2], S[7], S[8], S[2]));
    List_TL_Diagonalisation(g.T, g.L, gnum, padded(g.Label, 2), Listing, ICYCLE, Run_Flags.NCY);
}

// Free atom: Uij given with P7 = 1 become betas once.
void free_atom_terms(int phase, Atom_Record& a) {
    auto& p = a.Atom_Parameter_Table;
    float sum = 0.0f;
    for (int k = 12; k < 18; ++k) sum += std::fabs(p[static_cast<std::size_t>(k)]);
    const int kind = nint(p[6]);
    const bool p7_given = p[6] != 0.0f;
    // Terms that are all practically zero are left alone whatever the kind says; otherwise a kind
    // other than 1 ends in a stop.
    if (sum >= 1.0e-7f && kind != 0) {
        if (kind != 1) {
            Write_Message("Error in converting atomic temperature factors");
            stop("Parameter xl(iat,15) is 1 (Uij)");
            return;
        }
        const std::array<float, 6> u{p[12], p[13], p[14], p[15], p[16], p[17]};
        const auto b = Betas_From_Cartesian_U(Cartesian_To_Fractional(phase), u);
        for (int k = 0; k < 6; ++k) p[static_cast<std::size_t>(12 + k)] = b[k];
        Uij_Given = true;
    }
    // The listing depends on the sign of P8, separately from the conversion. The screen gets the
    // lines only if P7 was given, which is why that was noted before P7 is cleared.
    if (p[7] < 0.0f) {
        const std::string l1 = "==> Converting Uij factors into Betaij factors";
        const std::string l2 = rt::format("(A,6F10.5)", " Betaij: ", p[12], p[13], p[14], p[15], p[16], p[17]);
        rt::write(Listing, "(A)", l1);
        rt::write(Listing, "(A)", l2);
        if (p7_given) {
            Write_Message(l1);
            Write_Message(l2);
        }
    }
    // Clearing P7 is what keeps the conversion to a single time: left at 1, the next build would
    // take the betas for Uij and convert them again.
    p[6] = 0.0f;
}

}  // namespace

// Returns the shared tables to their state before a run. The cleared banner and orientation file
// flags let the next run write its banner and open its file, and the cycle of -1 makes the next
// Refresh_Groups build again.
void Reset_Rigid_Bodies() {
    Rigid_Body_Groups.fill(Rigid_Body_Group{});
    Label_Prefix.fill(std::string());
    Label_Number.fill(0);
    Atom_Group.fill(0);
    Internal_Coordinates.fill({});
    Cartesian_Offset.fill({});
    Molecule_List.fill({});
    Groups_Up_To_Phase.fill(0);
    Molecule_Count.fill(0);
    Groups_Built.fill(false);
    Groups_Cycle = -1;
    Rigid_Banner_Written = false;
    Orientation_File_Done = false;
    Orientation_Unit = 0;
    Uij_Given = false;
    Reset_Rigid_Molecules();
}

// Splits a label at its first digit and keeps at most two characters before it: C12 gives C and
// 12, ABC3 gives AB and 3, H1A gives H and 1. Without a digit the number is 0, the mark of a free
// atom; a blank label gives an empty prefix and 0.
void Split_Atom_Label(std::string_view label, std::string& prefix, int& number) {
    std::size_t end = label.find_last_not_of(' ');
    const std::string_view l = end == std::string_view::npos ? std::string_view{} : label.substr(0, end + 1);
    std::size_t d = 0;
    while (d < l.size() && !std::isdigit(static_cast<unsigned char>(l[d]))) ++d;
    if (d == l.size()) {
        prefix = std::string(l.substr(0, std::min<std::size_t>(2, l.size())));
        number = 0;
        return;
    }
    prefix = std::string(l.substr(0, std::min<std::size_t>(2, d)));
    // The rest read in free format: its leading integer.
    number = std::atoi(std::string(l.substr(d)).c_str());
}

// The caller's symbol is changed: it is filled to two characters and put in upper case, so "c"
// becomes "C ". When nothing matches, not_found stays 1 and mass is not touched, so the caller
// must test the flag.
void Atomic_Mass_Of_Symbol(std::string& symbol, float& mass, int& not_found) {
    symbol.resize(2, ' ');
    for (char& c : symbol)
        if (static_cast<unsigned char>(c) > 96) c = static_cast<char>(c - 32);
    not_found = 1;
    for (const Mass_Entry& e : Atomic_Mass_Table)
        if (symbol == e.Symbol) {
            mass = e.Mass;
            not_found = 0;
            return;
        }
}

// Tilts about y first and then turns about z, which carries the local z axis to (sin theta cos
// phi, sin theta sin phi, cos theta).
Mat3 Polar_Matrix(float theta, float phi) { return mul(rz(phi), ry(theta)); }

// R includes the turn by chi and M does not, so M goes with internal vectors whose azimuth already
// has chi added. Each derivative replaces one factor of rz(phi) ry(theta) rz(chi) by its own
// derivative, so the order of the products must stay the same as in R.
void Orientation_Matrices(Rigid_Body_Group& g) {
    g.M = Polar_Matrix(g.Theta, g.Phi);
    g.R = mul(g.M, rz(g.Chi));
    g.dR_Theta = mul(mul(rz(g.Phi), dry(g.Theta)), rz(g.Chi));
    g.dR_Phi = mul(mul(drz(g.Phi), ry(g.Theta)), rz(g.Chi));
    g.dR_Chi = mul(g.M, drz(g.Chi));
}

// The two matrices are references into the phase record, so they follow the cell stored there.
// Both expect column vectors.
const Mat3& Cartesian_To_Fractional(int phase) { return Phase_Records[static_cast<std::size_t>(phase - 1)].Cell.Orth_Cr_cel; }
const Mat3& Fractional_To_Cartesian(int phase) { return Phase_Records[static_cast<std::size_t>(phase - 1)].Cell.Cr_Orth_cel; }

// Computes 2 pi^2 A U A^T and returns it in the order 11, 22, 33, 12, 13, 23. For an orthogonal
// cell with A11 = 0.1, a U11 of 0.05 gives 19.739 * 0.01 * 0.05 = 0.00987.
std::array<float, 6> Betas_From_Cartesian_U(const Mat3& a, const std::array<float, 6>& u) {
    const Mat3 U{{{u[0], u[3], u[4]}, {u[3], u[1], u[5]}, {u[4], u[5], u[2]}}};
    Mat3 at{};
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) at[i][j] = a[j][i];
    const Mat3 b = mul(mul(a, U), at);
    const float k = 2.0f * std::numbers::pi_v<float> * std::numbers::pi_v<float>;
    return {k * b[0][0], k * b[1][1], k * b[2][2], k * b[0][1], k * b[0][2], k * b[1][2]};
}

void List_TL_Diagonalisation(const std::array<float, 6>& t, const std::array<float, 6>& l, int group,
                             std::string_view label, int unit, int cycle, int ncycles) {
    // Expands the six stored elements to the full symmetric matrix, scaled to the printed unit
    // before the diagonalisation so that the eigenvalues come out in that unit. The eigenvectors
    // are the columns of the result, hence the second index k.
    const auto analyse = [&](const std::array<float, 6>& v, float factor, std::string_view title, int u) {
        const Mat3 m{{{factor * v[0], factor * v[3], factor * v[4]},
                      {factor * v[3], factor * v[1], factor * v[5]},
                      {factor * v[4], factor * v[5], factor * v[2]}}};
        Vec3 values{};
        Mat3 vectors{};
        odx::Diagonalize_3x3_Jacobi(m, values, vectors);
        rt::write(u, "(A,I2,A,A,A)", title, group, "(", label, ")");
        rt::write(u, "(A)", "    Eigen Value ---->    Eigen vector(Orth. syst.)");
        for (int k = 0; k < 3; ++k)
            rt::write(u, "(3X,F10.4,A,3(1X,F10.5))", values[k], "   ----", vectors[0][k], vectors[1][k], vectors[2][k]);
    };
    const auto both_tensors = [&](int u) {
        analyse(t, 100.0f, " => Diagonalization of T-tensor(100xAngstroms**2) of RBG no.", u);
        analyse(l, L_To_Degrees2, " => Diagonalization of L-tensor(degrees**2) of RBG no. ", u);
    };
    both_tensors(unit);
    // The summary receives the tensors in the last cycle only, while the given unit gets them at
    // each call.
    if (cycle == ncycles) {
        rt::write(Summary, "(/,A,/)", " => TL-tensors of RBG defined for the refined phase(s) below:");
        both_tensors(Summary);
    }
}

namespace {

// The second pass over the atoms of a phase: the listing of free atoms and groups, and
// the distances and angles of the satellite groups to their reference atoms.
void list_rigid_body_atoms(int phase, int nat, int offset, const Mat3& C) {
    for (int k = 1; k <= nat; ++k) {
        const int i = offset + k;
        Atom_Record& a = Atom_Records[static_cast<std::size_t>(i - 1)];
        auto& p = a.Atom_Parameter_Table;
        const int gnum = Atom_Group[static_cast<std::size_t>(i - 1)];
        if (gnum == 0) {
            if (p[5] < 0.0f)
                both(rt::format("(1X,A,3F6.3,A,F6.3)", padded(a.Atom, 6), p[0], p[1], p[2], "  Biso:", p[3]));
            // This is more than listing: the change from Uij to betas happens here, so the pass
            // must run for a free atom even when nothing is printed.
            free_atom_terms(phase, a);
            continue;
        }
        const Rigid_Body_Group& grp = Rigid_Body_Groups[static_cast<std::size_t>(gnum - 1)];
        const int opt = grp.Option;
        // The heading of a group is written at its first atom, ahead of the lines of its members.
        if (Label_Number[static_cast<std::size_t>(i - 1)] == 1) {
            if (opt == -1 || opt == -3 || opt == -5) {
                Write_Message(rt::format_whole("(1X,A,A2,A,I2)", "==> Standard option : rigid-body group ", padded(grp.Label, 2), " Nr ", gnum));
                rt::write(Listing, "(A)", "");
                rt::write(Listing, "(A,A2,A,I2)", " ==> Standard option : rigid-body group ", padded(grp.Label, 2), " Nr ", gnum);
                if (opt == -3) both(" ==> Generating spherical coordinates");
            } else if (opt == -2) {
                const std::string l1 = Atom_Records[static_cast<std::size_t>(grp.Ref_Atom - 1)].Atom;
                const std::string l2 =
                    Atom_Records[static_cast<std::size_t>((second_reference(grp) ? grp.Ref_Atom2 : grp.Ref_Atom) - 1)].Atom;
                both(rt::format("(A,A2,A,I2,A,A,A,A,A,I2)", " ==> Satellite group ", padded(grp.Label, 2), " Nr ", gnum,
                                "  -> reference atoms : (", padded(l1, 6), ",", padded(l2, 6), ") of group Nr ",
                                grp.Ref_Group));
            }
            // Molecules, option 4, are left out of this line, as their atoms are not placed by
            // these angles here.
            if (opt < 0 && opt != -4)
                both(rt::format("(A,A2,A,3F6.3,3(A,F6.3))", " ", padded(grp.Label, 2), " :", grp.Centre[0], grp.Centre[1],
                                grp.Centre[2], "    Theta :", grp.Theta, "  Phi :", grp.Phi, "  Chi :", grp.Chi));
            if (opt == -5) list_tls(grp, gnum, phase);
            if (opt == -1 || opt == -3 || opt == -5) both(" Nr   X     Y     Z     Biso      D     Alpha     Rz");
        }
        if (opt == -1 || opt == -3 || opt == -5) {
            const Vec3& q = Internal_Coordinates[static_cast<std::size_t>(i - 1)];
            both(rt::format("(1X,I2,3F6.3,4F8.3)", Label_Number[static_cast<std::size_t>(i - 1)], p[0], p[1], p[2], p[3],
                            q[0], q[1], q[2]));
        }
        // Distances come from fractional differences turned Cartesian. d1 runs from the atom to
        // the first reference, d2 between the references and d3 from the atom to the second.
        if (std::abs(opt) == 2 && grp.Ref_Atom >= 1) {
            Vec3 d{};
            for (int c = 0; c < 3; ++c) d[c] = grp.Ref_Pos[c] - p[c];
            const Vec3 dc = mul(C, d);
            const float d1 = std::sqrt(dc[0] * dc[0] + dc[1] * dc[1] + dc[2] * dc[2]);
            const std::string& self = a.Atom;
            const std::string& ref = Atom_Records[static_cast<std::size_t>(grp.Ref_Atom - 1)].Atom;
            float alpha = 0.0f;
            if (opt < 0 && d1 < 1.0e-6f) both(" **** The distance (" + self + ")-(" + ref + ") is zero ****");
            if (second_reference(grp)) {
                Vec3 e{}, f{};
                for (int c = 0; c < 3; ++c) {
                    e[c] = grp.Ref_Pos2[c] - grp.Ref_Pos[c];
                    f[c] = grp.Ref_Pos2[c] - p[c];
                }
                const Vec3 ec = mul(C, e), fc = mul(C, f);
                const float d2 = std::sqrt(ec[0] * ec[0] + ec[1] * ec[1] + ec[2] * ec[2]);
                const float d3 = std::sqrt(fc[0] * fc[0] + fc[1] * fc[1] + fc[2] * fc[2]);
                // Law of cosines for the angle at the first reference atom: distances 3, 4 and 5
                // give (9 + 16 - 25) / 24 = 0, so 90 degrees. If d1 or d2 is zero the angle stays
                // 0, and the shorter line without an angle is printed below.
                if (d1 >= 1.0e-6f && d2 >= 1.0e-6f)
                    alpha = odx::Acos_Deg_sp(std::clamp((d1 * d1 + d2 * d2 - d3 * d3) / (2.0f * d1 * d2), -1.0f, 1.0f));  // rounding past 1 would give acos a NaN bond angle
                if (opt < 0 && d2 < 1.0e-6f) {
                    both(" **** The distance (" + ref + ")-(" + Atom_Records[static_cast<std::size_t>(grp.Ref_Atom2 - 1)].Atom +
                         ") is zero ****");
                    both(" *** PB of distance in the main chain ***");
                }
                if (opt < 0 && d3 < 1.0e-6f)
                    both(" **** The distance (" + self + ")-(" +
                         Atom_Records[static_cast<std::size_t>(grp.Ref_Atom2 - 1)].Atom + ") is zero ****");
            }
            if (opt < 0) {
                const int ln = Label_Number[static_cast<std::size_t>(i - 1)];
                const int lr = Label_Number[static_cast<std::size_t>(grp.Ref_Atom - 1)];
                const Vec3& q = Internal_Coordinates[static_cast<std::size_t>(i - 1)];
                if (second_reference(grp) && alpha > 1.0e-7f)
                    both(rt::format("(' ',i2,3f6.3,f8.3,' D(',i2,'-',i2,') :',f6.3,' (',i2,'-',i2,'-',i2,') :',f8.3,"
                                    "' RZ:',f6.3)",
                                    ln, p[0], p[1], p[2], p[3], ln, lr, d1, ln, lr,
                                    Label_Number[static_cast<std::size_t>(grp.Ref_Atom2 - 1)], alpha, q[2]));
                else
                    both(rt::format("(' ',i2,3f6.3,f8.3,' D(',i2,'-',i2,') :',f6.3,' RZ:',f6.3)", ln, p[0], p[1], p[2],
                                    p[3], ln, lr, d1, q[2]));
            }
        }
    }
}

// The option's banner, once per run.
void write_rigid_banner() {
    if (Rigid_Banner_Written) return;
    Rigid_Banner_Written = true;
    Write_Message(" ");
    Write_Message("Rigid-body-constraints / TLS option  Version 2.0 (January 2005)");
    Write_Message(" ");
    Write_Message("    " + std::string(72, '='));
    rt::write(Listing, "(A)", "");
    rt::write(Listing, "(A)", "        Rigid-body-constraints / TLS option  Version 2.0 (January 2005)");
    rt::write(Listing, "(A)", "");
    rt::write(Listing, "(A)", "    " + std::string(72, '='));
}

// Mass and centre of mass of the three-point groups of the phase that ask for them.
void list_centres_of_mass(int phase, int gcount) {
    // Only groups of this phase are visited, from the one after the last earlier group up to
    // gcount. The stored option is still 3 here, although the parameter has by then been rewritten
    // to 1.
    const int g0 = earlier_groups(phase);
    for (int gg = g0 + 1; gg <= gcount; ++gg) {
        const Rigid_Body_Group& grp = Rigid_Body_Groups[static_cast<std::size_t>(gg - 1)];
        if (std::abs(grp.Option) == 3 && grp.IPG == 1) {
            const Vec3 c0 = mul(Cartesian_To_Fractional(phase), grp.Centre_Of_Mass);
            rt::write(Listing, "(A)", "");
            rt::write(Listing, "(A,I2,A,F8.1,A)", " => Mass of RBG no.: ", gg, " is ", grp.Mass, " atomic units");
            rt::write(Listing, "(A,3F9.4)", " => Fractional coordinates of the Center of Mass:", c0[0] + grp.Centre[0],
                      c0[1] + grp.Centre[1], c0[2] + grp.Centre[2]);
            rt::write(Listing, "(A)", "");
        }
    }
}

}  // namespace

// Builds the groups of one phase in a first pass over its atoms, then prints in a second. The
// split is needed because masses and centres are complete only when the last atom, satellites
// included, has been added.
void Rigid_Body_Constraints(int pattern, int phase, int nat, int offset) {
    write_rigid_banner();
    if (nat > NATS) {
        stop(rt::format("(A,I3)", " Number of atoms greater than the maximum:", NATS));
        return;
    }
    Groups_Built[static_cast<std::size_t>(phase - 1)] = true;
    int tls_slot = First_TLS_Slot;
    int gcount = earlier_groups(phase);
    int mrow = earlier_molecules(phase);
    int nmol = 0;
    // The orientation file is opened by the first phase that gets here; a unit number other than
    // zero keeps later phases from opening another. With the code "run" and phase 1 the name is
    // run1.ort, on unit 140.
    if (!Orientation_File_Done && Orientation_Unit == 0) {
        const std::string name = std::string(CODFIL[0].substr(0, CODFIL[0].find_last_not_of(' ') + 1)) +
                                 std::to_string(phase) + ".ort";
        const int unit = 139 + phase;
        // The open is not trapped: a file that cannot be opened ends the run, naming the file.
        if (const rt::IoResult r = rt::open_write(unit, name, rt::Replace::at_close); !r.ok()) {
            stop(" => Error opening file: " + name + " (" + r.message + ")");
            return;
        }
        Orientation_Unit = unit;
    }
    auto& slots = Phase_Pattern_Parameters[static_cast<std::size_t>(phase - 1)][static_cast<std::size_t>(pattern - 1)].Value;
    const Mat3& C = Fractional_To_Cartesian(phase);
    bool listed = false;
    // Set by the first atom of an option 3 group and used for its other members, so it has to
    // outlive one turn of the loop.
    Mat3 three_point{};
    int g = 0;
    for (int k = 1; k <= nat; ++k) {
        const int i = offset + k;
        Atom_Record& a = Atom_Records[static_cast<std::size_t>(i - 1)];
        auto& p = a.Atom_Parameter_Table;
        std::string& prefix = Label_Prefix[static_cast<std::size_t>(i - 1)];
        int& n = Label_Number[static_cast<std::size_t>(i - 1)];
        Split_Atom_Label(a.Atom, prefix, n);
        if (n == 0 || g == 0) {
            // n refers to Label_Number, so the change to 0 is kept and the later passes also treat
            // the atom as free.
            if (n != 0 && g == 0 && n != 1) n = 0;   // a member before any group is a free atom
            if (n == 0) {
                Atom_Group[static_cast<std::size_t>(i - 1)] = 0;
                // For a free atom this is the full Cartesian position, not an offset from a group
                // centre.
                Cartesian_Offset[static_cast<std::size_t>(i - 1)] = mul(C, position(i));
                continue;
            }
        }
        if (n == 1) {
            if (++gcount > Max_Rigid_Groups) {
                stop(rt::format("(A,I3)", "  Number of groups greater than maximum: ", Max_Rigid_Groups));
                return;
            }
            g = gcount;
            Rigid_Body_Group& grp = Rigid_Body_Groups[static_cast<std::size_t>(g - 1)];
            open_group_common(grp, a, i, prefix);
            if (grp.Option < 0) listed = true;
            switch (std::abs(grp.Option)) {
                case 1:
                    grp.Theta = p[6];
                    grp.Phi = p[7];
                    grp.Chi = p[14];
                    break;
                case 5:
                    grp.Theta = p[6];
                    grp.Phi = p[7];
                    grp.Chi = p[14];
                    grp.TLS = 1;
                    // A TLS group uses 21 consecutive slots: 6 for T, 6 for L and 9 for S. The
                    // last one is tls_slot + 20, so a start beyond N_Phase_Slots - 20 would read
                    // past the table.
                    if (tls_slot > N_Phase_Slots - 20) {
                        Write_Message(rt::format_whole("(A,I4,A,I4)", "==> Dimension of MPAR = ", N_Phase_Slots,
                                                 " too low ! Dimension required : ", tls_slot + 20));
                        stop("Dimension out of range with TLS option");
                        return;
                    }
                    grp.TLS_Slot = tls_slot;
                    for (int q = 0; q < 6; ++q) grp.T[q] = slots[static_cast<std::size_t>(tls_slot - 1 + q)];
                    for (int q = 0; q < 6; ++q) grp.L[q] = slots[static_cast<std::size_t>(tls_slot + 5 + q)];
                    for (int q = 0; q < 9; ++q) grp.S[q] = slots[static_cast<std::size_t>(tls_slot + 11 + q)];
                    // S22 is not free: the trace of S is held at zero. With S11 = 0.02 and S33 =
                    // 0.01 it becomes -0.03, and it is written back so that the slot agrees with
                    // the group.
                    grp.S[1] = -(grp.S[0] + grp.S[2]);
                    slots[static_cast<std::size_t>(tls_slot + 12)] = grp.S[1];
                    tls_slot += TLS_Slots_Per_Group;
                    break;
                case 2:
                    open_satellite(grp, g, a, phase, nat, offset, false);
                    break;
                case 3: {
                    // The three points are the atom's own position, P9 to P11 and P12 to P14; the
                    // third also serves as the group centre below. They must be read now, because
                    // P9 to P11 of this atom are overwritten with internal coordinates further
                    // down.
                    const Vec3 p1{p[0], p[1], p[2]}, p2{p[8], p[9], p[10]}, p3{p[11], p[12], p[13]};
                    float ph = 0.0f, th = 0.0f, ch = 0.0f;
                    odx::Orientation_From_Three_Points(p1, p2, p3, C, ph, th, ch, &three_point);
                    grp.Theta = th;
                    grp.Phi = ph;
                    grp.Chi = ch;
                    p[6] = th;
                    p[7] = ph;
                    p[14] = ch;
                    // The angles and internal coordinates now stand in the parameters, so the next
                    // build can treat the group as option 1. The sign is kept, as it asks for the
                    // listing.
                    p[5] = p[5] < 0.0f ? -1.0f : 1.0f;
                    break;
                }
                case 4:
                    // The row starts with the first atom and a count of 0, because this atom is
                    // counted below like the other members. Beyond the table nothing is stored,
                    // though mrow still advances.
                    if (mrow < Max_Molecule_Rows) Molecule_List[static_cast<std::size_t>(mrow)] = {i, 0};
                    ++mrow;
                    ++nmol;
                    grp.Theta = p[6];
                    grp.Phi = p[7];
                    grp.Chi = p[14];
                    break;
                default:
                    Write_Message(rt::format_whole("(A,I2,A)", " => Group No", g, " unknown option"));
                    stop(" abs(P6) must be equal to: 1, 2, 3, 4 OR 5");
                    return;
            }
            // Has to follow the switch, which sets the three angles it reads.
            Orientation_Matrices(grp);
            // A satellite is centred on its reference atom, other groups on P12 to P14.
            grp.Centre = std::abs(grp.Option) == 2 ? grp.Ref_Pos : Vec3{p[11], p[12], p[13]};
        }
        Rigid_Body_Group& grp = Rigid_Body_Groups[static_cast<std::size_t>(g - 1)];
        Atom_Group[static_cast<std::size_t>(i - 1)] = g;
        // A member joins the last group opened, whatever its label, so this test catches an atom
        // that lacks its own group's number 1 atom.
        if (prefix != grp.Label) {
            Write_Message(" =>PB : Atoms in a group must have the same label i.e \"" + padded(grp.Label, 2) + "\"");
            stop("  Atoms in a group must have the same label");
            return;
        }
        const int opt = std::abs(grp.Option);
        Vec3& q = Internal_Coordinates[static_cast<std::size_t>(i - 1)];
        if (opt == 3) {
            // Internal coordinates in the frame of the three points.
            Vec3 d{};
            for (int c = 0; c < 3; ++c) d[c] = p[c] - grp.Centre[c];
            const Vec3 v = mul(C, d);
            Vec3 l{};
            // Multiplies by the transpose, which for a rotation is the inverse, to go from the
            // Cartesian axes into the frame of the group.
            for (int r = 0; r < 3; ++r) l[r] = three_point[0][r] * v[0] + three_point[1][r] * v[1] + three_point[2][r] * v[2];
            odx::Spherical_From_Cartesian(l, q[0], q[1], q[2]);
            p[8] = q[0];
            p[9] = q[1];
            p[10] = q[2];
            // Chi is passed as zero because the three-point matrix already holds the whole
            // orientation.
            place(phase, i, grp, three_point, 0.0f);
        } else if (opt == 4) {
            if (mrow - 1 < Max_Molecule_Rows && mrow >= 1) ++Molecule_List[static_cast<std::size_t>(mrow - 1)].Atom_Count;
        } else {
            q = internal_from_kind(a);
            place(phase, i, grp, grp.M, grp.Chi);
        }
        // Satellite atoms count towards the mass of their main group. The satellite's own IPG
        // cannot be tested, since it holds a group number: a satellite of group 1 would look like
        // a request for a centre of mass.
        const Rigid_Body_Group& mg =
            opt == 2 && grp.Ref_Group >= 1 ? Rigid_Body_Groups[static_cast<std::size_t>(grp.Ref_Group - 1)] : grp;
        if (mg.IPG == 1) {
            Vec3 off = Cartesian_Offset[static_cast<std::size_t>(i - 1)];
            // A satellite offset starts at the reference atom, so that atom's own offset is added
            // to measure from the main centre: 1.5 plus 1.0 along x gives 2.5.
            if (opt == 2)
                for (int c = 0; c < 3; ++c) off[c] += Cartesian_Offset[static_cast<std::size_t>(grp.Ref_Atom - 1)][c];
            add_mass(i, Rigid_Body_Groups[static_cast<std::size_t>((opt == 2 ? grp.Ref_Group : g) - 1)], off);
        }
    }
    Groups_Up_To_Phase[static_cast<std::size_t>(phase - 1)] = gcount;
    // Raises the later phases to at least this count, so that a phase built next numbers its
    // groups after these. Larger counts already found are left in place.
    for (int q = phase + 1; q <= NPHT; ++q)
        Groups_Up_To_Phase[static_cast<std::size_t>(q - 1)] =
            std::max(Groups_Up_To_Phase[static_cast<std::size_t>(q - 1)], gcount);
    Molecule_Count[static_cast<std::size_t>(phase - 1)] = nmol;
    if (listed) {
        Write_Message(" ");
        Write_Message(rt::format_whole("(A,I2)", "==========> Phase ", phase));
        rt::write(Listing, "(A)", "");
        rt::write(Listing, "(A,I2)", " ==========> Phase ", phase);
    }
    list_centres_of_mass(phase, gcount);
    list_rigid_body_atoms(phase, nat, offset, C);
}

// The short build for when only coordinates are needed. It numbers groups and molecules as
// Rigid_Body_Constraints does, so the shared tables stay consistent, but it sums no masses, prints
// no listing and leaves free atoms as they are.
void Rigid_Body_Positions(int phase, int nat, int offset) {
    Groups_Built[static_cast<std::size_t>(phase - 1)] = true;
    if (nat > NATS) {
        stop(rt::format("(A,I3)", " Number of atoms greater than the maximum:", NATS));
        return;
    }
    int gcount = earlier_groups(phase);
    int mrow = earlier_molecules(phase);
    int nmol = 0;
    int g = 0;
    for (int k = 1; k <= nat; ++k) {
        const int i = offset + k;
        Atom_Record& a = Atom_Records[static_cast<std::size_t>(i - 1)];
        auto& p = a.Atom_Parameter_Table;
        std::string& prefix = Label_Prefix[static_cast<std::size_t>(i - 1)];
        int& n = Label_Number[static_cast<std::size_t>(i - 1)];
        Split_Atom_Label(a.Atom, prefix, n);
        if (n != 1 && g == 0) n = 0;  // a member before any group of the phase is a free atom
        if (n == 0) {
            Atom_Group[static_cast<std::size_t>(i - 1)] = 0;
            continue;
        }
        if (n == 1) {
            if (++gcount > Max_Rigid_Groups) {
                stop(rt::format("(A,I3)", "  Number of groups greater than maximum: ", Max_Rigid_Groups));
                return;
            }
            g = gcount;
            Rigid_Body_Group& grp = Rigid_Body_Groups[static_cast<std::size_t>(g - 1)];
            open_group_common(grp, a, i, prefix);
            switch (std::abs(grp.Option)) {
                case 1:
                    grp.Theta = p[6];
                    grp.Phi = p[7];
                    grp.Chi = p[14];
                    break;
                case 2:
                    // Unlike the full build, this one has the reference position written into P12
                    // to P14.
                    open_satellite(grp, g, a, phase, nat, offset, true);
                    break;
                case 4:
                    if (mrow < Max_Molecule_Rows) Molecule_List[static_cast<std::size_t>(mrow)] = {i, 0};
                    ++mrow;
                    ++nmol;
                    grp.Theta = p[6];
                    grp.Phi = p[7];
                    grp.Chi = 0.0f;
                    break;
                default:
                    grp.Theta = p[6];
                    grp.Phi = p[7];
                    grp.Chi = 0.0f;
                    break;
            }
            // Only the matrix without chi is needed to place atoms. R and the derivatives are not
            // filled here, so code that uses them needs the full build.
            grp.M = Polar_Matrix(grp.Theta, grp.Phi);
            grp.Centre = std::abs(grp.Option) == 2 ? grp.Ref_Pos : Vec3{p[11], p[12], p[13]};
        }
        Rigid_Body_Group& grp = Rigid_Body_Groups[static_cast<std::size_t>(g - 1)];
        Atom_Group[static_cast<std::size_t>(i - 1)] = g;
        if (prefix != grp.Label) {
            Write_Message(" =>PB : Atoms in a group must have the same label i.e \"" + padded(grp.Label, 2) + "\"");
            stop("  Atoms in a group must have the same label");
            return;
        }
        const int opt = std::abs(grp.Option);
        // Atoms of options 1 and 2 are the ones moved here. Molecule atoms are only counted, and
        // those of other options keep their present coordinates.
        if (opt == 1 || opt == 2) {
            Internal_Coordinates[static_cast<std::size_t>(i - 1)] = internal_from_kind(a);
            place(phase, i, grp, grp.M, grp.Chi);
        } else if (opt == 4) {
            if (mrow >= 1 && mrow - 1 < Max_Molecule_Rows) ++Molecule_List[static_cast<std::size_t>(mrow - 1)].Atom_Count;
        }
    }
    Groups_Up_To_Phase[static_cast<std::size_t>(phase - 1)] = gcount;
    for (int q = phase + 1; q <= NPHT; ++q)
        Groups_Up_To_Phase[static_cast<std::size_t>(q - 1)] =
            std::max(Groups_Up_To_Phase[static_cast<std::size_t>(q - 1)], gcount);
    Molecule_Count[static_cast<std::size_t>(phase - 1)] = nmol;
}

// Builds a phase at the first call of a cycle and returns at once on later ones. That first call
// therefore decides whether the derivatives exist for the cycle. To force a new build within a
// cycle, Groups_Cycle must be set to another value, such as -1.
void Refresh_Groups(int pattern, int phase, int nat, int offset, bool with_derivatives) {
    if (CycleNo != Groups_Cycle) {
        // The flags of all phases are cleared together, since one cycle number serves them all.
        Groups_Built.fill(false);
        Groups_Cycle = CycleNo;
    }
    if (Groups_Built[static_cast<std::size_t>(phase - 1)]) return;
    if (with_derivatives) Rigid_Body_Constraints(pattern, phase, nat, offset);
    else Rigid_Body_Positions(phase, nat, offset);
    // Molecules come last because the build above fills Molecule_List and the count that this step
    // depends on.
    if (Molecule_Count[static_cast<std::size_t>(phase - 1)] > 0) Build_Zmatrix_Molecules(phase);
}

}  // namespace korvane
