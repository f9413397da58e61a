// Symmetry-operator texts ("x,-y,z+1/2"), magnetic operator texts ("u,-v,w,+1"),
// generator checks and setting-change texts ("a,b,c;1/4,0,0"). Each line is one text.
#include <string>
#include <vector>

#include "fuzz_support.h"
#include "spacegroups/symmetry_operators.h"
#include "spacegroups/symmetry_symbols.h"
#include "text/transformation_text.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool once = (fuzz::install_stop_handler(), true);
    (void)once;
    std::vector<std::string> lines = fuzz::lines_of(fuzz::text_of(data, size));
    for (const std::string& l : lines) {
        // Fresh for each line, so a text that fails to read leaves no operator behind for the
        // next.
        odx::Mat3i rot{};
        odx::Vec3 tr{};
        odx::Read_Symmetry_Operator(l, rot, tr);
        // The flag tells whether the text was read. Only then do rot and tr form an operator to
        // convert and invert; the results are discarded, as the calls are made just to exercise
        // the code.
        if (!odx::Symmetry_Error_Flag) {
            odx::Symmetry_Operator_Type op{rot, tr};
            (void)odx::Symmetry_Symbol(rot, tr);
            (void)odx::Operator_To_Text(op);
            (void)odx::Operator_Inverse(op);
            (void)odx::Rotation_Determinant(rot);
        }
        std::string symbol;
        // From here on the line is tried even when it was refused as an operator, since these
        // functions do their own reading of the text.
        odx::Symmetry_Symbol_From_Text(l, symbol, 40);
        bool ok = false;
        odx::Check_Generator_Text(l, ok, &symbol);
        odx::Provisional_Symbol_From_Text(l, ok, &symbol);
        int time_reversal = 0;
        float phase = 0.0f;
        // The type of the third argument differs: an int time reversal with true, a float phase
        // with false.
        odx::Read_Magnetic_Operator(l, rot, time_reversal, true);
        odx::Read_Magnetic_Operator(l, rot, phase, false);
        if (!odx::Symmetry_Error_Flag) {
            std::string text;
            odx::Magnetic_Operator_To_Text(rot, rot, tr, text, true);
        }
        odx::Mat3 m{};
        odx::Vec3 origin{};
        odx::Setting_From_String(l, m, origin);
        odx::Matrix_From_Triplet_Text(l, m, "xyz");
    }
    return 0;
}
