#include "pardit/model/code_words.h"

#include <algorithm>

#include "control_file/constraint_driver.h"
#include "control_file/parameter_names.h"
#include "control_file/refinement_codes.h"
#include "pardit/model/pcr_files.h"
#include "state/dimensions.h"
#include "state/phase_records.h"
#include "state/refinement_arrays.h"
#include "state/run_flags.h"
#include "text/findfmt.h"
#include "text/fixed_text.h"

namespace pardit {

using namespace korvane;

void Build_Code_Words() { Encode_Refinement_Codes(); }

void Build_Parameter_Names(int largest) { korvane::Build_Parameter_Names(std::min(largest, MaxPARAM)); }

int Number_And_Name_Parameters() {
    Error_Lines.clear();
    if (korvane::Codes_Decoded) Build_Code_Words();  // the numbering works on code words
    for (int j = 1; j <= std::min(Run_Flags.Nph, NPHT); ++j) {
        Phase_Record& r = Phase_Records[static_cast<std::size_t>(j - 1)];
        if (r.Minus_K_Flag == "Y") {
            r.Nvk /= 2;
            if (r.Propagation_Vectors.size() > static_cast<std::size_t>(r.Nvk))
                r.Propagation_Vectors.resize(static_cast<std::size_t>(r.Nvk));
        }
    }
    int flags = 0;
    Set_Codes_With_Constraints(flags);
    odx::FindFMT_Status = 0;
    Decode_Refinement_Codes();
    if (odx::FindFMT_Status != 0) {
        const auto& m = odx::FindFMT_Message_Lines;
        for (int k = 0; k < m.nlines && k < static_cast<int>(m.line.size()); ++k)
            Error_Lines.push_back(m.line[static_cast<std::size_t>(k)]);
        Build_Code_Words();
        return -1;
    }
    const int largest = Maximum_Lcode;
    Build_Code_Words();
    Build_Parameter_Names(largest);
    return largest;
}

std::string Parameter_Name(int n) {
    if (n < 1 || static_cast<std::size_t>(n) > NAMPAR.size()) return {};
    return std::string(odx::ftext::trim_right(NAMPAR[static_cast<std::size_t>(n - 1)]));
}

}  // namespace pardit
