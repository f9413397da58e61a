#pragma once
// Primary reflections of a phase to a resolution limit, for the simulation of
// single-crystal intensities and flipping ratios: the unique reflections of the
// phase's group between the 2theta limits of pattern 1, with their satellites.
#include <array>
#include <optional>
#include <vector>

#include "data/reflection_generation_laue.h"
#include "reflections/reflection_records.h"
#include "state/phase_records.h"

namespace korvane {

// Observation-set counters and factors of a phase in pattern 1.
inline std::array<std::array<int, 2>, NPHT> SX_Set_Count{};
inline std::array<std::array<float, 3>, NPHT> SX_Set_Factor{};

struct Primary_Request {
    const odx::Cell_Type* Cell = nullptr;
    const odx::Space_Group_Type* Group = nullptr;
    std::vector<odx::Vec3> K;
    bool Minus_K_Distinct = false;
    int Irf = 0;
    float S_Min = 0.0f, S_Max = 0.0f;
    int Capacity = 10000;     // reflections that may be stored
    int Max_Vectors = 20000;  // room for the stored vectors (MaxREFLX)
};

// The unique reflections of the request's group between S_Min and S_Max (count in np).
std::vector<odx::Reflection_Type> Primary_Reflections(const Primary_Request& request, int& np);

// The candidates of the first np primaries: each with its satellites h + k and, for a
// reflection with a zero index, -h + k; symmetry-equivalent vectors are listed once.
// Ends silently at Capacity; stops the run when more than Max_Vectors vectors would be
// stored.
void Primary_Candidates(const Primary_Request& request, const std::vector<odx::Reflection_Type>& primaries,
                        int np, std::vector<Laue_Candidate>& out);

// Both steps in turn.
void Generate_Primary_Candidates(const Primary_Request& request, std::vector<Laue_Candidate>& out,
                                 int& primary_count);

// Field factor 1 - z^2/|UB h|^2 of a reflection; 1 without a UB matrix.
float Field_Factor(const odx::Vec3& h, const std::optional<std::array<std::array<float, 3>, 3>>& ub);

// The list of phase (1-based) in pattern 1 and its mirrored copy from MaxREFLX down.
// ub is the UB matrix as UB[row][column].
void Generate_Reflections_Dmin(int maxreflx, int phase,
                               const std::optional<std::array<std::array<float, 3>, 3>>& ub = std::nullopt);

}  // namespace korvane
