#pragma once
// Halvorn's crystallography: the input file, the electron-diffraction planes file, the
// orientation matrices and lattice nodes, the diffractometer geometry, the electron-
// diffraction spots and the cell search from them. No window is needed by any of these.
#include <istream>
#include <optional>

#include "halvorn/halvorn_state.h"

namespace halvorn {

// Nearest integer, halves away from zero.
int nint(float x);
// M v.
Vec3 mat_vec(const Mat3& m, const Vec3& v);
Mat3 mat_mul(const Mat3& a, const Mat3& b);

// ---- Input file ----
void Read_Input_Cfl();
// The planes of an electron-diffraction file; out receives the messages (unit 6 when absent).
void Read_ED_Planes_File(std::istream& in);

// ---- Orientation matrices, lattice nodes and structure points ----
void Plane_Orientation_Matrix(const Vec3& h1, const Vec3& h2, const odx::Cell_Type& cell, Mat3& b);
void Set_Cell_Orientations();
int Generate_Plane_Reflections(const Vec3& h1, const Vec3& h2, float d_min);
void Generate_Lattice_Nodes(const std::optional<Mat3>& m = std::nullopt);
void Set_Index_Ranges();
// Value of a reflection in the intensity mode of the views.
float Reflection_Value(const odx::Reflection_Data_Type& r);

// ---- Diffractometer geometry ----
void Angles_To_Scattering_Vectors(const std::optional<Mat3>& m = std::nullopt);

// ---- Electron diffraction ----
void Generate_ED_Plane_Spots(std::array<ED_Plane, Max_ED_Planes>& planes, int plane_count, float d_min,
                             const std::optional<Mat3>& m = std::nullopt);
void Determine_Cell_From_ED_Planes(bool& found);

// Point arrays re-allocated for n rows, zero-filled.
void Allocate_Points(int n);
// Count of the reflections that may be read: never beyond the records held.
int Reflection_Count();

}  // namespace halvorn
