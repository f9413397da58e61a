#pragma once
// Instrumental resolution data of every pattern, as read from the resolution files
// that patterns name: widths by coefficients or lookup tables, time-of-flight and
// energy conversion terms. Pattern n is Resolution_Records[n-1]; row i of a table is
// [i-1].
#include <array>
#include <string>

#include "state/record_slots.h"

namespace korvane {

inline constexpr int Max_Resolution_Patterns = 80;
inline constexpr int Max_Resolution_Rows = 400;

struct Resolution_Record {
    bool Res_Wave_Given = false, Res_Range_Given = false, Res_Cthm_Given = false, Res_Rpolarz_Given = false;
    bool Res_Geom_Given = false, Res_Asym_Given = false;
    bool Res_AlfBet_Table = false, Res_SigGam_Table = false, Res_Shift_Table = false;
    // Widths of the first and second wavelength.
    std::array<float, 2> U_inst{}, V_inst{}, W_inst{}, X_inst{}, Y_inst{}, Z_inst{};
    int Res_Npoints = 0;
    std::array<float, Max_Resolution_Rows> Res_X{}, Res_Sig{}, Res_Gam{}, Res_Alpha{}, Res_Beta{}, Res_Shift{},
        Res_SL{}, Res_DL{};
    // Time of flight (energy-dispersive files: Zero, StE1, StE2 in the same three).
    float Zero_i = 0.0f, Dtt1_i = 0.0f, Dtt2_i = 0.0f, TwoThetaBank = 0.0f;
    float Zerot_i = 0.0f, Dtt1t_i = 0.0f, Dtt2t_i = 0.0f, xcross_i = 0.0f, wcross_i = 0.0f;
    float Sig2_i = 0.0f, Sig1_i = 0.0f, Sig0_i = 0.0f, Gamma2_i = 0.0f, Gamma1_i = 0.0f, Gamma0_i = 0.0f;
    float Alpha0_i = 0.0f, Beta0_i = 0.0f, Alpha1_i = 0.0f, Beta1_i = 0.0f;
    float Alpha0t_i = 0.0f, Beta0t_i = 0.0f, Alpha1t_i = 0.0f, Beta1t_i = 0.0f;
    float Res_Tof_Min = 0.0f, Res_Tof_Max = 0.0f;
};

// In slots built at first use: a run reads the records of its own patterns only.
inline Record_Slots<Resolution_Record, Max_Resolution_Patterns> Resolution_Records{};
inline std::string Res_Title;               // first line of the resolution file last opened
inline bool Resolution_File_Open = false;   // channel 13 holds the next pattern's section

// Clears the time-of-flight and energy terms of every pattern (flags, widths, tables
// and the title are kept).
inline void Reset_Resolution_Terms() {
    Resolution_Records.For_Every_Slot([](Resolution_Record& r) {
        r.Zero_i = r.Dtt1_i = r.Dtt2_i = r.TwoThetaBank = 0.0f;
        r.Zerot_i = r.Dtt1t_i = r.Dtt2t_i = r.xcross_i = r.wcross_i = 0.0f;
        r.Sig2_i = r.Sig1_i = r.Sig0_i = r.Gamma2_i = r.Gamma1_i = r.Gamma0_i = 0.0f;
        r.Alpha0_i = r.Beta0_i = r.Alpha1_i = r.Beta1_i = 0.0f;
        r.Alpha0t_i = r.Beta0t_i = r.Alpha1t_i = r.Beta1t_i = 0.0f;
        r.Res_Tof_Min = r.Res_Tof_Max = 0.0f;
    });
}

}  // namespace korvane
