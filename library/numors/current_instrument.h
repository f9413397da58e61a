#pragma once
// The current single-crystal instrument (diffractometer geometry, detector, motors and
// pixel efficiencies) and the current orientation (wavelength and UB with the setting
// matrix applied), read from instrument definition files or set to a built-in
// instrument; the definition file's wavelength and UB updated in place.
#include <array>
#include <optional>
#include <string>
#include <utility>

#include "math/matrix.h"
#include "math/vec3_types.h"
#include "numors/numor_records.h"

namespace odx {

struct Diffractometer_Type {
    std::string info;        // 80
    std::string name;        // 12
    std::string geom;        // 15: a geometry containing "Laue" marks a Laue instrument
    std::string bl_frame;    // 6
    std::string dist_units;  // 4
    std::string angl_units;  // 4
    std::string det_type;    // 30
    float dist = 0.0f;       // sample-detector distance
    float wave_min = 0.0f;
    float wave_max = 0.0f;
    float vert_size = 0.0f;
    float horiz_size = 0.0f;
    float anode_gap = 0.0f;    // vertical pixel pitch
    float cathode_gap = 0.0f;  // horizontal pixel pitch
    int np_vert = 0;
    int np_horiz = 0;
    int igeom = 0;
    int ipsd = 0;              // detector type
    Mat3 setting{};            // columns e1, e2, e3
    int num_ang = 0;           // at most 15
    std::array<std::string, 15> ang_names{};
    std::array<std::array<float, 2>, 15> ang_limits{};  // minimum, maximum
    std::array<float, 15> ang_offsets{};
    int num_disp = 0;          // at most 10
    std::array<std::string, 10> disp_names{};
    std::array<std::array<float, 2>, 10> disp_limits{};
    std::array<float, 10> disp_offsets{};
    std::array<float, 3> det_offsets{};
    Matrix<float> alphas;      // (np_horiz, np_vert): efficiency of pixel (h, v)

    // The fields under the names of the listings and the detector geometry.
    float& dist_sdetr() { return dist; }
    float& lambda_min() { return wave_min; }
    float& lambda_max() { return wave_max; }
    int& vert_pxel() { return np_vert; }
    int& horiz_pxel() { return np_horiz; }
    int& geom_code() { return igeom; }
    int& number_ang() { return num_ang; }
    int& number_disp() { return num_disp; }
    std::array<float, 3>& det_offset() { return det_offsets; }
    Matrix<float>& det_alphas() { return alphas; }
};

struct Orientation_Type {
    bool orient_set = false;
    float orient_wave = 0.0f;
    Mat3 orient_ub{};        // setting x UB
    Mat3 orient_ub_inv{};
    Mat3 orient_setting{};
};

inline Diffractometer_Type Current_Instrm;
inline bool Current_Instrm_Set = false;
inline Orientation_Type Current_Orient;
// The same state under its longer names.
inline Diffractometer_Type& Current_Instrument = Current_Instrm;
inline bool& Current_Instrument_Set = Current_Instrm_Set;
inline Orientation_Type& Current_Orientation = Current_Orient;

// Reads an instrument definition file (keyword lines) into the current instrument and
// sets the orientation when the file gives UBMAT.
void Read_Current_Instrm(const std::string& filename);
// orient_ub = setting x ub (setting the identity when absent); a product whose
// determinant is below 1.0E-5 in magnitude is refused.
void Set_Current_UB(float wave, const Mat3& ub, const std::optional<Mat3>& setting = std::nullopt);
void Set_Current_UB_Without_Setting(float wave, const Mat3& ub);

// A built-in Laue camera or four-circle diffractometer made current: the Laue flag
// selects the Laue camera by its presence, whatever its value.
void Set_Default_Instrm(std::optional<bool> laue = std::nullopt,
                        std::optional<std::pair<float, float>> wave_limits = std::nullopt);
// New wavelength and UB in memory and in the instrument file (after a ".bak" copy).
void Update_Current_Instrm_UB(const std::string& filename, const Mat3& ub, float wave);
// The current instrument and orientation on a channel (6 when absent): keyword lines
// as in the definition files, or a listing for people.
void Write_Current_Instrm(std::optional<int> channel = std::nullopt, std::optional<bool> keyword_form = std::nullopt);

// Counts of one frame arranged as an image (np_horiz x np_vert of the current
// instrument): layout 1 and 2 rows upwards, 3 columns with the horizontal reversed,
// 4 layout 1 turned by half a turn; optionally times the pixel efficiencies.
void Frame_To_Detector_Image(int frame, int layout, const SXTAL_Numor_Type& numor, Matrix<float>& image,
                             std::optional<bool> apply_efficiency = std::nullopt);

}  // namespace odx
