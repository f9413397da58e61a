/*
 * Prints a magnetic structure to an output unit as formatted text, reading the records without
 * changing them. The public function at the end calls the section writers in a fixed order:
 * symmetry summary, operators, asymmetric unit, atoms of the primitive cell, S-domains.
 * Irrep_Count steers most of them: at zero the moments come from magnetic matrices, or from
 * susceptibility tensors when a field is applied; otherwise they are sums over basis functions.
 * Counts are stored apart from the tables they describe, so they are cut to, or checked against,
 * the table sizes before indexing.
 */
#include "magnetic/magnetic_structure_listing.h"

#include <cmath>
#include <complex>
#include <numbers>

#include "geometry3d/math3d.h"
#include "reflections/propagation_vectors.h"
#include "runtime/format.h"
#include "spacegroups/lattice_centring.h"
#include "spacegroups/symmetry_symbols.h"
#include "text/fixed_text.h"
#include "text/fraction_text.h"

namespace odx {
using namespace ftext;

namespace {

using cf = std::complex<float>;
constexpr float two_pi = 6.28318530717958647692f;

cf phase_factor(float cycles) { return std::polar(1.0f, two_pi * cycles); }

// Shared by all three forms of the asymmetric unit, ahead of the tensor or coefficients of the
// atom. The five numeric fields are the three coordinates, then Biso and Occ; the padding keeps
// the columns aligned when labels are short.
void atom_line(int unit, const Magnetic_Atom_Type& a) {
    rt::write(unit, "(a,a,5f10.5)", "   Atom " + Pad_Text(a.Label, 10), Pad_Text(a.Scatt_Symbol, 4), a.Coords[0], a.Coords[1],
              a.Coords[2], a.Biso, a.Occ);
}

// Lattice, irreducible representations, centricity, propagation and centring vectors.
void write_symmetry_information(int unit, const Magnetic_Symmetry_Type& r, int nat) {
    rt::write(unit, "(/,a)", "===================================");
    rt::write(unit, "(a)", "== Magnetic Symmetry Information ==");
    rt::write(unit, "(a,/)", "===================================");
    rt::write(unit, "(a)", " => Magnetic  model name: " + std::string(trim_right(r.Model_Name)));
    rt::write(unit, "(a)", " => Crystal lattice type: " + r.Lattice_Letter);
    // With no irreducible representation the symmetry is described by magnetic matrices, so their
    // number per operator is printed instead of basis function counts.
    if (r.Irrep_Count == 0) {
        rt::write(unit, "(a,i2)", " => Number of Magnetic operators/Crystallographic operator: ", r.Magnetic_Matrix_Count);
    } else {
        rt::write(unit, "(a,i2)", " => Number of Irreducible Representations: ", r.Irrep_Count);
        for (int i = 0; i < r.Irrep_Count && i < Max_Magnetic_Irreps; ++i) {
            // The sign of the count is a flag, not part of the size: write_operator_list prints
            // imaginary parts when it is negative. A count of -3 therefore gives n = 3 indicators
            // here, while the signed -3 is what the line below prints.
            int n = std::min(std::abs(r.Basis_Function_Count[static_cast<std::size_t>(i)]), Max_Basis_Functions);
            std::vector<int> ind(r.Imaginary_Indicators[static_cast<std::size_t>(i)].begin(),
                                 r.Imaginary_Indicators[static_cast<std::size_t>(i)].begin() + n);
            rt::write(unit, "(2(a,i3),a,12i2)", " => Number of basis functions of Irreducible Representation #", i + 1, " :",
                      r.Basis_Function_Count[static_cast<std::size_t>(i)], "  Indicators for real(0)/imaginary(1): ", ind);
        }
    }
    // The three possible magnetic cases depend on two codes, and nothing is said about centricity
    // when there are no atoms.
    if (nat > 0) {
        rt::write(unit, "(a)", std::string(r.Centric_Code == 2 ? " => The crystallographic structure is centric (-1 at origin) "
                                                                : " => The crystallographic structure is acentric  "));
        // The magnetic code is tested first, so "anti-centric" needs a crystal code of 2 together
        // with a magnetic code other than 2. If neither is 2 the structure is acentric.
        if (r.Magnetic_Centric_Code == 2) rt::write(unit, "(a)", std::string(" => The magnetic structure is centric "));
        else if (r.Centric_Code == 2) rt::write(unit, "(a)", std::string(" => The magnetic structure is anti-centric  "));
        else rt::write(unit, "(a)", std::string(" => The magnetic structure is acentric  "));
    }
    rt::write(unit, "(a,i2)", " => Number of propagation vectors: ", r.Propagation_Vector_Count);
    for (int i = 0; i < r.Propagation_Vector_Count && i < Max_Magnetic_Propagation_Vectors; ++i) {
        const Vec3& k = r.Propagation_Vectors[static_cast<std::size_t>(i)];
        rt::write(unit, "(a,i2,a,3f8.4,a)", " => Propagation vectors #", i + 1, " = (", k[0], k[1], k[2], " )");
    }
    if (r.Centring_Count >= 2) {
        // The first stored centring vector is skipped: the loop starts at the second one and the
        // printed total is nc - 1. This is why a count of 1 writes nothing at all.
        const int nc = std::min(r.Centring_Count, Max_Magnetic_Centrings);
        rt::write(unit, "(a,i3)", " => Centring vectors:", nc - 1);
        std::vector<std::string> lines(static_cast<std::size_t>((nc - 1) / 2 + 1), std::string(100, ' '));
        for (int v = 2; v <= nc; ++v) {
            std::string item = rt::format("(a,i2,a,a)", " => Latt(", v - 1, "): ",
                                          std::string(trim_right(Vector_To_Fraction_Text_10(r.Centring_Vectors[static_cast<std::size_t>(v - 1)]))));
            std::size_t l = static_cast<std::size_t>((v - 2) / 2);
            // An odd printed number v - 1 takes the left half and an even one the right half. The
            // item is padded to 50 so that the replacement does not shift the other half.
            lines[l].replace((v - 1) % 2 == 1 ? 0 : 50, 50, Pad_Text(item, 50));
        }
        for (const auto& l : lines) rt::write(unit, "(a)", l);
    }
}

// The operators with their symbols and their magnetic matrices or basis functions.
void write_operator_list(int unit, const Magnetic_Symmetry_Type& r) {
    // The declared count may exceed the operators actually stored; the smaller of the two bounds
    // the loop.
    const int nops = std::min<int>(r.Reduced_Operator_Count, static_cast<int>(r.Operators.size()));
    if (r.Reduced_Operator_Count < 1) return;
    rt::write(unit, "(/,a,/)", " => List of all Symmetry Operators and Symmetry Symbols");
    for (int i = 0; i < nops; ++i) {
        const std::size_t k = static_cast<std::size_t>(i);
        // An operator without a stored text is still listed, with an empty text, so that the SYMM
        // numbers keep matching the operator numbers printed with the atoms.
        std::string text = k < r.Operator_Texts.size() ? std::string(trim_right(r.Operator_Texts[k])) : std::string();
        std::string sym;
        Symmetry_Symbol_From_Text(text, sym, 100);
        rt::write(unit, "(a,i3,2a,t50,2a)", " => SYMM(", i + 1, "): ", text, "Symbol: ", std::string(trim_right(sym)));
        if (r.Irrep_Count == 0) {
            for (int j = 0; j < r.Magnetic_Matrix_Count; ++j) {
                // Both levels of the table are checked because its shape is not tied to
                // Magnetic_Matrix_Count; a missing entry leaves only the MSYMM label on the line.
                std::string mt = (k < r.Magnetic_Operator_Texts.size() && static_cast<std::size_t>(j) < r.Magnetic_Operator_Texts[k].size())
                                     ? std::string(trim_right(r.Magnetic_Operator_Texts[k][static_cast<std::size_t>(j)])) : std::string();
                rt::write(unit, "(a,2(i2,a))", "    MSYMM(", i + 1, ",", j + 1, "): " + mt);
            }
        } else if (i < Max_Basis_Operators) {  // basis functions are held for 48 operators only
            for (int ir = 0; ir < r.Irrep_Count && ir < Max_Magnetic_Irreps; ++ir) {
                int count = r.Basis_Function_Count[static_cast<std::size_t>(ir)];
                int m = std::min(std::abs(count), Max_Basis_Functions);
                // The components are flattened function by function, x y z together, because the
                // format takes them in groups of three. Two functions give six values, printed as
                // two triplets.
                std::vector<float> re, im;
                for (int b = 0; b < m; ++b)
                    for (int c = 0; c < 3; ++c) {
                        cf z = r.Basis_Functions[static_cast<std::size_t>(ir)][k][static_cast<std::size_t>(b)][static_cast<std::size_t>(c)];
                        re.push_back(z.real());
                        im.push_back(z.imag());
                    }
                rt::write(unit, "(a,2(i2,a),12(3f9.4,2x))", "    BASR(", i + 1, ",", ir + 1, "): ", re);
                // Imaginary parts are collected in every case but written only for a negative
                // count, the mark of complex basis functions.
                if (count < 0) rt::write(unit, "(a,2(i2,a),12(3f9.4,2x))", "    BASI(", i + 1, ",", ir + 1, "): ", im);
            }
        }
    }
}

// The asymmetric unit: susceptibilities of an induced structure, Fourier coefficients or
// coefficients of the basis functions.
void write_asymmetric_unit(int unit, const Magnetic_Symmetry_Type& r, const Magnetic_Atom_List_Type& atoms, int nat) {
    for (const char* s : {"", "====================================", "== Magnetic Structure Information ==",
                          "====================================", "", " ", "== Magnetic Asymmetric Unit Data ==", " ", ""})
        rt::write(unit, "(a)", std::string(s));
    // Susceptibilities are listed only for the description by matrices; with representations
    // present the applied field is ignored here and the basis function form is used.
    if (r.Irrep_Count == 0 && atoms.Field_Applied) {
        rt::write(unit, "(a,f8.3,a)", "  The magnetic structure is induced by an applied magnetic field of ", atoms.Field_Strength, " Tesla");
        rt::write(unit, "(a,3f8.3,a)", "  The direction of the applied magnetic field is: [", atoms.Field_Direction[0],
                  atoms.Field_Direction[1], atoms.Field_Direction[2], " ] in crystal space");
        for (int i = 0; i < nat; ++i) {
            const auto& a = atoms.Atoms[static_cast<std::size_t>(i)];
            atom_line(unit, a);
            // The symmetric tensor is held as six values, diagonal first and then 12, 13, 23.
            // write_primitive_cell_atoms rebuilds the full matrix from this same order.
            rt::write(unit, "(a,6f10.5,a)", "     Chi-Tensor( Chi11,Chi22,Chi33,Chi12,Chi13,Chi23) =  (", a.Chi[0], a.Chi[1], a.Chi[2],
                      a.Chi[3], a.Chi[4], a.Chi[5], ")");
        }
    } else if (r.Irrep_Count == 0) {
        rt::write(unit, "(a)", std::string("  The Fourier coefficients are of the form: Sk(j) = 1/2 { Rk(j) + i Ik(j) } exp {-2pi i Mphask(j)}"));
        rt::write(unit, "(a)", std::string("  They are written for each atom j as Sk( j)= 1/2 {(Rx Ry Rz)+i( Ix Iy Iz)} exp{-2pi i Mphask} -> MagMatrix # imat"));
        rt::write(unit, "(a)", std::string("  In case of k=2H (H reciprocal lattice vector) Sk(j)= (Rx Ry Rz)"));
        for (int i = 0; i < nat; ++i) {
            const auto& a = atoms.Atoms[static_cast<std::size_t>(i)];
            atom_line(unit, a);
            for (int j = 0; j < std::min(a.N_Fourier, 12); ++j) {
                const std::size_t jj = static_cast<std::size_t>(j);
                // The record holds 12 propagation vectors: set j past them would read beyond.
                const Vec3& k = r.Propagation_Vectors[static_cast<std::size_t>(std::min(j, 11))];
                // When k and -k differ by a reciprocal lattice vector, as for k = (1/2, 0, 0) in a
                // primitive lattice, the coefficient is written as a real vector, without the
                // factor 1/2, the imaginary part or the phase.
                if (Is_K_Equivalent_To_Minus_K(k, r.Lattice_Letter))
                    rt::write(unit, "(a,i2,a,3f11.5,a,i4)", "     Sk(", j + 1, ") =  (", a.Rk[jj][0], a.Rk[jj][1], a.Rk[jj][2],
                              ")  -> MagMatrix #", a.imat[jj]);
                else
                    rt::write(unit, "(a,i2,a,2(3f11.5,a),f9.5,a,i4)", "     Sk(", j + 1, ") = 1/2 {(", a.Rk[jj][0], a.Rk[jj][1],
                              a.Rk[jj][2], ") + i (", a.Ik[jj][0], a.Ik[jj][1], a.Ik[jj][2], ")}  exp { -2pi i ", a.Mphask[jj],
                              "}  -> MagMatrix #", a.imat[jj]);
            }
        }
    } else {
        rt::write(unit, "(a)", std::string("  The Fourier coefficients are of the form: Sk(j) = 1/2 Sum(i){Ci* Basf(i,imat)} exp {-2pi i Mphask(j)}"));
        rt::write(unit, "(a)", std::string("  Where Ci are coefficients given below, Basf are the basis functions given above -> Irrep# imat"));
        for (int i = 0; i < nat; ++i) {
            const auto& a = atoms.Atoms[static_cast<std::size_t>(i)];
            atom_line(unit, a);
            for (int j = 0; j < std::min(a.N_Fourier, 12); ++j) {
                const std::size_t jj = static_cast<std::size_t>(j);
                // Representation numbers in imat start at 1. A number outside the table gives m =
                // 0, so no basis function count or coefficient is looked up for it.
                int ir = a.imat[jj];
                int m = (ir >= 1 && ir <= Max_Magnetic_Irreps)
                            ? std::min(std::abs(r.Basis_Function_Count[static_cast<std::size_t>(ir - 1)]), Max_Basis_Functions) : 0;
                std::string fmt = "(a,i2,a,  f11.5,a,f9.5,a,i4)";
                // Writes the repeat count over the two blanks at position 8 of the format, since
                // the number of coefficients varies with the representation. For m = 3 the field
                // becomes " 3f11.5"; the count must match the length of c, or the later items
                // would meet the wrong descriptors.
                fmt.replace(8, 2, rt::format("(i2)", m));
                std::vector<float> c;
                // The first index of Coef_BasF is the basis function and the second the
                // coefficient set, the reverse of the loop nesting.
                for (int b = 0; b < m; ++b) c.push_back(a.Coef_BasF[static_cast<std::size_t>(b)][jj]);
                rt::write(unit, fmt, "  Coef_BasF(", j + 1, ") = 1/2 {(", c, ")}  exp { -2pi i ", a.Mphask[jj], "}  -> Irrep #", ir);
            }
        }
    }
}

// Every atom of the primitive cell with its Fourier coefficients (or induced moment).
void write_primitive_cell_atoms(int unit, const Magnetic_Symmetry_Type& r, const Magnetic_Atom_List_Type& atoms,
                                const Cell_Type* cell, int nat) {
    const int nops = std::min<int>(r.Reduced_Operator_Count, static_cast<int>(r.Operators.size()));
    rt::write(unit, "(/,a)", std::string("== List of all atoms and Fourier coefficients in the primitive cell =="));
    rt::write(unit, "(a)", std::string(""));
    // A cell is required as well as a field, because the field direction is normalised with the
    // cell's metric. Without a cell the atoms are listed with Fourier coefficients instead.
    const bool induced = r.Irrep_Count == 0 && atoms.Field_Applied && cell != nullptr;
    Vec3 h{};
    if (induced) {
        // The direction is in crystal axes, so its length has to be taken in the Cartesian frame.
        // With a strength of 10 and a direction [1 0 0] whose norm is 5, h becomes (2, 0, 0),
        // still in crystal components.
        float n = Cartesian_Norm(cell->Cr_Orth_cel, atoms.Field_Direction);
        // A null direction has no unit vector: the field is taken as 0 rather than NaN moments.
        for (int c = 0; c < 3; ++c) h[c] = n > 0.0f ? atoms.Field_Strength * atoms.Field_Direction[c] / n : 0.0f;
    }
    for (int i = 0; i < nat; ++i) {
        const auto& a = atoms.Atoms[static_cast<std::size_t>(i)];
        std::vector<Vec3> list;
        for (int g = 0; g < nops; ++g) {
            const auto& op = r.Operators[static_cast<std::size_t>(g)];
            // Positions are brought into the cell before being compared and printed; g + 1 in the
            // listing is the operator that generated the position.
            Vec3 y = Reduce_Vector_To_Cell(Apply_Symmetry_Operator(op, a.Coords));
            bool old = false;
            // Positions that differ by a lattice vector, centring translations included, are the
            // same atom of the primitive cell. The first operator reaching a position is kept: an
            // atom at the origin under identity and inversion is listed once, with the identity.
            for (const auto& p : list)
                if (Is_Lattice_Vector(Vec3{y[0] - p[0], y[1] - p[1], y[2] - p[2]}, r.Lattice_Letter)) old = true;
            if (old) continue;
            list.push_back(y);
            const std::string head = " =>  Atom " + Pad_Text(a.Label, 10) + "(";
            if (induced) {
                // Full symmetric matrix from the six stored values, in the order 11, 22, 33, 12,
                // 13, 23.
                float chi[3][3] = {{a.Chi[0], a.Chi[3], a.Chi[4]}, {a.Chi[3], a.Chi[1], a.Chi[5]}, {a.Chi[4], a.Chi[5], a.Chi[2]}};
                float cp[3][3] = {};
                // Carries the tensor to the generated atom as R chi R^T, where R is the rotation
                // of the operator. For R = diag(-1, -1, 1), element 12 is unchanged while 13 and
                // 23 change sign.
                for (int p = 0; p < 3; ++p)
                    for (int q = 0; q < 3; ++q)
                        for (int s = 0; s < 3; ++s)
                            for (int t = 0; t < 3; ++t)
                                cp[p][q] += static_cast<float>(op.Rot[p][s]) * chi[s][t] * static_cast<float>(op.Rot[q][t]);
                // The induced moment is the rotated tensor times the field. The field itself is
                // not rotated, being the same for all atoms.
                Vec3 m{};
                for (int p = 0; p < 3; ++p) m[p] = cp[p][0] * h[0] + cp[p][1] * h[1] + cp[p][2] * h[2];
                rt::write(unit, "(a,i2,2(a,3f11.5),a)", head, g + 1, ") :", y[0], y[1], y[2], "   Induced moment: [", m[0], m[1], m[2], " ]");
                rt::write(unit, "(a)", std::string("             Local Susceptibility Tensor: "));
                for (int p = 0; p < 3; ++p) rt::write(unit, "(a,3f14.5)", std::string(28, ' '), cp[p][0], cp[p][1], cp[p][2]);
            } else if (r.Irrep_Count == 0) {
                rt::write(unit, "(a,i2,a,3f8.5)", head, g + 1, ") :", y[0], y[1], y[2]);
                for (int j = 0; j < std::min(a.N_Fourier, 12); ++j) {
                    const std::size_t jj = static_cast<std::size_t>(j);
                    // The matrix stays null when the operator or the matrix number is outside the
                    // table, so that such a set is listed with zero coefficients. Matrix numbers
                    // in imat start at 1, hence the shift below.
                    Mat3i M{};
                    float ph = 0.0f;
                    int im = a.imat[jj] - 1;
                    const std::size_t gg = static_cast<std::size_t>(g);
                    if (gg < r.Magnetic_Operators.size() && im >= 0 && static_cast<std::size_t>(im) < r.Magnetic_Operators[gg].size()) {
                        M = r.Magnetic_Operators[gg][static_cast<std::size_t>(im)].Moment_Rotation;
                        // Time_Reversal is used here as a phase in cycles, not as a sign: it goes
                        // to phase_factor, where 0.5 would reverse the moment.
                        ph = r.Magnetic_Operators[gg][static_cast<std::size_t>(im)].Time_Reversal;
                    }
                    // The phases add up to ph - Mphask: the phase of the operator and the atom's
                    // own phase, which enters with a minus sign as in exp{-2pi i Mphask}. Equal
                    // values cancel and leave a factor of 1.
                    cf f = phase_factor(ph) * phase_factor(-a.Mphask[jj]);
                    Vec3c s{};
                    for (int p = 0; p < 3; ++p) {
                        cf z{};
                        // The integer matrix acts alike on the real and imaginary vectors; the
                        // phase then mixes the two parts, so it has to be applied to the complex
                        // sum.
                        for (int q = 0; q < 3; ++q) z += static_cast<float>(M[p][q]) * cf(a.Rk[jj][q], a.Ik[jj][q]);
                        s[p] = z * f;
                    }
                    rt::write(unit, "(a,i2,a,2(3f10.5,a))", "     Sk(", j + 1, ") = 1/2 {(", s[0].real(), s[1].real(), s[2].real(),
                              ") + i (", s[0].imag(), s[1].imag(), s[2].imag(), ")}");
                }
            } else {
                rt::write(unit, "(a,i2,a,3f9.5)", head, g + 1, ") :", y[0], y[1], y[2]);
                for (int j = 0; j < std::min(a.N_Fourier, 12); ++j) {
                    const std::size_t jj = static_cast<std::size_t>(j);
                    int ir = a.imat[jj] - 1;
                    // A representation or operator outside the tables of basis functions
                    // would read past them: that set has no coefficients to show.
                    if (ir < 0 || ir >= Max_Magnetic_Irreps || g >= Max_Basis_Operators) continue;
                    // As in the operator list, the sign of the count only marks complex functions,
                    // so the sum runs over its absolute value.
                    int m = std::min(std::abs(r.Basis_Function_Count[static_cast<std::size_t>(ir)]), Max_Basis_Functions);
                    Vec3c s{};
                    for (int b = 0; b < m; ++b) {
                        int e = r.Imaginary_Indicators[static_cast<std::size_t>(ir)][static_cast<std::size_t>(b)];
                        // The indicator e turns the real coefficient into a purely real or purely
                        // imaginary one: the factor is 1 for e = 0 and i for e = 1, so that a
                        // coefficient of 2 with e = 1 becomes 2i.
                        cf c = a.Coef_BasF[static_cast<std::size_t>(b)][jj] * cf(static_cast<float>(1 - e), static_cast<float>(e));
                        // Basis functions are tabulated for each operator, so g selects the one
                        // for this atom and no rotation matrix is applied to the sum.
                        const Vec3c& bf = r.Basis_Functions[static_cast<std::size_t>(ir)][static_cast<std::size_t>(g)][static_cast<std::size_t>(b)];
                        for (int p = 0; p < 3; ++p) s[p] += c * bf[p];
                    }
                    // Only the atom's phase is applied in this branch; unlike the matrix
                    // description, no separate operator phase is read.
                    cf f = phase_factor(-a.Mphask[jj]);
                    for (auto& z : s) z *= f;
                    rt::write(unit, "(a,i2,a,2(3f11.5,a))", "     Sk(", j + 1, ") = 1/2 {(", s[0].real(), s[1].real(), s[2].real(),
                              ") + i (", s[0].imag(), s[1].imag(), s[2].imag(), ")}");
                }
            }
        }
        // Separates the groups of equivalent atoms; the induced listing runs on without this line.
        if (!induced) rt::write(unit, "(a)", std::string("  "));
    }
}

// The S-domains with their populations and matrices.
void write_domains(int unit, const Magnetic_Domain_Type& d) {
    rt::write(unit, "(a)", std::string(" => Magnetic S-Domains are present"));
    // With chirality each domain has two populations, one per chirality, and the heading names
    // their columns. Otherwise only the first population is printed.
    if (d.Chirality)
        rt::write(unit, "(a)", std::string("    Chirality domains are also present                     Chir-1      Chir-2"));
    // The listing stops at 24 domains, whatever Domain_Count says.
    for (int i = 0; i < std::min(d.Domain_Count, 24); ++i) {
        const std::size_t k = static_cast<std::size_t>(i);
        if (d.Chirality)
            rt::write(unit, "(a,i2,1(a,2f12.4))", "      Matrix of Magnetic Domain #:", i + 1, " -> Populations: ",
                      d.Populations[k][0], d.Populations[k][1]);
        else
            rt::write(unit, "(a,i2,1(a,f12.4))", "      Matrix of Magnetic Domain #:", i + 1, " -> Population: ", d.Populations[k][0]);
        // The matrix is written row by row under its population line, indented by 20 blanks.
        for (int row = 0; row < 3; ++row)
            rt::write(unit, "(a,3i4)", std::string(20, ' '), d.Domain_Matrices[k][static_cast<std::size_t>(row)][0],
                      d.Domain_Matrices[k][static_cast<std::size_t>(row)][1], d.Domain_Matrices[k][static_cast<std::size_t>(row)][2]);
    }
}

}  // namespace

// The operators are written before the atoms because the atom sections refer back to them by
// operator, matrix and representation number. Both pointers may be null: without domains that
// section is left out, and without a cell induced moments are not computed.
void Write_Magnetic_Structure(int unit, const Magnetic_Symmetry_Type& r, const Magnetic_Atom_List_Type& atoms,
                              const Magnetic_Domain_Type* domains, const Cell_Type* cell) {
    // The number of atoms is limited to those stored, and the section writers index Atoms with
    // this value unchecked. At zero both atom sections are skipped.
    const int nat = std::min<int>(atoms.N_Atoms, static_cast<int>(atoms.Atoms.size()));
    write_symmetry_information(unit, r, nat);
    write_operator_list(unit, r);
    if (nat > 0) {
        write_asymmetric_unit(unit, r, atoms, nat);
        write_primitive_cell_atoms(unit, r, atoms, cell, nat);
    }
    // Domains do not depend on the atoms and are written even when the atom list is empty.
    if (domains) write_domains(unit, *domains);
}

}  // namespace odx
