#pragma once
// The job of gdensmap: the input data of a Fourier synthesis, written as densmap's
// keyword input file (.inp) and read back from one.
#include <array>
#include <functional>
#include <string>
#include <string_view>

#include "atoms/atom_records.h"
#include "cell/cell_type.h"

namespace gdensmap {

// The input channel, shared with the loader that opens a file for the reader.
inline constexpr int Input_Unit = 21;
inline constexpr int Max_Staged_Atoms = 800;

struct Input_Data_Type {
    std::string Title;             // 80
    std::string Work_Directory;    // 150
    std::string Code_File;         // 150
    std::string Input_File;        // 150
    std::string Output_File;       // 150
    std::string Atoms_File;        // 150
    std::string Reflections_File;  // 150
    std::string Binary_File;       // 150
    int Binary_Output = 0;
    odx::Cell_Type Cell;           // lengths and angles only
    std::string Spg_Symbol;        // 20
    odx::Atom_List_Type Atoms;
    int Fourier_Type = 1;          // 1 fobs, 2 fcalc, 3 difference, 4, 5 patterson, 6 aabb, 7 user
    std::array<int, 3> Grid{};     // user grid only when all three are positive
    float F000 = 0.0f;
    float Scale = 1.0f;
    float S_Min = 0.0f;
    float S_Max = 0.0f;
    float Sigma_Cut = 0.0f;
    std::array<int, 9> Columns{};  // h, k, l, Fo, Fc, sigma, phase, A, B; 0 absent
    int Search_Peaks = 0;
    int Number_Of_Peaks = 0;
    int List_Option = 0;           // 0 none, 1 atoms, 2 distances, 3 both
    float D_Min = 0.0f;
    float D_Max = 0.0f;
    float D_Max_Angles = 0.0f;
    std::array<std::array<float, 3>, 3> Transformation_Matrix{};  // [row][column]
};

inline Input_Data_Type Input_Data;
// Failures set the flag and, where the user is to be told, the message (150
// characters) that the window shows in its error box; blank for the silent ones.
inline bool Error_Flag = false;
inline std::string Error_Message;
inline bool Dialog_Cancelled = false;
inline bool Data_Modified = false;
inline int Input_Kind = 0;  // 0 .inp, 1 .bin, 2 .asc, 3 .map

// A file dialog: the title, the filter and the name, preset on entry and chosen on
// return; true when the dialog was left with OK. The windowed program sets the two
// dialogs to the kit's; unset, a save dialog counts as cancelled and an open dialog
// leaves the name as it was.
using File_Dialog = std::function<bool(std::string_view title, std::string_view filter, std::string& name)>;
inline File_Dialog Save_File_Dialog;
inline File_Dialog Open_File_Dialog;

// Sets Error_Flag and Error_Message (cut to 150 characters).
void Report_Error(std::string_view text);

// Asks for the file name, completes the input and reflections names, and writes the
// input file on the input channel.
void Write_Input_File();
// The lines of the input file for the current data, written to an open channel.
void Write_Input_Lines(int unit);
// The tags of the column list of the "Form" line, each followed by one blank;
// "h k l fo fc phase" when no column is given.
std::string Column_List(const std::array<int, 9>& columns);

// Reads the input channel, from its position to the end of the file or an "end" line.
void Read_Input_File();

}  // namespace gdensmap
