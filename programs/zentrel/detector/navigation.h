#pragma once
// Numor and frame navigation of the viewer, the numor lookup, and the texts and the
// geometry set-up of the numor information.
#include <string>

#include "detector/detector_state.h"

namespace zentrel {

// Position (from 1) of the first loaded numor with this number, 0 when none; a hit
// makes frame 1 current and N_Frames the record's frame count.
int Find_Loaded_Numor(int numor);

// Frame holding the largest count of the current numor (first in frame, then pixel
// order; frame 1 without counts or without a current numor).
int Frame_Of_Maximum_Count();
// Cell (h, k, l, from 1) of the largest grid value (l outermost, h innermost).
odx::Vec3i Grid_Maximum_Cell();

// The previous (step -1) or next (+1) loaded numor within First_Numor..Last_Numor, at
// most 11 lookups. On success the list points at it (Current_Numor, Current_Index, the
// frame of the largest count) and true is returned; otherwise the view stays on the
// numor shown before and false is returned.
bool Step_Numor(int step);

// Frame buttons: 0 first, -1 previous, +1 next, 2 last, 3 the frame or plane of the
// largest count.
void Step_Frame(int button);

// "Accept View" with the axis chosen (0 H, 1 K, 2 L): plane 1 of that axis.
void Accept_View(int axis);
// "Projection": toggles Projection_Mode and sets the frame count; in reciprocal space the
// axis chosen (0 H, 1 K, 2 L; another value keeps it) is taken first.
void Toggle_Projection(int axis = -1);

// ---- Numor information ----
// gamma, omega, chi, phi of a frame (four F12.4).
std::string Frame_Angles_Text(const odx::SXTAL_Numor_Type& n, int frame);
// The reflection text (" ===> hkl: (...)") or, for a q-scan, the q-scan text.
std::string Reflection_Text(const odx::SXTAL_Numor_Type& n);
// Three rows of three F10.6, rows separated by sep.
std::string UB_Text(const odx::Mat3& ub, const std::string& sep);
// Reads three rows from a pasted text into User_UB (rows that do not read stay); true
// and User_UB_Set when all three rows read.
bool Read_UB_Text(const std::string& text, const std::string& sep);

// With Detector_Known: the numor's wavelength and UB (User_UB while set) become the
// current orientation and the detector geometry is set for Viewer_Instrument (or from
// the instrument file).
void Set_Viewer_Geometry(const odx::SXTAL_Numor_Type& n);

}  // namespace zentrel
