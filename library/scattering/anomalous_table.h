#pragma once
// Anomalous-dispersion corrections f' and f'' of the elements H to Bk (row Z) and
// the null scatterer (row 98, read also for Z = 98) for the K-alpha radiation of
// five anodes, and the table of X-ray anode wavelengths.
#include <array>
#include <string>
#include <vector>

namespace odx {

struct Anomalous_Dispersion_Type {
    std::string Symbol;           // lower case: "h", "fe"; "ze" for the null scatterer
    std::array<float, 5> Fp{};    // f' (electrons) for radiation index 1 to 5
    std::array<float, 5> Fpp{};   // f''
};

inline constexpr int Num_Anomalous_Rows = 98;

// Empty while not allocated; row Z is Anomalous_Dispersion_Table[Z-1].
inline std::vector<Anomalous_Dispersion_Type> Anomalous_Dispersion_Table;

void Fill_Anomalous_Table();
void Remove_Anomalous_Table();

struct Xray_Anode_Type {
    std::string Symbol;      // upper case
    float Kalpha1 = 0.0f;    // angstrom
    float Kalpha2 = 0.0f;
    float Kbeta = 0.0f;
};

// Rows 1 to 5 are the radiations of the f', f'' columns, in the same order.
inline const std::array<Xray_Anode_Type, 7> Xray_Anode_Table{{
    {"CR", 2.28988f, 2.29428f, 2.0848f},
    {"FE", 1.93631f, 1.94043f, 1.7565f},
    {"CU", 1.54059f, 1.54431f, 1.3922f},
    {"MO", 0.70932f, 0.7136f, 0.63225f},
    {"AG", 0.55942f, 0.5638f, 0.49708f},
    {"CO", 1.78919f, 1.79321f, 1.62083f},
    {"NI", 1.65805f, 1.66199f, 1.50017f},
}};

// Radiation index (1 to 5) for a wavelength, as the calculators choose it: the
// anode of rows 1-5 whose K-alpha1 is nearest; a tie keeps the lower index.
int Anomalous_Radiation_Nearest(float lambda);

// Radiation index as the refinement engine chooses it: the first of its Cr, Fe, Cu
// and Mo wavelengths (2.28962, 1.93597, 1.54051, 0.70926) below lambda + 0.1,
// else silver (5).
int Anomalous_Radiation_Engine(float lambda);

}  // namespace odx
