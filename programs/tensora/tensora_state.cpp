// Reset and helpers of the run state.
#include "tensora/tensora_state.h"

#include "text/fixed_text.h"

namespace tensora {

void Reset_Run_State() { State = Tensora_Run_State{}; }

void Allocate_Irrep(int j) {
    const int d = State.irrep_dims[static_cast<std::size_t>(j - 1)];
    for (auto& m : State.irrep_matrix[static_cast<std::size_t>(j - 1)]) {
        m.modulus.assign(static_cast<std::size_t>(d * d), 0.0f);
        m.phase.assign(static_cast<std::size_t>(d * d), 0.0f);
    }
}

std::string Fit(const std::string& text, std::size_t n) { return odx::ftext::fit(text, n); }

}  // namespace tensora
