#include "control_file/reset_run_arrays.h"

#include <algorithm>
#include <string>
#include <type_traits>

#include "control_file/refinement_codes.h"
#include "files/run_files.h"
#include "state/clear_written.h"
#include "state/atom_records.h"
#include "state/dimensions.h"
#include "state/distance_limits.h"
#include "state/parameter_numbers.h"
#include "state/pattern_point_arrays.h"
#include "state/pattern_records.h"
#include "state/phase_records.h"
#include "state/profile_intensity_data.h"
#include "state/refinement_arrays.h"
#include "state/reflection_list_arrays.h"
#include "state/resolution_records.h"
#include "state/run_flags.h"

namespace korvane {

namespace {

template <class T>
void fill(Dyn_Array<T>& a, const T& value) {
    if (a.allocated) std::fill(a.data.begin(), a.data.end(), value);  // an array never allocated has no storage to fill
}

// Zeros an array; one of numbers only where it is not zero already, so that the pages
// a run never writes stay unmapped.
template <class T>
void clear(Dyn_Array<T>& a) {
    if constexpr (std::is_arithmetic_v<T>)
        Clear_Written(a);
    else
        fill(a, T{});
}

template <class... A>
void clear_all(A&... a) {
    (clear(a), ...);
}

}  // namespace

void Reset_Run_Arrays(Arrays_Fresh fresh) {
    Engine_Error_Flag = false;
    Engine_Error_Text.clear();
    Hkl_Fallback_Used = 0;

    Reset_Run_Flags();
    Reset_Pattern_Records();
    Reset_Phase_Records();
    Reset_Atom_Records();
    Reset_Parameter_Numbers();
    Reset_Profile_Intensity_Data();
    Reset_Distance_Limits();
    Reset_Resolution_Terms();
    Phase_Inactive.fill(false);
    Atom_Line_Level.fill(0);
    Fixed_Structure.fill(false);

    // Dynamic arrays of the run (TANN, TANN2 and WGHT keep their contents).
    fill(Code_ph, std::int8_t{1});
    if (fresh == Arrays_Fresh::yes) return;
    if (NAMPAR.allocated) {
        const std::size_t n = std::min(NAMPAR.size(), static_cast<std::size_t>(std::max(MaxPARAM, 0)));  // more names than NAMPAR holds would write past it
        std::fill_n(NAMPAR.data.begin(), n, std::string());
    }
    fill(extraSXinfo, std::string());
    clear_all(ILI, NUMPAR, JPOUT, IANA, SHF, VLIM1, VLIM2, VL_Ch, DERIV, VX, DVX, VALX, SVALX, RJAC, HSS, DERSTO,
              SOLUC);
    clear_all(SPEC_REF, IREFS, MLT, ICOD, IHKL, FF, FHASEN, HALFL, HALFG, GAM, GGI, CCI, ALFI, BETI, SL_I, DL_I,
              ASFA, BSFA, FOBS, SIGM, CORR, REFS, Mhv);
    clear_all(TXV, Y, VAR, YC, BK, KR, IWW);
}

}  // namespace korvane
