#pragma once
// Ready-made CIF blocks of the known diffractometers and programs: on the screen and in
// the log, and, while CIF output is on, appended to tavrex.cif.
#include <string>
#include <string_view>

namespace tavrex {

// Codes APEX, KCCD, SUPERNOVA, X2S, XCALIBUR, D8V_CU, D8V_MO, DENZO, EVAL, SADABS,
// ABS_CRYSALIS, SHELX, SIR, SPF; any other text writes nothing.
void write_ref(std::string_view code);
// The code of a REF_ keyword or one of its synonyms; empty for any other keyword.
std::string reference_code(const std::string& keyword);

// Set by the arguments of the last REF_ keyword that had some: one beginning with CIF or ACTA.
inline bool keyword_CIF_switch = false;
void test_CIF_argument(int argument_count);

}  // namespace tavrex
