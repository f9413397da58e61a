#include "single_crystal/laue_reflection_lists.h"

#include <algorithm>
#include <cstdlib>
#include <string>

#include "data/reflection_lists.h"
#include "math/vector_utilities.h"
#include "reflections/reflection_generation.h"
#include "reflections/reflection_records.h"
#include "runtime/channels.h"
#include "runtime/format.h"
#include "single_crystal/sx_intensities.h"
#include "state/dimensions.h"
#include "state/pattern_point_arrays.h"
#include "state/pattern_records.h"
#include "state/reflection_list_arrays.h"
#include "state/run_flags.h"
#include "text/findfmt.h"

namespace korvane {

namespace {

int nphase() { return std::clamp(Run_Flags.Nph, 0, Max_Phases); }  // Nph past Max_Phases would read past Phase_Records
int npatt() { return std::clamp(Run_Flags.NPATT, 0, Max_Patterns); }  // NPATT past Max_Patterns would read past Pattern_Records

// The control file of a single pattern without an NPATT line sets the flag of every phase.
bool present(int k, int n) {
    return Phase_Records[static_cast<std::size_t>(k - 1)].Pattern[static_cast<std::size_t>(n - 1)].Contribution != 0;
}

}  // namespace

void Wavelength_Histogram() {
    Laue_Generated_Reflections_Record& g = Laue_Generated_Reflections;
    float vmax = 0.0f;
    int mmin = 1 << 30;
    for (int k = 1; k <= nphase(); ++k) {
        const Phase_Record& ph = Phase_Records[static_cast<std::size_t>(k - 1)];
        vmax = std::max(vmax, ph.Cell.volume);
        mmin = std::min(mmin, std::max(ph.Space_Group.Multip, 1));
    }
    float smax = 0.0f, smin = 50.0f;
    std::array<bool, NPHT> laue{};
    int count = 0;
    for (int k = 1; k <= nphase(); ++k)
        for (int n = 1; n <= npatt(); ++n) {
            const Pattern_Record& p = Pattern_Records[static_cast<std::size_t>(n - 1)];
            if (!present(k, n) || p.Uni != 10) continue;
            if (!laue[static_cast<std::size_t>(k - 1)]) ++count;
            laue[static_cast<std::size_t>(k - 1)] = true;
            smax = std::max(smax, p.Thmax);
            smin = std::min(smin, p.Thmin);
        }
    g.N_Laue_Phases = count;
    // The estimate counts general reflections: a small cell of high symmetry has mostly
    // special ones, so a phase's work list grows until it is no longer full.
    const int nmax = std::max(0, odx::Estimate_Reflection_Count(smax, vmax, smin, mmin));
    std::vector<odx::Reflection_Type> work;
    if (!g.Allocated) {
        g.Laue_Ref_hkl.assign(static_cast<std::size_t>(count), std::vector<odx::Vec3i>(static_cast<std::size_t>(nmax)));
        g.Laue_Ref_stl.assign(static_cast<std::size_t>(count), std::vector<float>(static_cast<std::size_t>(nmax), 0.0f));
        g.Laue_Ref_used.assign(static_cast<std::size_t>(count), std::vector<char>(static_cast<std::size_t>(nmax), 0));
        g.Laue_Ref_kvec.assign(static_cast<std::size_t>(count), std::vector<int>(static_cast<std::size_t>(nmax), 0));
    }
    int c = 0, largest = 0;
    for (int k = 1; k <= nphase(); ++k) {
        if (!laue[static_cast<std::size_t>(k - 1)]) continue;
        const Phase_Record& ph = Phase_Records[static_cast<std::size_t>(k - 1)];
        int n = 0;
        if (smax > 0.0f)
            for (std::size_t room = static_cast<std::size_t>(std::max(nmax, 16));; room *= 2) {
                work.assign(room, odx::Reflection_Type{});
                odx::Unique_Reflections(ph.Cell, ph.Space_Group, true, smin, smax, "s", n, work);
                if (static_cast<std::size_t>(n) < room || room >= (std::size_t{1} << 24)) break;
            }
        const std::size_t column = static_cast<std::size_t>(c);
        if (column < g.Laue_Ref_hkl.size()) {
            const std::size_t need = static_cast<std::size_t>(n);
            if (g.Laue_Ref_hkl[column].size() < need) {
                g.Laue_Ref_hkl[column].resize(need);
                g.Laue_Ref_stl[column].resize(need, 0.0f);
                g.Laue_Ref_used[column].resize(need, 0);
                g.Laue_Ref_kvec[column].resize(need, 0);
            }
            for (int j = 0; j < n; ++j) {
                g.Laue_Ref_hkl[column][static_cast<std::size_t>(j)] = work[static_cast<std::size_t>(j)].Hkl;
                g.Laue_Ref_stl[column][static_cast<std::size_t>(j)] = work[static_cast<std::size_t>(j)].S;
            }
        } else {
            n = 0;  // kept with the sizes of the first run
        }
        g.NLaueRef[static_cast<std::size_t>(k - 1)] = n;
        largest = std::max(largest, n);
        ++c;
    }
    if (!g.Allocated)
        g.Laue_Ref_F2.assign(static_cast<std::size_t>(count), std::vector<float>(static_cast<std::size_t>(largest), 0.0f));
    g.Allocated = true;
    for (int n = 1; n <= npatt(); ++n) Assign_Laue_Observations(n);
}

void Assign_Laue_Observations(int pattern) {
    const int p = pattern - 1;
    const Pattern_Record& pat = Pattern_Records[static_cast<std::size_t>(p)];
    Laue_Generated_Reflections_Record& g = Laue_Generated_Reflections;
    Laue_Observation_Factors_Record& f = Laue_Observation_Factors;
    std::array<float, 100> grid{};
    std::array<int, 100> counts{};
    const float delta = (pat.Lambda_max - pat.Lambda_min) / 99.0f;
    for (int i = 0; i < 100; ++i) grid[static_cast<std::size_t>(i)] = pat.Lambda_min + static_cast<float>(i) * delta;
    f.N_Laue_Obs = NREFL[0][static_cast<std::size_t>(p)];
    if (!f.Allocated) {
        const std::size_t m = static_cast<std::size_t>(std::max(f.N_Laue_Obs, 0));
        f.Laue_Lambda.assign(m, 0.0f);
        f.Laue_Flux.assign(m, 1.0f);
        f.Laue_Abs.assign(m, 1.0f);
        f.Laue_Eff.assign(m, 1.0f);
        f.Laue_Ext.assign(m, 1.0f);
        f.Laue_HKL.assign(m, odx::Vec3i{});
        f.Allocated = true;
    }
    std::fill(f.Laue_Flux.begin(), f.Laue_Flux.end(), 1.0f);
    std::fill(f.Laue_Eff.begin(), f.Laue_Eff.end(), 1.0f);
    std::fill(f.Laue_Ext.begin(), f.Laue_Ext.end(), 1.0f);
    std::fill(f.Laue_Abs.begin(), f.Laue_Abs.end(), 1.0f);
    std::fill(f.Laue_HKL.begin(), f.Laue_HKL.end(), odx::Vec3i{});
    int c = 0;
    for (int k = 1; k <= nphase(); ++k) {
        const Phase_Record& ph = Phase_Records[static_cast<std::size_t>(k - 1)];
        const int nlaue = g.NLaueRef[static_cast<std::size_t>(k - 1)];
        const bool observed = std::abs(ph.Pattern[static_cast<std::size_t>(p)].Irf) == 4 || Run_Flags.Cry == 4;
        if (!observed || nlaue <= 0) continue;
        const std::size_t column = static_cast<std::size_t>(c++);
        if (column >= g.Laue_Ref_stl.size()) break;  // a column past Laue_Ref_stl would read past it
        const std::span<const float> stl(g.Laue_Ref_stl[column].data(), static_cast<std::size_t>(nlaue));
        int unassigned = 0, assigned = 0;
        const SX_Rows rows = SX_Phase_Rows(pattern, k);
        for (int r = rows.last; r >= rows.first && r >= 1; --r) {
            const int t = r - 1;
            if (IHKL(t, p) != 0) continue;
            // Only a multiphase file writes the phase code; elsewhere it keeps the 1 of the run
            // reset (or the code of another pattern's rows). Testing it there would leave every
            // row of a pattern read by a phase other than 1 unassigned, and the Laue calculation
            // would skip the whole pattern; the rows of the phase's block are its own.
            const int owner = pat.Multiphase && Code_ph.allocated ? Code_ph(t, 0) : k;
            if (owner != k) continue;
            // Positions counted from 1: the j with g(j) < x <= g(j+1), 1 and n at the ends.
            const auto locate = [](std::span<const float> a, int n, float x) { return odx::Locate_In_Sorted(a, n, x) + 1; };
            const int b = locate(std::span<const float>(grid.data(), grid.size()), 100, REFS(t, 4, p));
            if (b >= 1 && b <= 100) ++counts[static_cast<std::size_t>(b - 1)];
            const float s = REFS(t, 3, p), d = pat.Delta_SinT_Lamb;
            const int jlo = std::max(1, locate(stl, nlaue, s - d));
            const int jhi = std::min(nlaue, locate(stl, nlaue, s + d));  // an index past nlaue would read past the sorted reflections
            const Unpacked_Reflection_Code code = Unpack_Reflection_Code(IREFS(t, p));
            int found = 0;
            for (int j = jlo; j <= jhi && found == 0; ++j)
                if (odx::Are_Equivalent_Reflections({code.h, code.k, code.l}, g.Laue_Ref_hkl[column][static_cast<std::size_t>(j - 1)],
                                                    ph.Space_Group, true))
                    found = j;
            if (KR.allocated && t < KR.n1) KR(t, p) = found;  // a row past KR, or none allocated, would write past it
            if (found != 0) {
                g.Laue_Ref_used[column][static_cast<std::size_t>(found - 1)] = 1;
                ++assigned;
            } else {
                ++unassigned;
            }
        }
        const int missing = nlaue - assigned;
        rt::write(6, "(a,i5)", " => Unasigned    reflections: ", unassigned);
        rt::write(6, "(a,i5)", " => Asigned      reflections: ", assigned);
        rt::write(6, "(a,i5)", " => Non measured reflections: ", missing);
        rt::write(6, "(a,f8.3)", " => Non measured reflections% ", 100.0f * static_cast<float>(missing) / static_cast<float>(nlaue));
    }
    const int unit = odx::Find_Free_Unit();
    if (unit > 0 && rt::open_write(unit, "exp_wavelength_histogram.dat", rt::Replace::at_close).ok()) {
        rt::write(unit, "(3f12.5,a)", pat.Lambda_min, delta, pat.Lambda_max, "  !  Histogram of observed wavelengths");
        rt::write(unit, "(10i8)", counts);
        rt::close(unit);
    }
}

}  // namespace korvane
