#pragma once
// Reference tables of the elements for absorption and scattering calculations:
// neutron scattering lengths and cross sections (Sears, Neutron News 3 (1992) 26-37),
// energy-dependent coherent scattering lengths of fourteen rare-earth nuclides
// (Lynn and Seeger, At. Data Nucl. Data Tables 44 (1990) 191-207) and X-ray
// attenuation for the K-alpha lines of seven anodes.
#include <array>

namespace odx {

// One element: atomic number (201 for deuterium), bound coherent scattering length
// (1e-12 cm), incoherent and absorption (2200 m/s) cross sections (barns).
// Elements without data (Po to Fr, Ac, Bk on) have no row.
struct Neutron_Element_Row {
    int Z = 0;
    float b_coh = 0.0f;
    float sigma_inc = 0.0f;
    float sigma_abs = 0.0f;
};
extern const std::array<Neutron_Element_Row, 92> Neutron_Element_Rows;

// Mass attenuation coefficient (cm2/g) and total cross section (barns per atom) for
// Ag, Mo, Cu, Ni, Co, Fe and Cr K-alpha, in this order. Elements 1 to 98.
struct Xray_Attenuation_Row {
    int Z = 0;
    std::array<float, 7> mu_rho{};
    std::array<float, 7> sigma_tot{};
};
extern const std::array<Xray_Attenuation_Row, 98> Xray_Attenuation_Rows;

// Rows of one nuclide: energy (eV, increasing), b' and b'' (fm) and |b| (fm).
struct Resonance_Table_Type {
    const char* name;  // "Sm_nat", "Gd_157", ...
    int count;
    std::array<std::array<float, 4>, 100> rows;
};
extern const std::array<Resonance_Table_Type, 14> Resonance_Tables;

}  // namespace odx
