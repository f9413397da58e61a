// Permutation and vector representations of a site and their decomposition.
#include <cmath>
#include <complex>
#include <vector>

#include "math/comparisons.h"
#include "runtime/format.h"
#include "spacegroups/lattice_centring.h"
#include "spacegroups/reference_rotations.h"
#include "tensora/tensora_site_analysis.h"
#include "tensora/tensora_rounding.h"
#include "tensora/tensora_state.h"
#include "text/fixed_text.h"

namespace tensora {

namespace ft = odx::ftext;

namespace {

// Builds the characters of the permutation and vector representations of one site, then reduces
// their product, and the permutation part alone, into the irreps of the run. The first stage finds
// for each operator and atom the image atom, the returning lattice vector and its phase, and
// leaves them in State with the characters. The second stage reads them back, together with the
// irrep characters, and stores the multiplicities, so it has to run after the first and for the
// same site. Irreps of several arms are handled by wavevector, which is why returning vectors are
// kept as well as phases.
constexpr double two_pi = 6.283185307179586;

// Atoms of the site whose representations were built last.
int site_atoms = 0;

}  // namespace

// For every operator, the vector character is the trace of the rotation, with its sign adapted for
// axial vectors, and the permutation character is the sum of phase factors over the atoms that the
// operator sends to themselves modulo a lattice vector. Site numbers count from 1. The results
// overwrite those of the previous site, so the decomposition must be done before another site is
// started.
void Site_Representations(int s) {
    auto& S = State;
    const int u = Listing_Unit;
    const auto si = static_cast<std::size_t>(s - 1);
    const int na = S.site_n_atoms[si];
    // Decompose_Site_Representation takes no site number and learns the atom count from here.
    site_atoms = na;
    rt::write(u, "(a)", "");
    rt::write(u, "(a)", "");
    rt::write(u, "(a)", "     ========================== ");
    rt::write(u, "(a,i2)", "     CALCULATIONS FOR SITE :", s);
    rt::write(u, "(a)", "     ========================== ");
    rt::write(u, "(a)", "");
    if (S.full_output) {
        rt::write_record(u, std::string(80, '='));
        rt::write(u, "(a)", "       Sym.Op.     Atoms Numbers, phases and returning Vectors");
        rt::write(u, "(a)", "      Vector Rep.    Character(V)    Character(Perm)(r,i)  ChM ");
        rt::write_record(u, std::string(80, '='));
    }
    const std::string letter(1, S.lattice_letter);
    for (int g = 1; g <= S.n_ops; ++g) {
        const auto gi = static_cast<std::size_t>(g - 1);
        std::string rsym;
        odx::Reference_Rotation_Symbol(S.op_rotation[gi], rsym, 30);
        // Axial vectors take the extra factor det(R). Under the inversion the polar matrix has
        // trace -3, while the axial one becomes the identity with trace 3.
        const int f = S.polar_flag == 1 ? 1 : S.op_det[gi];
        auto& V = S.vector_rep_matrix[gi];
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j) V[i][j] = f * S.op_rotation[gi][i][j];
        S.char_vector[gi] = static_cast<float>(V[0][0] + V[1][1] + V[2][2]);
        std::string vtext;
        odx::Reference_Rotation_Index(V, vtext);
        double cre = 0.0, cim = 0.0;
        for (int j = 0; j < na; ++j) {
            const auto& xj = S.site_atom_xyz[si][static_cast<std::size_t>(j)];
            const auto& R = S.op_rotation[gi];
            const auto& t = S.op_translation[gi];
            odx::Vec3 y{};
            // The transformed position is not brought back into the cell: the whole cells it has
            // moved are just what the returning vector must record.
            for (int c = 0; c < 3; ++c) y[c] = R[c][0] * xj[0] + R[c][1] * xj[1] + R[c][2] * xj[2] + t[c];
            int image = -1;
            odx::Vec3 ret{};
            // The first atom that differs from y by a lattice vector is the image. With atoms at
            // (0.25,0,0) and (0.75,0,0) in a primitive cell, the inversion takes the first to
            // (-0.25,0,0); the second atom matches with returning vector (1,0,0).
            for (int i = 0; i < na; ++i) {
                const auto& xi = S.site_atom_xyz[si][static_cast<std::size_t>(i)];
                const odx::Vec3 d{xi[0] - y[0], xi[1] - y[1], xi[2] - y[2]};
                if (odx::Is_Lattice_Vector(d, letter)) {
                    image = i;
                    ret = d;
                    break;
                }
            }
            if (image < 0) {
                const std::string w = rt::format("(a,3f8.4)", " => Warning! no returning vector found for atom at: ", y);
                rt::write_record(rt::screen_unit, w);
                rt::write_record(u, w);
                rt::write(u, "(a)", " subsequent calculations are wrong!!!");
                rt::write(u, "(a)", " => Check the list of atoms in your input file!");
                image = na - 1;
                const auto& xl = S.site_atom_xyz[si][static_cast<std::size_t>(na - 1)];
                ret = {xl[0] - y[0], xl[1] - y[1], xl[2] - y[2]};
            }
            const auto ji = static_cast<std::size_t>(j);
            // Image numbers are stored from 1; perm_at in the decomposition compares them with j +
            // 1.
            S.op_image_atom[gi][ji] = image + 1;
            S.return_vector[gi][ji] = ret;
            // Phase in turns, not radians. For k = (0.5,0,0) and returning vector (1,0,0) it is
            // 0.5, a factor of -1.
            const float phi = S.k_vector[0] * ret[0] + S.k_vector[1] * ret[1] + S.k_vector[2] * ret[2];
            S.op_return_phase[gi][ji] = phi;
            if (S.k_equiv_minus_k) {
                // When k and -k are equivalent, a lattice vector gives a phase of 0 or half a
                // turn, so the factor is +1 or -1 and rounding removes the float error. The
                // imaginary part of the character then stays zero.
                const int Y = nint(std::cos(two_pi * phi));
                if (Y > 0) S.phase_sign[ji] = '+';
                else if (Y < 0) S.phase_sign[ji] = '-';
                if (image == j) cre += Y;
            } else if (image == j) {
                // The factor is exp(-2 pi i phi). perm_at uses the same sign; changing one without
                // the other would make the two ways of summing disagree.
                cre += std::cos(two_pi * phi);
                cim += -std::sin(two_pi * phi);
            }
        }
        S.char_perm_re[gi] = static_cast<float>(cre);
        S.char_perm_im[gi] = static_cast<float>(cim);
        // Short output skips the listing only: all values needed by the decomposition are stored
        // by this point.
        if (!S.full_output) continue;
        rt::write(u, "(a,a10,a,a30,a,a30)", " ", ft::pad(S.op_label[gi], 10), ": ", ft::pad(S.op_text[gi], 30), " : ",
                  ft::pad(rsym, 30));
        // Atoms are listed four to a row, so six atoms give rows of 4 and 2.
        for (int first = 0; first < na; first += 4) {
            const int last = std::min(na, first + 4);
            std::string atoms = first == 0 ? "       Atoms:" : std::string(11, ' ');
            std::string phases = "       Phase:";
            std::string vectors = "      Vector:";
            for (int j = first; j < last; ++j) {
                const auto ji = static_cast<std::size_t>(j);
                // The widths allow for the lead text: 13 characters plus 11 in the first row and
                // 11 blanks plus 13 in later rows both end at column 24, and each further atom
                // takes 16 columns, as the phases and vectors do.
                const int width = j == first ? (first == 0 ? 11 : 13) : 16;
                atoms += rt::format("(i" + std::to_string(width) + ")", S.op_image_atom[gi][ji]);
                // phase_sign has one entry per atom and is overwritten by the next operator, so
                // the signs must be printed within this pass of the operator loop.
                if (S.k_equiv_minus_k)
                    phases += (j == first ? std::string(10, ' ') : std::string(15, ' ')) + std::string(1, S.phase_sign[ji] ? S.phase_sign[ji] : ' ');
                else
                    phases += rt::format("(f13.4,a)", S.op_return_phase[gi][ji], "   ");
                vectors += rt::format("(a,3f4.1)", "    ", S.return_vector[gi][ji]);
            }
            rt::write_record(u, atoms);
            rt::write_record(u, phases);
            rt::write_record(u, vectors);
        }
        rt::write_record(u, "      Vector Representation: " + ft::trimmed(vtext));
        if (S.k_equiv_minus_k)
            rt::write(u, "(a,a,f4.1,a,f4.1,a,f4.1)", "     ", " Ch(V): ", S.char_vector[gi], "  Chr(P): ", S.char_perm_re[gi],
                      "  Chr(T): ", S.char_vector[gi] * S.char_perm_re[gi]);
        else
            rt::write(u, "(a,a,f6.3,a,f6.3,a,f6.3,a,f6.3,a,f6.3)", "     ", " Ch(V): ", S.char_vector[gi], " Chr(P): ",
                      S.char_perm_re[gi], " Chi(P): ", S.char_perm_im[gi], " Chr(T): ",
                      S.char_vector[gi] * S.char_perm_re[gi], " Chi(T): ", S.char_vector[gi] * S.char_perm_im[gi]);
        rt::write_record(u, std::string(80, '-'));
    }
}

// Writes the nonzero multiplicities as a sum, numbering the irreps from 1: {1,0,2} names irreps 1
// and 3 and leaves out 2. If all are zero the result is a single blank, which the exchange listing
// uses to recognise an empty decomposition. The text is cut at 512 characters.
std::string Decomposition_Text(const int* mult, int n) {
    std::string decomposition_text = " ";
    for (int nu = 1; nu <= n; ++nu) {
        const int m = mult[nu - 1];
        if (m == 0) continue;
        decomposition_text = ft::trimmed(decomposition_text) + rt::format("(a,i2,a,i2,a)", " +", m, " Irep_k(", nu, ")");
    }
    // The first "+" (second character) is blanked.
    if (decomposition_text.size() > 1) decomposition_text[1] = ' ';
    if (decomposition_text.size() > 512) decomposition_text.resize(512);
    return decomposition_text;
}

namespace {

// Rounded multiplicity with the warnings of non-integer and imaginary values.
int checked_multiplicity(std::complex<double> a, const char* non_integer, const char* imaginary) {
    // Both tests only warn on the screen; the rounded real part is returned in either case. Halves
    // round away from zero, so 1.9996 gives 2 and -0.6 gives -1.
    if (!odx::Near_Integer(static_cast<float>(a.real())))
        rt::write(rt::screen_unit, "(a,f8.5)", non_integer, static_cast<float>(a.real()));
    if (std::fabs(a.imag()) > 2e-4) rt::write(rt::screen_unit, "(a,f8.5)", imaginary, static_cast<float>(a.imag()));
    return static_cast<int>(a.real() < 0 ? a.real() - 0.5 : a.real() + 0.5);
}

}  // namespace

// Each multiplicity is the sum over the operators of the site character times the conjugate irrep
// character, divided by the number of operators that count and by the norm of the irrep. For one
// atom at the origin with k = 0 and the operators 1 and -1, the polar characters are (3,-3): the
// irrep (1,-1) occurs (3+3)/2 = 3 times and (1,1) occurs (3-3)/2 = 0 times.
void Decompose_Site_Representation() {
    auto& S = State;
    const int u = Listing_Unit;
    const int nops = S.n_ops;
    // A block of the extended little group lists every operator of the group, with the
    // leading block of the matrices (zero outside G_(k,-k)); its sums run over the operators
    // that take k to k or to -k modulo the reciprocal lattice of the centring (not modulo
    // integer vectors alone: at L of a face-centred lattice every rotation keeps k + Z^3).
    const std::vector<std::array<double, 3>> lattice = lattice_generators(S.lattice_letter);
    auto same_q = [&](const std::array<double, 3>& p, const std::array<double, 3>& q) { return same_k(p, q, lattice); };
    int n_sum = nops;
    if (S.extended_little_group) {
        n_sum = 0;
        const std::array<double, 3> k{S.k_vector[0], S.k_vector[1], S.k_vector[2]};
        for (int g = 0; g < nops; ++g) {
            const auto& R = S.op_rotation[static_cast<std::size_t>(g)];
            std::array<double, 3> kr{};
            for (int j = 0; j < 3; ++j)
                for (int i = 0; i < 3; ++i) kr[static_cast<std::size_t>(j)] += k[static_cast<std::size_t>(i)] * R[i][j];
            // Adds at most 1 per operator, even if k and -k are equivalent and both tests hold. In
            // a primitive lattice with k = (0,0,0.25), diag(1,1,-1) counts because it gives -k,
            // while a three-fold axis along the cube diagonal moves k to another axis and does
            // not.
            n_sum += same_q(kr, k) || same_q(kr, {-k[0], -k[1], -k[2]});
        }
        // Keeps the divisor of the sums from being zero when no operator passes the test.
        if (n_sum < 1) n_sum = nops;
    }
    auto chi = [&](int nu, int g) {
        return std::complex<double>(S.irrep_char_re[static_cast<std::size_t>(nu - 1)][static_cast<std::size_t>(g - 1)],
                                    S.irrep_char_im[static_cast<std::size_t>(nu - 1)][static_cast<std::size_t>(g - 1)]);
    };
    auto perm = [&](int g) {
        return std::complex<double>(S.char_perm_re[static_cast<std::size_t>(g - 1)], S.char_perm_im[static_cast<std::size_t>(g - 1)]);
    };
    std::vector<std::complex<double>> gamma(static_cast<std::size_t>(nops));
    // The site representation is the direct product of the vector and permutation parts, so its
    // character is the product of theirs.
    for (int g = 1; g <= nops; ++g) gamma[static_cast<std::size_t>(g - 1)] = static_cast<double>(S.char_vector[static_cast<std::size_t>(g - 1)]) * perm(g);
    // Irreps of several arms read from a block, split by wavevector: the character of
    // {1|t}g is the sum of w_q exp(2 pi i q.t).  Summed over the lattice translates, the
    // character sums keep only the terms of equal wavevectors.
    std::vector<std::vector<std::vector<std::array<double, 3>>>> parts_q(static_cast<std::size_t>(S.n_irreps));
    std::vector<std::vector<std::vector<std::complex<double>>>> parts_w(static_cast<std::size_t>(S.n_irreps));
    // An irrep stays split only if every operator can be split; the loop below ends at the first
    // failure. Its lists may then be incomplete, so parted has to be checked before parts_q or
    // parts_w is used.
    std::vector<bool> parted(static_cast<std::size_t>(S.n_irreps), true);
    for (int nu = 1; nu <= S.n_irreps; ++nu) {
        const auto n = static_cast<std::size_t>(nu - 1);
        parts_q[n].resize(static_cast<std::size_t>(nops));
        parts_w[n].resize(static_cast<std::size_t>(nops));
        for (int g = 1; g <= nops && parted[n]; ++g)
            parted[n] = Character_By_Wavevector(nu, g, parts_q[n][static_cast<std::size_t>(g - 1)],
                                                parts_w[n][static_cast<std::size_t>(g - 1)]);
    }
    // The permutation character of the site at wavevector q: the atoms that g keeps, each
    // with the phase of its returning vector at q (at the k of the run, the characters
    // above).  An operator that keeps an atom may keep several arms of the star, each with
    // its own phase: the full group's sums need every arm.
    const int na = site_atoms;
    // Sums over stored images and returning vectors instead of searching the atoms again, so it is
    // valid only for the site handled last by Site_Representations.
    auto perm_at = [&](int g, const std::array<double, 3>& q) {
        const auto gi = static_cast<std::size_t>(g - 1);
        std::complex<double> c = 0.0;
        for (int j = 0; j < na; ++j) {
            const auto ji = static_cast<std::size_t>(j);
            if (S.op_image_atom[gi][ji] != j + 1) continue;
            const auto& r = S.return_vector[gi][ji];
            const double phi = q[0] * r[0] + q[1] * r[1] + q[2] * r[2];
            c += std::complex<double>(std::cos(two_pi * phi), -std::sin(two_pi * phi));
        }
        return c;
    };
    for (int nu = 1; nu <= S.n_irreps; ++nu) {
        const auto n = static_cast<std::size_t>(nu - 1);
        std::complex<double> A = 0.0, B = 0.0;
        // (by wavevector for a block of the extended little group too: a real form of the arm
        // k alone, where no operation takes k to -k, pairs its k part with the character at k
        // and its -k part with the character at -k)
        const bool by_arms = (S.full_group_ir || S.extended_little_group) && parted[n] && na > 0;
        for (int g = 1; g <= nops; ++g) {
            const auto gi = static_cast<std::size_t>(g - 1);
            if (by_arms) {
                // The vector character does not depend on the wavevector and multiplies every term
                // alike; only the permutation character has to be taken afresh at each q.
                for (std::size_t x = 0; x < parts_q[n][gi].size(); ++x) {
                    const auto p = perm_at(g, parts_q[n][gi][x]);
                    A += static_cast<double>(S.char_vector[gi]) * p * std::conj(parts_w[n][gi][x]);
                    B += p * std::conj(parts_w[n][gi][x]);
                }
                continue;
            }
            A += gamma[gi] * std::conj(chi(nu, g));
            B += perm(g) * std::conj(chi(nu, g));
        }
        // A real form joined from a complex irrep and its conjugate, or a quaternionic irrep
        // doubled, has a character of norm 2 or 4: the sum counts each occurrence that often.
        const double norm = S.irrep_norm[static_cast<std::size_t>(nu - 1)];
        // With 4 operators and norm 2, an irrep that occurs once gives a sum of 8, and 8 / (4 * 2)
        // = 1; without the norm it would be reported twice.
        A /= n_sum * norm;
        B /= n_sum * norm;
        S.irrep_multiplicity[static_cast<std::size_t>(nu - 1)] =
            checked_multiplicity(A, " => Warning! Non-integer N_nu! ->", " => Warning! Imaginary N_nu! ->");
        S.n_nu_perm[static_cast<std::size_t>(nu - 1)] =
            checked_multiplicity(B, " => Warning! Non-integer N_nu(Perm)! ->", " => Warning! Imaginary N_nu(Perm)! ->");
    }

    rt::write(u, "(a)", "");
    rt::write(u, "(a)", " => Decomposition of the Magnetic/Mechanic representation:");
    rt::write(u, "(a)", "");
    if (S.full_output) {
        rt::write(u, "(a)", " -> Characters of GAMMA and IRreps:");
        rt::write(u, "(a)", "");
        std::vector<rt::OutItem> heads;
        std::string head = "  GAMMA   ";
        std::string gline = std::string(10, ' ');
        std::string ops;
        for (int g = 1; g <= nops; ++g) ops += rt::format("(a,i2,a)", "    G(", g, ")");
        for (int g = 1; g <= nops; ++g)
            gline += rt::format("(a,2f4.1)", " ", static_cast<float>(gamma[static_cast<std::size_t>(g - 1)].real()),
                                static_cast<float>(gamma[static_cast<std::size_t>(g - 1)].imag()));
        rt::write_record(u, head + ops);
        rt::write_record(u, gline);
        for (int nu = 1; nu <= S.n_irreps; ++nu) {
            rt::write(u, "(a)", "");
            rt::write_record(u, rt::format("(a,i2,a)", "Irep_k(", nu, ")") + ops);
            std::string cl = std::string(10, ' ');
            for (int g = 1; g <= nops; ++g)
                cl += rt::format("(a,2f4.1)", " ", static_cast<float>(chi(nu, g).real()), static_cast<float>(chi(nu, g).imag()));
            rt::write_record(u, cl);
        }
    }
    rt::write(u, "(a)", "");
    const std::string line = Decomposition_Text(S.irrep_multiplicity.data(), S.n_irreps);
    rt::write_record(u, (S.polar_flag == 1 ? " -> GAMMA(Mechanic):" : " -> GAMMA(Magnetic):") + ft::trimmed(line));
    rt::write(u, "(a)", "  ");
    rt::write_record(u, std::string(80, '-'));
    // Both sets of multiplicities are already in State, so short output loses only the listings
    // that follow.
    if (!S.full_output) return;

    rt::write(u, "(a)", "");
    rt::write(u, "(a)", " => Decomposition of the Permutational Representation:");
    rt::write(u, "(a)", "");
    rt::write_record(u, " -> GAMMA(Permutation):" + ft::trimmed(Decomposition_Text(S.n_nu_perm.data(), S.n_irreps)));
    if (S.polar_flag == 0) {
        rt::write(u, "(a)", "");
        rt::write(u, "(a)", " => Exchange multiplets: ");
        bool written = false;
        // The product of two characters of several arms, summed over the lattice translates of
        // each operator, keeps only the terms of equal wavevectors (the coset sums alone count
        // the cross terms of different arms as well).
        auto product = [&](int d, int nu, int g) {
            const auto dd = static_cast<std::size_t>(d - 1), nn = static_cast<std::size_t>(nu - 1), gi = static_cast<std::size_t>(g - 1);
            // If either irrep could not be split, the plain product of characters is used for this
            // operator.
            if (!parted[dd] || !parted[nn]) return chi(d, g) * std::conj(chi(nu, g));
            std::complex<double> p = 0.0;
            // Take two arms with weight 1 each at the identity, and the same irrep on both sides.
            // The plain product is 2 * 2 = 4, but only the two pairs with equal wavevectors
            // remain, giving 2.
            for (std::size_t x = 0; x < parts_q[dd][gi].size(); ++x)
                for (std::size_t y = 0; y < parts_q[nn][gi].size(); ++y)
                    if (same_q(parts_q[dd][gi][x], parts_q[nn][gi][y])) p += parts_w[dd][gi][x] * std::conj(parts_w[nn][gi][y]);
            return p;
        };
        for (int d = 1; d <= S.n_irreps; ++d) {
            // Only irreps that occur in the permutation representation are multiplied by the axial
            // vector.
            if (S.n_nu_perm[static_cast<std::size_t>(d - 1)] == 0) continue;
            std::array<int, Max_Irreps> n_nu_exchange{};
            for (int nu = 1; nu <= S.n_irreps; ++nu) {
                std::complex<double> C = 0.0;
                for (int g = 1; g <= nops; ++g)
                    C += static_cast<double>(S.char_vector[static_cast<std::size_t>(g - 1)]) * product(d, nu, g);
                // Only the norm of nu enters, because nu is the irrep being counted; d belongs to
                // the product under decomposition.
                C /= n_sum * static_cast<double>(S.irrep_norm[static_cast<std::size_t>(nu - 1)]);
                n_nu_exchange[static_cast<std::size_t>(nu - 1)] =
                    checked_multiplicity(C, " => Warning! Non-integer N_nu! (In exchange Multiplets) ->",
                                         " => Warning! Imaginary N_nu! (In exchange Multiplets) ->");
            }
            const std::string t = Decomposition_Text(n_nu_exchange.data(), S.n_irreps);
            // Products without any nonzero multiplicity are not listed; if that holds for all of
            // them, written stays false and the closing message appears instead.
            if (!ft::is_blank(t)) {
                rt::write(u, "(a)", "");
                rt::write_record(u, rt::format("(a,i2,a)", "    Representation Irep_k(", d, ") x Axial:") + ft::trimmed(t));
                written = true;
            }
        }
        if (!written) rt::write(u, "(a)", "    No mixing of representations allowed for isotropic exchange   ");
    }
    rt::write(u, "(a)", "  ");
    rt::write_record(u, std::string(80, '-'));
}

}  // namespace tensora
