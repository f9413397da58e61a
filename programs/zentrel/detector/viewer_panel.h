#pragma once
// The side panel of the viewer without its dialog: the instrument choice, the scan of
// the data directory for numbered numor files and the reading of a range of numors.
#include <functional>
#include <string>
#include <vector>

#include "detector/detector_state.h"

namespace zentrel {

// What the panel's numor fields show.
struct Panel_Numor_Fields {
    int numor_initial = 0, numor_final = 0;  // 1580, 1581: lowest and highest numor found
    int read_from = 0, read_to = 0;          // spinners 1582 and 1583
    int spin_low = 0, spin_high = 0;         // their range
    bool read_enabled = false;               // 1584 "Read"
};
inline Panel_Numor_Fields Panel_Fields;

// The files of the last scan: names and the numbers they read as (-1 when not one).
struct Numor_Files_Type {
    int N_Numor_Files = 0;
    std::vector<std::string> Numor_File_Names;
    std::vector<int> Numor_File_Numbers;
};
inline Numor_Files_Type Numor_Files;

// Instrument list entry 1..8 ("*** Select Instrument ***", "PWC", "SCK", "SCKnew",
// "SCB", "SCD", "LAUA", "2D_MATRIX"): name, detector size and Detector_Known, then the
// map is sized. Returns Detector_Known.
bool Choose_Instrument(int entry);

// Lists the files of the numor module's data directory (made the current directory),
// by name; fills the lowest and highest numbers and, unless keep, the spinners.
void Scan_Numor_Directory(bool keep);

// "Read": the files of the last scan numbered within the spinners' range, in scan
// order, into Viewer_Numor_List. Returns the message shown ("" when none); the numor
// module's error state tells whether a file failed. numor_read(k) follows the k-th file read.
std::string Read_Numor_Range(const std::function<void(int)>& numor_read = {});

}  // namespace zentrel
