#pragma once
// The root window's commands of the raw files (multidetector files and numors), run by the
// module that reads them once it is installed: 40157, 40210, 40211 and 40212.
#include <functional>

namespace zentrel {

// True when the command was one of them.
inline std::function<bool(int id)> Raw_File_Command;

}  // namespace zentrel
