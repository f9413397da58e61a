#pragma once
// Little group G_k of the propagation vector: selection among the coset
// representatives, generator chain, irreps by the Zak procedure and their hand-over
// to the run state.
#include <optional>
#include <string>

#include "math/vec3_types.h"

namespace tensora {

void Little_Group_Of_K(int channel, const odx::Vec3& k, const std::string& bz_label, const std::string& text,
                       std::size_t declared_length, bool generators_given, const std::optional<std::string>& itc_symbol);

}  // namespace tensora
