#pragma once
// Representations of one site (permutation and vector parts), their decomposition
// into the irreps of the run, and the basis functions by projection operators.
#include <array>
#include <complex>
#include <span>
#include <string>
#include <vector>

namespace tensora {

// Working data of the basis functions of one irrep, rebuilt for every irrep: the projection
// of one trial vector (component c of atom a at 3(a-1)+c), the independent functions found
// and whether each is complex, and the distinct non-integral magnitudes of their components.
// All of it is fixed storage, cleared per irrep: nothing is allocated while it is built.
inline constexpr int Max_Site_Components = 144;  // 3 components of at most 48 atoms
inline constexpr int Max_Basis_Functions = 36;
inline constexpr int Max_Real_Constants = 50;
using Basis_Function = std::array<std::complex<float>, Max_Site_Components>;
inline std::array<std::complex<double>, Max_Site_Components> projected_vector{};
inline std::array<Basis_Function, Max_Basis_Functions> basis_vectors{};
inline int n_bas = 0;
inline std::array<bool, Max_Basis_Functions> is_complex{};
inline std::array<float, Max_Real_Constants> real_constants{};
inline int n_const = 0;
// The names of the real constants in order: r0 ... r9, p0 ... p9, q0 ... q9, s0 ... s9, t0 ... t9.
inline const std::array<std::string, Max_Real_Constants> constant_names = [] {
    std::array<std::string, Max_Real_Constants> names;
    const std::string letters = "rpqst";
    for (int k = 0; k < Max_Real_Constants; ++k)
        names[static_cast<std::size_t>(k)] = std::string(1, letters[static_cast<std::size_t>(k / 10)]) + static_cast<char>('0' + k % 10);
    return names;
}();

void Site_Representations(int s);
void Decompose_Site_Representation();
// " 1 Irep_k( 1) + 2 Irep_k( 3)" from a multiplicity array.
std::string Decomposition_Text(const int* mult, int n);
void Basis_Functions_Projection(int s);
// The character of irrep t (read from a block, of several arms) at the lattice translates
// {1|t}g of operator g, as a sum of w_q exp(2 pi i q.t) over wavevectors q; false when the
// irrep has one arm or its block's layout is not known.
bool Character_By_Wavevector(int t, int g, std::vector<std::array<double, 3>>& q, std::vector<std::complex<double>>& w);
// The lattice translations of a centring letter as generators: the axes and the centring vectors.
std::vector<std::array<double, 3>> lattice_generators(char letter);
// Do two propagation vectors differ by a vector of the reciprocal lattice of those translations?
bool same_k(const std::array<double, 3>& p, const std::array<double, 3>& q, std::span<const std::array<double, 3>> lattice);

}  // namespace tensora

#include <vector>

namespace tensora {

// "(x,y,z)" of three component expressions, with a real constant common to every
// term taken out in front ("r0.(u+v,w,0)").
std::string Factor_Common_Constant(const std::string& x, const std::string& y, const std::string& z);
// The Sk line from its real and imaginary texts: blanks removed, a common tuple
// combined into "(r0+i.r1).(u,v,w)" with the phase of the complex factor.
std::string Combine_Sk_Text(const std::string& real_text, const std::string& imag_text,
                            std::span<const float> constants);

}  // namespace tensora
