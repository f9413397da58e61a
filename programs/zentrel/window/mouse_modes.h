#pragma once
// The mouse in the 2-D plots: the read-out of the cursor, the zoom box and the
// spectral-line cursor, the reflections under the cursor and their clipboard, the pan,
// the excluded-region band, offset/align and the scaling of x and y. Each behaviour acts
// on the current message of the loop (zentrel_window.h).
#include <functional>
#include <span>
#include <string>
#include <vector>

namespace zentrel {

// The fields of the root window's status bar that the mouse behaviours write: prompts and
// warnings, the index read-out or pointed pattern, the x read-out (rotation in the 3-D
// views), the y read-out (pattern in the contour views, elevation in the 3-D views).
struct Readout_Field {
    static constexpr int Prompt = 1, Index = 2, X = 3, Y = 4;
};

// Dispatch of a mouse message of the root window by plot mode and mouse mode.
void Mouse_Dispatch();

// The excluded-region dialog of the profile operations: adds the interval (x1, x2) to the
// profiles chosen in it; ierr 0, or -1 with the message ("Cancelled" when the user
// cancelled). While no module has set it, a band drawn over several profiles adds nothing.
inline std::function<void(float x1, float x2, int& ierr, std::string& message)> Excluded_Region_Dialog_Hook;

void MouseMovement_graph2d();
void MouseMovement_DragPlot();
void MouseMovement_SelExclReg();
void MouseMovement_OffsetAlign(const std::vector<int>& selected);
void MouseMovement_ScaleY(const std::vector<int>& selected);
void MouseMovement_ScaleX(const std::vector<int>& selected);

// Reflections under the cursor (plot units): of the shown profile file, then of the
// reflection-position generator.
void Search_PRF_Refl(float x, float y);
void Search_HKLGen_Refl(float x, float y);
// The reflections found under the cursor at the last move.
inline std::vector<int> Found_Reflections;
void Copy_Reflections_To_Clipboard(std::span<const int> list);
void Clipboard_Dialog_Handler();

// A click of the calculation mode at (x, y) in plot units: a fitting peak, a peak or a
// background point added or removed as the task and its insert/delete switches say.
void Calculation_Click(float x, float y);
void Pick_Fitting_Peak(float x, float y, bool tof);

// Pattern nearest in intensity to (x, y) among those covering x; 0 when none.
int Find_Pointed_Pattern(float x, float y);
// 2theta of the same d-spacing at another wavelength (degrees); +-180 beyond the sphere.
float TwoTheta_At_Wavelength(float two_theta, float lambda_from, float lambda_to);
// The texts of the cursor read-out: " X= " + (f12.4), " Y= " + (f12.1), " N= " + (i6).
std::string Readout_X(float x);
std::string Readout_Y(float y);
std::string Readout_N(int n);

}  // namespace zentrel
