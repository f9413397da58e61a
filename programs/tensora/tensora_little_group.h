#pragma once
// Little group G_k of the propagation vector: selection among the coset
// representatives, generator chain, irreps by the Zak procedure and their hand-over
// to the run state.
#include <optional>
#include <string>

#include <array>

#include "math/vec3_types.h"
#include "tensora/tensora_cosets.h"

namespace tensora {

// Bravais-lattice symbol of the group (upper case once listed).
inline std::string lattice_symbol;
// Coset representatives that leave k invariant (slot 1: the identity), and their five
// classes [e][1..5]: diagonal rotation, trace 0, two-fold rotation, not yet generated,
// proper rotation.
inline Matrix_Table gk_candidates{};
inline std::array<std::array<bool, 6>, 49> gk_candidate_flags{};

void Little_Group_Of_K(int channel, const odx::Vec3& k, const std::string& bz_label, const std::string& text,
                       std::size_t declared_length, bool generators_given, const std::optional<std::string>& itc_symbol);

}  // namespace tensora
