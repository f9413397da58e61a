#pragma once
// Everything a control file keeps per pattern: flags, weight, file names, instrument
// and range values, background, excluded regions, scattering factors, VARY and FIX
// lines, single-crystal files, and the 300 global parameters with their codes.
// Pattern i of the file is Pattern_Records[i-1].
#include <array>
#include <string>
#include <vector>

#include "state/record_slots.h"
#include "state/run_flags.h"

namespace korvane {

inline constexpr int Max_Background_Points = 277;
inline constexpr int Max_Excluded_Regions = 30;
inline constexpr int Max_Scattering_Factors = 16;
inline constexpr int Max_Scattering_Table_Points = 59;
inline constexpr int Max_Global_Parameters = 300;
inline constexpr int Max_Additional_Backgrounds = 10;
inline constexpr int Max_Spectrum_Points = 260;
inline constexpr int Data_Code_Length = 512;
inline constexpr int Data_Extension_Length = 6;

// Global parameter numbers (1-based, as in the file): index = number - 1.
inline constexpr int Global_Zero = 1;
inline constexpr int Global_SyCos = 2;  // Dtt1 for time of flight and energy
inline constexpr int Global_SySin = 3;  // Dtt2 for time of flight and energy
inline constexpr int Global_Lambda = 9;  // 2 sin(theta) of the bank for time of flight
inline constexpr int Global_Ratio = 13;
inline constexpr int Global_First_Background = 14;
inline constexpr int Global_First_Additional_Background = 291;

// One additional scattering-factor entry.
struct Scattering_Factor_Entry {
    std::string Species;  // 4 characters
    float Value1 = 0.0f;  // Fermi length for neutrons
    float Value2 = 0.0f;
    int Type = 0;
    int Table_Count = 0;  // table form: points used
    std::array<std::array<float, 2>, Max_Scattering_Table_Points> Table{};
    std::array<float, 9> Coefficients{};  // coefficient form
};

struct Pattern_Record {
    // Read before the reset (survive Reset_Pattern_Records).
    int Flag = 1;         // 1 refine this pattern, 0 exclude it
    float W_PAT = 1.0f;   // weight in the global chi-square (normalised)
    int Regenerate_Reflections_Flag = 1;  // 1: the run set-up builds the reflection lists

    std::string Resolution_File_Name;  // 512 characters
    std::string Spr_File_Name;         // 512 characters

    // Global flag line(s).
    int Job = 2;
    int Npr = 7;
    int Nba = 0;              // absolute value; the sign is Background_Sign
    int Background_Sign = 1;  // +1 or -1
    int Nex = 0;
    int Nsc = 0;              // signed
    int Nsc_Abs = 0;
    int Nor = 0;
    int Iwg = 0;
    int Ilo = 0;
    int Res = 0;              // also IRESOL, the kind of the resolution file
    int Ste = 0;
    int Uni = 0;
    int Cor = 0;
    int Anm = 0;
    int Int = 0;
    bool Integrated_Intensities = false;
    bool Job_Ilo = false;                // Job 1 or 3, or Ilo 3 or -2
    bool Background_From_Table = false;  // signed Nba 1, -2 or -3

    // Output-flag line(s).
    int Ipr = 0;
    int Ppl = 0;
    int Ioc = 1;
    int Ls1 = 0;
    int Ls2 = 0;
    int Ls3 = 0;
    int Prf = 1;
    int Ins = 0;
    int Hkl = 0;
    int Fou = 0;
    int Ana = 0;
    float Dum_Factor = 0.0f;

    // Instrument line.
    float Lambda1 = 0.0f;
    float Lambda2 = 0.0f;
    float Lambda1_Weight = 0.0f;
    float Ratio = 0.0f;
    int Ratio_Sign = 0;  // 1 when Ratio was given negative
    float Bkpos = 40.0f;
    float Wdt = 8.0f;
    float Cthm = 0.91f;
    float muR = 0.0f;
    float AsyLim = 0.0f;
    float Rpolarz = 0.0f;
    float Second_muR = 0.0f;  // "2nd-muR"
    int Iabscor = 2;

    // Range.
    float Thmin = 1.0f;
    float Step = 0.02f;
    float Thmax = 150.0f;
    float PSD = 0.0f;
    float Sent0 = 0.0f;
    float Plot_Range_Min = 0.0f;
    float Plot_Range_Max = 0.0f;

    // Background points (intensities and codes are global parameters 14 on) and
    // excluded regions.
    std::array<float, Max_Background_Points> Background_Position{};
    bool Background_Refined = false;
    std::array<float, Max_Excluded_Regions> Excluded_Low{};
    std::array<float, Max_Excluded_Regions> Excluded_High{};

    // Additional scattering factors, and the value pairs of coefficient lines whose
    // third value is 0.
    std::array<Scattering_Factor_Entry, Max_Scattering_Factors> Scattering_Factors{};
    int Scattering_Pair_Count = 0;
    std::array<std::array<float, 2>, Max_Scattering_Table_Points> Scattering_Pairs{};

    // Global parameters with their refinement codes, and the parameter numbers the
    // code decoding keeps beside them.
    std::array<float, Max_Global_Parameters> Global_Parameters{};
    std::array<float, Max_Global_Parameters> Global_Codes{};
    std::array<int, Max_Global_Parameters> Global_Numbers{};

    // VARY and FIX lines.
    std::string Vary_Line;
    std::string Fix_Line;
    bool Vary_Switch = false;
    bool Fix_Switch = false;

    // Pattern block.
    int MORE = 0;
    float Bank_Angle = 0.0f;  // degrees
    float Total_Dtt1 = 0.0f;  // with the resolution file's terms
    float Total_Dtt2 = 0.0f;
    float Total_Dtt1t = 0.0f;
    float Total_Dtt2t = 0.0f;
    int Additional_Background_Count = 0;
    std::array<std::string, Max_Additional_Backgrounds> Additional_Background_Codes{};  // 9 characters
    float Fourier_Window = 0.0f;  // also FWINDOW
    float FWINDOW() const { return Fourier_Window; }

    // Single-crystal and Laue file block.
    int SXtal_Sets = 0;  // also Laue_Sets
    int& Laue_Sets() { return SXtal_Sets; }
    int IRESOL() const { return Res; }
    int Inc_Spect = 0;
    int Abs_Model = 0;
    int Det_Eff = 0;
    float Delta_SinT_Lamb = 0.0f;
    std::vector<std::string> SX_File_Names;  // 80 characters each, SXtal_Sets of them
    float Lambda_min = 0.0f;
    float Lambda_max = 0.0f;
    float Lambda_norm = 0.0f;
    std::string Flux_Histogram_File;  // 80 characters
    int Spectrum_Point_Count = 0;
    std::array<float, Max_Spectrum_Points> Spectrum_Wavelength{};
    bool Multiphase = false;
};

// The Laue block of a pattern (sets, spectrum, absorption and efficiency models, band)
// lives in its pattern record.
using Laue_Pattern_Setup = Pattern_Record;
inline Record_Slots<Pattern_Record, Max_Patterns> Pattern_Records{};
// Use flag of pattern p (its NPATT entry, 1 by default): nonzero when the pattern takes
// part in the refinement.
inline int& Pattern_Use_Flags(int p) { return Pattern_Records[static_cast<std::size_t>(p - 1)].Flag; }
// Pattern p takes part in the run.
inline bool PAT_USED(int p) { return Pattern_Use_Flags(p) != 0; }
// Absorption-correction type of pattern p (time-of-flight data).
inline int& ABS_TYPE(int p) { return Pattern_Records[static_cast<std::size_t>(p - 1)].Iabscor; }
// Background of pattern p: the sign of its code, the abscissa of background point k and
// background coefficient k (the heights of the points or the model coefficients; from
// 278 on the scales of the additional profiles), k 1-based.
inline int& Nba_Sign(int p) { return Pattern_Records[static_cast<std::size_t>(p - 1)].Background_Sign; }
inline float& Bkg_Pos(int k, int p) {
    return Pattern_Records[static_cast<std::size_t>(p - 1)].Background_Position[static_cast<std::size_t>(k - 1)];
}
inline float& Bkg_Coeff(int k, int p) {
    return Pattern_Records[static_cast<std::size_t>(p - 1)].Global_Parameters[static_cast<std::size_t>(13 + k - 1)];
}
// Separate U, V, W for the second wavelength (Ratio given negative).
inline int& UVW2_FLAG(int p) { return Pattern_Records[static_cast<std::size_t>(p - 1)].Ratio_Sign; }

// The file codes of a run: entry 0 the control-file code, entry n the data-file code of
// pattern n; and the data-file extension of each pattern (Data_Extension[n-1]).
inline std::array<std::string, Max_Patterns + 1> CODFIL{};
inline std::array<std::string, Max_Patterns> Data_Extension{};

// Back to the starting values. The pattern flags and weights are kept (they are read
// before the reset), as are the file codes and the resolution-file names; pattern 1
// gets its wavelengths.
inline void Reset_Pattern_Records() {
    Pattern_Records.For_Every_Slot([](Pattern_Record& p) {
        const int flag = p.Flag;
        const float w = p.W_PAT;
        std::string resolution = std::move(p.Resolution_File_Name);
        p = Pattern_Record{};
        p.Flag = flag;
        p.W_PAT = w;
        p.Resolution_File_Name = std::move(resolution);
    });
    Pattern_Record& first = Pattern_Records[0];
    first.Lambda1 = 1.54056f;
    first.Lambda2 = 1.54439f;
    first.Lambda1_Weight = 1.0f;
    first.Ratio = 0.5f;
}

}  // namespace korvane
