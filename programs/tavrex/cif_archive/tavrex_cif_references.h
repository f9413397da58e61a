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

// Reference blocks asked by the REF_ keywords (and by the diffractometer of the settings for
// an archive CIF), one per diffractometer or program; the end of a batch run writes eight
// of them while ACTA is on (write_requested_references), the others are only raised.
struct reference_requests_type {
    bool APEX = false, X2S = false, D8V_CU = false, D8V_MO = false, KCCD = false, SUPERNOVA = false,
         XCALIBUR = false, EVAL = false, DENZO = false, SHELX = false, SIR = false, SPF = false, SADABS = false,
         ABS_CRYSALIS = false;
};
inline reference_requests_type reference_requests;
// Raises the request of a reference code.
void request_reference(const std::string& code);
// The requested blocks in the batch order APEX, X2S, D8V_CU, D8V_MO, KCCD, EVAL, DENZO, SADABS.
void write_requested_references();

// Set by the arguments of the last REF_ keyword that had some: one beginning with CIF or ACTA.
inline bool keyword_CIF_switch = false;
void test_CIF_argument(int argument_count);

}  // namespace tavrex
