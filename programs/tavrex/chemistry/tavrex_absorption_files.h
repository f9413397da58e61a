#pragma once
// The absorption-correction listing (SADABS, TWINABS) and the scan files ("._ls") that
// lie beside a P4P file.
#include <array>
#include <string>

namespace tavrex {

struct absorption_listing_type {
    std::string listing_name;  // named on the command line (ABS=), or found beside the P4P file
    bool TWINABS = false, HKLF4 = false;
    std::string version;
    std::string transmission_ratio_line = "?", transmission_line = "?", mu = "?", point_group = "?";
    int corrected_reflections = 0;
    int observations = 0, observations_3s = 0;
    float Rint = 0.0f, Rint_3s = 0.0f;
    int scans = 0;
    std::array<int, 50> frames{};
    bool shutterless = false;
};
inline absorption_listing_type absorption_listing;

void READ_SADABS_FILE();
void READ_LS_FILES();

}  // namespace tavrex
