#include "structure_factors/flipping_ratio.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdlib>
#include <string>
#include <vector>

#include "data/extinction_absorption.h"
#include "data/integrated_intensity_file.h"
#include "reflections/reflection_records.h"
#include "state/atom_records.h"
#include "state/dimensions.h"
#include "state/parameter_numbers.h"
#include "state/pattern_point_arrays.h"
#include "state/pattern_records.h"
#include "state/phase_records.h"
#include "state/refinement_arrays.h"
#include "state/reflection_list_arrays.h"
#include "state/run_log.h"
#include "state/run_flags.h"
#include "structure_factors/nuclear_kernel.h"
#include "structure_factors/object_form_factor.h"
#include "structure_factors/orbital_form_factors.h"
#include "structure_factors/oriented_objects.h"
#include "structure_factors/radial_functions.h"
#include "structure_factors/species_table.h"
#include "structure_factors/spin_density.h"

namespace korvane {
namespace {

constexpr int Scale_Entries[6] = {1, 2, 3, 4, 5, 12};   // Sc1..Sc6 in the phase-pattern list
constexpr int Ext_First_Entry = 13;                      // Ext1..Ext6: entries 13..18

bool multipolar(const std::string& typ) {
    return typ == "DIPO" || typ == "QUAD" || typ == "HXAP" || typ == "OCTU" || typ == "DISP" || typ == "MULT";
}

float entry_value(int phase, int pattern, int e) {
    return Phase_Pattern_Parameters[static_cast<std::size_t>(phase - 1)][static_cast<std::size_t>(pattern - 1)]
        .Value[static_cast<std::size_t>(e - 1)];
}
int entry_number(int phase, int pattern, int e) {
    return Phase_Pattern_Numbers[static_cast<std::size_t>(phase - 1)][static_cast<std::size_t>(pattern - 1)]
                                [static_cast<std::size_t>(e - 1)];
}
float entry_sign(int phase, int pattern, int e) {
    return Phase_Pattern_Parameters[static_cast<std::size_t>(phase - 1)][static_cast<std::size_t>(pattern - 1)]
                       .Code[static_cast<std::size_t>(e - 1)] < 0.0f ? -1.0f : 1.0f;
}

}  // namespace

void Flipping_Ratio_Extinction(int pattern, int reflection, int phase, const odx::Vec3& h, float s2, float FNr,
                               float FNi, float FMr, float FMi, Flipping_Extinction& out) {
    out = Flipping_Extinction{};
    const Phase_Record& ph = Phase_Records[static_cast<std::size_t>(phase - 1)];
    const Intensity_File_Summary& list =
        Intensity_Summaries[static_cast<std::size_t>(phase - 1)][static_cast<std::size_t>(pattern - 1)];
    const int model = ph.Ext_Model;
    if (std::lround(std::abs(h[0]) + std::abs(h[1]) + std::abs(h[2])) == 0 || std::abs(list.Ipow) >= 2 || model < 1 ||
        model > 4)
        return;
    const int r = reflection - 1, p = pattern - 1;
    const float q = GAM.allocated ? GAM(r, p) : 0.0f;  // unallocated: reading it would go out of bounds
    const float N2 = FNr * FNr + FNi * FNi, M2 = FMr * FMr + FMi * FMi, NM = FNr * FMr + FNi * FMi;
    const std::array<float, 3> I{N2 + q * (M2 + 2.0f * NM), N2 + q * (M2 - 2.0f * NM), q * (1.0f - q) * M2};
    // dI/dFMr and dI/dFMi of each channel.
    const std::array<std::array<float, 2>, 3> dI{{{2.0f * q * (FMr + FNr), 2.0f * q * (FMi + FNi)},
                                                  {2.0f * q * (FMr - FNr), 2.0f * q * (FMi - FNi)},
                                                  {2.0f * q * (1.0f - q) * FMr, 2.0f * q * (1.0f - q) * FMi}}};
    std::array<float*, 3> y{&out.yp, &out.ym, &out.ysf};
    std::array<std::array<float, 6>*, 3> dy{&out.dyp, &out.dym, &out.dysf};
    const float lambda = list.Lambda;
    std::array<float, 6> ext{};
    for (int k = 0; k < 6; ++k) ext[static_cast<std::size_t>(k)] = entry_value(phase, pattern, Ext_First_Entry + k);
    const float sl2 = s2 * lambda * lambda;
    // Rounding can take sl2 just past 1 at back-scattering: the root of a negative is NaN.
    const float sin2t = 2.0f * std::sqrt(std::max(sl2 * (1.0f - sl2), 0.0f));
    for (std::size_t c = 0; c < 3; ++c) {
        if (model == 1) {
            const float cc = sin2t > 0.0f ? I[c] * lambda * lambda * lambda * 0.001f / sin2t : 0.0f;
            const float yy = 1.0f / std::sqrt(1.0f + ext[0] * cc);
            *y[c] = yy;
            (*dy[c])[0] = -0.5f * cc * yy * yy * yy;
            // The half-factor 2 of dI/dFM: dI/dFM = 2 q (...), and dy/dI = -Ext1 c y^3 / (2 I).
            if (std::abs(I[c]) > 0.001f)
                for (int m = 0; m < 2; ++m)
                    out.dyF[2 * c + static_cast<std::size_t>(m)] = (yy * yy * yy - yy) * dI[c][static_cast<std::size_t>(m)] / (2.0f * I[c]);
        } else if (model == 4) {
            const float theta = std::asin(std::min(lambda * std::sqrt(s2), 1.0f));  // asin(>1) is NaN
            const float s2t = std::sin(2.0f * theta);
            const float cc = s2t > 0.0f && s2 > 0.0f ? I[c] * lambda * lambda * lambda * 0.001f / s2t / (4.0f * s2) : 0.0f;
            const std::array<float, 6> m{h[0] * h[0], h[1] * h[1], h[2] * h[2], h[0] * h[1], h[0] * h[2], h[1] * h[2]};
            float x = 0.0f;
            for (int k = 0; k < 6; ++k) x += ext[static_cast<std::size_t>(k)] * m[static_cast<std::size_t>(k)];
            x *= cc;
            const float yy = 1.0f / std::sqrt(1.0f + x);
            *y[c] = yy;
            for (int k = 0; k < 6; ++k) (*dy[c])[static_cast<std::size_t>(k)] = -0.5f * cc * m[static_cast<std::size_t>(k)] * yy * yy * yy;
            if (I[c] >= 1.0e-5f)
                for (int j = 0; j < 2; ++j)
                    out.dyF[2 * c + static_cast<std::size_t>(j)] = -x * yy * yy * yy * dI[c][static_cast<std::size_t>(j)] / (2.0f * I[c]);
        } else {
            Extinction_Record g;
            // REFS unallocated: reading it would go out of bounds.
            g.R1 = REFS.allocated ? REFS(r, 0, p) : 0.0f;
            g.R2 = sin2t > 0.0f ? lambda / sin2t : 1.0f;
            g.A = REFS.allocated ? REFS(r, 1, p) : 0.0f;  // REFS never allocated would be read through no storage
            g.B = REFS.allocated ? REFS(r, 2, p) : 0.0f;  // REFS never allocated would be read through no storage
            const bool refined = entry_number(phase, pattern, Ext_First_Entry) != 0 ||
                                 entry_number(phase, pattern, Ext_First_Entry + 1) != 0;
            float d1 = 0.0f, d2 = 0.0f;
            Extinction_Factor(I[c], g, ext[0], ext[1], model - 1, *y[c], refined ? &d1 : nullptr, refined ? &d2 : nullptr);
            (*dy[c])[0] = d1;
            (*dy[c])[1] = d2;
        }
    }
}

namespace {

constexpr int NF = 46;  // form-factor slots 19..64

// An atom's sums over the operators: the magnetic amplitudes and, by form-factor slot, their
// derivatives; Fr, Fi its form factor times temperature factor and occupancy.
struct Atom_Sums {
    float Mcc = 0, Mcs = 0, Msc = 0, Mss = 0, Fr = 0, Fi = 0;
    std::array<float, NF> Cc{}, Cs{}, Dc{}, Ds{}, X1{}, X2{};
    bool used = false;
};

// What the derivatives of a flipping ratio R = I+ / I- take from its calculation.
struct Flip_Terms {
    std::complex<float> FN, FM;
    float q, Pp, Pm, R, Im, N2, M2, NM, scale;
    int scale_entry;
    bool extinction;
    float ap, bp, am, bm;
};

// dR/dFMr, dR/dFMi and dR/dy of the three channels, added to the derivatives of the
// scale, the extinction and the form-factor slots of the atoms.
void add_flipping_derivatives(int pattern, int phase, int nat, int first, const Flip_Terms& t, const Flipping_Extinction& ex,
                              const std::vector<Atom_Sums>& sums) {
    const std::complex<float> FN = t.FN, FM = t.FM;
    const float q = t.q, Pp = t.Pp, Pm = t.Pm, R = t.R, Im = t.Im, N2 = t.N2, M2 = t.M2, NM = t.NM, scale = t.scale;
    const int scale_entry = t.scale_entry;
    const bool extinction = t.extinction;
    const float ap = t.ap, bp = t.bp, am = t.am, bm = t.bm;
    const float FMr = FM.real(), FMi = FM.imag(), FNr = FN.real(), FNi = FN.imag();
    float dIp_r, dIp_i, dIm_r, dIm_i;
    std::array<float, 3> dRy{};
    if (!extinction) {
        dIp_r = 2.0f * q * (FMr + Pp * FNr);
        dIp_i = 2.0f * q * (FMi + Pp * FNi);
        dIm_r = 2.0f * q * (FMr - Pm * FNr);
        dIm_i = 2.0f * q * (FMi - Pm * FNi);
    } else {
        const float Sp = N2 + q * q * M2 + 2.0f * q * NM, Sm = N2 + q * q * M2 - 2.0f * q * NM, Sf = q * (1.0f - q) * M2;
        const float dIp_yp = (1.0f + Pp) * Sp / 2.0f, dIp_ym = (1.0f - Pp) * Sm / 2.0f;
        const float dIm_yp = (1.0f - Pm) * Sp / 2.0f, dIm_ym = (1.0f + Pm) * Sm / 2.0f;
        dRy = {(dIp_yp - R * dIm_yp) / Im, (dIp_ym - R * dIm_ym) / Im, (Sf - R * Sf) / Im};
        const float f = 2.0f * q * (1.0f - q) * ex.ysf;
        dIp_r = 2.0f * q * q * ap * FMr + 2.0f * q * bp * FNr + f * FMr + dIp_yp * ex.dyF[0] + dIp_ym * ex.dyF[2] + Sf * ex.dyF[4];
        dIp_i = 2.0f * q * q * ap * FMi + 2.0f * q * bp * FNi + f * FMi + dIp_yp * ex.dyF[1] + dIp_ym * ex.dyF[3] + Sf * ex.dyF[5];
        dIm_r = 2.0f * q * q * am * FMr + 2.0f * q * bm * FNr + f * FMr + dIm_yp * ex.dyF[0] + dIm_ym * ex.dyF[2] + Sf * ex.dyF[4];
        dIm_i = 2.0f * q * q * am * FMi + 2.0f * q * bm * FNi + f * FMi + dIm_yp * ex.dyF[1] + dIm_ym * ex.dyF[3] + Sf * ex.dyF[5];
    }
    const float dRr = (dIp_r - R * dIm_r) / Im, dRi = (dIp_i - R * dIm_i) / Im;
    const auto add = [&](int n, float sign, float d) {
        if (n >= 1 && n <= static_cast<int>(DERIV.data.size())) DERIV[static_cast<std::size_t>(n - 1)] += sign * d;
    };
    if (scale_entry != 0 && scale > 1.0e-4f)
        add(entry_number(phase, pattern, scale_entry), entry_sign(phase, pattern, scale_entry),
            FMr / scale * dRr + FMi / scale * dRi);
    if (extinction)
        for (int k = 0; k < 6; ++k) {
            const int e = Ext_First_Entry + k;
            add(entry_number(phase, pattern, e), entry_sign(phase, pattern, e),
                dRy[0] * ex.dyp[static_cast<std::size_t>(k)] + dRy[1] * ex.dym[static_cast<std::size_t>(k)] +
                    dRy[2] * ex.dysf[static_cast<std::size_t>(k)]);
        }
    for (int j = 1; j <= nat; ++j) {
        const int k = first + j;
        const Atom_Record& ar = Atom_Records[static_cast<std::size_t>(k - 1)];
        if (ar.N_t <= 3) continue;
        const Atom_Sums& a = sums[static_cast<std::size_t>(j - 1)];
        for (int q2 = 0; q2 < NF; ++q2) {
            const int n = Atom_Numbers[static_cast<std::size_t>(k - 1)][static_cast<std::size_t>(18 + q2)];
            if (n == 0) continue;
            const std::size_t i = static_cast<std::size_t>(q2);
            // The atom's term of FM by the slot, times the magnetic scale that FM carries
            // (FM *= scale in the kernel): the unscaled dFMr = Fr[...], dFMi = Fi[...] would give a
            // derivative off by that factor (wrong shifts of the form-factor parameters).
            const float re = a.Fr * (a.X1[i] * (a.Mcc - a.Mss) + a.Cc[i] - a.Ds[i]) -
                             a.Fi * (a.X2[i] * (a.Msc + a.Mcs) + a.Cs[i] + a.Dc[i]);
            const float im = a.Fi * (a.X2[i] * (a.Mcc - a.Mss) + a.Cc[i] - a.Ds[i]) +
                             a.Fr * (a.X1[i] * (a.Msc + a.Mcs) + a.Cs[i] + a.Dc[i]);
            const float sign = ar.Atom_Code_Table[static_cast<std::size_t>(18 + q2)] >= 0.0f ? 1.0f : -1.0f;
            add(n, sign, scale * (dRr * re + dRi * im));
        }
    }
}

}  // namespace

void Flipping_Ratio_SF(int pattern, int reflection, int phase, int nsym, int nat, int first, int cen,
                       const odx::Vec3& h, float s2, float& R) {
    const Phase_Record& ph = Phase_Records[static_cast<std::size_t>(phase - 1)];
    const Pattern_Record& pr = Pattern_Records[static_cast<std::size_t>(pattern - 1)];
    const Species_Table& table = Chemical_Species_Tables[static_cast<std::size_t>(pattern - 1)];
    const Intensity_File_Summary& list =
        Intensity_Summaries[static_cast<std::size_t>(phase - 1)][static_cast<std::size_t>(pattern - 1)];
    const bool deriv = Run_Flags.Refined_Parameter_Count != 0 && std::abs(Run_Flags.Cry) < 2;
    const bool fromfile = list.Inuc != 0;
    const int r = reflection - 1, p = pattern - 1;
    std::vector<Atom_Sums> sums(static_cast<std::size_t>(std::max(nat, 0)));
    std::complex<float> FN{}, FM{};
    std::vector<float> dfr(64), dfi(64);
    for (int j = 1; j <= nat; ++j) {
        const int k = first + j;
        Atom_Record& ar = Atom_Records[static_cast<std::size_t>(k - 1)];
        const auto& v = ar.Atom_Parameter_Table;
        Atom_Sums& a = sums[static_cast<std::size_t>(j - 1)];
        const bool mul = multipolar(ar.Typ);
        const float T = std::exp(-v[3] * s2);
        const auto& index = Atom_Species_Index[static_cast<std::size_t>(p)][static_cast<std::size_t>(k - 1)];
        const int idx = index[0];
        float b1 = 0.0f, b2 = 0.0f, fr = 0.0f, fi = 0.0f;
        float gr = 0.0f, gi = 0.0f;
        odx::Mat3 M{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
        const int sp = std::abs(idx);
        if (sp >= 1 && sp <= N_SPE) {
            b1 = table.Species[static_cast<std::size_t>(sp - 1)].Dfp;
            b2 = table.Species[static_cast<std::size_t>(sp - 1)].Dfpp;
        }
        if (idx <= 0 && ar.Typ == "MPOL") {
            std::fill(dfr.begin(), dfr.end(), 0.0f);
            std::fill(dfi.begin(), dfi.end(), 0.0f);
            // A magnetic form species index of 0 or above would make the form factor read the
            // species table before its first row (out of bounds): no magnetic scattering then.
            if (index[1] < 0) Magnetic_Form_Factor_jl(pattern, -index[1], k, s2, fr, fi, dfr, dfi);
            if (deriv)
                for (int q = 0; q < NF; ++q) {
                    a.X1[static_cast<std::size_t>(q)] = std::abs(fr) > 1.0e-6f ? dfr[static_cast<std::size_t>(18 + q)] / fr : 0.0f;
                    a.X2[static_cast<std::size_t>(q)] = std::abs(fi) > 1.0e-6f ? dfi[static_cast<std::size_t>(18 + q)] / fi : 0.0f;
                }
            gr = 1.0f;
        } else if (idx <= 0) {
            fr = 1.0f;
            M = Multipole_Local_Frame(k);
        }
        float Ncc = 0, Ncs = 0, Nsc = 0, Nss = 0;
        for (int o = 1; o <= nsym; ++o) {
            const SF_Operator op = Phase_Operator_Matrix(phase, o);
            odx::Vec3 hr{};
            for (int c = 0; c < 3; ++c) hr[c] = h[0] * op.R[0][c] + h[1] * op.R[1][c] + h[2] * op.R[2][c];
            const float sum = v[0] * hr[0] + v[1] * hr[1] + v[2] * hr[2] + op.t[0] * h[0] + op.t[1] * h[1] + op.t[2] * h[2];
            const float arg = static_cast<float>(6.283185307179586 * static_cast<double>(sum));
            const float D = std::exp(-(v[12] * hr[0] * hr[0] + v[13] * hr[1] * hr[1] + v[14] * hr[2] * hr[2] +
                                       2.0f * v[15] * hr[0] * hr[1] + 2.0f * v[16] * hr[0] * hr[2] +
                                       2.0f * v[17] * hr[1] * hr[2]));
            float ore = 1.0f, oim = 0.0f;
            if (idx < 0 && !fromfile) Object_Form_Factor(pattern, phase, idx, k, s2, hr, ore, oim, nullptr, nullptr);
            const bool operator_factor = idx < 0 && mul;
            if (operator_factor) {
                // The scattering vector seen by the image of this operator, in the local frame.
                // The image is the atom's density turned by the operator, so it is probed at
                // the scattering vector turned back: the direction of h R_j, then the local
                // frame. Turning the local direction of h by the operator instead turns it the
                // other way round and after the frame: a wrong magnetic structure factor
                // (a three-fold axis of a hexagonal cell shows it).
                const odx::Vec3 e = odx::Scattering_Direction_Cartesian(hr, ph.Cell);
                odx::Vec3 d{};
                for (int c = 0; c < 3; ++c) d[c] = M[c][0] * e[0] + M[c][1] * e[1] + M[c][2] * e[2];
                gr = gi = 0.0f;
                if (deriv) Multipole_Form_Factor(pattern, k, s2, d, gr, gi, dfr, dfi);
                else Multipole_Form_Factor_Plain(pattern, k, s2, d, gr, gi);
            }
            const float c = std::cos(arg), s = std::sin(arg);
            if (!fromfile) {
                Ncc += ore * D * c;
                Ncs += oim * D * c;
                if (cen == 1) {
                    Nsc += ore * D * s;
                    Nss += oim * D * s;
                }
            }
            a.Mcc += gr * D * c;
            a.Mcs += gi * D * c;
            if (cen == 1) {
                a.Msc += gr * D * s;
                a.Mss += gi * D * s;
            }
            if (deriv && operator_factor)
                for (int q = 0; q < NF; ++q) {
                    if (std::abs(gr) > 1.0e-6f) {
                        a.Cc[static_cast<std::size_t>(q)] += dfr[static_cast<std::size_t>(18 + q)] * D * c;
                        if (cen == 1) a.Cs[static_cast<std::size_t>(q)] += dfr[static_cast<std::size_t>(18 + q)] * D * s;
                    }
                    if (std::abs(gi) > 1.0e-6f) {
                        a.Dc[static_cast<std::size_t>(q)] += dfi[static_cast<std::size_t>(18 + q)] * D * c;
                        if (cen == 1) a.Ds[static_cast<std::size_t>(q)] += dfi[static_cast<std::size_t>(18 + q)] * D * s;
                    }
                }
        }
        const float W = T * v[4];
        if (!fromfile) FN += std::complex<float>(b1, b2) * W * std::complex<float>(Ncc - Nss, Nsc + Ncs);
        FM += std::complex<float>(fr, fi) * W * std::complex<float>(a.Mcc - a.Mss, a.Msc + a.Mcs);
        a.Fr = fr * W;
        a.Fi = fi * W;
        a.used = true;
    }
    // The reflection arrays may be unallocated (a caller without a reflection list): reading
    // or writing them would go out of bounds, so identifier 1, q = 0 and no stores then.
    if (fromfile && REFS.allocated) FN = {REFS(r, 4, p), REFS(r, 5, p)};
    // Scale of the magnetic structure factor.
    const int icod = ICOD.allocated ? std::abs(ICOD(r, p)) : 1;
    float scale = 0.0f;
    int scale_entry = 0;
    if (icod >= 1 && icod <= 6) {
        scale_entry = Scale_Entries[icod - 1];
        scale = entry_value(phase, pattern, scale_entry);
    } else {
        Show_Error_Message("  Warning!!, Integer identifying scale factor larger than 6. A zero is assumed.");
    }
    FM *= scale;
    const float fc = static_cast<float>(cen);
    const float M2 = std::norm(FM), N2 = std::norm(FN);
    if (BK.allocated) {
        const int row = MaxPOINT - MaxREFLX + reflection - 1;
        if (row >= 0 && row < BK.n1) BK(row, p) = M2;  // a row outside BK would be written out of bounds
    }
    if (GGI.allocated) GGI(r, p) = FN.real() * fc;  // GGI never allocated would be written through no storage
    if (CCI.allocated) CCI(r, p) = FN.imag() * fc;  // CCI never allocated would be written through no storage
    if (ASFA.allocated) ASFA(r, p) = FM.real() * fc;  // ASFA never allocated would be written through no storage
    if (BSFA.allocated) BSFA(r, p) = FM.imag() * fc;  // BSFA never allocated would be written through no storage
    const float q = GAM.allocated ? GAM(r, p) : 0.0f;  // GAM never allocated would be read through no storage
    // Beam polarisations of the intensity file, else of the run, else 1: a simulation has
    // no intensity file, and its ratios would otherwise be those of a fully polarised beam
    // whatever polarisations the control file gives.
    const auto polarisation = [](float file, float run) { return file != 0.0f ? file : run != 0.0f ? run : 1.0f; };
    const float Pp = polarisation(list.R1, Run_Flags.Polarp), Pm = polarisation(list.R2, Run_Flags.Polarm);
    const float NM = FN.real() * FM.real() + FN.imag() * FM.imag();
    Flipping_Extinction ex;
    float Ip, Im, ap = 0, bp = 0, am = 0, bm = 0;
    const bool extinction = ph.Ext_Model != 0;
    if (!extinction) {
        Ip = N2 + q * M2 + 2.0f * Pp * q * NM;
        Im = N2 + q * M2 - 2.0f * Pm * q * NM;
    } else {
        Flipping_Ratio_Extinction(pattern, reflection, phase, h, s2, FN.real(), FN.imag(), FM.real(), FM.imag(), ex);
        ap = (ex.yp * (1.0f + Pp) + ex.ym * (1.0f - Pp)) / 2.0f;
        bp = (ex.yp * (1.0f + Pp) - ex.ym * (1.0f - Pp)) / 2.0f;
        am = (ex.yp * (1.0f - Pm) + ex.ym * (1.0f + Pm)) / 2.0f;
        bm = (ex.yp * (1.0f - Pm) - ex.ym * (1.0f + Pm)) / 2.0f;
        Ip = ap * (N2 + q * q * M2) + 2.0f * q * bp * NM + ex.ysf * q * (1.0f - q) * M2;
        Im = am * (N2 + q * q * M2) + 2.0f * q * bm * NM + ex.ysf * q * (1.0f - q) * M2;
    }
    // A vanishing I- leaves no ratio: the reflection counts as unflipped.
    R = Im != 0.0f ? Ip / Im : 1.0f;
    if (pr.Fou != 0 && FHASEN.allocated) {
        float phi;
        if (cen == 1) {
            const float sn = M2 < 1.0e-5f ? 0.0f : std::clamp(FM.imag() / std::sqrt(M2), -1.0f, 1.0f);  // a zero moment would divide by zero; rounding past 1 would give asin a NaN phase
            phi = M2 >= 1.0e-6f ? std::asin(sn) : 0.0f;
            if (FM.real() < 0.0f) phi = 3.1415927f - phi;
            if (phi < 0.0f) phi += 6.2831855f;
        } else {
            phi = FM.real() >= 0.0f ? 0.0f : 3.1415927f;
        }
        FHASEN(r, p) = phi;
    }
    if (!deriv || Im == 0.0f) return;
    add_flipping_derivatives(pattern, phase, nat, first, {FN, FM, q, Pp, Pm, R, Im, N2, M2, NM, scale, scale_entry, extinction, ap, bp, am, bm},
                             ex, sums);
}

}  // namespace korvane
