#pragma once
// The refined parameters as a whole at the end of a run: the correlations above 50 %
// (with the inverse matrix and the last shifts on request), the final list of values
// and deviations, and the sequential results file (.seq) that gains one block per
// refinement for the plotting program.
#include <string>
#include <vector>

namespace korvane {

inline constexpr int Seq_Unit = 35;

// Lines of the correlation list of the NREFPAR refined parameters (RJAC holding the
// covariance), preceded by the inverse matrix and shifts when mat is 3; nothing for
// fewer than two parameters or mat 0.
std::vector<std::string> Correlation_Lines(int nrefpar, int mat);

// Lines of the final list of parameters; annealing (Cry 3) lists the averages.
std::vector<std::string> Final_Parameter_Lines(int nrefpar, int cry);

// What the sequential results file adds of the phases (pattern 1; fractions of the
// last pattern processed), phase l at [l-1].
struct Seq_Phase_Values {
    float R_Bragg = 0.0f, R_F = 0.0f;
    float Volume = 0.0f, Volume_Sigma = 0.0f;
    float Fraction = 0.0f, Fraction_Sigma = 0.0f;
};

// The records of one refinement block.
std::vector<std::string> Seq_Block_Lines(int nrefpar, const std::vector<Seq_Phase_Values>& phases);

// Writes the block to the control-file code's ".seq" (unit 35): Rpa -5 and -3 start
// the file anew and become -2, so that later runs append; other values below -1
// append. False, with a run-log line, when the file cannot be opened.
bool Write_Seq_File(const std::vector<Seq_Phase_Values>& phases);

}  // namespace korvane
