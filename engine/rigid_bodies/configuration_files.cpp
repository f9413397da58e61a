/*
 * Writes the stored solutions of a search as numbered files in control-file form, one for each
 * solution, with the data of every phase. For each phase it writes the head, lays the solution
 * onto the live atom records and then prints the atoms, all through one output channel. Because
 * the records themselves are changed, along with SHF and IANA, the model afterwards holds the last
 * solution laid on. Each atom layout depends on the phase type, and values and code words must
 * keep the same column order.
 */
#include "rigid_bodies/configuration_files.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <numbers>
#include <string>
#include <vector>

#include "control_file/read_phase_atoms.h"
#include "control_file/refinement_codes.h"
#include "rigid_bodies/search_configurations.h"
#include "runtime/channels.h"
#include "runtime/format.h"
#include "spacegroups/reference_rotations.h"
#include "state/atom_records.h"
#include "state/parameter_numbers.h"
#include "state/pattern_records.h"
#include "state/phase_records.h"
#include "state/refinement_arrays.h"
#include "state/run_flags.h"
#include "text/fixed_text.h"
#include "text/string_utilities.h"

namespace korvane {

namespace {

// The helpers below write to this channel without taking it as an argument, so it must be open
// before any of them is called.
constexpr int Unit = 50;
constexpr float To_Degrees = static_cast<float>(180.0 / std::numbers::pi);

std::string padded(const std::string& s, std::size_t n) {
    std::string r = s.substr(0, std::min(n, s.size()));
    r.resize(n, ' ');
    return r;
}

void line(const std::string& s) { rt::write(Unit, "(A)", s); }

// sign(m) (10 n + |m|), the sign of 0 taken as +.
float code_word(int n, float m) {
    // Number 12 with multiplier -0.5 gives -120.5; number 0 with multiplier 0 gives 0, a parameter
    // that is not refined.
    const float c = 10.0f * static_cast<float>(n) + std::fabs(m);
    return m < 0.0f ? -c : c;
}

// Nine elements by rows. A negative index means the matrix with all signs reversed; 0, or an index
// beyond 36 in size, gives nine zeros.
std::vector<int> rotation_of(int index) {
    std::vector<int> m(9, 0);
    if (index == 0 || std::abs(index) > 36) return m;
    const odx::Mat3i& r = odx::Reference_Rotation(std::abs(index));
    const int s = index < 0 ? -1 : 1;
    for (int i = 0; i < 3; ++i)
        for (int k = 0; k < 3; ++k) m[static_cast<std::size_t>(3 * i + k)] = s * r[i][k];
    return m;
}

// Configuration k laid onto the atoms of the phase.
void put_configuration(int offset, int nat, int k) {
    // The marks are cleared at every call, so the first place of each number in this phase takes
    // the stored value itself.
    std::fill(IANA.data.begin(), IANA.data.end(), 0);
    for (int a = offset + 1; a <= offset + nat; ++a) {
        Atom_Record& r = Atom_Records[static_cast<std::size_t>(a - 1)];
        for (int c = 0; c < N_Atom_Columns; ++c) {
            const int p = Atom_Numbers[static_cast<std::size_t>(a - 1)][static_cast<std::size_t>(c)];
            // Left alone are columns without a parameter number, numbers beyond the tables, and
            // numbers whose NUMPAR entry is zero.
            if (p < 1 || static_cast<std::size_t>(p) > NUMPAR.size() || NUMPAR[static_cast<std::size_t>(p - 1)] == 0 ||
                static_cast<std::size_t>(p) > IANA.size())
                continue;
            float& v = r.Atom_Parameter_Table[static_cast<std::size_t>(c)];
            const auto q = static_cast<std::size_t>(p - 1);
            if (IANA[q] == 0) {
                const float nv = Solution_Value(p, k);
                // The shift is counted from the value now in the record, which may come from the
                // solution written before. Linked columns therefore follow correctly from one
                // solution to the next without a return to the starting model.
                SHF[q] = nv - v;
                v = nv;
                IANA[q] = 1;
            } else {
                // With the first place going from 0.25 to 0.30 the shift is 0.05, and a column at
                // 0.75 with multiplier -1 goes to 0.70.
                v += r.Atom_Code_Table[static_cast<std::size_t>(c)] * SHF[q];
            }
        }
    }
}

// Writes everything of a phase that stands before its atoms: name, commands, control flags and
// symmetry. The figure in the heading is the cost of solution k, the same for every phase of the
// file.
void phase_head(int pattern, int i, int k) {
    Phase_Record& ph = Phase_Records[static_cast<std::size_t>(i - 1)];
    Phase_Pattern_Record& pp = ph.Pattern[static_cast<std::size_t>(pattern - 1)];
    line("!");
    rt::write(Unit, "(A,I3,A,F8.2)", "!  Data for PHASE number: ", i, "  ==> Current R_Bragg: ",
              SOLCOST[static_cast<std::size_t>(k - 1)]);
    if (std::abs(ph.Jbt) == 2 && pp.Irf != 2) pp.Irf = 2;
    line(padded(ph.Phase_Name, 164));
    line("!");
    if (!ph.Phase_Command_Lines.empty()) {
        line("COMMANDS");
        int domain = 0;
        const int d = ph.Domain_Set_Number;
        // Command lines are repeated as held, except that MAGDOM lines get the current populations
        // after their colon. The n-th such line takes the n-th domain of the set, so the lines
        // must stand in the order of the domains.
        for (const std::string& c : ph.Phase_Command_Lines) {
            std::string text = padded(c, 132);
            const auto colon = c.find(':');
            if (d >= 1 && d <= Max_Domain_Sets && colon != std::string::npos &&
                odx::Upper_Case(c).find("MAGDOM") != std::string::npos) {
                const Magnetic_Domain_Set& m = Magnetic_Domain_Sets[static_cast<std::size_t>(d - 1)];
                const auto r = static_cast<std::size_t>(domain++);
                std::string values;
                // A line beyond the domains the set can hold keeps its text up to the colon and
                // gets no values.
                if (r < static_cast<std::size_t>(Max_Domains)) {
                    // The code word sign(m) (10 n + |m|), as the reader takes it back: a
                    // population moving against another (m = -1) keeps its parameter.
                    const auto cw = [&](int col) {
                        return code_word(static_cast<int>(std::lround(m.Parameter_Number[r][static_cast<std::size_t>(col)])),
                                         m.Code[r][static_cast<std::size_t>(col)]);
                    };
                    // The number of columns follows the set: two populations with two code words,
                    // or one of each.
                    values = m.Two_Populations
                                 ? rt::format("(2F10.5,2F8.2)", m.Population[r][0], m.Population[r][1], cw(0), cw(1))
                                 : rt::format("(F10.5,F8.2)", m.Population[r][0], cw(0));
                }
                text = padded(c.substr(0, colon + 1) + values, 132);
            }
            line(text);
        }
        line("END COMMANDS");
    }
    line("!Nat Dis Ang Pr1 Pr2 Pr3 Jbt Irf Isy Str Furth     ATZ   Nvk Npr More");
    const auto& ax = pp.Orientation_Axes[0];
    // Paired vectors are given as minus the number of pairs: Nvk = 4 with the pair flag is written
    // as -2.
    rt::write(Unit, "(3I4,3F4.1,5I4,F12.2,3I4)", ph.Nat, ph.Dis, ph.Ang, ax[0], ax[1], ax[2], ph.Jbt, 0, ph.Isy, ph.Str,
              ph.Furth, ph.ATZ, ph.PairFlag() == "Y" ? -(ph.Nvk / 2) : ph.Nvk, pp.Npr, ph.More);
    line("!");
    if (ph.More != 0) {
        line("!Jvi Jdi Hel Sol Mom Ter  Brind   RMua    RMub    RMuc   Jtyp");
        rt::write(Unit, "(6I4,4F8.4,I4)", ph.Jvi, ph.Jdi, ph.Hel, ph.Sol, ph.Mom, ph.Ter, pp.Brind, pp.RMua, pp.RMub,
                  pp.RMuc, pp.Jtyp);
        line("!");
    }
    const bool magsym = ph.Magnetic_Symmetry_Below == 1;
    line(padded(ph.Space_Group_Symbol, 20) + (magsym ? " Magnetic symmetry below" : "     <--Space group symbol"));
    const int aj = std::abs(ph.Jbt);
    // With Isy = 0 no operators are listed, since the symbol alone gives the symmetry. Only phases
    // of type 10 in size with magnetic symmetry add their time-reversal symbols before the return.
    if (ph.Isy == 0) {
        if (aj == 10 && magsym) {
            line("! Time Reversal Operations on Crystal Space Group");
            const int n = std::min(ph.Cen != 1 ? ph.Nsym + 1 : ph.Nsym, Max_Time_Reversal_Symbols);  // more symbols than the table holds would read past the time-reversal symbols
            std::string s;
            for (int o = 0; o < n; ++o) {
                s += rt::format("(I3)", ph.Time_Reversal_Symbols[static_cast<std::size_t>(o)]);
                // Twenty-four symbols fill a line, and the last line takes the rest: 30 symbols
                // give lines of 24 and 6. The second test writes out a last line that is not full.
                if ((o + 1) % 24 == 0 || o + 1 == n) {
                    line(s);
                    s.clear();
                }
            }
        }
        return;
    }
    line("!Nsym Cen Laue MagMat");
    rt::write(Unit, "(4I4)", ph.Nsym, ph.Cen, ph.Laue, ph.MagMat);
    // For Isy other than 0 and 1 the symmetry lines are repeated as text; only Isy = 1 goes on to
    // the numeric operators.
    if (ph.Isy != 1) {
        for (const std::string& s : ph.Symmetry_Lines) line(odx::ftext::trimmed(s));
        line("!");
        return;
    }
    if (ph.Nsym != 0) line("!S11 S12 S13     T1        S21 S22 S23     T2    S31 S32 S33       T3");
    if (ph.MagMat != 0) line("!M11 M12 M13  M21 M22 M23  M31 M32 M33     Ph");
    for (int o = 0; o < std::min(ph.Nsym, N_EQ); ++o) {  // Nsym past N_EQ would read past the operators held
        const Phase_Operator& op = ph.Operator_Table[static_cast<std::size_t>(o)];
        // The operator holds its rotation as an index; the file gives the nine elements, with one
        // translation after each row.
        const std::vector<int> m = rotation_of(op.Rotation_Index);
        rt::write(Unit, "(3(3I4,F12.6))", m[0], m[1], m[2], op.Translation[0], m[3], m[4], m[5], op.Translation[1], m[6],
                  m[7], m[8], op.Translation[2]);
        // In these magnetic types each operator is followed at once by its MagMat moment matrices,
        // each with its phase. Column o must be the operator just written.
        if (aj == 1 || aj == 5 || aj == 10)
            for (int d = 0; d < std::min(ph.MagMat, NMAGM); ++d)  // MagMat past NMAGM would read past the magnetic matrices
                rt::write(Unit, "(9I4,F12.6)",
                          rotation_of(ph.Magnetic_Matrix_Index[static_cast<std::size_t>(d)][static_cast<std::size_t>(o)]),
                          ph.Magnetic_Matrix_Phase[static_cast<std::size_t>(d)][static_cast<std::size_t>(o)]);
    }
}

// Values of an atom's slots from..to (1-based).
std::vector<float> slots(const Atom_Record& a, int from, int to) {
    std::vector<float> v;
    for (int c = from; c <= to; ++c) v.push_back(a.Atom_Parameter_Table[static_cast<std::size_t>(c - 1)]);
    return v;
}
// Joins each column's parameter number and multiplier into one code word. The atom is counted over
// all phases from 1.
std::vector<float> codes(int atom, int from, int to) {
    std::vector<float> v;
    const Atom_Record& a = Atom_Records[static_cast<std::size_t>(atom - 1)];
    for (int c = from; c <= to; ++c)
        v.push_back(code_word(Atom_Numbers[static_cast<std::size_t>(atom - 1)][static_cast<std::size_t>(c - 1)],
                              a.Atom_Code_Table[static_cast<std::size_t>(c - 1)]));
    return v;
}
// Zeros on a code line mean parameters that are not refined; they are used wherever the file does
// not carry codes over.
std::vector<float> zeros(int n) { return std::vector<float>(static_cast<std::size_t>(n), 0.0f); }

// The degree and kind found on the atom that opens a body apply to the members after it, so the
// atoms must be stored with the opening atom ahead of its members. Code lines are all zeros here.
void rigid_atoms(int i, int offset, int nat) {
    bool zmatrix = false;
    // Slot 6 equal to 4 in any atom, after rounding and without its sign, is enough; it changes
    // only the heading.
    for (int a = offset + 1; a <= offset + nat; ++a)
        if (std::lround(std::fabs(Atom_Records[static_cast<std::size_t>(a - 1)].Atom_Parameter_Table[5])) == 4) zmatrix = true;
    line("!Atom   Typ       x        y        z         B      Occ       P6     THETA     PHI  Spc");
    line(zmatrix ? "!     dist   Bond-ang  Torsion-ang  X0       Y0       Z0      CHI    Connectiv DEG  KIND"
                 : "!    r/xc/rho the/yc/phi phi/zc/z   X0       Y0       Z0      CHI    P16:SAT   DEG  KIND");
    const bool radians = Rigid_Body_Angles_In_Radians[static_cast<std::size_t>(i - 1)];
    int deg = 0, kind = 0;
    for (int a = offset + 1; a <= offset + nat; ++a) {
        const Atom_Record& r = Atom_Records[static_cast<std::size_t>(a - 1)];
        // A copy: the conversion to degrees below changes what is written, while the atom record
        // keeps its radians.
        std::vector<float> v = slots(r, 1, 16);
        const std::string lab = padded(r.Atom, 6), typ = padded(r.Typ, 4);
        // The trailing text: without its trailing blanks on the line that starts a body, at
        // its full 80 characters on member and free-atom lines.
        const std::string tail = padded(r.Atom_Comment, 80), start_tail = odx::ftext::trimmed(r.Atom_Comment);
        // The label decides the role of an atom: it opens a body, stands free, or is a member of
        // the body opened last.
        const bool opening = Label_Number_Is_One(r.Atom);
        const bool free_atom = No_Nonzero_Digit(r.Atom);
        if (opening) {
            deg = r.Vek[0];
            kind = r.Mag[0];
        }
        // Angles held in radians go back to the degrees the file gives: written as held, a
        // body's Theta, Phi, Chi and its members' angles would read back as degrees, the
        // body turned to a wrong orientation.
        if (radians && deg >= 1 && !free_atom) {
            if (opening)
                for (int c : {7, 8, 15}) v[static_cast<std::size_t>(c - 1)] *= To_Degrees;
            // Which of the internal coordinates are angles depends on the kind: slots 10 and 11
            // for kinds 0 and 3, slot 10 for kind 2, none for kind 1. Opening atoms and members
            // are both converted, since both have these coordinates.
            if (kind == 0 || kind == 3) {
                v[9] *= To_Degrees;
                v[10] *= To_Degrees;
            } else if (kind == 2) {
                v[9] *= To_Degrees;
            }
        }
        // A free atom does not touch deg and kind, so members that follow it still belong to the
        // body opened before.
        if (free_atom) {
            rt::write(Unit, "(A,1X,A,2X,5F9.5,20X,4I3,2X,A/13X,5F9.2)", lab, typ, std::vector<float>(v.begin(), v.begin() + 5),
                      r.N_t, 0, 0, r.Spc, tail, zeros(5));
            if (r.N_t == 2) rt::write(Unit, "(4X,6F9.5/4X,6F9.2)", std::vector<float>(v.begin() + 12, v.begin() + 18), zeros(6));
        } else if (opening) {
            // Slots 1 to 8 go on the atom line and 9 to 16 on the line after its codes, which ends
            // with degree and kind.
            const std::vector<float> first(v.begin(), v.begin() + 8), second(v.begin() + 8, v.begin() + 16);
            // The formats differ in their decimals: three for angles and five for lengths. They
            // must agree with the conversion to degrees above, which is also made only for a
            // degree of at least 1.
            if (deg < 1)
                rt::write(Unit, "(A,1X,A,2X,8F9.5,I3,2X,A/13X,8F9.2/4X,8F9.5,2I6/4X,7F9.2)", lab, typ, first, r.Spc,
                          start_tail, zeros(8), second, deg, kind, zeros(7));
            else if (kind == 0 || kind == 3)
                rt::write(Unit, "(A,1X,A,2X,6F9.5,2F9.3,I3,2X,A/13X,8F9.2/4X,F9.5,2F9.3,3F9.5,2F9.3,2I6/4X,7F9.2)", lab,
                          typ, first, r.Spc, start_tail, zeros(8), second, deg, kind, zeros(7));
            else if (kind == 1)
                rt::write(Unit, "(A,1X,A,2X,6F9.5,2F9.3,I3,2X,A/13X,8F9.2/4X,6F9.5,2F9.3,2I6/4X,7F9.2)", lab, typ, first,
                          r.Spc, start_tail, zeros(8), second, deg, kind, zeros(7));
            else if (kind == 2)
                rt::write(Unit, "(A,1X,A,2X,6F9.5,2F9.3,I3,2X,A/13X,8F9.2/4X,F9.5,F9.3,4F9.5,2F9.3,2I6/4X,7F9.2)", lab,
                          typ, first, r.Spc, start_tail, zeros(8), second, deg, kind, zeros(7));
        } else {
            // Slots 6 to 8 of a member hold whole numbers as real values; rounding makes 2.9999 a
            // 3 where plain truncation would give 2.
            rt::write(Unit, "(A,1X,A,2X,5F9.5,8X,3I4,7X,I3,2X,A)", lab, typ, std::vector<float>(v.begin(), v.begin() + 5),
                      static_cast<int>(std::lround(v[5])), static_cast<int>(std::lround(v[6])),
                      static_cast<int>(std::lround(v[7])), r.Spc, tail);
            const std::vector<float> q(v.begin() + 8, v.begin() + 11);
            // The same choice of decimals as for the opening atom, applied to slots 9 to 11 only.
            if (deg < 1 || kind == 1)
                rt::write(Unit, "(13X,5F9.2/4X,3F9.5/4X,3F9.2)", zeros(5), q, zeros(3));
            else if (kind == 0 || kind == 3)
                rt::write(Unit, "(13X,5F9.2/4X,F9.5,2F9.3/4X,3F9.2)", zeros(5), q, zeros(3));
            else if (kind == 2)
                rt::write(Unit, "(13X,5F9.2/4X,F9.5,F9.3,F9.5/4X,3F9.2)", zeros(5), q, zeros(3));
            else
                rt::write(Unit, "(13X,5F9.2)", zeros(5));
        }
    }
}

// Picks the layout by phase type: rigid bodies for 4, plain atoms for 0, the long magnetic form
// for 10, and the compact magnetic form for the rest. Only the rigid-body and plain layouts put
// zeros in place of some code words.
void atom_lines(int i, int offset, int nat) {
    const Phase_Record& ph = Phase_Records[static_cast<std::size_t>(i - 1)];
    const int aj = std::abs(ph.Jbt);
    if (aj == 4) {
        rigid_atoms(i, offset, nat);
        return;
    }
    if (ph.Jbt == 0) {
        // The phase's thermal-type indicator, as the control-file writer reads it.
        const bool aniso = Atom_Line_Level[static_cast<std::size_t>(i - 1)] != 0;
        line("!Atom   Typ       X        Y        Z     Biso      Occ     In Fin N_t  /Codes");
        if (aniso) line("!      beta11   beta22   beta33   beta12   beta13   beta23  /Codes");
        for (int a = offset + 1; a <= offset + nat; ++a) {
            const Atom_Record& r = Atom_Records[static_cast<std::size_t>(a - 1)];
            rt::write(Unit, "(A,1X,A,2X,5F9.5,3I4/13X,5F9.2)", padded(r.Atom, 6), padded(r.Typ, 4), slots(r, 1, 5), r.In,
                      r.Fin, r.N_t, codes(a, 1, 5));
            const int nt = std::abs(r.N_t);
            if (nt == 2) rt::write(Unit, "(4X,6F9.5/4X,6F9.2)", slots(r, 13, 18), zeros(6));
            // Fourteen form-factor values follow in two rows of seven, slots 19 to 25 and 26 to
            // 32. For type 5 the six slots 13 to 18 come after them.
            if (nt == 4 || nt == 5) {
                line("! Form-factor refinable parameters");
                rt::write(Unit, "(4X,7F9.5/4X,7F9.2)", slots(r, 19, 25), zeros(7));
                rt::write(Unit, "(4X,7F9.5/4X,7F9.2)", slots(r, 26, 32), zeros(7));
                if (nt == 5) rt::write(Unit, "(4X,6F9.5/4X,6F9.2)", slots(r, 13, 18), zeros(6));
            }
        }
        return;
    }
    if (aj == 10) {
        line("!Atom   Typ    Mag Vek      X         Y         Z       Biso      Occ    N_type");
        line("!Line below:Codes");
        line(ph.Jbt < 0 ? "!       Rm      Rphi   Rtheta        Im       Rphi     Rtheta      MagPh"
                        : "!       Rx       Ry        Rz        Ix        Iy        Iz      MagPh");
        line("!Line below:Codes or...");
        line("!    beta11   beta22   beta33   beta12   beta13   beta23  /Line below:Codes");
        for (int a = offset + 1; a <= offset + nat; ++a) {
            const Atom_Record& r = Atom_Records[static_cast<std::size_t>(a - 1)];
            rt::write(Unit, "(A,1X,A,3X,I4,1X,I2,1X,5F10.5,I5)", padded(r.Atom, 6), padded(r.Typ, 4), r.Mag[0], r.Vek[0],
                      slots(r, 1, 5), r.N_t);
            rt::write(Unit, "(22X,5F10.2)", codes(a, 1, 5));
            // Type 1 gives the moment part (slots 6 to 12), type 2 the betas (slots 13 to 18), and
            // type 3 both, with the moment part first.
            if (r.N_t == 1 || r.N_t == 3) {
                rt::write(Unit, "(7F10.5,A)", slots(r, 6, 12), " <-MagPar");
                rt::write(Unit, "(7F10.2)", codes(a, 6, 12));
            }
            if (r.N_t == 2 || r.N_t == 3) {
                rt::write(Unit, "(6F10.5,A)", slots(r, 13, 18), " <-Betas");
                rt::write(Unit, "(6F10.2)", codes(a, 13, 18));
            }
        }
        return;
    }
    if (ph.Jbt == 1 && ph.Isy == -2) {
        line("!Atom   Typ  Mag Vek    X      Y      Z       Biso   Occ      C1      C2      C3");
        line("!       C4     C5     C6      C7      C8      C9     MagPh");
    } else if (ph.Jbt == 1) {
        line("!Atom   Typ  Mag Vek    X      Y      Z       Biso   Occ      Rx      Ry      Rz");
        line("!       Ix     Iy     Iz    beta11  beta22  beta33   MagPh");
    } else if (ph.Jbt == -1) {
        line("!Atom   Typ  Mag Vek    X      Y      Z       Biso   Occ      Rm      Rphi  Rtheta");
        line("!       Im   Iphi   Itheta  beta11  beta22  beta33   MagPh");
    } else {
        line("!Atom   Typ  Mag Vek    X      Y      Z       Biso   Occ      Mom     Phic   Phase");
        line("!     Phi & Theta  of Cone-axis + unused params");
    }
    for (int a = offset + 1; a <= offset + nat; ++a) {
        const Atom_Record& r = Atom_Records[static_cast<std::size_t>(a - 1)];
        // The file wants the magnetic phase last on the line, while the record holds it in slot
        // 12, between the others. The order is therefore slots 9, 10, 11, 13, 14, 15, 12.
        std::vector<float> second{r.Atom_Parameter_Table[8],  r.Atom_Parameter_Table[9],  r.Atom_Parameter_Table[10],
                                  r.Atom_Parameter_Table[12], r.Atom_Parameter_Table[13], r.Atom_Parameter_Table[14],
                                  r.Atom_Parameter_Table[11]};
        const std::vector<float> c1 = codes(a, 9, 15);
        // The same reordering for the code words: c1 starts at slot 9, so c1[3] belongs to slot 12
        // and goes last. If the two orders differed, a code would stand under the wrong value.
        const std::vector<float> second_codes{c1[0], c1[1], c1[2], c1[4], c1[5], c1[6], c1[3]};
        rt::write(Unit, "(A,1X,A,I3,1X,I2,1X,5F8.5,3F8.3/18X,8F8.2/2X,6F8.3,F8.5/2X,7F8.2)", padded(r.Atom, 6),
                  padded(r.Typ, 4), r.Mag[0], r.Vek[0], slots(r, 1, 8), codes(a, 1, 8), second, second_codes);
    }
}

}  // namespace

// Changes the live atoms of every phase as it goes. Counting down from n leaves solution 1 in the
// records, provided its file could be opened.
void Write_Configuration_Files(int pattern) {
    // At most nine files, with endings .so1 to .so9. With no stored solutions the loop does not
    // run.
    const int n = std::min(std::clamp(Run_Flags.Nsolu, 0, Max_Stored_Solutions), 9);  // Nsolu past Max_Stored_Solutions would read past SOLUC
    Prepare_Solution_Table();
    const std::string code = odx::ftext::trimmed(CODFIL[0]);
    for (int k = n; k >= 1; --k) {
        // If the file cannot be opened, this solution is skipped altogether and is not laid onto
        // the atoms either.
        if (!rt::open_write(Unit, code + ".so" + std::to_string(k), rt::Replace::at_close).ok()) continue;
        int offset = 0;
        // The offset grows by the atoms of phase i before i itself is raised; in the other order
        // it would add the next phase's count.
        for (int i = 1; i <= std::clamp(Run_Flags.Nph, 0, NPHT); offset += Phase_Records[static_cast<std::size_t>(i - 1)].Nat, ++i) {  // Nph past NPHT would read past Phase_Records
            phase_head(pattern, i, k);
            // Must come before the atom lines, which read the records that this call changes.
            put_configuration(offset, Phase_Records[static_cast<std::size_t>(i - 1)].Nat, k);
            atom_lines(i, offset, Phase_Records[static_cast<std::size_t>(i - 1)].Nat);
        }
        rt::close(Unit);
    }
}

}  // namespace korvane
