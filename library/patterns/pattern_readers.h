#pragma once
// Readers of single-pattern files. Each reads from a unit that the caller opened at the
// start of the file and does not close it; each clears the pattern error state on entry
// and reports a failure through it. After every reader sigma holds variances.
#include <cstddef>
#include <string>
#include <string_view>

#include "patterns/diffraction_pattern.h"

namespace odx {

// Header lines, a line "xmin step xmax [title]" (or a BANK line), free-format intensities.
void Read_Default_Dat_Pattern(int unit, Diffraction_Pattern& pattern);

// XYDATA files (as the XYSIGMA writer makes them), free-format x y [sigma [ycalc]] columns,
// and with gr the pair-distribution layout (x, G(r), unused, sigma after a "#L r(A)" line).
// header, when given, receives the header lines, each trimmed and ended by a NUL
// character, cut to header_length characters.
void Read_XYSigma_Pattern(int unit, Diffraction_Pattern& pattern, bool gr = false, std::string* header = nullptr,
                          std::size_t header_length = std::string::npos);

// One bank of a GSAS file (STD, ESD or ALT data). Without a bank text the data are
// constant wavelength, bank 1; with one ("TOF" and a bank digit) time of flight.
void Read_GSAS_Pattern(int unit, Diffraction_Pattern& pattern);
void Read_GSAS_Pattern(int unit, Diffraction_Pattern& pattern, std::string_view bank_text);

// Fixed-column counts files of the high-resolution diffractometers, their older layout,
// and the synchrotron NLS layout.
void Read_PWA_PWC_Pattern(int unit, Diffraction_Pattern& pattern);
void Read_Old_PWA_Pattern(int unit, Diffraction_Pattern& pattern);
void Read_NLS_Pattern(int unit, Diffraction_Pattern& pattern);

// Instrument counts files.
void Read_PWB_PWD_Pattern(int unit, Diffraction_Pattern& pattern);
void Read_PWF_Pattern(int unit, Diffraction_Pattern& pattern);
void Read_DMC_HRPT_Pattern(int unit, Diffraction_Pattern& pattern);
void Read_Counting_Time_Pattern(int unit, Diffraction_Pattern& pattern);

// Socabim UXD scans (_COUNTS, _CPS, _2THETACOUNTS, _2THETACPS data).
void Read_UXD_Pattern(int unit, Diffraction_Pattern& pattern);

// Laboratory diffractometer exports.
void Read_CSV_Scan_Pattern(int unit, Diffraction_Pattern& pattern);
void Read_JCAMP_Pattern(int unit, Diffraction_Pattern& pattern);
void Read_UDF_Pattern(int unit, Diffraction_Pattern& pattern);
void Read_XRDML_Pattern(int unit, Diffraction_Pattern& pattern);

}  // namespace odx
