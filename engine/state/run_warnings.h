#pragma once
// Warnings that a run's calculations leave for the end of the run.
#include <string>

namespace korvane {

// Set by the extinction correction when it had to fix a correction to 1.0, with its
// line (120 characters) naming the reflection; nothing clears it, so the run driver
// repeats the line at the end of every later run of the same program.
struct Extinction_Warning_Record {
    bool Set = false;
    std::string Line;
};
inline Extinction_Warning_Record Extinction_Warning;
// The flag and the pending line under the names the intensity routines use.
inline bool& Ext_Warning_Flag = Extinction_Warning.Set;
inline std::string& Ext_Warning_Buffer = Extinction_Warning.Line;

}  // namespace korvane
