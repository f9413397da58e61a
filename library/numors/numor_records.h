#pragma once
// Records of one raw run (numor) of a powder or single-crystal diffractometer, their
// reset and allocation, and the error state of the numor module.
//
// Texts are kept without trailing blanks and cut to their field widths. Two-index
// arrays are Matrix<float> indexed (row, column) from 0: counts(k - 1, f - 1) is the
// count of cell k in frame f. An array that is not allocated is an empty matrix of
// 0 x 0; one allocated with no columns keeps its number of rows.
#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "math/matrix.h"
#include "math/vec3_types.h"

namespace odx {

// ---- Error state ----
inline bool Numor_Error_Flag = false;
inline constexpr std::size_t Numor_Error_Message_Width = 150;
inline std::string Numor_Error_Message;  // at most 150 characters, without trailing blanks

// Flag false, message blank.
void Reset_Numor_Error();
// Flag true, message cut to 150 characters, without trailing blanks.
void Set_Numor_Error(std::string_view message);

// Field widths of the record texts.
inline constexpr std::size_t Numor_Header_Width = 32;
inline constexpr std::size_t Numor_Instrument_Width = 12;
inline constexpr std::size_t Numor_Title_Width = 32;
inline constexpr std::size_t Numor_Scan_Type_Width = 8;
inline constexpr std::size_t Numor_File_Name_Width = 512;

// One powder run.
struct Powder_Numor_Type {
    int numor = 0;                    // run number
    int principal_angle = 0;          // code of the scanned angle
    int angle_type = 0;               // code of the calculated-angle type
    std::string header;               // 32: user and date
    std::string instrument;           // 12: PWA, PWB, PWC, PWD, LQA ...
    std::string title;                // 32
    std::string scan_type;            // 8: "2theta" ...
    std::array<float, 5> angles{};    // phi, chi, omega, gamma, psi
    std::array<float, 3> scan{};      // start, step, width (degrees)
    float monitor = 0.0f;
    float time = 0.0f;                // seconds
    float wavelength = 0.0f;
    std::array<float, 4> conditions{};  // set-point, regulation, sample temperature (K), voltmeter
    float magnetic_field = 0.0f;
    int ncells = 0;                   // detector cells per frame
    int nframes = 0;
    int nangles = 0;                  // angle values per frame
    Matrix<float> frame_values;       // (rows, nframes): time, monitor, then the frame's values
    Matrix<float> counts;             // (ncells, nframes)
    std::array<int, 11> header_ints{};  // further header integers (PWB, PWC: elements 1..7)

    // The fields under the names the instrument readers use.
    int& angle_calc_type() { return angle_type; }
    std::array<float, 5>& setting_angles() { return angles; }
    std::array<float, 3>& scan_values() { return scan; }
    int& cell_count() { return ncells; }
    int& frame_count() { return nframes; }
    int& angle_count() { return nangles; }
    // Temperatures, voltmeter and field in one list (a copy).
    std::array<float, 5> sample_conditions() const {
        return {conditions[0], conditions[1], conditions[2], conditions[3], magnetic_field};
    }
};

// One single-crystal run.
struct SXTAL_Numor_Type {
    std::string filename;             // 512: the file the header was read from (SCD reader)
    int numor = 0;
    int principal_angle = 0;
    int angle_type = 0;
    std::string header;               // 32
    std::string instrument;           // 12
    std::string title;                // 32
    std::string scan_type;            // 8: "omega", "phi", "q-scan" ...
    Vec3 hmin{};                      // first reciprocal-lattice point of a q-scan
    Vec3 hmax{};                      // last one
    std::array<float, 5> angles{};    // phi, chi, omega, gamma, psi
    Mat3 ub{};                        // ub[i][j]: row i, column j
    Vec3 dh{};                        // step in h, k, l
    std::array<float, 3> scan{};      // start, step, width
    float preset = 0.0f;
    float monitor = 0.0f;
    float time = 0.0f;
    float coupling_factor = 0.0f;
    std::array<float, 4> conditions{};  // set-point, regulation, sample temperature, voltmeter
    float magnetic_field = 0.0f;
    int npixels = 0;
    int nframes = 0;                  // frames the header announces
    int nangles = 0;                  // angles moved during the scan
    std::array<float, 8> extra_values{};  // header integers 25..31 of the run (first seven)
    std::array<int, 3> frame_flags{};
    int selected_count = 0;           // entries of selected_frames
    int selected_counter = 0;
    std::vector<int> selected_frames;  // frame numbers held, column by column
    Matrix<float> frame_values;       // (nangles + 3, columns): time, monitor, counts, angles
    Matrix<float> counts;             // (npixels, columns)
    // Header values the single-crystal readers keep besides the fields above.
    float wavelength = 0.0f;
    float header_value_30 = 0.0f;
    std::array<int, 11> header_ints{};  // header integers 25..31 of the run (elements 1..7)
    int header_lines = 0;             // SCD layout: lines before the first frame
    int frame_lines = 0;              // and lines of one frame

    // The fields under the names the instrument readers use.
    std::string& file_name() { return filename; }
    int& angle_calc_type() { return angle_type; }
    Vec3& hkl_min() { return hmin; }
    Vec3& hkl_max() { return hmax; }
    std::array<float, 5>& setting_angles() { return angles; }
    Mat3& ub_matrix() { return ub; }
    Vec3& delta_hkl() { return dh; }
    std::array<float, 3>& scan_values() { return scan; }
    int& pixel_count() { return npixels; }
    int& frame_count() { return nframes; }
    int& angle_count() { return nangles; }
    std::vector<int>& frame_list() { return selected_frames; }
    std::array<float, 5> sample_conditions() const {
        return {conditions[0], conditions[1], conditions[2], conditions[3], magnetic_field};
    }
};

// Frees the arrays, clears texts and numbers, stores the sizes (0 when absent) and
// allocates frame_values (nangles x nframes) and counts (ncells x nframes), zero-filled,
// each when nframes and its other size are given and positive.
void Init_Powder_Numor(Powder_Numor_Type& numor, std::optional<int> nangles = std::nullopt,
                       std::optional<int> ncells = std::nullopt, std::optional<int> nframes = std::nullopt);
void Init_SXTAL_Numor(SXTAL_Numor_Type& numor, std::optional<int> nangles = std::nullopt,
                      std::optional<int> npixels = std::nullopt, std::optional<int> nframes = std::nullopt);

// max(n, 0) records, each initialised with the sizes given.
void Allocate_Powder_Numors(int n, std::optional<int> ncells, std::optional<int> nangles, std::optional<int> nframes,
                            std::vector<Powder_Numor_Type>& numors);
void Allocate_SXTAL_Numors(int n, std::optional<int> npixels, std::optional<int> nangles, std::optional<int> nframes,
                           std::vector<SXTAL_Numor_Type>& numors);

// True while a reader is asked for the header only: the readers stop before the counts.
inline bool Numor_Header_Only = false;

// The run number as six digits with leading zeros (six asterisks beyond 999999).
std::string Numor_Six_Digits(int numor);

}  // namespace odx
