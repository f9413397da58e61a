#pragma once
// Fills the end-of-run writer table with the structure export writers that the run links.

namespace korvane {

// The CIF report, the powder-pattern CIF, the viewer, VESTA and drawing-program files,
// the SHELX, density-map, charge-flipping and map-analysis inputs; other entries are left
// as they are.
void Install_Export_Writers();

// The viewer file of every phase after a cycle: code + phase number + ".kvs", a magnetic
// phase written into the file of the earlier phase whose name holds "magph" and its
// number.
void Write_Cycle_Viewer_Files();

}  // namespace korvane
