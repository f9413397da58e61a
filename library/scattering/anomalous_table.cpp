/*
 * Copies the compiled-in dispersion rows into the shared table, frees that table again, and turns
 * a wavelength into a radiation index by two rules that can disagree. The fill must run before the
 * table is read; the index functions do not need it.
 */
#include "scattering/anomalous_table.h"

#include <cmath>

#include "scattering/table_rows.h"
#include "text/fixed_text.h"

namespace odx {

void Fill_Anomalous_Table() {
    Anomalous_Dispersion_Table.resize(Num_Anomalous_Rows);
    for (int i = 0; i < Num_Anomalous_Rows; ++i) {
        const scattering_rows::Anomalous_Row& r = scattering_rows::anomalous_rows[i];
        Anomalous_Dispersion_Type& e = Anomalous_Dispersion_Table[static_cast<std::size_t>(i)];
        e.Symbol = ftext::fit(r.symbol, 2);
        for (std::size_t k = 0; k < 5; ++k) {
            e.Fp[k] = r.fp[k];
            e.Fpp[k] = r.fpp[k];
        }
    }
}

void Remove_Anomalous_Table() {
    std::vector<Anomalous_Dispersion_Type>().swap(Anomalous_Dispersion_Table);
}

int Anomalous_Radiation_Nearest(float lambda) {
    int best = 1;
    float distance = 1000.0f;
    for (int k = 1; k <= 5; ++k) {
        const float d = std::fabs(lambda - Xray_Anode_Table[static_cast<std::size_t>(k - 1)].Kalpha1);
        if (d < distance) {
            distance = d;
            best = k;
        }
    }
    return best;
}

int Anomalous_Radiation_Engine(float lambda) {
    // The entries fall, so the first one below the limit is the longest that fits. For 1.80 the
    // limit 1.90 lies under 1.93597 but above 1.54051, giving 3, where the nearest rule gives 2.
    static constexpr float wavelengths[4] = {2.28962f, 1.93597f, 1.54051f, 0.70926f};
    for (int k = 0; k < 4; ++k)
        if (wavelengths[k] < lambda + 0.1f) return k + 1;
    return 5;
}

}  // namespace odx
