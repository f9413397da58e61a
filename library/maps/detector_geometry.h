#pragma once
// Two-dimensional detectors of single-crystal diffractometers: their position and
// shape, the conversion between a pixel and its detector angles (gamma in the
// horizontal plane from the beam, nu the elevation), and the scattering vector z1 of a
// pixel of one frame of a run. Detector types: 1 curved about a horizontal axis
// (vertical arc of radius D), 2 flat and perpendicular to the detector arm at D,
// 3 curved about the vertical axis (horizontal arc of radius D).
//
// Pixels are counted from 0, columns along the horizontal (growing towards -x, away
// from larger gamma), rows along the vertical (growing downwards for types 1 and 3,
// upwards for type 2); the centre is ((np_horiz - 1)/2, (np_vert - 1)/2).
#include <optional>

#include "math/vec3_types.h"
#include "numors/numor_records.h"

namespace odx {

struct Detector_Geometry_Type {
    float x_offset = 0.0f;  // across the beam (laboratory x)
    float z_offset = 0.0f;  // vertical
    float distance = 0.0f;  // sample-detector distance D
    float y_offset = 0.0f;  // along the detector arm
    float pixel_width = 0.0f;
    float pixel_height = 0.0f;
    int np_horiz = 0;
    int np_vert = 0;
    int detector_type = 0;
};

// A flat time-of-flight detector; pixel coordinates from its centre.
struct TOF_Detector_Geometry_Type {
    float primary_path = 0.0f;  // L1
    float distance = 0.0f;
    float width = 0.0f;
    float height = 0.0f;
    float x_offset = 0.0f;
    float y_offset = 0.0f;
    float z_offset = 0.0f;
    float time_offset = 0.0f;  // t0
    float time_to_wavelength = 0.0f;  // K
    int columns = 0;
    int rows = 0;
};

inline Detector_Geometry_Type Detector_Geometry;
inline bool Detector_Geometry_Set = false;
// Set by the caller: no operation fills it.
inline TOF_Detector_Geometry_Type TOF_Detector_Geometry;

// With all six values: those values and zero offsets; otherwise everything from the
// current instrument (DET_OFF, DIST_DET, GAPS_DET, DIM_XY, the ipsd type).
void Set_Detector_Geometry(std::optional<float> distance = std::nullopt, std::optional<float> pixel_width = std::nullopt,
                           std::optional<float> pixel_height = std::nullopt, std::optional<int> np_horiz = std::nullopt,
                           std::optional<int> np_vert = std::nullopt, std::optional<int> detector_type = std::nullopt);

// z1 (phi-axis frame) of pixel (row, column) of a frame (column of frame_values, from
// 1): sample angles from the run's settings and, for omega, phi and q-scans, from the
// frame; the wavelength of the current orientation. Zero for an unknown detector type.
void Pixel_Scattering_Vector(int row, int column, int frame, const SXTAL_Numor_Type& numor, Vec3& z1);

// mode >= 0: pixel (column, row) to gamma = gamma0 + gamma_p and nu, with the detector
// position (x, z) without offsets; mode < 0: angles to pixel, status -1 unless the pixel
// lies strictly inside the detector.
void Convert_Pixel_Angles(int mode, float gamma0, float& gamma, float& nu, float& x, float& z, float& column,
                          float& row, int& status);
// The same for the type-1 shape whatever the detector type; angles to pixel on the
// column where x = 0. Writes status only on failure.
void Convert_Pixel_Nu_Curved(int mode, float& gamma, float& nu, float& column, float& row, int& status);
// Time-of-flight detector: angles and wavelength to pixel and time (mode < 0), or back.
// Writes status only on failure.
void Convert_Pixel_Angles_TOF(int mode, float gamma0, float& lambda, float& nu, float& gamma, float& x, float& z,
                              float& column, float& time, float& row, int& status);

}  // namespace odx
