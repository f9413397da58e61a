#pragma once
// The Stackfold run: the main routine, the refinement's cost function and the listing
// of the model.
#include <array>
#include <span>
#include <string>
#include <vector>

#include "least_squares/lsq_records.h"
#include "patterns/diffraction_pattern.h"

namespace stackfold {

inline std::string structure_file;
inline std::string job_code;
inline std::string output_file;
inline std::string numbered_code;
inline std::string sfc_file;  // the scattering-factor file "data.sfc" of the suite directory
inline odx::Diffraction_Pattern observed_pattern;

// Refinement kinds, from the names of the refined parameters.
inline bool refine_transitions = false, refine_cell = false, refine_alpha = false, refine_num_layers = false,
            refine_biso = false, recompute_spectrum = false;

inline std::vector<float> previous_parameter_vector;
// Per parameter number: the refined value minus that of the last evaluation with iflag 1.
inline std::vector<float> parameter_shifts;
inline std::string lm_message;  // the closing message of LM_Der
inline std::vector<float> entry_multipliers;
// Of the cost function: the trial vector minus the vector of the last evaluation with iflag 1.
inline std::array<float, 3000> variable_shifts{};
inline float current_chi2 = 0.0f, best_chi2 = 1.0e35f;
inline int iteration_count = -1;

// The grid of the engine's powder spectrum: the input's points and step, unless the engine
// widened the step to keep the points within its spectrum arrays.
struct Spectrum_Grid {
    int points = 0;
    float step = 0.0f;
};
Spectrum_Grid Powder_Spectrum_Grid();

int Stackfold_Main(int argc, char** argv);
void DUMP(const std::string& file_name, int unit);
void Write_Profile_File(const odx::Diffraction_Pattern& pattern, int unit);
// Average cell of a closed period of layer types (entry n + 1 repeats entry 1): stores the
// lengths and angles and prints the average c vector.
void Average_Cell_From_Sequence(int n, const std::array<int, 32>& sequence, bool& ok);
// The stacked crystal of the viewer commands: viewer file on channel 28, CIF and VESTA file.
void Write_Viewer_Files();
void Apply_Refined_Values(std::span<const float> values);
// The refined values of a least-squares state put into the model: each entry moves by its
// multiplier times the shift of its parameter from parameter_vector, then the entries are
// applied by name.
void Apply_Final_Shifts(const odx::LSQ_State_Type& state);
// Replaces code.stkd by a copy of code_new.stkd (each line through a 256-character record);
// false, with nothing written, when code_new.stkd cannot be read.
bool Replace_Stkd_With_New(const std::string& code);
void Stacking_Cost_Function(int m, int n, std::span<const float> x, std::span<float> fvec, int& iflag);
// One evaluation of the model without residuals: the values of the refined-parameter list
// applied, the engine prepared as the refined kinds ask, the spectrum computed and, with
// aberrations, interpolated at the observed points; ok false when an engine step fails.
void Calculate_Model_Pattern(std::span<const float> values, bool& ok);
// The Chebyshev background of the observed points (c1 + sum over k >= 2 of c_k T_k).
void Chebyshev_Background(std::vector<float>& b);
// The calculated spectrum at the observed points moved by the aberrations.
void Interpolate_Calculated_Pattern();
// The streaks end to end in one pattern (x, y and sigma): start[i] is the first joined point
// of streak i+1 (1-based), start[n] the last point; step[i] the l step of streak i+1.
void Join_Streak_Patterns(const std::vector<odx::Diffraction_Pattern>& streaks, odx::Diffraction_Pattern& joined,
                          std::vector<int>& start, std::vector<double>& step);
// The reverse: the streaks re-created with the point counts of start, each with x, y and
// ycalc of its range of the joined pattern.
void Split_Streak_Patterns(const odx::Diffraction_Pattern& joined, std::vector<odx::Diffraction_Pattern>& streaks,
                           const std::vector<int>& start);
void Profile_Residuals(odx::Diffraction_Pattern& pattern, std::span<float> fvec, float& chi2, float& r_factor);

}  // namespace stackfold
