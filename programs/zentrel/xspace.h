#pragma once
// The plot's x-space (the scattering variable against which every loaded pattern is
// drawn), its axis titles and the states of the "X space" menu, and the conversions of
// one pattern with its profile record between 2theta, TOF, d, Q and s.
#include <array>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "patterns/diffraction_pattern.h"
#include "zentrel/prf_profile.h"

#include "zentrel_ids.h"

namespace zentrel {

inline std::string Present_XSpace = "----";  // 20 characters
inline std::string X_Axis_Title;             // 40 characters
inline std::string Y_Axis_Title;             // 40 characters

// The entries of the "X space" popup and their enabled and checked states, as the
// window's menu shows them.
struct XSpace_Menu_Item {
    int id = 0;
    bool enabled = false;
    bool checked = false;
};
inline constexpr int Menu_2Theta = zentrel_ids::cmd_2theta, Menu_Tof = zentrel_ids::cmd_time_tof, Menu_DSpace = zentrel_ids::cmd_d_space, Menu_QSpace = zentrel_ids::cmd_q_space,
                     Menu_SSpace = zentrel_ids::cmd_s_space, Menu_Change_Lambda = zentrel_ids::cmd_change_wavelength, Menu_Change_Dtt = zentrel_ids::cmd_change_ddt1_dtt2;
inline std::array<XSpace_Menu_Item, 7> XSpace_Menu{{{Menu_2Theta, true, false},
                                                    {Menu_Tof, true, false},
                                                    {Menu_DSpace, false, false},
                                                    {Menu_QSpace, false, false},
                                                    {Menu_SSpace, false, false},
                                                    {Menu_Change_Lambda, false, false},
                                                    {Menu_Change_Dtt, false, false}}};
XSpace_Menu_Item& XSpace_Menu_Entry(int id);
// Writes one state of an entry into the window's menu: field 1 the enabled state, 2 the
// check mark. The windowed program sets it to the kit's menu call; unset, only the states
// above change.
inline constexpr int XSpace_Item_Enabled = 1, XSpace_Item_Checked = 2;
inline std::function<void(int id, int field, bool value)> XSpace_Menu_Set_State;

// Makes the variable the plot's x-space and sets the menu states and axis titles; mode
// is given by the loaders of profile files ("PRF").
void Set_XSpace(std::string_view variable, std::optional<std::string_view> mode = std::nullopt,
                std::optional<std::string_view> x_title = std::nullopt,
                std::optional<std::string_view> y_title = std::nullopt);

// Conversions of the points, reflection positions and excluded regions of a pattern.
void TwoTheta_To_D(odx::Diffraction_Pattern& pattern, Prf_Profile& profile);
void D_To_TwoTheta(odx::Diffraction_Pattern& pattern, Prf_Profile& profile);
void TOF_To_D(odx::Diffraction_Pattern& pattern, Prf_Profile& profile);
void D_To_TOF(odx::Diffraction_Pattern& pattern, Prf_Profile& profile);
void D_To_Q(odx::Diffraction_Pattern& pattern, Prf_Profile& profile);
void Q_To_D(odx::Diffraction_Pattern& pattern, Prf_Profile& profile);
void D_To_S(odx::Diffraction_Pattern& pattern, Prf_Profile& profile);
void S_To_D(odx::Diffraction_Pattern& pattern, Prf_Profile& profile);
void S_To_Q(odx::Diffraction_Pattern& pattern, Prf_Profile& profile);
void Q_To_S(odx::Diffraction_Pattern& pattern, Prf_Profile& profile);

// The single values of the conversions above.
float TwoTheta_To_D_Value(float two_theta, float lambda);
float D_To_TwoTheta_Value(float d, float lambda);
float TOF_To_D_Value(float t, float dtt1, float dtt2);
float D_To_TOF_Value(float d, float dtt1, float dtt2);
float D_To_Q_Value(float d);  // also Q to d
float D_To_S_Value(float d);  // also s to d
float S_To_Q_Value(float s);
float Q_To_S_Value(float q);

// Reverses x, the intensities and (when present) the calculated profile in place.
void Reverse_Pattern_Points(odx::Diffraction_Pattern& pattern);

// flag 0 when the first wavelength field (lambda1, or dtt1 of a TOF pattern) is
// positive; -1 with the message otherwise (the message is not touched on success).
void Check_Pattern_Lambda(const odx::Diffraction_Pattern& pattern, std::string_view file_name, int& flag,
                          std::string& message);
void Check_Pattern_DTT(const odx::Diffraction_Pattern& pattern, std::string_view file_name, int& flag,
                       std::string& message);

}  // namespace zentrel

namespace zentrel {

// The dialogs that ask for the conversion constants of a pattern on its way into d, Q
// or s space: 124 (lambda into v1) and 134 (dtt1, dtt2 into v1, v2), shown with the
// file name. True for OK, false for Cancel; unset, the dialogs answer Cancel.
inline std::function<bool(int dialog, std::string_view file_name, float& v1, float& v2)> Conversion_Constants_Dialog;

// Compares the scattering variable of a pattern just read with the plot's x-space:
// accepts it (the first one also sets the x-space), converts it into the present d, Q
// or s space, or refuses it. flag 0 on acceptance ("noerror"), -1 with the reason.
void Check_Profile_XSpace(odx::Diffraction_Pattern& pattern, Prf_Profile& profile, int& flag, std::string& message);

}  // namespace zentrel

namespace zentrel {

// The loaded patterns do not all share one scattering variable (set when the plot is remade).
inline bool Mixed_Scat_Var = false;

// One row of the constants grid of dialogs 129 (lambda1, lambda2) and 135 (dtt1, dtt2).
struct Constants_Row {
    std::string file_name;
    float v1 = 0.0f;
    float v2 = 0.0f;
};
// Shows the grid with one row per loaded profile and lets the user edit it; true for OK
// (the rows then hold the values to keep), false for Cancel. Unset, it answers Cancel.
inline std::function<bool(int dialog, std::vector<Constants_Row>& rows)> Constants_Grid_Dialog;

// Moves every loaded pattern into the target space ("2theta", "TOF", "d-space",
// "q-space", "s-space"). flag 0 after a conversion, -1 with the reason otherwise.
void Convert_XSpace(std::string_view target, int& flag, std::string& message);
// Every loaded pattern has a positive lambda1 (dtt1), asking for the values when not.
void Check_All_Wavelengths(int& flag, std::string& message);
void Check_All_DTT(int& flag, std::string& message);
// The grid of the constants shown unconditionally; flag 0 after OK, -1 after Cancel.
void Change_Wavelength_Dialog(int& flag);
void Change_DTT_Dialog(int& flag);

}  // namespace zentrel
