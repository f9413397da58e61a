#pragma once
// Fills the end-of-run writer table with the structure export writers that the run links.

namespace korvane {

// The CIF report and the powder-pattern CIF; other entries are left as they are.
void Install_Export_Writers();

}  // namespace korvane
