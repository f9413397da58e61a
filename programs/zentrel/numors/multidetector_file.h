#pragma once
// Raw files of the laboratory's multidetector diffractometers (.pwe, .pweo, .pwh): twelve
// header lines (wavelength, cell efficiencies and angular shifts among them), then one
// line per bank angle with the counts of every cell. Each cell becomes one pattern of
// the store.
#include <string>
#include <string_view>

namespace zentrel {

// Answer of dialog 158 "Raw Data (Efficiency Correction)": divide by the efficiencies.
inline bool Correct_Efficiency = false;

// Number of cells of a file by its name: 70 for ".pwh", 20 for ".pweo", else 50.
int Multidetector_Cells(std::string_view name);

// Reads the file into store slots count + 1 .. count + ncells; count grows by ncells on
// success. error is true until the file is read; message says why it failed (200
// characters). A file whose cells do not fit into the store is refused.
void Read_Multidetector_File(const std::string& path, int ncells, int& count, bool& error, std::string& message);

// File command 40157 on the name its file dialog returned (several names refused): the
// efficiency question, the reading and the check of every new pattern's x-space.
void Open_Multidetector_File(std::string_view path);

}  // namespace zentrel
