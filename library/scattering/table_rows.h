#pragma once
// Compiled-in rows of the scattering and chemical tables, as written by the
// generators under tools/scattering_tables/. Symbols are stored blank-padded to
// their field width; the fill operations turn them into the tables' records.

namespace odx::scattering_rows {

struct Chemical_Row {
    const char* symbol;
    const char* name;
    int z;
    float atomic_weight;
    float covalent_radius;
    float van_der_waals_radius;
    float atomic_volume;
    int oxidation_states[5];
    float ionic_radii[5];
    float fermi_length;
    float incoherent_cross_section;
    float absorption_cross_section;
};

struct Xray_Row {
    const char* symbol;
    int z;
    float a[4];
    float b[4];
    float c;
};

struct Anomalous_Row {
    const char* symbol;
    float fp[5];
    float fpp[5];
};

struct Magnetic_Row {
    const char* symbol;
    float coeff[7];
};

extern const Chemical_Row chemical_rows[108];
extern const Xray_Row xray_rows[214];
extern const Anomalous_Row anomalous_rows[98];
extern const Magnetic_Row magnetic_j0_rows[119];
extern const Magnetic_Row magnetic_j2_rows[97];
extern const Magnetic_Row magnetic_j4_rows[97];
extern const Magnetic_Row magnetic_j6_rows[39];

}  // namespace odx::scattering_rows
