#pragma once
// Exports of a loaded profile for other programs: a free-format pattern file resampled
// on an even step (.dat), an XY file with standard deviations and a linear background
// subtracted (.xys), and the picked background points (.bgr). The dialogs choose the
// file and the values; these write it.
#include <string>

namespace zentrel {

// The name the user chose, with the extension appended when it has no "." at all.
std::string Export_File_Name(const std::string& chosen, const std::string& extension);

// Slot `slot` of the store into `path`. ok false with the message of the failure.
bool Write_Dat_Export(int slot, const std::string& path, std::string& message);
bool Write_Xys_Export(int slot, const std::string& path, float xmin, float xmax, float a, float b,
                      std::string& message);
// Picked_Background into `path`, the header naming slot 1. error false and the file's
// name in message on success.
void Write_Background_Points(const std::string& path, bool& error, std::string& message);

}  // namespace zentrel
