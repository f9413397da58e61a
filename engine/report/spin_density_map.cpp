/*
 * Builds the density on a regular grid over the cell and writes it as a grid file.
 * Compute_Spin_Density generates the unique reflections, obtains their structure factors from the
 * function passed in, chooses the grid, spreads each factor over its symmetry equivalents and
 * transforms the coefficients. The largest indices must be known before the grid is chosen, so the
 * reflections are handled first.
 */
#include "report/spin_density_map.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <new>
#include <string>
#include <vector>

#include "geometry/grid_files.h"
#include "reflections/fourier_transforms.h"
#include "reflections/reflection_generation.h"
#include "state/dimensions.h"
#include "state/pattern_records.h"
#include "state/phase_records.h"
#include "state/run_log.h"
#include "text/fixed_text.h"

namespace korvane {

namespace ftext = odx::ftext;

// At least 2 hmax + 1 points are kept so that the indices -hmax to hmax fall on different grid
// points. L = 10 with step 0.2 gives 50, then 64; if hmax is 40, 50 is raised to 81 and then 128.
// An infinite step gives 0 points, which the same minimum corrects. Above 2^20 the number is
// returned without rounding.
int Spin_Density_Grid_Size(float L, float step, int hmax) {
    int n = static_cast<int>(L / step + 0.5f);
    if (n <= 2 * hmax) n = 2 * hmax + 1;
    for (int p2 = 8; p2 <= (1 << 20); p2 *= 2)
        if (p2 >= n) return p2;
    return n;
}

// n and p are 1-based. On a false return out has not been touched, because it is filled only at
// the end.
bool Compute_Spin_Density(int n, int p, int offset, int nat, const Spin_Density_SF_Function& sf,
                          Spin_Density_Grid& out) {
    const Phase_Record& ph = Phase_Records[p - 1];
    const odx::Cell_Type& cell = ph.Cell;
    std::vector<odx::Reflection_Data_Type> refl(static_cast<std::size_t>(std::max(MaxREFLX, 1)));
    int nr = 0;
    odx::Unique_Reflections_Extended(cell, ph.Space_Group, true, 0.0f, 1.0f, "s", nr, refl);
    nr = std::clamp(nr, 0, static_cast<int>(refl.size()));  // a count past the list would read past refl
    std::array<int, 3> hmax{};
    for (int k = 0; k < nr; ++k) {
        const auto& r = refl[static_cast<std::size_t>(k)];
        // An empty sf gives zero factors and so a map of zeros, with no error reported.
        const std::complex<float> F =
            sf ? sf(n, p, ph.Nsym, nat, offset, ph.Cen, static_cast<float>(r.Hkl[0]), static_cast<float>(r.Hkl[1]),
                    static_cast<float>(r.Hkl[2]), r.S * r.S)
               : std::complex<float>{};
        refl[static_cast<std::size_t>(k)].F_Real = F.real();
        refl[static_cast<std::size_t>(k)].F_Imag = F.imag();
        for (int m = 0; m < 3; ++m) hmax[static_cast<std::size_t>(m)] = std::max(hmax[static_cast<std::size_t>(m)], std::abs(r.Hkl[m]));
    }
    const auto& g = ph.NN_GRID;
    // L/n per axis; an axis given 0 points sets no step (its L/0 is infinite).
    auto axis_step = [&](int m) {
        const int nm = g[static_cast<std::size_t>(m)];
        return nm != 0 ? cell.lengths[m] / static_cast<float>(nm) : std::numeric_limits<float>::infinity();
    };
    // The finest step requested on one axis is applied to the three axes; 0.2 serves when none is
    // requested. With lengths 10, 10, 20 and points 50, 0, 0 the step is 0.2, giving 50, 50 and
    // 100 points before rounding up.
    const float step = (g[0] == 0 && g[1] == 0 && g[2] == 0) ? 0.2f : std::min({axis_step(0), axis_step(1), axis_step(2)});
    std::array<int, 3> N{};
    for (int m = 0; m < 3; ++m)
        N[static_cast<std::size_t>(m)] = Spin_Density_Grid_Size(cell.lengths[m], step, hmax[static_cast<std::size_t>(m)]);
    const std::size_t total = static_cast<std::size_t>(N[0]) * N[1] * N[2];

    std::vector<float> rho;
    try {
        rho.assign(total, 0.0f);
    } catch (const std::bad_alloc&) {
        Write_Message(" => Error Allocating memory for RHO array");
        return false;
    }
    bool coefficients = true;
    std::vector<std::complex<float>> crho;
    try {
        crho.assign(total, {0.0f, 0.0f});
    } catch (const std::bad_alloc&) {
        Write_Message(" => Error Allocating memory for Re[RHO]");
        coefficients = false;
    }
    if (coefficients) {
        const float V = cell.volume;
        // The C++ remainder keeps the sign of h, so n is added to bring negative indices into 0 ..
        // n - 1: h = -3 with n = 64 goes to 61.
        auto mod = [](int h, int n) { return ((h % n) + n) % n; };
        for (int k = 0; k < nr; ++k) {
            const auto& r = refl[static_cast<std::size_t>(k)];
            const std::complex<float> F(r.F_Real / V, r.F_Imag / V);
            for (int o = 0; o < ph.Space_Group.Multip && o < static_cast<int>(ph.Space_Group.SymOp.size()); ++o) {
                const auto& op = ph.Space_Group.SymOp[static_cast<std::size_t>(o)];
                std::array<int, 3> hp{};
                // The index row is multiplied by the rotation from the left, h R, not R h; the
                // phase below uses the original h with the translation of the same operator.
                for (int c = 0; c < 3; ++c)
                    for (int i = 0; i < 3; ++i) hp[static_cast<std::size_t>(c)] += r.Hkl[i] * op.Rot[i][c];
                const float phase = -6.2831853f * (op.Tr[0] * r.Hkl[0] + op.Tr[1] * r.Hkl[1] + op.Tr[2] * r.Hkl[2]);
                std::complex<float> Fp = F * std::polar(1.0f, phase);
                // Only one member of each pair (h, -h): the canonical half.
                if (hp[2] < 0 || (hp[2] == 0 && hp[0] < 0) || (hp[2] == 0 && hp[0] == 0 && hp[1] < 0)) {
                    // Reversing the indices requires the conjugate factor, as for the transform of
                    // a real density.
                    for (int& v : hp) v = -v;
                    Fp = std::conj(Fp);
                }
                const std::size_t ix = static_cast<std::size_t>(mod(hp[0], N[0])) +
                                       static_cast<std::size_t>(N[0]) *
                                           (static_cast<std::size_t>(mod(hp[1], N[1])) +
                                            static_cast<std::size_t>(N[1]) * static_cast<std::size_t>(mod(hp[2], N[2])));
                // Assigned, not added: operators that lead to the same indices would otherwise
                // count the reflection several times.
                crho[ix] = Fp;
            }
        }
        int err = 0;
        odx::Fast_Fourier_Transform_3D(crho, N[0], N[1], N[2], -1, err);
        const float scale = static_cast<float>(total);
        for (std::size_t i = 0; i < total; ++i) rho[i] = scale * crho[i].real();
    }
    out.N1 = N[0];
    out.N2 = N[1];
    out.N3 = N[2];
    out.Rho = std::move(rho);
    out.Coefficients = coefficients;
    return true;
}

// A failure in Compute_Spin_Density leaves before the grid file is written.
bool Write_Spin_Density_Map(int n, int p, int offset, int nat, const Spin_Density_SF_Function& sf) {
    Spin_Density_Grid g;
    if (!Compute_Spin_Density(n, p, offset, nat, sf, g)) return false;
    const odx::Grid3_View<float> view{g.Rho, g.N1, g.N2, g.N3};
    odx::Write_Binary_Grid(view, Phase_Records[p - 1].Cell, "Spin Density Generated by Korvane",
                           ftext::trimmed(CODFIL[0]) + "_dens", "P");
    return g.Coefficients;
}

}  // namespace korvane
