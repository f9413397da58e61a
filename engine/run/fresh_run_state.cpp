#include "run/fresh_run_state.h"

#include <array>
#include <type_traits>

#include "control_file/refinement_codes.h"
#include "control_file/write_control_file.h"
#include "cycles/cycle_results.h"
#include "cycles/cycle_state.h"
#include "cycles/profile_update.h"
#include "cycles/slot_update.h"
#include "cycles/soft_restraints.h"
#include "data/extinction_absorption.h"
#include "data/integrated_intensity_file.h"
#include "data/intensity_factor.h"
#include "data/observed_data.h"
#include "data/reflection_generation_run.h"
#include "data/reflection_lists.h"
#include "data/reflection_primary_dmin.h"
#include "report/end_of_run.h"
#include "report/reflection_listing.h"
#include "report/setup_local_axes.h"
#include "report/setup_parameter_list.h"
#include "report/setup_phase_symmetry.h"
#include "rigid_bodies/annealing_frames.h"
#include "rigid_bodies/search_configurations.h"
#include "rigid_bodies/simulated_annealing.h"
#include "run/cycle_work.h"
#include "run/run_setup.h"
#include "single_crystal/laue_agreement.h"
#include "single_crystal/laue_intensities.h"
#include "single_crystal/laue_intensities_file.h"
#include "single_crystal/laue_reflection_lists.h"
#include "single_crystal/search_path_structure_factors.h"
#include "single_crystal/sx_agreement.h"
#include "state/run_mode.h"
#include "structure_factors/form_factor_fit.h"
#include "structure_factors/magnetic_kernel.h"
#include "structure_factors/nuc_mag_kernel.h"
#include "structure_factors/nuclear_kernel.h"
#include "structure_factors/oriented_objects.h"

namespace korvane {

namespace {

template <class T>
struct is_std_array : std::false_type {};
template <class T, std::size_t N>
struct is_std_array<std::array<T, N>> : std::true_type {};

// A value as a fresh process holds it: the default member initialisers of a record, zero
// of a number; arrays element by element (no large temporaries).
template <class T>
void fresh(T& x) {
    if constexpr (is_std_array<T>::value) {
        for (auto& e : x) fresh(e);
    } else {
        x = T{};
    }
}

template <class... T>
void fresh_all(T&... x) {
    (fresh(x), ...);
}

}  // namespace

void Reset_To_Fresh_Run_State() {
    // Observed data: the points and their counts of every pattern, the intensity-file
    // summaries, reflection counts and corrections.
    fresh_all(Observed_Patterns, Intensity_Summaries, Intensity_Sigma_Factor, Intensity_Corrections, Incident_Curves,
              Absorption_Coefficients, Mag_Marker, Cos2Theta_Shift, NREFL, SX_Set_Count, SX_Set_Factor);
    // The banks of a multi-pattern file are read one run after another in a series.
    if (Sequential_Mode == 0) {
        Data_File_Open = false;
        Bank_Number = 0;
        Data_Line_Count = 0;
        Ralf_Binning = false;
        Tof_Instrument_Name.clear();
    }
    // The least-squares cycles and their tables.
    fresh_all(NREFPAR, ICYCLE, GLOBAL_CHI_2, Sum_WRes, Condition, N_JPOUT, Cycle_Patterns, Linear_Restraint_Calculated,
              Linear_Restraint_Sum, Fitting_Method_Tags, SLOT_SIGMA, SLOT_SHIFT, CELL_SIG, CELL_VOLUME, ORTH_CR_PH,
              CR_ORTH_PH, Orientation_Axis_Copies, Par_Stored, Soft_Restraint_Results);
    CHI2_INITIAL = 1.0e8f;
    Conv_On_Shifts = 1;
    Layer_Listing_Factors.fill(1.0f);
    Codes_Decoded = false;
    Maximum_Lcode = 0;
    fresh(Control_File_Error_State);
    // The end-of-run report and the set-up listing.
    fresh_all(RBRAGG, RF_PHASE, IOBS_SUM, CHI2_INT_SUM, Weight_Fraction, Weight_Fraction_Sigma, Final_Background_Min,
              Final_Intensity_Max, Last_Mic_Sums, Saved_Cell_Limits, Cell_Limits_Kept, Current_Space_Group_Symbol,
              Current_Centre_Text);
    // The kernels' set-up flags and caches.
    fresh_all(Magnetic_Setup_Done, K_Equivalent_Flags, Moment_Cache, Helix_Cache, Mode_Moments, Mode_Positions_Done,
              Mode_Positions, Mode_Coefficients, Object_Form_Cycle, Object_Banner_Written, Fit_Point_Count);
    // Single-crystal and Laue data, global searches.
    fresh_all(Laue_Sums, Laue_Files_Read, Laue_Max_Deviation, Laue_Ref_Deriv, Laue_Generated_Reflections,
              Laue_Observation_Factors, Atom_Reflection_Table, SX_Phase_Results, SX_Max_Deviation, SOLCOST,
              Magnetic_Frames, Moment_Table);
    // The cycle's workspaces, their room given back.
    fresh_all(cycle_detail::Work, cycle_detail::Point_Counts, Pattern_Modes);
}

}  // namespace korvane
