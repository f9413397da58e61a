#pragma once
// One measured powder pattern: header texts and numbers, and seven per-point arrays
// (x, y, sigma, status, ycalc, background, contributions), all npts long once allocated.
// The pattern module's error state is shared by every reader, writer and processing
// routine of this folder.
#include <array>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace odx {

// Widths of the text fields (texts are kept without trailing blanks, at most this long).
inline constexpr std::size_t Pattern_Title_Length = 180;
inline constexpr std::size_t Pattern_Kind_Length = 20;
inline constexpr std::size_t Pattern_Variable_Length = 20;
inline constexpr std::size_t Pattern_Legend_Length = 40;
inline constexpr std::size_t Pattern_Instrument_Length = 20;
inline constexpr std::size_t Pattern_File_Length = 512;

struct Diffraction_Pattern {
    std::string title;
    std::string kind;                 // "neutrons_cw", "xrays_cw", "neutrons_tof", ...
    std::string scattering_variable;  // "2theta", "TOF", or what the file gives
    std::string x_legend;
    std::string y_legend;
    std::string instrument_text;      // format code in columns 1-3, "  - ", mode
    std::string file_name;            // without its directory
    std::string file_path;            // up to and including the last "\"
    float xmin = 0.0f;
    float xmax = 0.0f;
    float ymin = 0.0f;
    float ymax = 0.0f;
    float spare_value = 0.0f;
    float monitor = 0.0f;
    float norm_monitor = 0.0f;
    float counting_time = 0.0f;
    float step = 0.0f;
    float sample_temperature = 0.0f;
    float setting_temperature = 0.0f;
    int npts = 0;
    bool constant_step = false;
    bool has_y = false;
    bool has_ycalc = false;
    bool has_background = false;
    bool has_sigma = false;
    bool sigma_is_variance = true;  // writers take square roots while true
    bool allocated_x = false;
    bool allocated_y = false;
    bool allocated_ycalc = false;
    bool allocated_background = false;
    bool allocated_sigma = false;
    bool allocated_status = false;
    // lambda1, lambda2, I(lambda2)/I(lambda1); Dtt1, Dtt2 for time-of-flight patterns
    std::array<float, 3> wavelengths{};
    float kbeta_wavelength = 0.0f;
    int spare_word = 0;
    // Scale factor of a calculated profile, set by the refinements that fit one.
    float scale = 1.0f;
    // Point arrays, element i-1 for point i; an empty vector is an absent array.
    std::vector<float> x;
    std::vector<float> y;
    std::vector<float> sigma;  // variance or standard deviation per sigma_is_variance
    std::vector<int> status;
    std::vector<float> ycalc;
    std::vector<float> background;
    std::vector<int> contributions;  // cells or runs summed into each point
};

// ---- Module error state ----
inline bool Pattern_Error_Flag = false;
inline std::string Pattern_Error_Message;  // at most 150 characters, without trailing blanks

// Flag false, message blank.
void Reset_Pattern_Error();
// Flag true, message cut to 150 characters.
void Set_Pattern_Error(std::string_view message);

// Creates all seven point arrays afresh with npts elements (status 1, the rest 0) and
// sets their flags. When npts is given it is stored in the record first. A length
// below 1 sets the error state and leaves the arrays as they were.
void Allocate_Diffraction_Pattern(Diffraction_Pattern& pattern);
void Allocate_Diffraction_Pattern(Diffraction_Pattern& pattern, int npts);

// Frees the arrays that a use does not need: "DATA", "DATAS", "RIETV" or "GRAPH"
// (any case). Any other mode does nothing; x, y and contributions are always kept.
void Purge_Pattern_Arrays(Diffraction_Pattern& pattern, std::string_view mode);

}  // namespace odx
