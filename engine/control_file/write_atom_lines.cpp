// Atom records of the control file: nuclear, four-line magnetic, multipolar and
// orbital, multi-vector magnetic and rigid-body atoms; symmetry-mode blocks; the cell
// transformation of the phase.
#include <algorithm>
#include <cmath>
#include <numbers>

#include "control_file/read_control_file.h"
#include "control_file/read_phase_atoms.h"
#include "control_file/refinement_codes.h"
#include "control_file/write_pcr_lines.h"
#include "math/degree_trigonometry.h"
#include "state/atom_records.h"
#include "state/refinement_arrays.h"
#include "state/run_flags.h"

namespace korvane::pcr_write {

namespace {

struct Phase_Atoms {
    int phase;
    int offset;
    int nat;
    std::array<float, 5> mult{1, 1, 1, 1, 1};  // x y z Biso Occ
    Atom_Record& atom(int k) const { return Atom_Records[static_cast<std::size_t>(offset + k - 1)]; }
};

float P(const Atom_Record& a, int slot) { return a.Atom_Parameter_Table[static_cast<std::size_t>(slot - 1)]; }
float C(const Atom_Record& a, int slot) { return a.Atom_Code_Table[static_cast<std::size_t>(slot - 1)]; }
std::vector<float> Ps(const Atom_Record& a, int first, int last) {
    return {a.Atom_Parameter_Table.begin() + first - 1, a.Atom_Parameter_Table.begin() + last};
}
std::vector<float> Cs(const Atom_Record& a, int first, int last) {
    return {a.Atom_Code_Table.begin() + first - 1, a.Atom_Code_Table.begin() + last};
}
std::string label(const Atom_Record& a) { return Pad(a.Atom, 6); }
std::string species(const Atom_Record& a) { return Pad(a.Typ, 4); }
std::string note(const Atom_Record& a) { return Trim(a.Atom_Comment); }

void beta_lines(const Atom_Record& a, const char* tail = "") {
    Fmt(std::string("(4X,5F9.5,F10.5,a)"), Ps(a, 13, 18), tail);
    Fmt("(4X,5F9.2,F10.2)", Cs(a, 13, 18));
}

// The object is the atom's own (its Spc), not the k-th of the file: after atoms were
// deleted or moved, counting the SASH atoms would give an atom another atom's frame and
// terms. Read back, the k-th SASH atom gets object k with its own values.
void sash_lines(const Atom_Record& a) {
    if (a.Spc < 1 || a.Spc > SASH_Count) return;
    const SASH_Record& s = SASH_Records[static_cast<std::size_t>(a.Spc - 1)];
    std::vector<float> m;
    for (int c = 0; c < 3; ++c)
        for (int r = 0; r < 3; ++r) m.push_back(s.Orientation[r][c]);
    Fmt("(a,I3,9F8.4)", Pad(s.Type_Word, 4), s.Term_Count, m);
    const bool ylmp = Trim(s.Type_Word) == "ylmp";
    if (!ylmp && Pad(s.Type_Word, 4) != "klj ") return;  // only ylmp and klj objects have terms
    std::vector<int> n;
    for (int t = 0; t < s.Term_Count; ++t)
        for (int i = 0; i < (ylmp ? 3 : 2); ++i) n.push_back(s.Term_Indexes[static_cast<std::size_t>(t)][static_cast<std::size_t>(i)]);
    // An empty line would be passed over by the reader.
    if (n.empty()) n = {0, 0, 0};
    Fmt(ylmp ? "(12(1X,3I3))" : "(11(2X,2I3))", n);
}

void form_factor_pairs(const Atom_Record& a, int pairs) {
    for (int k = 0; k < pairs; ++k) {
        Fmt("(7F10.4)", Ps(a, 19 + 7 * k, 25 + 7 * k));
        Fmt("(7F10.2)", Cs(a, 19 + 7 * k, 25 + 7 * k));
    }
}

void nuclear_atoms(const Phase_Atoms& pa, int anisotropy) {
    Line("!Atom   Typ       X        Y        Z     Biso       Occ     In Fin N_t Spc /Codes");
    if (anisotropy != 0) Line("!    beta11   beta22   beta33   beta12   beta13   beta23  /Codes");
    for (int k = 1; k <= pa.nat; ++k) {
        const Atom_Record& a = pa.atom(k);
        std::vector<float> v;
        for (int s = 1; s <= 5; ++s) v.push_back(P(a, s) * pa.mult[static_cast<std::size_t>(s - 1)]);
        Fmt("(a,1x,a,2x,4f9.5,f10.5,3i4,i5,2x,a/13x,4f9.2,f10.2)", label(a), species(a), v, a.In, a.Fin, a.N_t, a.Spc,
            note(a), Cs(a, 1, 5));
        // The reader takes betas only for types 2 and 5 exactly (a type -2 or -5 atom has
        // none): lines written for the signed types would be read as the next atom.
        if (a.N_t == 2) {
            beta_lines(a);
        } else if (std::abs(a.N_t) == 4 || std::abs(a.N_t) == 5) {
            Line("! Form-factor refinable parameters");
            form_factor_pairs(a, 2);
            if (Trim(a.Typ) == "SASH") sash_lines(a);
            // Betas only for type 5: after a type -5 atom the reader takes none and would
            // read them as the next atom.
            if (a.N_t == 5) beta_lines(a, " <- Betas 11,22,33,12,13,21");
        }
    }
}

void four_line_magnetic_atoms(const Phase_Atoms& pa, const Phase_Record& r) {
    const std::string first = "!Atom   Typ  Mag Vek    X      Y      Z    ";
    if (r.Jbt == 1 && r.Isy != -2) {
        Line(first + "   Biso    Occ      Rx      Ry      Rz");
        Line("!     Ix     Iy     Iz    beta11  beta22  beta33    MagPh");
    } else if (r.Jbt == 1) {
        Line(first + "   Biso    Occ      C1      C2      C3");
        Line("!     C4     C5     C6      C7      C8      C9      MagPh");
    } else if (r.Jbt == -1 && r.Hel != 2) {
        Line(first + "   Biso    Occ      Rm      Rphi  Rtheta");
        Line("!     Im   Iphi   Itheta  beta11  beta22  beta33    MagPh");
    } else if (r.Jbt == -1) {
        Line(first + "   Biso    Occ      Mr       Mi     Chi");
        Line("!   Phi    Theta  unused  beta11  beta22  beta33    MagPh");
    } else {
        Line(first + "   Biso    Occ      Mom     Phic   Phase");
        Line("!   Phi & Theta  of Cone-axis + unused params");
    }
    for (int k = 1; k <= pa.nat; ++k) {
        const Atom_Record& a = pa.atom(k);
        std::vector<float> v;
        for (int s = 1; s <= 5; ++s) v.push_back(P(a, s) * pa.mult[static_cast<std::size_t>(s - 1)]);
        const std::vector<float> third = {P(a, 9), P(a, 10), P(a, 11), P(a, 13), P(a, 14), P(a, 15), P(a, 12)};
        const std::vector<float> fourth = {C(a, 9), C(a, 10), C(a, 11), C(a, 13), C(a, 14), C(a, 15), C(a, 12)};
        Fmt("(a,1x,a,i3,1x,i2,1x,4f8.5,f9.5,3f8.3,2x,a/tr18,4f8.2,f9.2,3f8.2/tr2,6f8.3,f9.5/tr2,6f8.2,f9.2)", label(a),
            species(a), a.Mag[0], a.Vek[0], v, Ps(a, 6, 8), note(a), Cs(a, 1, 8), third, fourth);
    }
}

bool is_orbital(const std::string& t) { return t == "DIPO" || t == "QUAD" || t == "HXAP" || t == "DISP"; }

void group_lines(const Atom_Record& a, int first, int last, const std::string& tail = "") {
    Fmt("(2X,7F10.5,a)", Ps(a, first, last), tail);
    Fmt("(2X,7F10.2)", Cs(a, first, last));
}

// A group of form-factor parameters: values and codes from column 1.
void ff_group(const Atom_Record& a, int first, int last, const std::string& tail = "") {
    Fmt("(7F10.5,a)", Ps(a, first, last), tail);
    Fmt("(7F10.2)", Cs(a, first, last));
}

// The last group of a species holds as many values as its header names (the reader
// takes the missing ones of its seven as 0).
int group_end(int first, int named) { return first + named - 1; }

void multipole_form_factor(const Atom_Record& a) {
    const std::string t = Trim(a.Typ);
    // The object is the atom's own (its Spc), not the k-th counted: once a species of
    // the table is changed to or from a multipolar one, counting would give the atoms
    // after it another atom's exponents and local frame. An atom without an object of
    // its own writes an empty one, so that its exponents and frame lines still stand
    // where the reader takes them.
    const Multipole_Record none{};
    const Multipole_Record* m = a.Spc >= 1 && a.Spc <= Multipole_Count ? &Multipole_Records[static_cast<std::size_t>(a.Spc - 1)] : &none;
    auto exponents = [&](const char* head, int n) {
        Line(head);
        std::vector<int> e;
        for (int i = 0; i < n; ++i) e.push_back(m->Radial_Exponents[static_cast<std::size_t>(i)]);
        Fmt("(6I3)", e);
    };
    // Groups of seven as the reader takes them (pairs of lines from slot 19).
    if (t == "MULT") {
        Line("!   A(00+)   Zed(s1)    B(00+)   Zed(s2)    A(11-)    A(10+)    A(11+)   ");
        ff_group(a, 19, 25, " <-Multipole");
        Line("!   Zed(1)    A(22-)    A(21-)    A(20+)    A(21+)    A(22+)    Zed(2)  ");
        ff_group(a, 26, 32);
        Line("!   A(33-)    A(32-)    A(31-)    A(30+)    A(31+)    A(32+)    A(33+) ");
        ff_group(a, 33, 39);
        Line("!   Zed(3)    A(44-)    A(43-)    A(42-)    A(41-)    A(40+)    A(41+) ");
        ff_group(a, 40, 46);
        Line("!   A(42+)    A(43+)    A(44+)    Zed(4)");
        ff_group(a, 47, group_end(47, 4));
        exponents("! Exponents of Slater Functions (ns1,ns2,n1,n2,n3,n4):", 6);
    } else if (t == "DIPO") {
        Line("!     Occ     A(11+)    A(11-)  Phi(11-)    A(10+)  Phi(10+)      Zeff");
        ff_group(a, 19, 25, " <- p-orbital");
        ff_group(a, 26, 32);
        exponents("! Exponent(n) & Radial Model :", 2);
    } else if (t == "QUAD") {
        Line("!      Occ    A(22+)    A(22-)  Phi(22-)    A(21+)  Phi(21+)    A(21-)");
        ff_group(a, 19, 25, " <- d-orbital");
        Line("! Phi(21-)    A(20+)  Phi(20+)      Zeff");
        ff_group(a, 26, group_end(26, 4));
        exponents("! Exponent(n) & Radial Model :", 2);
    } else if (t == "HXAP") {
        Line("!      Occ    A(33+)    A(33-)  Phi(33-)    A(32+)  Phi(32+)    A(32-)");
        ff_group(a, 19, 25, " <- f-orbital");
        Line("! Phi(32-)    A(31+)  Phi(31+)    A(31-)  Phi(31-)    A(30+)  Phi(30+)");
        ff_group(a, 26, 32);
        Line("!     Zeff");
        ff_group(a, 33, group_end(33, 1));
        exponents("! Exponent(n) & Radial Model :", 2);
    } else if (t == "DISP") {
        Line("!     Occ     A(11+)    A(11-)  Phi(11-)    A(10+)  Phi(10+)    A(00+) ");
        ff_group(a, 19, 25, " <- sp-hybrid orbital");
        Line("! Phi(00+)   Zeff(p)   Zeff(s)");
        ff_group(a, 26, group_end(26, 3));
        exponents("! Exponents(np, ns) & Radial Model :", 3);
    } else {
        ff_group(a, 19, 25, " <-FormFactor");
        ff_group(a, 26, 32);
    }
    // The reader takes a frame line for every multipolar species, MULT included.
    if (is_orbital(t) || t == "MULT") {
        if (m->Frame_Flag) {
            Line("! Ia  Ip   Atom1   Atom2   Atom3   Atom4  <-- Info to calculate local Cartesian frame");
            Line(Trim(m->Frame_Text));
        } else {
            Line("! Angle and axis of rotation matrix to local orthogonal frame");
            Fmt("(F8.4,2X,3F8.4)", m->Rotation_Angle, m->Rotation_Axis);
        }
    }
    if (t == "SASH") sash_lines(a);
}

void multipole_atoms(const Phase_Atoms& pa, const Phase_Record& r) {
    Line("!Atom   Typ    Mag Vek      X         Y         Z       Biso      Occ    N_type  Spc/Fftype /Line below:Codes");
    if (r.Jbt >= 0 || r.Jbt == -6) {
        if (r.Isy == -2)
            Line("!       C1       C2        C3        C4        C5        C6      MagPh  / Line below:Codes");
        else
            Line("!       Rx       Ry        Rz        Ix        Iy        Iz      MagPh  / Line below:Codes");
    } else if (r.Hel == 2) {
        Line("!       Mr       Mi        Chi        Phi      Theta   unused      MagPh  / Line below:Codes");
    } else {
        Line("!       Rm      Rphi   Rtheta        Im       Rphi     Rtheta      MagPh  / Line below:Codes");
    }
    Line("!      beta11   beta22   beta33   beta12   beta13   beta23  / Line below:Codes");
    for (int k = 1; k <= pa.nat; ++k) {
        const Atom_Record& a = pa.atom(k);
        Fmt("(a,1x,a,3x,i4,1x,i2,1x,5f10.5,2i5,2x,a)", label(a), species(a), a.Mag[0], a.Vek[0], Ps(a, 1, 5), a.N_t, a.Spc,
            note(a));
        Fmt("(22X,5F10.2)", Cs(a, 1, 5));
        if (a.N_t == 1 || a.N_t == 3) group_lines(a, 6, 12, " <-MagPar");
        if (a.N_t == 2 || a.N_t == 3) {
            Fmt("(2X,6F10.5,a)", Ps(a, 13, 18), " <-Betas");
            Fmt("(2X,6F10.2)", Cs(a, 13, 18));
        }
        // N_type -5 too: the reader takes the form-factor lines for it, so without them
        // the lines of the next atom would be read as this atom's form factor and the
        // rewritten control file would no longer read back.
        if (a.N_t == 4 || a.N_t == 5 || a.N_t == -5) multipole_form_factor(a);
        if (a.N_t == 5) {
            Line("! Anisotropic displacement parameters (bet11, bet22, bet33, bet12, bet13, bet23)");
            Fmt("(6F10.5,a)", Ps(a, 13, 18), " <-Betas");
            Fmt("(6F10.2)", Cs(a, 13, 18));
        }
    }
}

void multi_vector_atoms(const Phase_Atoms& pa, const Phase_Record& r) {
    Line("!Atom   Typ    Mag Vek      X         Y         Z       Biso      Occ    N_type Nki");
    Line("!Line below:Codes");
    if (r.Jbt == 15) {
        Line("!       Rx       Ry        Rz        Ix        Iy        Iz      MagPh  Dep  Dvek");
        Line("!Line below:Codes ");
    } else {
        Line("!       Rm      Rphi   Rtheta        Im       Rphi     Rtheta      MagPh  Dep  Dvek");
        Line("!Line below:Codes");
    }
    Line("!      beta11   beta22   beta33   beta12   beta13   beta23  /Line below:Codes");
    for (int k = 1; k <= pa.nat; ++k) {
        const Atom_Record& a = pa.atom(k);
        Fmt("(a,1x,a,3x,i4,1x,i2,1x,5f10.5,2i5,2x,a)", label(a), species(a), a.Mag[0], a.Vek[0], Ps(a, 1, 5), a.N_t, a.Nki,
            note(a));
        Fmt("(22X,5F10.2)", Cs(a, 1, 5));
        // Each atom gets the lines its type is read with: form-factor pairs (and betas)
        // for types 4 and 5, betas for type 2 whatever the other atoms of the phase are,
        // the moment line for the magnetic types (3 included, which carries no betas here).
        if (a.N_t == 4 || a.N_t == 5) {
            form_factor_pairs(a, 2);
            if (a.N_t == 5) beta_lines(a);
        } else if (a.N_t == 2) {
            Fmt("(6F10.5,a)", Ps(a, 13, 18), " <-Betas");
            Fmt("(6F10.2)", Cs(a, 13, 18));
        } else if (a.N_t != 0) {
            Fmt("(7F10.5,a)", Ps(a, 6, 12), " <-MagPar");
            Fmt("(7F10.2)", Cs(a, 6, 12));
        }
        for (int d = 1; d <= std::min(a.Nki, Max_Moment_Blocks); ++d) {  // Nki past Max_Moment_Blocks would read past the moment blocks
            Fmt("(7F10.5,2I5,a)", Ps(a, 12 + 7 * d, 18 + 7 * d), a.Mag[static_cast<std::size_t>(d)],
                a.Vek[static_cast<std::size_t>(d)], " <-DepPar");
            Fmt("(7F10.2)", Cs(a, 12 + 7 * d, 18 + 7 * d));
        }
    }
}

constexpr float to_degrees = static_cast<float>(180.0 / std::numbers::pi);

bool no_nonzero_digit(const std::string& s) {
    return std::none_of(s.begin(), s.end(), [](char c) { return c >= '1' && c <= '9'; });
}

// Internal coordinates of lines 3 by description: (distance or r, two angles),
// Cartesian, or cylindrical.
const char* internal_format(int kind, bool degrees) {
    if (!degrees) return "F9.5,F9.5,F9.5";
    if (kind == 1) return "F9.5,F9.5,F9.5";
    if (kind == 2) return "F9.5,F9.3,F9.5";
    return "F9.5,F9.3,F9.3";
}

// Search limits of the orientation angles that the annealing set-up turned into
// radians go back to degrees, limits and step together, once.
void angular_limits_to_degrees() {
    if (!ILI.allocated || !VL_Ch.allocated || !NAMPAR.allocated) return;  // lists never allocated would be read through no storage
    const int nre = std::min<int>(Run_Flags.Nre, static_cast<int>(std::min(ILI.size(), VL_Ch.size())));  // Nre past ILI or VL_Ch would read past them
    for (int t = 1; t <= nre; ++t) {
        const auto line = static_cast<std::size_t>(t - 1);
        const int n = ILI[line];
        if (n < 1 || static_cast<std::size_t>(n) > NAMPAR.size() || static_cast<std::size_t>(n) > VLIM1.size() ||
            VL_Ch[line] == 0)
            continue;
        const std::string name = Pad(NAMPAR[static_cast<std::size_t>(n - 1)], 20);
        if (name.rfind("PhiIn", 0) != 0 && name.substr(1, 4) != "hRGB") continue;
        VL_Ch[line] = 0;
        for (float* v : {&VLIM1[static_cast<std::size_t>(n - 1)], &VLIM2[static_cast<std::size_t>(n - 1)], &DVX[line]})
            *v = static_cast<float>(*v * odx::Degrees_Per_Radian);
    }
}

void rigid_body_atoms(const Phase_Atoms& pa) {
    Line("!Atom   Typ       x        y        z         B      Occ       P6     THETA     PHI  Spc");
    bool p6_four = false;
    for (int k = 1; k <= pa.nat; ++k) p6_four = p6_four || std::lround(std::abs(P(pa.atom(k), 6))) == 4;
    Line(p6_four ? "!     dist   Bond-ang  Torsion-ang  X0       Y0       Z0      CHI    Connectiv DEG  KIND"
                 : "!    r/xc/rho the/yc/phi phi/zc/z   X0       Y0       Z0      CHI    P16:SAT   DEG  KIND");
    bool& radians = Rigid_Body_Angles_In_Radians[static_cast<std::size_t>(pa.phase - 1)];
    for (int k = 1; k <= pa.nat; ++k) {
        Atom_Record& a = pa.atom(k);
        const int deg = a.Vek[0], kind = a.Mag[0];
        const bool first = Label_Number_Is_One(a.Atom);
        if (deg > 0 && radians) {
            auto& p = a.Atom_Parameter_Table;
            if (first) {
                p[6] *= to_degrees;
                p[7] *= to_degrees;
                p[14] *= to_degrees;
            }
            if (kind == 0 || kind == 3) {
                p[9] *= to_degrees;
                p[10] *= to_degrees;
            } else if (kind == 2) {
                p[9] *= to_degrees;
            }
        }
        if (deg > 0 && Run_Flags.Cry == 3) angular_limits_to_degrees();
        if (no_nonzero_digit(Trim(a.Atom))) {
            std::vector<float> v;
            for (int s = 1; s <= 5; ++s) v.push_back(P(a, s) * pa.mult[static_cast<std::size_t>(s - 1)]);
            Fmt("(a,1x,a,2x,5f9.5,20X,4I3,2x,a)", label(a), species(a), v, a.N_t, 0, 0, a.Spc, note(a));
            Fmt("(13X,5F9.2)", Cs(a, 1, 5));
            if (a.N_t == 2) {
                Fmt("(4X,6F9.5)", Ps(a, 13, 18));
                Fmt("(4X,6F9.2)", Cs(a, 13, 18));
            } else if (std::abs(a.N_t) == 4 || std::abs(a.N_t) == 5) {
                Line("! Form-factor refinable parameters");
                form_factor_pairs(a, 2);
                if (Trim(a.Typ) == "SASH") sash_lines(a);
                // Betas only for type 5: the reader takes none after a type -5 atom, and
                // would read them as the next atom.
                if (a.N_t == 5) beta_lines(a, " <- Betas 11,22,33,12,13,21");
            }
        } else if (first) {
            const std::vector<float> origin = {P(a, 12) * pa.mult[0], P(a, 13) * pa.mult[1], P(a, 14) * pa.mult[2]};
            // A description the degree layout does not know keeps the plain layout, so
            // that the reader finds all four lines.
            if (deg > 0 && kind >= 0 && kind <= 3) {
                Fmt("(a,1x,a,2x,6f9.5,2f9.3,i3,2x,a)", label(a), species(a), Ps(a, 1, 6), Ps(a, 7, 8), a.Spc, note(a));
                Fmt("(13X,8F9.2)", Cs(a, 1, 8));
                Fmt(std::string("(4X,") + internal_format(kind, true) + ",3F9.5,2F9.3,2I6)", Ps(a, 9, 11), origin,
                    Ps(a, 15, 16), deg, kind);
                Fmt("(4X,7F9.2)", Cs(a, 9, 15));
            } else {
                Fmt("(a,1x,a,2x,8f9.5,i3,2x,a/13x,8f9.2/4x,8f9.5,2i6/ 4x,7f9.2)", label(a), species(a), Ps(a, 1, 8), a.Spc,
                    note(a), Cs(a, 1, 8), Ps(a, 9, 11), origin, Ps(a, 15, 16), deg, kind, Cs(a, 9, 15));
            }
        } else {
            const std::vector<int> links = {static_cast<int>(std::lround(P(a, 6))), static_cast<int>(std::lround(P(a, 7))),
                                            static_cast<int>(std::lround(P(a, 8)))};
            Fmt("(a,1x,a,2x,5f9.5,8X,3I4,7X,I3,2x,a)", label(a), species(a), Ps(a, 1, 5), links, a.Spc, note(a));
            Fmt("(13X,5F9.2)", Cs(a, 1, 5));
            // A description the degree layout does not know keeps the plain layout: the
            // reader takes three more lines for every member of a body, and would take the
            // next atom's records for them.
            Fmt(std::string("(4X,") + internal_format(kind, deg >= 1 && kind >= 0 && kind <= 3) + ")", Ps(a, 9, 11));
            Fmt("(4X,3F9.2)", Cs(a, 9, 11));
        }
    }
    radians = false;
}

// The refinement summary of the amplitude flags, as the reader decodes it.
std::vector<int> amplitude_summary(const Phase_Record& r, int n, bool& two_digits) {
    std::vector<int> f(r.Amplitude_Flags.begin(), r.Amplitude_Flags.begin() + std::clamp(n, 0, Max_Amplitude_Flags));  // more flags than Amplitude_Flags holds would read past it
    two_digits = true;
    if (n == 0) {
        // No flag to test: the first rule that holds is "all flags 1", which writes N.
        two_digits = false;
        return {0};
    }
    if (f[0] == 2 || f[0] == -2) return {f[0]};
    const bool all1 = std::all_of(f.begin(), f.end(), [](int x) { return x == 1; });
    const bool all0 = std::all_of(f.begin(), f.end(), [](int x) { return x == 0; });
    const bool binary = std::all_of(f.begin(), f.end(), [](int x) { return x == 0 || x == 1; });
    const bool some = std::any_of(f.begin(), f.end(), [](int x) { return x == 0 || x == 1; });
    two_digits = false;
    if (all1) return {n};
    if (all0) return {-n};
    if (binary) {
        two_digits = true;
        return f;
    }
    if (some) {
        std::vector<int> out{static_cast<int>(std::count(f.begin(), f.end(), 1))};
        for (int k = 1; k <= n; ++k) {
            const int x = f[static_cast<std::size_t>(k - 1)];
            if (x < 0) continue;
            out.push_back(x == 1 ? k : x == 0 ? -k : 0);
        }
        return out;
    }
    two_digits = true;
    return {-3};
}

void mode_vectors(const std::vector<std::vector<Mode_Vector>>& table, int phase, int n) {
    const bool have = static_cast<int>(table.size()) >= phase;
    for (int i = 0; i < n; ++i) {
        Mode_Vector v;
        if (have && i < static_cast<int>(table[static_cast<std::size_t>(phase - 1)].size()))
            v = table[static_cast<std::size_t>(phase - 1)][static_cast<std::size_t>(i)];
        Fmt("(I4,2X,a,2X,a,2X,3F10.6,F12.6)", v.Nm, Pad(v.Atm, 6), Pad(v.Irrep, 12), v.Components, v.Coeff);
    }
}

void amplitudes(const Phase_Record& r, int phase, int first, int count) {
    const Phase_Pattern_Slots& s = Slots(phase, 1);
    for (int k = 1; k <= count; ++k) {
        const int slot = Last_Fixed_Slot + first + k;
        if (slot > N_Phase_Slots) break;
        const auto i = static_cast<std::size_t>(slot - 1);
        const std::string name = i < r.Parameter_Labels.size() ? r.Parameter_Labels[i] : std::string();
        Fmt("(a,2F14.6)", Pad("      " + Trim(name), 20), s.Value[i], s.Code[i]);
    }
}

void symmetry_modes(int phase) {
    const Phase_Record& r = Phase(phase);
    Line("! Polarisation Vectors of Symmetry Modes for each atom ");
    Fmt("(a,I4)", "V_MODES ", r.N_vector_modes);
    Line("! Nm  Atm     Irrep               Vx        Vy        Vz         Coeff");
    mode_vectors(Polarisation_Vectors, phase, r.N_vector_modes);
    // A Jbt -6 phase adds its magnetic mode vectors, and Furth counts the structural
    // amplitudes and the magnetic ones after them, as the engine reads the block.
    if (r.Jbt == -6) {
        Line("! Basis Vectors of Magnetic Symmetry Modes for each atom ");
        Fmt("(a,I4)", "M_MODES ", r.N_magnetic_vector_modes);
        Line("! Nm  Atm     Irrep               Mx        My        Mz         Coeff");
        mode_vectors(Magnetic_Polarisation_Vectors, phase, r.N_magnetic_vector_modes);
    }
    const int n = r.N_Amplitudes;
    Line("! Amplitudes of Symmetry Modes  ");
    bool two = false;
    const std::vector<int> summary = amplitude_summary(r, n, two);
    // The editor writes a literal list of flags on one line of up to 400 (the engine's
    // line holds 100 and goes on on the next).
    Fmt(two ? (Editor_Reading_Rules ? "(a,I4,4X,400I2)" : "(a,I4,4X,100I2)") : "(a,I4,4X,100I5)", "A_MODES ", n, summary);
    if (r.Max_Amplitude_Given) Fmt("(a,F9.4)", "Max_Amplitude ", r.Max_Amplitude);
    amplitudes(r, phase, 0, n);
    if (r.Jbt == -6) {
        const int m = std::max(r.Furth - n, 0);
        Line("! Amplitudes of Magnetic Symmetry Modes  ");
        Fmt("(a,I4)", "MA_MODES ", m);
        if (r.Max_Magnetic_Amplitude_Given) Fmt("(a,F9.4)", "Max_Amplitude ", r.Max_Magnetic_Amplitude);
        amplitudes(r, phase, n, m);
    }
}

}  // namespace

void Write_Phase_Atoms(int phase) {
    const Phase_Record& r = Phase(phase);
    const int a = std::abs(r.Jbt);
    // The reader takes no atom lines for these phases.
    if (a == 3 || (a == 2 && r.Nat == 0)) return;
    Phase_Atoms pa{phase, 0, std::max(r.Nat, 0)};
    for (int q = 1; q < phase; ++q) pa.offset += Phase(q).Nat;
    if (pa.offset + pa.nat > NATS) return;
    // The coordinate along a layer axis goes back to the file in the units it was read in.
    if (r.Layer_Axis >= 1 && r.Layer_Axis <= 3 && Layer_Coordinates_Fractional[static_cast<std::size_t>(phase - 1)]) {
        const auto i = static_cast<std::size_t>(r.Layer_Axis - 1);
        const float length = r.Cell.lengths[i] > 0.0f ? r.Cell.lengths[i] : r.Pattern[0].Phase_Pattern_Cell[i];
        pa.mult[static_cast<std::size_t>(r.Layer_Axis - 1)] = length;
    }
    const int anisotropy = Atom_Line_Level[static_cast<std::size_t>(phase - 1)];
    // A phase without atoms has no atom headers either; its mode block and cell
    // transformation stay, since the reader takes them whatever Nat is.
    if (pa.nat > 0) {
        // Jbt -6 atoms carry the moments the magnetic modes act on: the engine's layout.
        switch (r.Jbt) {
            case 0: case 2: case -2: case 6: nuclear_atoms(pa, anisotropy); break;
            case -6: case 10: case -10: multipole_atoms(pa, r); break;
            case 15: case -15: multi_vector_atoms(pa, r); break;
            case 4: case -4: rigid_body_atoms(pa); break;
            default: four_line_magnetic_atoms(pa, r); break;
        }
    }
    if (a == 6) symmetry_modes(phase);
    if (std::abs(r.Jdi) == 2) {
        const Cell_Transformation_Record& t = Cell_Transformation[static_cast<std::size_t>(phase - 1)];
        Line("! Multiple Cell Transformation (origin in old cell)");
        Line(r.Jdi == 2 ? "! IT convention : (a',b',c') = (a, b, c) . M "
                        : "! Transpose of IT convention : (a',b',c')t = M . (a, b, c)t  ");
        for (std::size_t i = 0; i < 3; ++i) Fmt("(3F6.1,F9.4)", t.M[i][0], t.M[i][1], t.M[i][2], t.Origin_Shift[i]);
    }
}

}  // namespace korvane::pcr_write
