#pragma once
// Zentrel's generic graphics: the record of up to 40 curves read from a generic data file
// (.gdf) or from the results of a sequential refinement (.seq), its drawing as lines,
// scatter, histograms, polar plots and pie charts, its export and printing, and the mode
// with its own window in which the user looks at it.
#include <array>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace zentrel {

inline constexpr int Max_Generic_Curves = 40;

struct Generic_Graph_Type {
    std::array<int, Max_Generic_Curves> Legend_On{};   // -1 set, 0 clear
    std::array<int, Max_Generic_Curves> ErrBar_On{};
    std::array<int, Max_Generic_Curves> Marker_On{};
    std::array<int, Max_Generic_Curves> Scatter_On{};
    std::array<std::string, Max_Generic_Curves> Curve_Label{};  // 40 characters each
    int N_Plots = 0;
    std::array<int, Max_Generic_Curves> N_Points{};
    std::string Title, Legend_X, Legend_Y;  // 132 characters
    std::string Generic_File;               // 255 characters
    std::string Plot_Type = "polyl";        // 5 characters
    int Generic_Window = 0;
    // Point k (0-based) of curve s (0-based) at [s * Rows + k]; Rows is the largest N_Points.
    int Rows = 0, Columns = 0;
    std::vector<float> X, Y, Sigma;
    float& x(int k, int s) { return X[static_cast<std::size_t>(s * Rows + k)]; }
    float& y(int k, int s) { return Y[static_cast<std::size_t>(s * Rows + k)]; }
    float& sigma(int k, int s) { return Sigma[static_cast<std::size_t>(s * Rows + k)]; }
};
inline Generic_Graph_Type Generic_Graph;

// The value tables (rows, columns), all zero.
void Allocate_Generic_Tables(int rows, int columns);
// Flags 0, labels and texts blank, no curves, plot type "polyl".
void Reset_Generic_Graph();
// Reads a generic data file into Generic_Graph; status 0, or 1 after an error already shown.
void Read_Generic_File(const std::string& file_name, int& status);

// The lines of the file last read (132 characters each), shared by the two readers.
inline std::vector<std::string> Generic_File_Lines;

// ---- Drawing ----
// The plot area is PlotFrame of the plot state (left, lower, right, upper as fractions of
// the graphics area).
void Generic_Draw_Plot();
void Generic_Draw_XY();
void Generic_Draw_Histogram();
void Generic_Draw_Polar();
void Generic_Draw_Pie();
void Generic_Export_Graphics(const std::string& extension);
void Generic_Print_Plot();

// ---- The mode ----
// The preferences dialog of the program, shown by the mode's Options command.
inline std::function<void(int window)> Generic_Preferences_Dialog;
void Generic_Graphics_Mode(std::optional<bool> open_file = std::nullopt);
void Generic_Menu_Command(int command, int& status);
void Open_Generic_File(int& status);
void Draw_Generic_Start_Screen();

// ---- Sequential results ----
struct Seq_Import_State {
    int N_Blocks = 0;
    std::vector<std::array<int, 2>> Seq_Block;  // first and last line (1-based)
    int N_Phases = 0;
    int N_Columns = 0;
    std::vector<std::string> Column_Name;
    std::vector<int> X_Select, Y_Select, ErrBar_Select, Marker_Select, Legend_Select;
};
inline Seq_Import_State Seq_Import;
void Read_Seq_File(const std::string& file_name, bool read_file, int& status);
// Empties the import tables and frees the lines of the file last read.
void Release_Seq_Tables();

}  // namespace zentrel
