#pragma once
// The job information of a keyword file: title, phases, command lines and the
// diffraction patterns with their ranges in every scale (2theta, sin(theta)/lambda,
// Q, d, time of flight, energy).
#include <array>
#include <span>
#include <string>
#include <vector>

namespace odx {

using Real_Pair = std::array<float, 2>;  // (minimum, maximum)

struct Job_Info_Type {
    std::string Title;                       // 120 characters
    int Num_Phases = 0;
    int Num_Patterns = 0;
    int Num_Commands = 0;
    std::vector<std::string> Pattern_Type;   // 16 characters
    std::vector<std::string> Phase_Name;     // 128
    std::vector<std::string> Command_Line;   // 128
    std::vector<Real_Pair> Range_Stl;
    std::vector<Real_Pair> Range_Q;
    std::vector<Real_Pair> Range_D;
    std::vector<Real_Pair> Range_2Theta;
    std::vector<Real_Pair> Range_Energy;
    std::vector<Real_Pair> Range_TOF;
    std::vector<Real_Pair> Lambda;
    std::vector<float> Lambda_Ratio;
    std::vector<float> Dtt1;
    std::vector<float> Dtt2;
};

// Back to the initial state: no arrays, zero counts, blank title.
void Reset_Job_Info(Job_Info_Type& job);

// Reads the TITLE, NPATT, PHASE_, CMDL and PATT_ lines of lines l1..l2 (1-based).
void Read_CFL_Job_Info(std::span<const std::string> lines, int l1, int l2, Job_Info_Type& job);

// d-spacing of a time of flight t: the positive root of dtt1 d + dtt2 d^2 = t.
float TOF_To_D(float t, float dtt1, float dtt2);

}  // namespace odx
