#pragma once
// The X-ray anode of the beam.
#include <string>

namespace tavrex {

// The K-alpha1 wavelength of an anode code such as X_MO or XCU (the beam's anode flag says
// whether the code was one).
void set_Xray_anode(const std::string& code);

}  // namespace tavrex
