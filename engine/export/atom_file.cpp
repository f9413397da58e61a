/*
 * Lists one phase's atoms as text on unit 22, each with its images under the symmetry operators
 * and, for a magnetic phase, their moments and phases. Write_Atm_File puts the phase's settings
 * into one Atm_Context, opens the file, writes the header and then goes through the atoms. The
 * operators and the cone's axes must be set before the first atom, since write_atom_images takes
 * both from the context. A centrosymmetric magnetic phase leaves here with its phase record
 * changed, so this is not a read-only export.
 */
#include "export/atom_file.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "export/export_support.h"
#include "files/run_files.h"
#include "math/degree_trigonometry.h"
#include "report/moment_vectors.h"
#include "runtime/channels.h"
#include "runtime/format.h"
#include "spacegroups/lattice_centring.h"
#include "spacegroups/set_spacegroup.h"
#include "state/run_log.h"
#include "structure_factors/magnetic_kernel.h"
#include "text/fixed_text.h"

namespace korvane {

namespace ftext = odx::ftext;
using namespace export_support;

namespace {

constexpr int Atm_Unit = 22;
constexpr float Cell_Limit = 0.99999f;
constexpr float Duplicate_Tolerance = 0.0002f;

odx::Vec3 mul(const Mat3f& m, const odx::Vec3& v) {
    odx::Vec3 r{};
    // + 0 turns the negative zeros of reversed zero components into zeros.
    for (int i = 0; i < 3; ++i) r[i] = m[i][0] * v[0] + m[i][1] * v[1] + m[i][2] * v[2] + 0.0f;
    return r;
}

float dot(const odx::Vec3& a, const odx::Vec3& b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

bool listed(const std::vector<odx::Vec3>& list, const odx::Vec3& p) {
    for (const auto& q : list)
        if (std::fabs(q[0] - p[0]) <= Duplicate_Tolerance && std::fabs(q[1] - p[1]) <= Duplicate_Tolerance &&
            std::fabs(q[2] - p[2]) <= Duplicate_Tolerance)
            return true;
    return false;
}

// One step per coordinate into [0, 0.99999).
odx::Vec3 one_step(odx::Vec3 p) {
    for (float& x : p) {
        if (x >= Cell_Limit) x -= 1.0f;
        if (x < 0.0f) x += 1.0f;
    }
    return p;
}

// What every atom's images share: the phase, its kind, the operators and centring, the
// cone's axes.
struct Atm_Context {
    // A reference, not a copy: set_atm_operators replaces the group in this same record, and
    // write_atom_images then reads the rebuilt operators through it.
    const Phase_Record& r;
    int ph = 0;
    int ajbt = 0;
    bool mag = false;
    bool cone = false;
    int irf = 0;
    bool minus_k = false;
    int n_int = 0;
    odx::Lattice_Centring_Set centring{};
    int n_c = 1;
    int count = 1;
    odx::Vec3 u1{}, u2{}, u3{};
    bool spherical = false;

    // Vectors are numbered from 1. A number outside the list gives the zero vector, which adds
    // nothing to a phase.
    odx::Vec3 kvec(int j) const {
        return j >= 1 && j <= static_cast<int>(r.Propagation_Vectors.size())
                   ? r.Propagation_Vectors[static_cast<std::size_t>(j - 1)].Value
                   : odx::Vec3{};
    }
};

// Title, cell, group and the propagation vectors of a magnetic phase.
void write_atm_header(int u, const Atm_Context& x) {
    const Phase_Record& r = x.r;
    rt::write(u, "(A,I3)", "TITLE  Atom coordinates of phase no:", x.ph);
    rt::write(u, "(A,6F11.6)", "CELL ", r.Cell.lengths[0], r.Cell.lengths[1], r.Cell.lengths[2], r.Cell.angles[0],
              r.Cell.angles[1], r.Cell.angles[2]);
    rt::write(u, "(A,A)", "SPGR ", ftext::pad(r.Space_Group_Symbol, 20));
    // A phase of type 15 gets the vector lines even when Jdi = 2 makes it count as non-magnetic;
    // other non-magnetic phases end their header here.
    if (!x.mag && x.ajbt != 15) return;
    rt::write(u, "(A,I3)", "JBTV ", 1);
    // With the minus-k flag only the first half of the vectors is listed: n_int = 4 gives VECK 2.
    // Negative Vek numbers reach the second half in write_atom_images.
    const int n = x.minus_k ? x.n_int / 2 : x.n_int;
    // The cone's constant part goes with a zero vector and its turning part with the phase's own,
    // so one vector is written as two. The numbers 1 and 2 must agree with the two MK_P lines
    // written for each cone atom.
    if (x.cone && x.irf == 0) {
        rt::write(u, "(A,I3)", "VECK ", n + 1);
        rt::write(u, "(A,I1,A,3F9.5)", "Vk_", 1, " ", 0.0f, 0.0f, 0.0f);
        const odx::Vec3 k = x.kvec(1);
        rt::write(u, "(A,I1,A,3F9.5)", "Vk_", 2, " ", k[0], k[1], k[2]);
        return;
    }
    rt::write(u, "(A,I3)", "VECK ", n);
    for (int j = 1; j <= n; ++j) {
        const bool f1 = j <= Max_K_Flags && Magnetic_K_Flags[static_cast<std::size_t>(x.ph - 1)][static_cast<std::size_t>(j)] != 0;
        const bool f2 = j <= Max_K_Flags && Dependent_K_Flags[static_cast<std::size_t>(x.ph - 1)][static_cast<std::size_t>(j)] != 0;
        // A vector with neither flag set is still labelled MAG; only the dependent flag standing
        // alone gives DEP without it.
        const char* tag = f1 && f2 ? "DEP MAG" : f1 ? "  MAG" : f2 ? "  DEP" : " MAG";
        const odx::Vec3 k = x.kvec(j);
        rt::write(u, "(A,I1,A,3F9.5,3X,A)", "Vk_", j, " ", k[0], k[1], k[2], ftext::pad(tag, 16));
    }
}

// Operators; a centrosymmetric magnetic phase gets the inverted operators too, with
// the magnetic matrices of their proper partners. The rebuilt group and the copied
// matrix entries replace the phase's own for the rest of the run.
void set_atm_operators(Atm_Context& x, Phase_Record& r, int offset) {
    int count = r.Space_Group.NumOps;
    if (x.mag && r.Cen == 2) {
        std::vector<std::string> gen;
        for (int q = 0; q < r.Space_Group.NumOps && q < static_cast<int>(r.Space_Group.SymopSymb.size()); ++q)
            gen.push_back(ftext::trimmed(r.Space_Group.SymopSymb[static_cast<std::size_t>(q)]));
        gen.push_back("-x,-y,-z");
        // Must be taken before the group is replaced, for it is the distance between an operator
        // and its inverted partner: with nops = 4, entries 0 to 3 are copied to 4 to 7. Source and
        // target never overlap, so atoms sharing one matrix set can repeat the copy without
        // changing the result.
        const int nops = r.Space_Group.NumOps;
        odx::Space_Group_Type rebuilt;
        odx::Set_SpaceGroup(r.Space_Group_Symbol, rebuilt, gen, static_cast<int>(gen.size()), "GEN");
        r.Space_Group = rebuilt;
        for (int i = 1; i <= r.Nat; ++i) {
            const int m = atom(offset + i).Mag[0];
            if (m < 1 || m > NMAGM) continue;
            auto& set = r.Magnetic_Matrix_Index[static_cast<std::size_t>(m - 1)];
            for (int q = 0; q < std::min(r.Space_Group.NumOps, nops) && q + nops < N_EQ; ++q)  // operators past N_EQ would read past the operators held
                set[static_cast<std::size_t>(q + nops)] = set[static_cast<std::size_t>(q)];
        }
        count = r.Space_Group.Multip;
    }
    // A cone phase lists each atom once, at its own position, whatever its group holds.
    if (x.cone || count == 0) count = 1;
    // A multiplicity above the number of operators held is cut to that number: 8 with 6 held gives
    // 6.
    x.count = std::min<int>(count, std::max<int>(static_cast<int>(r.Space_Group.SymOp.size()), 1));
}

// The cone's axes from the first atom's angles, in the cell's lengths.
void set_cone_axes(Atm_Context& x, int offset) {
    // Three perpendicular directions from phi and theta in degrees, each component scaled by its
    // cell length: u3 is the cone's axis, u1 and u2 span the plane across it. With both angles 0
    // they lie along the third, first and second components. Only the first atom's angles are
    // read, so the whole phase shares one axis.
    if (!x.cone || x.r.Nat < 1) return;
    const Atom_Record& a = atom(offset + 1);
    const float phi = a.Atom_Parameter_Table[8], theta = a.Atom_Parameter_Table[9];
    const float cp = odx::Cos_Deg_sp(phi), sp = odx::Sin_Deg_sp(phi);
    const float ct = odx::Cos_Deg_sp(theta), st = odx::Sin_Deg_sp(theta);
    const odx::Vec3& l = x.r.Cell.lengths;
    x.u1 = {l[0] * cp * ct, l[1] * sp * ct, -l[2] * st};
    x.u2 = {-l[0] * sp, l[1] * cp, 0.0f};
    x.u3 = {l[0] * cp * st, l[1] * sp * st, l[2] * ct};
}

// The images of one atom under the operators, with their moments, and for the full listing
// of a non-magnetic phase the inversion and centring images.
void write_atom_images(int u, const Atm_Context& ctx, const Atom_Record& a) {
    const Phase_Record& r = ctx.r;
    const bool mag = ctx.mag, cone = ctx.cone, minus_k = ctx.minus_k;
    const int irf = ctx.irf, n_int = ctx.n_int, n_c = ctx.n_c, count = ctx.count;
    const odx::Space_Group_Type& group = r.Space_Group;
    const odx::Mat3& C = r.Cell.Orth_Cr_cel;
    const auto& p = a.Atom_Parameter_Table;
    const auto& code = a.Atom_Code_Table;
    const odx::Vec3 x{p[0], p[1], p[2]};
    odx::Vec3 R{}, I{}, F{};
    if (mag) {
        if (cone) {
            const float ms = p[5] * odx::Sin_Deg_sp(p[6]), mc = p[5] * odx::Cos_Deg_sp(p[6]);
            R = mul(C, {ms * ctx.u1[0], ms * ctx.u1[1], ms * ctx.u1[2]});
            I = mul(C, {ms * ctx.u2[0], ms * ctx.u2[1], ms * ctx.u2[2]});
            if (irf == 0) F = mul(C, {mc * ctx.u3[0], mc * ctx.u3[1], mc * ctx.u3[2]});
        } else {
            R = moment_real(a);
            I = moment_imaginary(a);
            if (ctx.spherical) {
                // Done before the operators are applied, because the magnetic matrices below act
                // on crystal components.
                R = Spherical_To_Crystal(C, r.Cell.lengths, R[0], R[1], R[2]);
                I = Spherical_To_Crystal(C, r.Cell.lengths, I[0], I[1], I[2]);
            }
        }
    }
    int v = 1;
    if (mag && !cone) {
        // Turns the atom's signed vector number into an index for kvec. 0 means 1, and a positive
        // number stands as it is. For -1 with the minus-k flag and n_int = 4 the index is 4 / 2 +
        // 1 = 3; without the flag it is 2. An index above the maximum falls back to 1.
        v = a.Vek[0];
        if (v == 0) v = 1;
        else if (v < 0) v = minus_k ? n_int / 2 + std::abs(v) : std::abs(v) + 1;
        if (v == 0 || v > Max_Propagation_Vectors) v = 1;
    }

    std::vector<odx::Vec3> list;
    int c = 0;
    auto write_plain = [&](const odx::Vec3& q) {
        const std::string name = ftext::trimmed(a.Atom) + "_" + std::to_string(c);
        rt::write(u, "(A8,1X,3F8.5)", ftext::pad(name, 8), q[0], q[1], q[2]);
    };
    auto atom_line = [&](const odx::Vec3& q) {
        rt::write(u, "(A,A,1X,5F9.5,5X,A)", "ATOM ", ftext::pad(a.Atom, 6), q[0], q[1], q[2], p[3], 1.0f,
                  ftext::pad(a.Typ, 4));
    };
    auto mk_p = [&](int n, const odx::Vec3& sr, const odx::Vec3& si, float phase) {
        rt::write(u, "(A,I3,1X,6F9.3,F9.5)", "MK_P ", n, sr[0], sr[1], sr[2], si[0], si[1], si[2], phase);
    };
    for (int q = 1; q <= count; ++q) {
        odx::Vec3 pos = x;
        if (!cone) {
            const auto& op = group.SymOp[static_cast<std::size_t>(q - 1)];
            Column_Matrix rot{};
            for (int i = 0; i < 3; ++i)
                for (int j = 0; j < 3; ++j) rot[static_cast<std::size_t>(i + 3 * j)] = static_cast<float>(op.Rot[i][j]);
            Vector3 image{};
            Apply_Operator_Vector(rot, {x[0], x[1], x[2]}, image, {op.Tr[0], op.Tr[1], op.Tr[2]}, 1);
            pos = {image[0], image[1], image[2]};
        }
        // Into the cell, counting the lattice translation.
        odx::Vec3 cell_pos = pos, L{};
        for (bool changed = true; changed;) {
            changed = false;
            for (int k = 0; k < 3; ++k) {
                if (cell_pos[k] < 0.0f) {
                    cell_pos[k] += 1.0f;
                    // L keeps cell_pos = pos + L: -0.25 becomes 0.75 with L = 1, and 1.3 becomes
                    // 0.3 with L = -1. The magnetic phase below needs this shift.
                    L[k] += 1.0f;
                    changed = true;
                } else if (cell_pos[k] >= Cell_Limit) {
                    cell_pos[k] -= 1.0f;
                    L[k] -= 1.0f;
                    changed = true;
                }
            }
        }
        // A non-magnetic image is kept and written at its place in the cell (the
        // operator's own result can lie outside it and run into the next number);
        // a magnetic one is compared as the operator gives it.
        const odx::Vec3 kept = mag ? pos : cell_pos;
        // A repeat is left out before c is raised, so the numbers in the written names run on
        // without gaps.
        if (q >= 2 && (n_c == 1 || mag) && listed(list, kept)) continue;
        list.push_back(kept);
        ++c;

        odx::Vec3 sr{}, si{};
        float phi_m = 0.0f;
        if (mag) {
            phi_m = (n_int != 0 ? dot(ctx.kvec(v), L) : 0.0f) + magnetic_phase(a);
            if (cone) {
                sr = R;
                si = I;
                // For a non-zero n_int the lattice shift cancels, leaving -k.pos from the
                // operator's own position. With k = 0.5 along z and z = 1.3, L is -1 and the place
                // in the cell 0.3: -0.5 - 0.15 = -0.65, which is -0.5 * 1.3.
                phi_m = p[7] + phi_m - dot(cell_pos, ctx.kvec(1));
            } else {
                // The identity stays in force for an atom without a valid matrix set, or an
                // operator past N_EQ: the moment is then written unturned and no matrix phase is
                // added.
                Mat3f M{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
                if (a.Mag[0] >= 1 && a.Mag[0] <= NMAGM && q <= N_EQ) {
                    const auto m = static_cast<std::size_t>(a.Mag[0] - 1), o = static_cast<std::size_t>(q - 1);
                    M = Magnetic_Matrix(r.Magnetic_Matrix_Index[m][o]);
                    phi_m += r.Magnetic_Matrix_Phase[m][o];
                }
                sr = mul(M, R);
                si = mul(M, I);
            }
        }

        if (r.Jdi != -1) {
            if (!mag) {
                write_plain(cell_pos);
            } else {
                rt::write(u, "(A6,1X,A4,I3,1X,I2,1X,3F8.5,F8.5,F8.5,3F8.3)", ftext::pad(a.Atom, 6),
                          ftext::pad(a.Typ, 4), a.Mag[0], a.Vek[0], cell_pos[0], cell_pos[1], cell_pos[2], p[3], 1.0f,
                          sr[0], sr[1], sr[2]);
                rt::write(u, "(16X,8F8.2)", code[0], code[1], code[2], code[3], code[4], code[5], code[6], code[7]);
                rt::write(u, "(3F8.3,3F8.3,F8.5)", si[0], si[1], si[2], p[12], p[13], p[14], phi_m);
                // The codes follow the order of the values on the line above, so code[11] comes
                // last, under phi_m.
                rt::write(u, "(7F8.2)", code[8], code[9], code[10], code[12], code[13], code[14], code[11]);
            }
        } else if (cone) {
            atom_line(cell_pos);
            if (irf == 0) {
                mk_p(1, F, odx::Vec3{}, 0.0f);
                mk_p(2, sr, si, phi_m);
            } else {
                mk_p(std::max(std::abs(a.Vek[0]), 1), sr, si, phi_m);
            }
        } else {
            // A non-magnetic phase carries no moment: its MK_P lines are zero.
            if (std::abs(a.Vek[0]) < 2) atom_line(cell_pos);
            mk_p(std::max(std::abs(a.Vek[0]), 1), sr, si, phi_m);
        }
    }

    // Inversion and centring images of a non-magnetic phase.
    if (!mag && std::abs(r.Jdi) == 2) {
        if (r.Cen == 2) {
            // The length is fixed before the list grows, so the images added here are not inverted
            // again.
            const std::size_t n = list.size();
            for (std::size_t k = 0; k < n; ++k) {
                const odx::Vec3 q = one_step({-list[k][0], -list[k][1], -list[k][2]});
                if (listed(list, q)) continue;
                list.push_back(q);
                ++c;
                if (r.Jdi != -1) write_plain(q);
            }
        }
        if (n_c > 1) {
            // Taken anew, so that the inverted images are centred too: 8 positions with n_c = 4
            // give up to 32. The loop starts at 1 because the list already holds the untranslated
            // positions.
            const std::size_t n = list.size();
            for (int t = 1; t < n_c && t < static_cast<int>(ctx.centring.Translations.size()); ++t) {
                const odx::Vec3& tau = ctx.centring.Translations[static_cast<std::size_t>(t)];
                for (std::size_t k = 0; k < n; ++k) {
                    const odx::Vec3 q = one_step({list[k][0] + tau[0], list[k][1] + tau[1], list[k][2] + tau[2]});
                    if (listed(list, q)) continue;
                    list.push_back(q);
                    ++c;
                    if (r.Jdi != -1) write_plain(q);
                }
            }
        }
    }
}

}  // namespace

void Write_Atm_File(int ph, int offset) {
    Phase_Record& r = phase(ph);
    Atm_Context x{r};
    x.ph = ph;
    x.ajbt = std::abs(r.Jbt);
    x.mag = x.ajbt == 1 || x.ajbt == 5 || x.ajbt == 10 || (x.ajbt == 15 && r.Jdi != 2);
    x.cone = x.ajbt == 5;
    x.irf = r.Pattern[0].Irf;
    x.minus_k = ftext::trimmed(r.Minus_K_Flag) == "Y";
    x.n_int = std::abs(r.Nvk);

    Open_Run_File(18, 1, ph);
    // Leaves before anything is written and before set_atm_operators can change the phase.
    if (Engine_Error_Flag) {
        Stop_Warning(ftext::fit(Engine_Error_Text, 132), 1);
        return;
    }
    const int u = Atm_Unit;
    odx::Lattice_Centring_Vectors(r.Space_Group_Symbol);
    // The call leaves its result in shared state; the copy keeps it for this phase through the
    // steps that follow.
    x.centring = odx::Current_Lattice_Centring;
    x.n_c = std::max(x.centring.Num_Lattice, 1);

    write_atm_header(u, x);
    set_atm_operators(x, r, offset);
    set_cone_axes(x, offset);
    // Read from the signed Jbt, as ajbt has lost the sign that marks spherical components.
    x.spherical = r.Jbt == -1 || r.Jbt == -10 || r.Jbt == -15;

    for (int g = offset + 1; g <= offset + r.Nat; ++g) {
        const Atom_Record& a = atom(g);
        // In phases of type 10 or 15 with Jdi of 1 or -1, only atoms whose N_t is 1 or 3 are
        // listed.
        if ((x.ajbt == 10 || x.ajbt == 15) && std::abs(r.Jdi) == 1 && a.N_t != 1 && a.N_t != 3) continue;
        write_atom_images(u, x, a);
    }
    rt::close(u);
}

}  // namespace korvane
