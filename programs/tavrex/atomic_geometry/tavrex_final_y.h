#pragma once
// Readers of final.y files: wavelength, cell, modulation vectors and reflections, read in
// the order of the file from the channel the reflection-file reader opened.
#include <array>
#include <vector>

namespace tavrex {

inline std::vector<std::array<float, 3>> final_y_qvec;  // at most three

void READ_FINAL_Y_WAVE(int unit, float& wavelength);
void READ_FINAL_Y_CELL(int unit, std::array<float, 6>& cell);
void READ_FINAL_Y_QVEC(int unit, bool& modulated, int& count);
void READ_FINAL_Y_HKL(int unit, int& h, int& k, int& l, float& intensity, float& sigma, bool& found);
void READ_FINAL_Y_HKLM(int unit, int& h, int& k, int& l, int& m, float& intensity, float& sigma, int count,
                       bool& found);

}  // namespace tavrex
