// Reset and helpers of the run state.
#include "tensora/tensora_state.h"

#include "runtime/channels.h"
#include "runtime/system.h"
#include "text/fixed_text.h"

namespace tensora {

// Resets the shared run state, sizes irrep matrices and ends failed runs with exit code 1.
void Reset_Run_State() {
    State = Tensora_Run_State{};
    Current_Input_Line = 0;
}

void Allocate_Irrep(int j) {
    // irrep_dims must already hold the dimension of irrep j; a dimension of 3 gives 9 zeros per
    // operator.
    const int d = State.irrep_dims[static_cast<std::size_t>(j - 1)];
    for (auto& m : State.irrep_matrix[static_cast<std::size_t>(j - 1)]) {
        m.modulus.assign(static_cast<std::size_t>(d * d), 0.0f);
        m.phase.assign(static_cast<std::size_t>(d * d), 0.0f);
    }
}

std::string Fit(const std::string& text, std::size_t n) { return odx::ftext::fit(text, n); }

void Stop_On_Input_Error(int line) {
    std::string text = " => The run stops on the input file " + odx::ftext::trimmed(State.input_file);
    // An explicit line number wins; if both are zero, the message names the file alone.
    if (line <= 0) line = Current_Input_Line;
    if (line > 0) text += ", line " + std::to_string(line);
    rt::write_record(rt::screen_unit, text);
    if (rt::is_open(Listing_Unit)) rt::write_record(Listing_Unit, text);
    rt::stop_program(1);
}

void Stop_With_Listing() {
    // Must come first, because stop_program does not return.
    rt::commit_replacements();
    rt::stop_program(1);
}

}  // namespace tensora
