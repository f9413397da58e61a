#include "densmap/densmap_synthesis.h"

#include <cmath>
#include <array>
#include <complex>
#include <new>
#include <string>
#include <string_view>
#include <vector>

#include "densmap/synthesis_run.h"
#include "maps/density_grid.h"
#include "math/degree_trigonometry.h"
#include "messages/messages.h"
#include "reflections/fourier_transforms.h"
#include "runtime/channels.h"

namespace densmap {

int Wrap_Index(int a, int n) {
    if (a >= 0) return a % n;
    return n + ((a + 1) % n) - 1;
}

void Compute_Synthesis_Coefficients() {
    Synthesis_Run& r = Run;
    for (int n = 0; n < r.Reflection_Count; ++n) {
        Synthesis_Reflection& f = r.Reflections[static_cast<std::size_t>(n)];
        const float c = odx::Cos_Deg_sp(f.Phase);
        const float s = odx::Sin_Deg_sp(f.Phase);
        switch (r.Synthesis_Kind) {
            case 1: f.Coef_Re = f.Fobs * c; f.Coef_Im = f.Fobs * s; break;
            case 2: f.Coef_Re = f.Fcal * c; f.Coef_Im = f.Fcal * s; break;
            case 3: f.Coef_Re = (f.Fobs - f.Fcal) * c; f.Coef_Im = (f.Fobs - f.Fcal) * s; break;
            case 4: f.Coef_Re = f.Fobs * f.Fobs; f.Coef_Im = 0.0f; break;
            case 5: f.Coef_Re = f.Fcal * f.Fcal; f.Coef_Im = 0.0f; break;
            default: f.Coef_Re = f.A; f.Coef_Im = f.B; break;
        }
    }
}

namespace {

// Of H and -H only the one with l > 0, or l = 0 and h > 0, or l = h = 0 and k >= 0
// is placed: the real part of the transform stands for the pair.
bool in_stored_half(int h, int k, int l) { return l > 0 || (l == 0 && (h > 0 || (h == 0 && k >= 0))); }

// A synthesis that cannot go on: the message in the listing; the run fails.
void fail(std::string_view message) {
    odx::Show_Error(message, Listing_Unit);
    Run.Run_Failed = true;
}

}  // namespace

void Synthesize_Map_FFT() {
    Synthesis_Run& r = Run;
    r.Run_Failed = false;
    r.Reflections_Used = 0;
    r.Map_Limits = {0.0f, 1.0f, 0.0f, 1.0f, 0.0f, 1.0f};
    const int nx = r.Grid[0];
    const int ny = r.Grid[1];
    const int nz = r.Grid[2];
    r.Map_Steps = {1.0f / static_cast<float>(nx), 1.0f / static_cast<float>(ny), 1.0f / static_cast<float>(nz)};
    Compute_Synthesis_Coefficients();

    // Only grids of powers of two from 8 to 2^20 points along each axis transform;
    // refuse another grid before its arrays are allocated.
    for (int n : r.Grid) {
        if (n < 8 || n > (1 << 20) || (n & (n - 1)) != 0) {
            fail("Grid dimensions must be powers of two from 8 to 1048576");
            return;
        }
    }

    r.Rho = odx::Density_Grid{};
    r.Rho_Allocated = false;
    try {
        r.Rho = odx::Density_Grid(nx, ny, nz, 0.0f);
        r.Rho_Allocated = true;
    } catch (const std::bad_alloc&) {
        fail("Allocating memory for RHO array");
        return;
    }
    std::vector<std::complex<float>> work;
    try {
        work.assign(r.Rho.Rho.size(), std::complex<float>(0.0f, 0.0f));
    } catch (const std::bad_alloc&) {
        fail("Allocating memory for Re[RHO]");
        return;
    }
    auto at = [&](int p, int q, int s) -> std::complex<float>& {
        return work[static_cast<std::size_t>(Wrap_Index(p, nx)) +
                    static_cast<std::size_t>(nx) * (static_cast<std::size_t>(Wrap_Index(q, ny)) +
                                                    static_cast<std::size_t>(ny) * static_cast<std::size_t>(Wrap_Index(s, nz)))];
    };

    const float volume = r.Cell.volume;
    constexpr double two_pi = 6.283185307179586;
    // |F(hR)|^2 = |F(h)|^2 for every operator: the Patterson coefficients take no translation
    // phase, and with their Friedel mates the map has the Laue symmetry of the group.
    const bool patterson = r.Synthesis_Kind == 4 || r.Synthesis_Kind == 5;
    for (int n = 0; n < r.Reflection_Count; ++n) {
        const Synthesis_Reflection& f = r.Reflections[static_cast<std::size_t>(n)];
        if (f.S < r.S_Min || f.S > r.S_Max || f.Fobs < r.Sigma_Cut * f.Sigma) continue;
        ++r.Reflections_Used;
        const std::complex<float> c(f.Coef_Re / volume, f.Coef_Im / volume);
        const int h[3] = {f.h, f.k, f.l};
        for (int op = 0; op < r.Space_Group.Multip; ++op) {
            const auto& so = r.Space_Group.SymOp[static_cast<std::size_t>(op)];
            int hp[3];
            for (int j = 0; j < 3; ++j) hp[j] = h[0] * so.Rot[0][j] + h[1] * so.Rot[1][j] + h[2] * so.Rot[2][j];
            const float theta = patterson ? 0.0f
                                          : static_cast<float>(-two_pi * (static_cast<double>(h[0]) * so.Tr[0] +
                                                                          static_cast<double>(h[1]) * so.Tr[1] +
                                                                          static_cast<double>(h[2]) * so.Tr[2]));
            const std::complex<float> cp = c * std::complex<float>(std::cos(theta), std::sin(theta));
            if (in_stored_half(hp[0], hp[1], hp[2])) at(hp[0], hp[1], hp[2]) = cp;
            else at(-hp[0], -hp[1], -hp[2]) = std::conj(cp);
        }
    }

    // Each stored coefficient stands for itself and its Friedel mate: their sum is twice
    // the real part, so the map is (1/V) sum over the whole sphere, in e/A^3. F(000) has
    // no mate.
    for (std::size_t p = 1; p < work.size(); ++p) work[p] *= 2.0f;

    int error = 0;
    odx::Fast_Fourier_Transform_3D(work, nx, ny, nz, -1, error);
    if (error != 0) {
        odx::Show_Error("Grid dimensions must be powers of two from 8 to 1048576", Listing_Unit);
        r.Run_Failed = true;
        return;
    }
    const float npoints = static_cast<float>(work.size());
    const float f000 = r.F000 / volume;
    for (std::size_t p = 0; p < work.size(); ++p) r.Rho.Rho[p] = (npoints * work[p].real() + f000) * r.Scale;
    std::vector<std::complex<float>>().swap(work);

    auto& st = r.Map_Statistics;
    odx::Density_Map_Statistics(r.Rho, st[0], st[1], st[2], st[3]);
}

}  // namespace densmap
