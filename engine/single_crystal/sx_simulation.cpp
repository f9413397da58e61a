#include "single_crystal/sx_simulation.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>

#include "cycles/cycle_state.h"
#include "data/integrated_intensity_file.h"
#include "data/reflection_lists.h"
#include "runtime/channels.h"
#include "runtime/format.h"
#include "single_crystal/extinction_correction.h"
#include "single_crystal/search_path_structure_factors.h"
#include "single_crystal/sx_intensities.h"
#include "state/atom_records.h"
#include "state/dimensions.h"
#include "state/parameter_numbers.h"
#include "state/pattern_point_arrays.h"
#include "state/pattern_records.h"
#include "state/phase_records.h"
#include "state/reflection_list_arrays.h"
#include "state/refinement_arrays.h"
#include "state/run_log.h"
#include "state/run_warnings.h"
#include "structure_factors/conical_kernel.h"
#include "structure_factors/magnetic_kernel.h"
#include "structure_factors/nuclear_kernel.h"
#include "structure_factors/oriented_objects.h"
#include "structure_factors/species_table.h"
#include "text/fixed_text.h"

namespace korvane {

namespace {

constexpr int int_unit = 15;

int nphase() { return std::clamp(Run_Flags.Nph, 0, Max_Phases); }  // Nph past Max_Phases would read past Phase_Records

float slot_value(int k, int n, int slot) {
    return Phase_Pattern_Parameters[static_cast<std::size_t>(k - 1)][static_cast<std::size_t>(n - 1)]
        .Value[static_cast<std::size_t>(slot - 1)];
}
int slot_number(int k, int n, int slot) {
    return Phase_Pattern_Numbers[static_cast<std::size_t>(k - 1)][static_cast<std::size_t>(n - 1)]
        [static_cast<std::size_t>(slot - 1)];
}

float s2_of(const std::array<float, 6>& m, const odx::Vec3& h) {
    return (m[0] * h[0] * h[0] + m[1] * h[1] * h[1] + m[2] * h[2] * h[2] + m[3] * h[1] * h[2] + m[4] * h[0] * h[2] +
            m[5] * h[0] * h[1]) /
           4.0f;
}

struct Row_Vector {
    std::array<int, 3> hkl{};
    odx::Vec3 h{};
};
Row_Vector row_vector(const Phase_Record& ph, int t, int p) {
    const Unpacked_Reflection_Code c = Unpack_Reflection_Code(IREFS(t, p));
    Row_Vector v;
    v.hkl = {c.h, c.k, c.l};
    v.h = {static_cast<float>(c.h), static_cast<float>(c.k), static_cast<float>(c.l)};
    const int ivk = IHKL(t, p);
    if (ivk >= 1 && ivk <= static_cast<int>(ph.Propagation_Vectors.size()))
        for (int i = 0; i < 3; ++i) v.h[i] += ph.Propagation_Vectors[static_cast<std::size_t>(ivk - 1)].Value[i];
    return v;
}

std::array<float, 6> metric_of(int k, int n) {
    std::array<float, 6> m{};
    for (int i = 0; i < 6; ++i) m[static_cast<std::size_t>(i)] = slot_value(k, n, 6 + i);
    return m;
}

bool observed_phase(const Phase_Record& ph, int n) {
    return std::abs(ph.Pattern[static_cast<std::size_t>(n - 1)].Irf) == 4 || Run_Flags.Cry == 4;
}

float phase_lambda(int k, int n) {
    const float l = Intensity_Summaries[static_cast<std::size_t>(k - 1)][static_cast<std::size_t>(n - 1)].Lambda;
    return l > 0.0f ? l : SX_Wavelength(k, n);
}

}  // namespace

namespace {

// Phases whose structure factors the atom-reflection table serves: nuclear and symmetry-
// mode phases of point atoms, and the magnetic kinds whose kernels read its form factors
// or compute them in place. Flipping ratios and atoms with scattering objects or SASH
// form factors go through the hub, which gives the same values without derivatives in a
// simulation run; rigid bodies through their kernel without derivatives.
// Three kinds have no table kernel that gives their intensities, and also go through the
// hub: modulated phases (left uncalculated, every reflection would be simulated as zero),
// and magnetic-space-group phases (type 10 with symmetry code 2, and type -6): their
// moments are turned by the operators of the magnetic group, so the plain magnetic kernel,
// which has no moment matrices for them, and the nuclear-only precomputed sum would drop
// the magnetic part of every reflection.
bool point_atoms(const Phase_Record& ph, int pattern, int first_atom) {
    for (int j = 1; j <= ph.Nat; ++j) {
        const int s = Atom_Species_Index[static_cast<std::size_t>(pattern - 1)][static_cast<std::size_t>(first_atom + j - 1)][0];
        if (s < 0) return false;
    }
    return true;
}

bool table_path(const Phase_Record& ph, int pattern, int phase, int first_atom) {
    const int a = std::abs(ph.Jbt);
    if (ph.Jbt == 0 || ph.Jbt == 6) return point_atoms(ph, pattern, first_atom);
    if (a == 1 || a == 5) return true;
    if (a == 10) {
        if (ph.Isy == 2 || ph.Magnetic_Group_Block || SX_Flipping_Ratios(pattern, phase)) return false;
        return point_atoms(ph, pattern, first_atom);
    }
    return false;
}

void store_bk(int pattern, int row, float m) {
    if (!BK.allocated) return;  // BK never allocated would be written through no storage
    const int i = MaxPOINT - MaxREFLX + row - 1;
    if (i >= 0 && i < BK.n1 && pattern - 1 < BK.n2) BK(i, pattern - 1) = m;
}

// F^2 of one row through the table: the kernels without derivatives; the translations
// of magnetic domains reach every magnetic kernel.
float table_intensity(int n, int last, int r, int k, const Phase_Record& ph, int first_atom, const Row_Vector& v,
                      float s2) {
    const int nsym = ph.Nsym, nat = ph.Nat, cen = ph.Cen;
    const odx::Vec3& h = v.h;
    const auto options = [](const Magnetic_Domain& d, bool chiral) {
        Magnetic_SF_Options o;
        o.Chirality = chiral;
        o.Rotation = d.T;
        o.Translation = d.Shift;
        o.Mode = d.Mode;
        return o;
    };
    const SX_Magnetic_Kernel direct = [&](const Magnetic_Domain& d, bool chiral, float& x) {
        Magnetic_SF(n, last, r, k, nsym, nat, first_atom, cen, h, s2, x, options(d, chiral));
    };
    const SX_Magnetic_Kernel basis = [&](const Magnetic_Domain& d, bool chiral, float& x) {
        Magnetic_SF_Basis(n, last, r, k, nsym, nat, first_atom, cen, h, s2, x, options(d, chiral));
    };
    const SX_Magnetic_Kernel helical = [&](const Magnetic_Domain& d, bool chiral, float& x) {
        Magnetic_SF_Hel_Deriv(n, r, k, nsym, nat, first_atom, cen, h, s2, x, chiral, -1, d, false);
    };
    const auto magnetic = [&](bool helices) {
        const SX_Magnetic_Kernel& K = helices && ph.Hel == 2 ? helical : ph.Isy == -2 ? basis : direct;
        return SX_Magnetic_Domain_Sum(K, n, k, h, true, false);
    };
    const int ivk = IHKL.allocated ? IHKL(r - 1, n - 1) : 0;  // IHKL never allocated would be read through no storage
    float f2 = 0.0f;
    switch (std::abs(ph.Jbt)) {
        case 0:
            Nuclear_SF(n, last, r, k, nsym, nat, first_atom, cen, h, s2, f2);
            break;
        case 6:
            SF_From_Precomputed_Terms(n, last, r, k, nsym, nat, first_atom, cen, h, s2, f2);
            break;
        case 5:
            Magnetic_SF_Conical_Deriv(n, r, k, nsym, nat, first_atom, cen, v.hkl, h, s2, f2);
            store_bk(n, r, f2);
            break;
        case 1:
            f2 = magnetic(true);
            store_bk(n, r, f2);
            break;
        case 10:
            if (ivk != 0) {
                f2 = magnetic(true);
                store_bk(n, r, f2);
                break;
            }
            Nuclear_SF(n, last, r, k, nsym, nat, first_atom, cen, h, s2, f2);
            if (NMagAt(k) >= 1 && ph.Nvk == 0) {
                const float m = magnetic(false);
                store_bk(n, r, m);
                f2 += m;
            }
            break;
        default:
            break;
    }
    return f2;
}

}  // namespace

// The kernels' caches (moments, helix frames, mode positions, oriented shapes) are built
// again from the current parameters, as in a refinement cycle.
void reset_kernel_caches() {
    Magnetic_Setup_Done.fill(0);
    Mode_Positions_Done.fill(0);
    Object_Form_Cycle = ICYCLE;
}

void Simulate_SX_Intensities(int n) {
    reset_kernel_caches();
    const int p = n - 1;
    int first_atom = 0;
    for (int k = 1; k <= nphase(); first_atom += Phase_Records[static_cast<std::size_t>(k - 1)].Nat, ++k) {
        const Phase_Record& ph = Phase_Records[static_cast<std::size_t>(k - 1)];
        if (!observed_phase(ph, n)) continue;
        const SX_Rows rows = SX_Phase_Rows(n, k);
        if (rows.last < rows.first) continue;
        const std::array<float, 6> metric = metric_of(k, n);
        float lambda = phase_lambda(k, n);
        const bool flipping = SX_Flipping_Ratios(n, k);
        // The scattering and magnetic form factors of every atom at every row, once.
        if (!Precompute_Atom_Reflection_Terms(n, k, first_atom, rows.last, rows.first, metric)) return;
        const bool table = table_path(ph, n, k, first_atom);
        for (int r = rows.last; r >= rows.first; --r) {
            const int t = r - 1;
            const Row_Vector v = row_vector(ph, t, p);
            const float s2 = s2_of(metric, v.h);
            float f2 = 0.0f;
            if (table) f2 = table_intensity(n, rows.last, r, k, ph, first_atom, v, s2);
            else if (ph.Jbt == 4 && Rigid_Body_SX_Search_Kernel != nullptr)
                Rigid_Body_SX_Search_Kernel(n, r, k, ph.Nsym, ph.Nat, first_atom, ph.Cen, v.h, s2, f2);
            else {
                SX_Phase_Intensity(n, r, k, ph.Nsym, ph.Nat, first_atom, ph.Cen, v.hkl, v.h, s2, f2);
                // The hub adds the nuclear part of a type-10 fundamental only for a row that is
                // refined or carries a half-wavelength companion; a simulation calculates
                // every row.
                const int icod = ICOD.allocated ? ICOD(t, p) : 0;
                const int iww = IWW.allocated && t < IWW.n1 ? IWW(t, p) : 0;  // a row past IWW, or none allocated, would read past it
                const int ivk = IHKL.allocated ? IHKL(t, p) : 0;  // IHKL never allocated would be read through no storage
                if (std::abs(ph.Jbt) == 10 && !flipping && ph.Isy != 2 && ivk == 0 && icod < 1 && iww < 1) {
                    float nu = 0.0f;
                    Nuclear_SF_Deriv(n, r, k, ph.Nsym, ph.Nat, first_atom, ph.Cen, v.h, s2, nu);
                    f2 += nu;
                }
            }
            FF(t, p) = f2;
            if (flipping) {
                CORR(t, p) = 1.0f;
            } else {
                if (ph.Pattern[static_cast<std::size_t>(p)].Jtyp == -1) lambda = REFS(t, 4, p);
                Extinction_Correction(n, r, k, v.h, s2, lambda);
            }
        }
    }
    if (Ext_Warning_Flag) Write_Message(Ext_Warning_Buffer);
}

void Simulate_Flipping_Ratios(int n, std::array<float, NPHT>& ratios) {
    reset_kernel_caches();
    const int p = n - 1;
    const int total = SX_Total_Reflections(n);
    int first_atom = 0;
    for (int k = 1; k <= nphase(); first_atom += Phase_Records[static_cast<std::size_t>(k - 1)].Nat, ++k) {
        const Phase_Record& ph = Phase_Records[static_cast<std::size_t>(k - 1)];
        const Phase_Pattern_Record& pp = ph.Pattern[static_cast<std::size_t>(p)];
        if (!observed_phase(ph, n)) continue;
        const SX_Rows rows = SX_Phase_Rows(n, k);
        const std::array<float, 6> metric = metric_of(k, n);
        const bool half = slot_number(k, n, Slot_Lambda_Half) != 0 || slot_value(k, n, Slot_Lambda_Half) > 1.0e-4f;
        const bool flipping = SX_Flipping_Ratios(n, k);
        float lambda = phase_lambda(k, n);
        double sum_obs = 0.0, sum_calc = 0.0;
        float icalc = 0.0f;
        int companions = 0;
        for (int r = rows.last; r >= rows.first; --r) {
            const int t = r - 1;
            const Row_Vector v = row_vector(ph, t, p);
            const float s2 = s2_of(metric, v.h);
            const int icod = std::abs(ICOD(t, p));
            const int iww = IWW.allocated && t < IWW.n1 ? IWW(t, p) : 0;  // a row past IWW, or none allocated, would read past it
            float D = 0.0f;
            if (icod == 0 && !half) {
                FF(t, p) = 0.0f;
                CORR(t, p) = 1.0f;
            } else {
                if (icod != 0) {
                    float out = 0.0f;
                    SX_Phase_Intensity(n, r, k, ph.Nsym, ph.Nat, first_atom, ph.Cen, v.hkl, v.h, s2, out);
                    FF(t, p) = out;
                    if (flipping) {
                        CORR(t, p) = 1.0f;
                        D = 1.0f;
                        if (Run_Flags.Cry == 4) FOBS(t, p) = out;
                    } else {
                        D = slot_value(k, n, ScaleSlot[static_cast<std::size_t>(std::min(icod, 24))]);  // a code past 24 would read past ScaleSlot
                        if (pp.Jtyp == -1) lambda = REFS(t, 4, p);
                        Extinction_Correction(n, r, k, v.h, s2, lambda);
                    }
                } else {
                    FF(t, p) = 0.0f;
                    CORR(t, p) = 1.0f;
                    D = slot_value(k, n, ScaleSlot[static_cast<std::size_t>(std::clamp(std::abs(iww), 0, 24))]);  // a weight code past 24 would read past ScaleSlot
                }
                if (half && iww != 0) {
                    // The companion is stored for the listings; its term is not summed.
                    ++companions;
                    const int r2 = MaxREFLX - total - companions;
                    if (r2 >= 1) {
                        const odx::Vec3 h2{2.0f * v.h[0], 2.0f * v.h[1], 2.0f * v.h[2]};
                        const std::array<int, 3> hkl2{2 * v.hkl[0], 2 * v.hkl[1], 2 * v.hkl[2]};
                        const float s22 = s2_of(metric, h2);
                        float out = 0.0f;
                        SX_Phase_Intensity(n, r, k, ph.Nsym, ph.Nat, first_atom, ph.Cen, hkl2, h2, s22, out);
                        FF(r2 - 1, p) = out;
                        Extinction_Correction(n, r2, k, h2, s22, lambda / 2.0f);
                    }
                }
            }
            icalc += D * FF(t, p) * CORR(t, p);
            const float iobs = FOBS(t, p);
            if (iobs >= pp.RMub * SIGM(t, p)) {
                sum_obs += iobs;
                sum_calc += icalc;
                icalc = 0.0f;
            } else if (iobs >= 0.0f) {
                icalc = 0.0f;
            }
        }
        ratios[static_cast<std::size_t>(k - 1)] = sum_calc > 0.0 ? static_cast<float>(sum_obs / sum_calc) : 0.0f;
    }
    if (Ext_Warning_Flag) Write_Message(Ext_Warning_Buffer);
}

void Write_Calculated_Intensity_File(int phase, int pattern) {
    const int p = pattern - 1;
    const Phase_Record& ph = Phase_Records[static_cast<std::size_t>(phase - 1)];
    if (rt::is_open(int_unit)) rt::close(int_unit);
    const std::string int_name = std::string(odx::ftext::trim_right(Control_File_Code)) + ".int";
    if (!rt::open_write(int_unit, int_name, rt::Replace::at_close).ok()) return;
    const bool vectors = ph.Nvk != 0;
    const float lambda = phase_lambda(phase, pattern);
    rt::write(int_unit, "(a)", odx::ftext::trim_right(Run_Flags.Title));
    rt::write(int_unit, "(a)", vectors ? "(4i4,2f13.4,i3,4f8.4)" : "(3i4,2f13.4,i3,4f8.4)");
    const Phase_Pattern_Record& pp = ph.Pattern[static_cast<std::size_t>(p)];
    if (ph.UB_Given) {
        rt::write(int_unit, "(a)", "!  Lambda  Itypdata  iPow  polarp  polarm  UB_mat ");
        rt::write(int_unit, "(f8.4,2i8,2f10.5,i5)", lambda, pp.itypd, pp.ipow, Run_Flags.Polarp,
                  Run_Flags.Polarm, 1);
        for (const auto& row : ph.UB_Matrix) rt::write(int_unit, "(3f9.4)", row[0], row[1], row[2]);
    } else {
        rt::write(int_unit, "(a)", "!  Lambda  Itypdata  iPow ");
        rt::write(int_unit, "(f8.4,2i8)", lambda, pp.itypd, pp.ipow);
    }
    const int count = NREFL[static_cast<std::size_t>(phase - 1)][static_cast<std::size_t>(p)];
    if (vectors) {
        rt::write(int_unit, "(i5)", ph.Nvk);
        for (int i = 1; i <= ph.Nvk && i <= static_cast<int>(ph.Propagation_Vectors.size()); ++i)
            rt::write(int_unit, "(i5,3f10.5)", i, ph.Propagation_Vectors[static_cast<std::size_t>(i - 1)].Value);
        rt::write(int_unit, "(a)", "!  h   k   l nvk      Gcalc   pseudo-sig  Cod Extinction(y) q(=sin^2(gam)");
    } else {
        rt::write(int_unit, "(a)", "!  h   k   l      Gcalc   pseudo-sig  Cod Extinction(y) q(=sin^2(gam)");
    }
    for (int j = MaxREFLX; j > MaxREFLX - count && j >= 1; --j) {
        const int t = j - 1;
        const Unpacked_Reflection_Code c = Unpack_Reflection_Code(IREFS(t, p));
        if (vectors) {
            const Row_Vector v = row_vector(ph, t, p);
            rt::write(int_unit, "(4i4,2f13.4,i3,2f14.4,4x,3f9.4)", c.h, c.k, c.l, IHKL(t, p), FOBS(t, p), 0.1f, 1,
                      CORR(t, p), GAM(t, p), v.h[0], v.h[1], v.h[2]);
        } else if (GAM(t, p) > 0.0f && GAM(t, p) < 1.0f) {
            rt::write(int_unit, "(3i4,2f13.4,i3,2f8.4)", c.h, c.k, c.l, FOBS(t, p), 0.1f, 1, CORR(t, p), GAM(t, p));
        }
    }
}

}  // namespace korvane
