#pragma once
// The profile intensity file (.spr) of a simulated-annealing search: for every profile
// point the observed and calculated intensity, background, variance and the
// contributions of the reflections that overlap there.
#include <vector>

namespace korvane {

struct Profile_Point {
    float yobs = 0.0f;
    float ycal = 0.0f;
    float backg = 0.0f;
    float sigma2 = 0.0f;
    float x = 0.0f;                  // 2theta or TOF
    int Contribution_Count = 0;      // NRef2 - NRef1 + 1
    int First_Reversed_Index = 0;    // max(0, MaxREFLX - NRef2) + 1
    int Second_Reversed_Index = 0;   // max(0, MaxREFLX - NRef1) + 1
    std::vector<float> Contributions;  // reflections NRef1 to NRef2
};

struct Profile_Intensity_Record {
    int Point_Count = 0;     // points kept
    int Neff = 0;
    float Sum_Yobs = 0.0f;
    float Mean_Sigma2 = 0.0f;
    std::vector<Profile_Point> Points;
};

inline Profile_Intensity_Record Profile_Intensity_Data;

inline void Reset_Profile_Intensity_Data() { Profile_Intensity_Data = Profile_Intensity_Record{}; }

}  // namespace korvane
