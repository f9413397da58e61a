#pragma once
// The dimensions that bounded a run, at the end of the output listing: the dynamic
// array sizes of the dimension file, the memory they took, and the fixed limits.
namespace korvane {

void Write_Dimension_Report(int unit);

}  // namespace korvane
