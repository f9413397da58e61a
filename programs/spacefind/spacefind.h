#pragma once
// Spacefind: the space groups that agree with the systematic absences of a single-crystal
// reflection list or of the integrated intensities of a powder pattern. The settings of a
// search and their keyword file, the reflection files, the search with its result listing,
// and the window.
#include <cstdint>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include "math/vec3_types.h"

#include "spacefind_ids.h"

namespace spacefind {

struct Search_Settings_Type {
    std::string Job_Code;         // the listing is Job_Code + ".spg"
    std::string Title;            // at most 80 characters
    std::string Reflection_File;  // at most 256 characters
    char Crystal_System = 'M';    // M O T R H C, blank for none
    bool Check_Centred = true;
    float Threshold_Percent = 3.0f;
    float N_Sigma = 3.0f;
    int Reflection_Format = 0;  // 0 SHELX, 1 free format, 2 CIF
    bool Powder = false;
    float Wavelength = 0.0f;
    odx::Vec3 Cell_Lengths{};
    odx::Vec3 Cell_Angles{};
    float Max_Angle = 40.0f;
    float FWHM_Factor = 1.5f;
    bool Is_CIF = false;
    std::string Suite_Folder;
    char Separator = '/';
    std::string Platform_Tag;
};

inline Search_Settings_Type Search_Settings;

struct Reflection_Set_Type {
    int Capacity = 0;
    std::vector<odx::Vec3i> HKL;
    std::vector<float> Intensity, Sigma, Two_Theta, FWHM;
    std::vector<std::int16_t> Good;
    int Count = 0;
    float Max_Intensity = 0.0f;
};

inline Reflection_Set_Type Reflection_Set;

struct Candidate {
    int Row = 0;  // 1-based row of the settings table
    int Absence_Count = 0;
    int Peak_Count = 0;
};

// The settings accepted by the last search, in table order; empty at the start of each.
inline std::vector<Candidate> Candidate_List;

// ---- Settings and keyword file -------------------------------------------------------------
void Start_Spacefind();
// The kit's resources and the root window (the user works in the dialog).
void Open_Root_Window();
// The keyword file named on the command line ("" without one); sets Job_Code.
std::string Take_Command_Line_File(int argc, char** argv);
bool Read_Keyword_File(const std::string& name);

// ---- Reflection files ----------------------------------------------------------------------
// Allocates the set for the file's lines and reads it as the settings say; false after the
// message of a failure.
bool Read_Reflection_File(std::ifstream& in, const std::string& name);
// Leaves the file at the first data line of the reflection loop; whether the loop carries
// the direction cosines.
bool Locate_CIF_Reflection_Loop(std::ifstream& in);
// "wave" or "symmetry": the value of the item, blank when it is missing.
std::string Get_CIF_Item_Value(std::ifstream& in, std::string_view key);

// ---- Search --------------------------------------------------------------------------------
void Search_Space_Groups();
// The 12-character crystal-system name and the table rows (first, last) of a system letter;
// false for none.
bool System_Rows(char system, int& first, int& last, std::string& name);

// ---- Window --------------------------------------------------------------------------------
inline constexpr int Main_Dialog = spacefind_ids::dlg_spacefind_program;
void Spacefind_Main(int argc, char** argv);
void Run_Spacefind_Window(const std::string& keyword_file);
void Fill_Search_Dialog();
bool Read_Search_Dialog();

}  // namespace spacefind
