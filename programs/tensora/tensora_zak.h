#pragma once
// Irreducible (small) representations of the little group of k by the Zak
// procedure: extension and induction along a chain of normal subgroups of index 2 or
// 3. Complex numbers are kept as modulus and phase in 24ths of a turn.
#include <array>
#include <complex>
#include <utility>

#include "math/vec3_types.h"
#include "tensora/tensora_cosets.h"

namespace tensora {

inline constexpr int Zak_Max_Irreps = 12;
inline constexpr int Zak_Max_Dim = 6;
inline constexpr int Zak_Max_Elements = 48;

struct Zak_Buffers {
    std::array<int, 2> n_irreps_buf{};
    // [b][j] with j, e, r, c 1-based
    std::array<std::array<int, Zak_Max_Irreps + 1>, 2> irrep_dim{};
    std::array<std::array<std::array<float, Zak_Max_Elements + 1>, Zak_Max_Irreps + 1>, 2> char_modulus{};
    std::array<std::array<std::array<float, Zak_Max_Elements + 1>, Zak_Max_Irreps + 1>, 2> char_phase{};
    using Entries = std::array<std::array<float, Zak_Max_Dim + 1>, Zak_Max_Dim + 1>;
    std::array<std::array<std::array<Entries, Zak_Max_Elements + 1>, Zak_Max_Irreps + 1>, 2> irrep_modulus{};
    std::array<std::array<std::array<Entries, Zak_Max_Elements + 1>, Zak_Max_Irreps + 1>, 2> irrep_phase{};
    int irrep_buffer = 0;  // 0 or 1: the buffer of the finished irreps
    // A limit of the tables was reached; the irreps are then incomplete.
    bool overflow = false;
};

inline Zak_Buffers Zak{};

// Element table of G_k (slots 1 ... N) and the generator chain gen(0) ... gen(n).
inline Matrix_Table gk_elements{};
inline std::array<int, 49> gk_generators{};
inline int n_gk_generators = 0;

// Clears the buffers and puts the trivial irrep of the identity in buffer 0.
void Reset_Zak_Buffers();

// C(q) = A(i) B(j): the plain product of two table matrices, translations summed and not
// reduced modulo the lattice.
void Mult_Gk_Elements(const Matrix_Table& a, int i, const Matrix_Table& b, int j, Matrix_Table& c, int q);

float Translation_Phase24(const odx::Vec3& k, const Aug_Matrix& a, const Aug_Matrix& b);
// (modulus, phase in 24ths)
std::pair<float, float> Complex_To_Polar24(std::complex<float> z);

void Little_Group_Irreps(const odx::Vec3& k, const std::array<int, 49>& gen, int n_steps, int n_elements,
                         int n_generators, const Matrix_Table& elements, int& n_done);

}  // namespace tensora
