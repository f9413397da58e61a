#pragma once
// Fills the end-of-run writer table with the structure export writers that the run links.

namespace korvane {

// The CIF report, the powder-pattern CIF, the viewer, VESTA and drawing-program files,
// the SHELX, density-map, charge-flipping and map-analysis inputs; other entries are left
// as they are.
void Install_Export_Writers();

}  // namespace korvane
