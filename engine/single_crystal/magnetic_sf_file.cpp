#include "single_crystal/magnetic_sf_file.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <complex>
#include <cstdlib>
#include <string>
#include <vector>

#include "cycles/cycle_state.h"
#include "data/observed_data.h"
#include "files/run_files.h"
#include "runtime/channels.h"
#include "runtime/format.h"
#include "state/pattern_records.h"
#include "state/phase_records.h"
#include "state/reflection_list_arrays.h"
#include "state/run_log.h"
#include "text/findfmt.h"
#include "text/fixed_text.h"
#include "text/string_utilities.h"

namespace korvane {

namespace {

constexpr int hkl_unit = 16;

// H = h + k of the row's propagation vector n (0: none).
odx::Vec3 scattering_indices(const Phase_Record& ph, const Unpacked_Reflection_Code& u, int n) {
    odx::Vec3 H{static_cast<float>(u.h), static_cast<float>(u.k), static_cast<float>(u.l)};
    if (n >= 1 && n <= static_cast<int>(ph.Propagation_Vectors.size()))
        for (int i = 0; i < 3; ++i)
            H[static_cast<std::size_t>(i)] +=
                ph.Propagation_Vectors[static_cast<std::size_t>(n - 1)].Value[static_cast<std::size_t>(i)];
    return H;
}

// Arrays not allocated in a run (no propagation vectors, no magnetic structure factors,
// no observed F^2 or multiplicities) read as 0 (multiplicity 1) here and below: indexing
// them would read unallocated storage.
int vector_of(const Phase_Record& ph, int t, int p) {
    return ph.Nvk != 0 && IHKL.allocated ? IHKL(t, p) : 0;  // IHKL never allocated would be read through no storage
}

void structure_factor_file(int n_last, int phase) {
    const Phase_Record& ph = Phase_Records[static_cast<std::size_t>(phase - 1)];
    const std::string name = odx::Remove_Blanks(odx::ftext::trimmed(Control_File_Code) + "_ph" +
                                                rt::format("(i2)", phase) + ".mstf");
    const int unit = odx::Find_Free_Unit();
    // Without a free unit or an opened file the lines would go to no file or to another
    // file's unit (lost or mixed output): the file is then not written.
    if (unit <= 0 || !rt::open_write(unit, name, rt::Replace::at_close).ok()) return;
    rt::write(unit, "(a)", "   Magnetic structure factor and Magnetic Interaction vector from Korvane  ");
    rt::write(unit, "(a,/)",
              "   They are calculated per a volume corresponding to the conventional crystallographic cell");
    rt::write(unit, "(a)",
              std::string(50, ' ') +
                  "Real-Magnetic Structure Factor      Imag-Magnetic Structure Factor       Real-Magnetic "
                  "Interaction Vector    "
                  "Imag-Magnetic Interaction Vector");
    rt::write(unit, "(a)",
              "   h   k   l   n      Qx       Qy       Qz        MRx         MRy         MRz         MIx     "
              "    MIy         MIz"
              "           MpRx        MpRy        MpRz        MpIx        MpIy        MpIz        d-spacing");
    const odx::Vec3& L = ph.Cell.lengths;
    const odx::Mat3& GR = ph.Cell.GR;
    for (int r = 1; r <= std::min(n_last, IREFS.n1); ++r) {  // rows held only (as above)
        const int t = r - 1;
        const Unpacked_Reflection_Code u = Unpack_Reflection_Code(IREFS(t, 0));
        if (u.phase != phase) continue;
        const int n = vector_of(ph, t, 0);
        const odx::Vec3 H = scattering_indices(ph, u, n);
        const float d = REFS(t, 3, 0);
        // e = d H: the unit scattering vector in reciprocal components, GR e in direct ones.
        std::array<float, 3> e{}, g{};
        for (int i = 0; i < 3; ++i) e[static_cast<std::size_t>(i)] = d * H[static_cast<std::size_t>(i)];
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j)
                g[static_cast<std::size_t>(i)] +=
                    GR[static_cast<std::size_t>(i)][static_cast<std::size_t>(j)] *
                    e[static_cast<std::size_t>(j)];
        std::array<std::complex<float>, 3> mhv{}, m{}, mp{};
        std::complex<float> s{};
        for (int i = 0; i < 3; ++i) {
            mhv[static_cast<std::size_t>(i)] = Mhv.allocated && t < Mhv.n2
                                                   ? std::bit_cast<std::complex<float>>(Mhv(i, t))
                                                   : std::complex<float>{};
            m[static_cast<std::size_t>(i)] =
                mhv[static_cast<std::size_t>(i)] / L[static_cast<std::size_t>(i)];
            s += e[static_cast<std::size_t>(i)] * m[static_cast<std::size_t>(i)];
        }
        // Part of M perpendicular to the scattering vector, on unit axes as Mhv.
        for (int i = 0; i < 3; ++i)
            mp[static_cast<std::size_t>(i)] =
                L[static_cast<std::size_t>(i)] *
                (m[static_cast<std::size_t>(i)] - g[static_cast<std::size_t>(i)] * s);
        rt::write(unit, "(4i4,2x,3f9.4,6f12.5,2x,6f12.5,2x,f12.5)", u.h, u.k, u.l, n, H[0], H[1], H[2],
                  mhv[0].real(), mhv[1].real(), mhv[2].real(), mhv[0].imag(), mhv[1].imag(), mhv[2].imag(),
                  mp[0].real(), mp[1].real(), mp[2].real(), mp[0].imag(), mp[1].imag(), mp[2].imag(), d);
    }
    rt::close(unit);
}

bool excluded_position(const Pattern_Record& pat, float x) {
    if (x >= pat.Thmax || x <= pat.Thmin) return true;
    // The region table holds Max_Excluded_Regions: a larger Nex would read past it.
    for (int j = 0; j < std::min(pat.Nex, Max_Excluded_Regions); ++j)
        if (pat.Excluded_Low[static_cast<std::size_t>(j)] <= x &&
            x <= pat.Excluded_High[static_cast<std::size_t>(j)])
            return true;
    return false;
}

}  // namespace

void Write_Magnetic_SF_File(int pattern, int n_last, int phase) {
    const int p = pattern - 1;
    const Phase_Record& ph = Phase_Records[static_cast<std::size_t>(phase - 1)];
    const Pattern_Record& pat = Pattern_Records[static_cast<std::size_t>(p)];
    // Rows beyond the reflection arrays (or none allocated) would be read past their ends.
    n_last = std::clamp(n_last, 0, IREFS.allocated ? IREFS.n1 : 0);
    if (ph.SAVE_MAG_STRF && pattern == 1) structure_factor_file(n_last, phase);

    Open_Run_File(10, pattern, phase);
    if (Engine_Error_Flag) {
        Stop_Warning(Engine_Error_Text, 1);
        return;
    }
    rt::write(hkl_unit, "(a,i3,1x,a)", "! Phase No: ", phase, odx::ftext::pad(ph.Phase_Name, 30));

    // Selected rows in position groups, each group by decreasing F^2.
    std::vector<int> rows;
    for (int r = 1; r <= n_last; ++r) {
        const int t = r - 1;
        if (Unpack_Reflection_Code(IREFS(t, p)).phase == phase && FF(t, p) >= 0.001f) rows.push_back(t);
    }
    auto position = [&](int t) { return REFS(t, 1, p); };
    std::vector<int> order;
    order.reserve(rows.size());
    float x0 = 0.0f;
    std::size_t group = 0;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        if (i == 0 || std::fabs(position(rows[i]) - x0) > 0.001f) {
            std::stable_sort(order.begin() + static_cast<std::ptrdiff_t>(group), order.end(),
                             [&](int a, int b) { return FF(a, p) > FF(b, p); });
            group = order.size();
            x0 = position(rows[i]);
        }
        order.push_back(rows[i]);
    }
    std::stable_sort(order.begin() + static_cast<std::ptrdiff_t>(group), order.end(),
                     [&](int a, int b) { return FF(a, p) > FF(b, p); });

    // Runs of coincident reflections of (nearly) equal F^2 become one reflection.
    struct Merged {
        int t, count;
        float calc, obs;
    };
    std::vector<Merged> merged;
    int count = 0;
    float calc = 0.0f, obs = 0.0f;
    for (std::size_t i = 0; i < order.size(); ++i) {
        const int t = order[i];
        ++count;
        calc += FF(t, p);
        obs += BSFA.allocated ? BSFA(t, p) : 0.0f;  // BSFA never allocated would be read through no storage
        bool joins = false;
        if (i + 1 < order.size()) {
            const int f = order[i + 1];
            const float a = FF(t, p), b = FF(f, p);
            joins = position(f) - position(t) < 0.001f && 200.0f * std::fabs(a - b) / (a + b) < 0.1f;
        }
        if (joins) continue;
        merged.push_back({t, count, calc, obs});
        count = 0;
        calc = obs = 0.0f;
    }

    const float zero = pat.Global_Parameters[static_cast<std::size_t>(Global_Zero - 1)];
    double numerator = 0.0, denominator = 0.0;
    for (const Merged& m : merged)
        if (!excluded_position(pat, zero + position(m.t))) {
            numerator += std::fabs(m.obs - m.calc);
            denominator += m.obs;
        }
    if (denominator < 1.0e-20) denominator = 1.0;
    const float rf2 = static_cast<float>(100.0 * numerator / denominator);
    const Observed_Pattern& obs_pattern = Observed_Patterns[static_cast<std::size_t>(p)];
    rt::write(hkl_unit, "(2i8,f8.2,a,f6.2)", static_cast<int>(merged.size()), obs_pattern.Numor,
              obs_pattern.Tsample, " RF2 = Sum{|F2obs-F2cal|}/Sum{F2obs} = ", rf2);
    const bool vectors = ph.Nvk != 0;
    if (vectors) {
        rt::write(hkl_unit, "(a,i3,/,a)", " Number of propagation vectors:", ph.Nvk,
                  "          Kx        Ky        Kz ");
        // Nvk beyond the vectors held would read past the list.
        for (int v = 1; v <= std::min<int>(ph.Nvk, static_cast<int>(ph.Propagation_Vectors.size())); ++v) {
            const odx::Vec3& k = ph.Propagation_Vectors[static_cast<std::size_t>(v - 1)].Value;
            rt::write(hkl_unit, "(i3,2x,3f10.5)", v, k[0], k[1], k[2]);
        }
        rt::write(hkl_unit, "(a)",
                  "   h   k   l   n  Mult      F2(obs)       F2(calc)      Qx     Qy      Qz     d-spacing");
    } else {
        rt::write(hkl_unit, "(a)", "   h   k   k  Mult       F2(obs)      F2(calc)     d-spacing");
    }
    for (const Merged& m : merged) {
        const Unpacked_Reflection_Code u = Unpack_Reflection_Code(IREFS(m.t, p));
        const std::string flag =
            excluded_position(pat, zero + position(m.t)) ? "Excluded from RF2" : std::string(17, ' ');
        const int mult = m.count * (MLT.allocated ? MLT(m.t, p) : 1);  // MLT never allocated would be read through no storage
        const float d = REFS(m.t, 3, p);
        if (!vectors) {
            rt::write(hkl_unit, "(3i4,i5,2f14.3,f12.5,3x,a)", u.h, u.k, u.l, mult, m.obs, m.calc, d, flag);
        } else {
            const int n = IHKL.allocated ? IHKL(m.t, p) : 0;  // IHKL never allocated would be read through no storage
            const odx::Vec3 H = scattering_indices(ph, u, n);
            rt::write(hkl_unit, "(4i4,i5,2f14.3,2x,3f8.4,f12.5,3x,a)", u.h, u.k, u.l, n, mult, m.obs, m.calc,
                      H[0], H[1], H[2], d, flag);
        }
    }
    rt::close(hkl_unit);
}

}  // namespace korvane
