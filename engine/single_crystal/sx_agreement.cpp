#include "single_crystal/sx_agreement.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <complex>
#include <cstdlib>
#include <string>
#include <vector>

#include "cycles/cycle_state.h"
#include "data/integrated_intensity_file.h"
#include "files/run_files.h"
#include "runtime/channels.h"
#include "runtime/format.h"
#include "single_crystal/merge_equivalents.h"
#include "single_crystal/sx_intensities.h"
#include "single_crystal/sx_simulation.h"
#include "state/dimensions.h"
#include "math/index_sort.h"
#include "state/parameter_numbers.h"
#include "state/pattern_point_arrays.h"
#include "state/pattern_records.h"
#include "state/reflection_list_arrays.h"
#include "state/run_log.h"
#include "state/setup_state.h"
#include "text/fixed_text.h"

namespace korvane {

namespace {

constexpr int out_unit = 7;
constexpr int sum_unit = 8;
constexpr int bad_unit = 77;
constexpr int fou_unit = 9;
constexpr int prf_unit = 17;
constexpr int flip_unit = 10;

const char* const magnetic_head =
    "    RMsFx       IMsFx       RMsFy       IMsFy       RMsFz       IMsFz"
    "         RMiVx       IMiVx       RMiVy       IMiVy       RMiVz       IMiVz";

template <class... A>
void put(int unit, const char* fmt, const A&... a) {
    if (rt::is_open(unit)) rt::write(unit, fmt, a...);
}

float slot_value(int k, int n, int slot) {
    return Phase_Pattern_Parameters[static_cast<std::size_t>(k - 1)][static_cast<std::size_t>(n - 1)]
        .Value[static_cast<std::size_t>(slot - 1)];
}
int slot_number(int k, int n, int slot) {
    return Phase_Pattern_Numbers[static_cast<std::size_t>(k - 1)][static_cast<std::size_t>(n - 1)]
        [static_cast<std::size_t>(slot - 1)];
}

struct Shares {
    double all = 0, fund = 0, sat = 0;
    void add(bool satellite, double v) {
        all += v;
        (satellite ? sat : fund) += v;
    }
};

}  // namespace

int Phase_Atom_Parameter_Count(int phase) {
    if (phase < 1 || phase > NPHT) return 0;
    return Setup_Phases[static_cast<std::size_t>(phase - 1)].Atom_Parameter_Count;
}

SX_Observation_Weight SX_Weight_Of(int iwg, int p, float mean_variance, float obs, float calc, float sigma, float s,
                                   float chi2_scale) {
    SX_Observation_Weight r;
    switch (iwg) {
        case 1: r.var = mean_variance; break;
        case 2: {
            const float P = (obs + 2.0f * calc) / 3.0f;
            r.var = sigma * sigma + 0.04f * P * P;
            break;
        }
        case 3: {
            const Weighting_Record none;
            const auto& w = WGHT.allocated && static_cast<std::size_t>(p) < WGHT.size()
                                ? WGHT[static_cast<std::size_t>(p)].Coefficient
                                : none.Coefficient;
            const float P = w[5] * obs + (1.0f - w[5]) * calc;
            r.var = sigma * sigma + w[3] + w[4] * s + (w[0] * P) * (w[0] * P) + w[1] * P;
            if (w[2] > 1.0e-4f) r.q = std::exp(w[2] * s * s);
            else if (w[2] < -1.0e-4f) r.q = 1.0f - std::exp(w[2] * s * s);
            break;
        }
        default: r.var = sigma * sigma; break;
    }
    r.var *= chi2_scale;
    // Floor of the variance. A sigma never reaches here below 1e-8 (the intensity files put
    // 2.0 in its place), so sigma^2 alone does not vanish; the unit-weight variance does:
    // MeanVar is 0 when the file holds no observed reflection, and a simulation counts every
    // row as observed. V = 0 there would make q D^2/V, Iobs^2/V and W = D sqrt(q/V) infinite
    // or NaN, and with them SumF2w, RF2w and Chi2ph.
    r.var = std::max(r.var, 1.0e-10f);
    return r;
}

namespace {

struct Prf_Reflection_Entry {
    float s, gobs, gcal, sigma, dev;
    int h, k, l, ivk;
    std::string text;
};

// One pass over the reflections of a phase: what the pass reads, the sums it adds and the
// listings it writes (mode 0 a cycle, 1 the final listing, 2 the sums alone).
struct SX_Pass {
    int n, k, p, mode;
    const Phase_Record& ph;
    const Phase_Pattern_Record& pp;
    const Pattern_Record& pat;
    const Intensity_File_Summary& sum;
    SX_Phase_Result& res;
    SX_Rows rows;
    int total, ipow;
    bool simulation, flipping, half;
    float x_half;
    int nd = 0;
    std::array<float, 25> D{};  // domain scale table
    int fou = 0;
    bool prf_file = false;
    std::vector<Prf_Reflection_Entry> prf{};
    float M = 0.0f;  // largest weighted deviation (of the cycle)
    float previous_chi2 = 0.0f;
    Shares a2{}, a1{}, w_sum{};
    // The cluster being summed: partner rows (negative Iobs) close on a later row.
    float Cluster_Sum = 0.0f;
    int t_half = 0;
    int first_partner = 0;
    // Observations shown in the live window (Iobs, Ical against sin(theta)/lambda).
    bool plot_points = false;
    int points = 0;
    bool flip_file = false;

    float scale_of(int c) const {
        c = std::clamp(c, 0, 24);  // a code past 24 would read past the scale slots
        if (nd > 0) return slot_value(k, n, ScaleSlot[1]) * D[static_cast<std::size_t>(c)];
        return slot_value(k, n, ScaleSlot[static_cast<std::size_t>(c)]);
    }
};

SX_Pass make_pass(int n, int k, int mode) {
    const int p = n - 1;
    const Phase_Record& ph = Phase_Records[static_cast<std::size_t>(k - 1)];
    const Intensity_File_Summary& sum = Intensity_Summaries[static_cast<std::size_t>(k - 1)][static_cast<std::size_t>(p)];
    const bool simulation = Run_Flags.Cry == 4;
    const bool flipping =
        sum.Itype == 2 || (simulation && ph.Pattern[static_cast<std::size_t>(p)].itypd == 2);
    SX_Pass P{n,
              k,
              p,
              mode,
              ph,
              ph.Pattern[static_cast<std::size_t>(p)],
              Pattern_Records[static_cast<std::size_t>(p)],
              sum,
              SX_Phase_Results[static_cast<std::size_t>(k - 1)][static_cast<std::size_t>(p)],
              SX_Phase_Rows(n, k),
              SX_Total_Reflections(n),
              sum.Ipow,
              simulation,
              flipping,
              slot_number(k, n, Slot_Lambda_Half) != 0 || slot_value(k, n, Slot_Lambda_Half) > 1.0e-4f,
              slot_value(k, n, Slot_Lambda_Half)};
    P.nd = ph.N_Domains;
    if (P.nd > 0) {
        float s = 0.0f;
        for (int i = 1; i < P.nd && i < 25; ++i) {
            P.D[static_cast<std::size_t>(i)] = slot_value(k, n, ScaleSlot[static_cast<std::size_t>(i + 1)]);
            s += P.D[static_cast<std::size_t>(i)];
        }
        if (P.nd < 25) P.D[static_cast<std::size_t>(P.nd)] = 1.0f - s;
    }
    P.res.SumF2w = P.res.SumF2w_fund = P.res.SumF2w_sat = 0;
    if (mode == 0) SX_Max_Deviation = 0.0f;
    P.M = SX_Max_Deviation;
    P.previous_chi2 = P.res.Chi2ph;
    P.fou = P.pat.Fou;
    P.prf_file = mode == 1 && P.pat.Prf != 0;
    P.plot_points = P.pat.Ls2 == 4 && P.pat.Ipr >= 0 && Y.allocated && YC.allocated && TXV.allocated;
    return P;
}

// The headers of the profile file, the density-map file, the listing and the file of bad
// reflections. False when the profile file cannot be opened (the run stopped).
bool open_listings(SX_Pass& P) {
    if (P.prf_file) {
        Open_Run_File(11, P.n, -P.k);
        if (Engine_Error_Flag) {
            Stop_Warning(Engine_Error_Text, 1);
            return false;
        }
        const std::string title(odx::ftext::trim_right(Run_Flags.Title));
        put(prf_unit, "(a)", title.rfind("COMM", 0) == 0 ? title.substr(std::min<std::size_t>(4, title.size())) : title);
        put(prf_unit, "(a)",
            " Sinthet/lamb       Gobs        Gcal      Sigma     DIF/Sigma  h   k   l   iv        Additional information            ");
        P.prf.reserve(static_cast<std::size_t>(std::max(0, P.rows.last - P.rows.first + 1)));
    }
    if (P.mode != 1) return true;
    const int fou = P.fou, ipow = P.ipow;
    if (fou == 1 || fou == 2 || fou == -1 || fou == -2)
    {
        std::string name = P.ph.Phase_Name.substr(0, std::min<std::size_t>(30, P.ph.Phase_Name.size()));
        name.resize(30, ' ');
        put(fou_unit, "(a,i3,1x,a)", " Phase no.: ", P.k, name);
    }
    if (ipow == 2 || ipow == -2) {
        put(out_unit, "(a)", ipow == 2 ? " => Ical= scale*j*LP*Corr*F2  (C.W.)" : " => Ical=  j*F2  (T.O.F.)");
        put(out_unit, "(a)",
            std::string("   h   k   l ivk   Mult       Iobs         Ical       Ical(mag)") +
                (ipow == 2 ? "      Dif/sig        F2cal(Nuc+Mag)        jLP     Sinthet/lamb"
                           : "      Dif/sig        F2cal(Nuc+Mag)        j      Sinthet/lamb") +
                magnetic_head);
    } else if (P.flipping) {
        const char* tail = "      Mag(A)      Mag(B)   Extinction(y)     Sinthet/lamb    q2=sin^2(alpha)";
        put(out_unit, "(a)", " => Flipping Ratios (I+/I-):");
        put(out_unit, "(a)",
            std::string("   h   k   l ivk   cod  (I+/I-)obs  (I+/I-)cal    Dif/sig      Nucl(A)     Nucl(B)") + tail);
        // The second listing of the ratios, without the vector numbers.
        if (P.pat.Hkl == 2) {
            Open_Run_File(8, P.n, P.k);
            P.flip_file = rt::is_open(flip_unit);
            if (P.flip_file) {
                put(flip_unit, "(a)", " => Flipping Ratios (I+/I-):");
                put(flip_unit, "(a)",
                    std::string("   h   k   l   cod  (I+/I-)obs  (I+/I-)cal    Dif/sig      Nucl(A)     Nucl(B)") +
                        tail);
            }
        }
    } else {
        put(out_unit, "(a)", " => F2cal= scale*Corr*F2");
        put(out_unit, "(a)",
            std::string("   h   k   l ivk   cod      F2obs         F2cal      F2cal(mag)") +
                "     Dif/sig   Extinction(y)      Sinthet/lamb  Lambda/2-Contr" + magnetic_head);
    }
    if (!P.simulation) {
        const std::string code(odx::ftext::trim_right(Control_File_Code));
        if (rt::open_write(bad_unit, code + "_bad_refl.hkl", rt::Replace::at_close).ok()) {
            put(bad_unit, "(a)", "  LIST OF REFLECTIONS WITH DELTA/SIGMA > 0.60*max(DELTA/SIGMA)");
            put(bad_unit, "(a)", "  ------------------------------------------------------------");
            put(bad_unit, "(a,a)", "  => PCR-file:", code + ".pcr");
            put(bad_unit, "(a)", "  => F2cal= scale*Corr*F2");
            put(bad_unit, "(a)", "   h   k   l ivk   cod      F2obs         F2cal       Dif/sig   ");
        }
    }
    return true;
}

// The calculated intensity of a row (with its lambda/2 term) and its magnetic part;
// excl is blank for a row that counts.
struct Row_Intensity {
    float scale = 0.0f, ical = 0.0f, imag = 0.0f, half_term = 0.0f;
    std::string excl = " Excl";
};

Row_Intensity row_intensity(SX_Pass& P, int j) {
    const int r = j - 1, p = P.p;
    const int icod = ICOD(r, p);
    const int iww = IWW.allocated && r < IWW.n1 ? IWW(r, p) : 0;  // a row past IWW, or none allocated, would read past it
    Row_Intensity R;
    R.scale = P.scale_of(std::abs(icod));
    if (icod != 0 || P.half) {
        if (icod == 0) R.scale = slot_value(P.k, P.n, ScaleSlot[static_cast<std::size_t>(std::clamp(std::abs(iww), 0, 24))]);  // a weight code past 24 would read past ScaleSlot
        // Companions were stored only for rows that have one (IWW not 0).
        if (P.half && iww != 0) {
            ++P.t_half;
            const int r2 = MaxREFLX - P.total - P.t_half;
            if (r2 >= 1) R.half_term = R.scale * P.x_half * CORR(r2 - 1, p) * FF(r2 - 1, p);
        }
        R.ical = R.scale * CORR(r, p) * FF(r, p) + R.half_term;
        const int bk_row = MaxPOINT - MaxREFLX + j;
        if (BK.allocated && bk_row >= 1 && bk_row <= BK.n1) R.imag = R.scale * BK(bk_row - 1, p) * CORR(r, p);  // a row past BK, or none allocated, would read past it
        if (P.simulation) FOBS(r, p) = R.ical;
        R.excl = "     ";
    }
    return R;
}

// The magnetic structure factor of a row (real and imaginary parts of x, y, z on unit
// axes) and its part perpendicular to the scattering vector h + k.
struct Magnetic_Columns {
    std::array<float, 6> ms{}, mi{};
};

Magnetic_Columns magnetic_columns(const SX_Pass& P, int j) {
    Magnetic_Columns c;
    const int r = j - 1;
    if (!Mhv.allocated || r < 0 || r >= Mhv.n2) return c;  // a row past Mhv, or none allocated, would read past it
    const Unpacked_Reflection_Code u = Unpack_Reflection_Code(IREFS(r, P.p));
    odx::Vec3 H{static_cast<float>(u.h), static_cast<float>(u.k), static_cast<float>(u.l)};
    const int ivk = IHKL(r, P.p);
    if (P.ph.Nvk != 0 && ivk >= 1 && ivk <= static_cast<int>(P.ph.Propagation_Vectors.size()))
        for (int i = 0; i < 3; ++i) H[i] += P.ph.Propagation_Vectors[static_cast<std::size_t>(ivk - 1)].Value[i];
    // The unit scattering vector: |h| = 2 sin(theta)/lambda, so u = h/(2s). Taking u = s h
    // instead would not be a unit vector and Mi would not be the part of M perpendicular
    // to the scattering vector (cubic cell, h = 100: Mi_x would stay near Ms_x, not 0).
    const float s = REFS(r, 3, P.p);
    const float inv = s > 0.0f ? 1.0f / (2.0f * s) : 0.0f;
    const odx::Vec3& L = P.ph.Cell.lengths;
    const odx::Mat3& GR = P.ph.Cell.GR;
    std::array<std::complex<float>, 3> m{};
    std::array<float, 3> e{}, g{};
    std::complex<float> d{};
    for (int i = 0; i < 3; ++i) {
        const auto k = static_cast<std::size_t>(i);
        e[k] = inv * H[i];
        m[k] = L[i] != 0.0f ? std::bit_cast<std::complex<float>>(Mhv(i, r)) / L[i] : std::complex<float>{};
    }
    for (int i = 0; i < 3; ++i) {
        const auto k = static_cast<std::size_t>(i);
        for (int q = 0; q < 3; ++q) g[k] += static_cast<float>(GR[k][static_cast<std::size_t>(q)]) * e[static_cast<std::size_t>(q)];
        d += e[k] * m[k];
    }
    for (int i = 0; i < 3; ++i) {
        const auto k = static_cast<std::size_t>(i);
        const std::complex<float> mp = L[i] * (m[k] - g[k] * d);
        c.ms[2 * k] = m[k].real();
        c.ms[2 * k + 1] = m[k].imag();
        c.mi[2 * k] = mp.real();
        c.mi[2 * k + 1] = mp.imag();
    }
    return c;
}

// Two blanks and the additional information of the row, trailing blanks cut.
std::string row_text(int r, int p) {
    std::string text = extraSXinfo.allocated && r < extraSXinfo.n1 ? "  " + extraSXinfo(r, p) : "  ";  // a row past extraSXinfo, or none allocated, would read past it
    while (!text.empty() && text.back() == ' ') text.pop_back();
    return text;
}

// The listing line of a partner row.
void write_partner_row(const SX_Pass& P, int j, const Row_Intensity& R) {
    const int r = j - 1, p = P.p;
    const Unpacked_Reflection_Code c = Unpack_Reflection_Code(IREFS(r, p));
    const int ivk = IHKL(r, p);
    const float s = REFS(r, 3, p);
    const Magnetic_Columns m = magnetic_columns(P, j);
    if (std::abs(P.ipow) == 2)
        put(out_unit, "(4i4,i6,13x,f13.4,f14.4,20x,2f14.4,f14.5,2x,6f12.5,2x,6f12.5,2x,a)", c.h, c.k, c.l, ivk,
            MLT(r, p), R.ical, R.imag, FF(r, p), CORR(r, p), s, m.ms, m.mi, row_text(r, p));
    else
        put(out_unit, "(4i4,i6,13x,f13.4,f14.4,14x,f12.5,a,2f14.5,2x,6f12.5,2x,6f12.5,2x,a)", c.h, c.k, c.l, ivk,
            ICOD(r, p), R.ical, R.imag, CORR(r, p), R.excl, s, R.half_term, m.ms, m.mi, row_text(r, p));
}

// The weighted difference of an observation and its cluster, added to the sums when the
// observation counts.
struct Row_Weight {
    float delta = 0.0f, var = 1.0e20f, q = 1.0f, Weighted_Deviation = 0.0f;
    std::string excl = " Excl";
};

Row_Weight weigh_row(SX_Pass& P, int j) {
    const int r = j - 1, p = P.p;
    const float fobs = FOBS(r, p), sigma = SIGM(r, p), s = REFS(r, 3, p);
    const bool satellite = IHKL(r, p) > 0;
    Row_Weight W;
    if (fobs >= P.pp.RMub * sigma && ICOD(r, p) != 0) {
        W.delta = fobs - P.Cluster_Sum;
        P.a2.add(satellite, std::fabs(W.delta));
        P.a1.add(satellite, std::fabs(std::sqrt(std::max(fobs, 0.0f)) - std::sqrt(std::fabs(P.Cluster_Sum))));
        const SX_Observation_Weight wt =
            SX_Weight_Of(P.pat.Iwg, p, static_cast<float>(P.sum.MeanVar()), fobs, P.Cluster_Sum, sigma, s,
                         P.pp.RMuc > 0.9f && P.previous_chi2 > 0.1f ? P.previous_chi2 : 1.0f);
        W.var = wt.var;
        W.q = wt.q;
        P.w_sum.add(satellite, W.q * W.delta * W.delta / W.var);
        const double f = P.flipping ? fobs - 1.0 : fobs;
        const double sw = W.q * f * f / W.var;
        P.res.SumF2w += sw;
        (satellite ? P.res.SumF2w_sat : P.res.SumF2w_fund) += sw;
        W.excl = "     ";
    }
    W.Weighted_Deviation = W.delta * std::sqrt(W.q / W.var);
    if (P.mode == 0 && std::fabs(W.Weighted_Deviation) > P.M) {
        P.M = std::fabs(W.Weighted_Deviation);
        SX_Max_Deviation = P.M;
    }
    return W;
}

// The listing lines of a closing row, and its line among the bad reflections.
void write_row(const SX_Pass& P, int j, const Row_Intensity& R, const Row_Weight& W) {
    const int r = j - 1, p = P.p;
    const Unpacked_Reflection_Code c = Unpack_Reflection_Code(IREFS(r, p));
    const int ivk = IHKL(r, p), icod = ICOD(r, p);
    const float s = REFS(r, 3, p), fobs = FOBS(r, p), sigma = SIGM(r, p);
    const Magnetic_Columns m = magnetic_columns(P, j);
    const auto& ms = m.ms;
    const auto& mi = m.mi;
    if (P.ipow == 1) {
        put(out_unit, "(4i4,i6,13x,f13.4,f14.4,14x,f12.5,a,2f14.5,2x,6f12.5,2x,6f12.5)", c.h, c.k, c.l, ivk, icod,
            R.ical, R.imag, CORR(r, p), W.excl, s, R.half_term, ms, mi);
        put(out_unit, "(22x,2f13.4,14x,f14.4)", fobs, P.Cluster_Sum, W.Weighted_Deviation);
    } else if (std::abs(P.ipow) == 2) {
        put(out_unit, "(4i4,i6,13x,f13.4,f14.4,20x,2f14.4,f14.5,2x,6f12.5,2x,6f12.5)", c.h, c.k, c.l, ivk,
            MLT(r, p), R.ical, R.imag, FF(r, p), CORR(r, p), s, ms, mi);
        put(out_unit, "(22x,2f13.4,14x,f14.4,a)", fobs, P.Cluster_Sum, W.Weighted_Deviation, W.excl);
    } else if (P.flipping) {
        put(out_unit, "(4i4,i6,8f12.4,a,2f14.5)", c.h, c.k, c.l, ivk, icod, fobs, FF(r, p),
            (fobs - FF(r, p)) / sigma, GGI(r, p), CCI(r, p), ASFA(r, p), BSFA(r, p), CORR(r, p), W.excl, s,
            GAM(r, p));
        if (P.flip_file)
            put(flip_unit, "(3i4,i6,8f12.4,a,2f14.5)", c.h, c.k, c.l, icod, fobs, FF(r, p), (fobs - FF(r, p)) / sigma,
                GGI(r, p), CCI(r, p), ASFA(r, p), BSFA(r, p), CORR(r, p), W.excl, s, GAM(r, p));
    } else {
        put(out_unit, "(4i4,i6,2f13.4,2f14.4,f12.5,a,2f14.5,2x,6f12.5,2x,6f12.5)", c.h, c.k, c.l, ivk, icod,
            fobs, R.ical, R.imag, W.Weighted_Deviation, CORR(r, p), W.excl, s, R.half_term, ms, mi);
    }
    if (!P.simulation && P.ipow != 1 && std::abs(P.ipow) != 2) {
        const float dev = P.flipping ? (fobs - FF(r, p)) / sigma : W.Weighted_Deviation;
        if (std::fabs(dev) > 0.60f * P.M)
            put(bad_unit, "(4i4,i6,2f13.4,f14.4)", c.h, c.k, c.l, ivk, icod, fobs, R.ical, dev);
    }
}

// One record of the density-map reflection file.
struct Density_Map_Entry {
    int h, k, l;
    float A, B, s, Fcal, Fobs, Phase, Sigma_F;   // phase in degrees
};

// Density-map records of the cluster (the closing row and its partners).
void write_fourier_records(const SX_Pass& P, int j, const std::string& excl) {
    const int r = j - 1, p = P.p;
    const std::string mark = "    " + excl;
    auto record = [&](const Density_Map_Entry& d) {
        const int h = d.h, kk = d.k, l = d.l;
        const float A = d.A, B = d.B, ss = d.s, fcal = d.Fcal, fob = d.Fobs, phi = d.Phase, sf = d.Sigma_F;
        switch (std::abs(P.fou)) {
            case 1: put(fou_unit, "(3i5,4f10.4)", h, kk, l, fcal, phi, fob, sf); break;
            case 2: put(fou_unit, "(3i4,2f8.2)", h, kk, l, fob, sf); break;
            case 3: put(fou_unit, "(3i4,3f10.4,f8.5)", h, kk, l, A, B, fob, ss); break;
            case 4: put(fou_unit, "(3i4,3f12.4,a)", h, kk, l, fob, fcal, phi, mark); break;
            case 5: put(fou_unit, "(3i4,5f14.6,a)", h, kk, l, fcal, phi, fob, sf, ss, mark); break;
            case 6: {
                const float rad = phi / 57.29578f;
                put(fou_unit, "(3i4,3f14.6,a)", h, kk, l, fob * std::cos(rad), fob * std::sin(rad), sf, mark);
                break;
            }
            default: break;
        }
    };
    if (P.flipping) {
        const Unpacked_Reflection_Code c = Unpack_Reflection_Code(IREFS(r, p));
        const float A = ASFA(r, p), B = BSFA(r, p), f = std::sqrt(A * A + B * B);
        record({c.h, c.k, c.l, A, B, REFS(r, 3, p), f, f, 57.29578f * (FHASEN.allocated ? FHASEN(r, p) : 0.0f), 1.0e-6f});  // FHASEN never allocated would be read through no storage
        return;
    }
    // An observation at or below zero has no square root: the amplitude is 0, and its
    // sigma that of an amplitude at the detection limit (F^2 equal to its sigma). The
    // roots of the observation itself would put NaN and infinities into the map file.
    const float fobs = FOBS(r, p);
    const bool unobserved = !(fobs > 0.0f);
    const float f_sigma = unobserved ? SIGM(r, p) : fobs;
    const float e_sigma = P.Cluster_Sum > 0.0f ? std::sqrt(std::max(f_sigma, 0.0f) / P.Cluster_Sum) : 1.0f;
    const float e = unobserved ? 0.0f : e_sigma;
    const float r0 = f_sigma > 0.0f ? SIGM(r, p) / (2.0f * f_sigma) : 0.0f;
    for (int q = P.first_partner != 0 ? P.first_partner : j; q >= j; --q) {
        const int rq = q - 1;
        if (ICOD(rq, p) == 0) continue;
        const Unpacked_Reflection_Code cq = Unpack_Reflection_Code(IREFS(rq, p));
        const float fcal = std::sqrt(std::max(0.0f, FF(rq, p)));
        const float fob = e * fcal;
        const float sc = P.scale_of(std::abs(ICOD(rq, p))) * CORR(rq, p);
        const float sf = std::max(0.001f * fob, sc != 0.0f ? r0 * e_sigma / sc : 0.0f);
        record({cq.h, cq.k, cq.l, ASFA(rq, p), BSFA(rq, p), REFS(rq, 3, p), fcal, fob,
                57.29578f * (FHASEN.allocated ? FHASEN(rq, p) : 0.0f), sf});  // FHASEN never allocated would be read through no storage
    }
}

// The rows from the last to the first: partner rows join the cluster that a later row
// closes; a closing row is weighed, listed and written to the profile and map files.
void sweep_rows(SX_Pass& P) {
    const int p = P.p;
    for (int j = P.rows.last; j >= P.rows.first; --j) {
        const int r = j - 1;
        const Row_Intensity R = row_intensity(P, j);
        Excl_Flag = R.excl;
        P.Cluster_Sum += R.ical;
        const float fobs = FOBS(r, p);
        if (fobs < 0.0f && P.ipow != 0) {
            if (P.first_partner == 0) P.first_partner = j;
            if (P.mode == 1) write_partner_row(P, j, R);
            continue;
        }
        const Row_Weight W = weigh_row(P, j);
        Excl_Flag = W.excl;
        if (P.plot_points && W.excl == "     " && P.points < Y.n1 && p < Y.columns()) {
            Y(P.points, p) = fobs;
            YC(P.points, p) = P.Cluster_Sum;
            TXV(P.points, p) = REFS(r, 3, p);
            ++P.points;
        }
        if (P.mode == 1) write_row(P, j, R, W);
        if (P.prf_file && W.excl == "     ") {
            const Unpacked_Reflection_Code c = Unpack_Reflection_Code(IREFS(r, p));
            // The 60-character text of the entry: two blanks and the additional information.
            std::string text = extraSXinfo.allocated ? "  " + extraSXinfo(r, p) : "  ";
            text.resize(60, ' ');
            P.prf.push_back({REFS(r, 3, p), fobs, P.flipping ? FF(r, p) : P.Cluster_Sum, SIGM(r, p), W.Weighted_Deviation, c.h, c.k, c.l,
                             IHKL(r, p), text});
        }
        if (P.mode == 1 && P.fou != 0) write_fourier_records(P, j, W.excl);
        P.Cluster_Sum = 0.0f;
        P.first_partner = 0;
    }
}

// The map file merged after the last phase, the profile file in order of sin(theta)/lambda,
// the merged intensities of a magnetic phase.
void close_listings(SX_Pass& P, int cycle) {
    if (P.mode == 1 && P.fou == 5 && P.k == Run_Flags.Nph && rt::is_open(fou_unit)) {
        rt::flush(fou_unit);
        Merge_Equivalent_Reflections(fou_unit, 1);
        rt::close(fou_unit);
    }
    if (P.prf_file) {
        std::vector<float> s(P.prf.size());
        std::vector<int> order(P.prf.size());
        for (std::size_t i = 0; i < s.size(); ++i) s[i] = P.prf[i].s;
        odx::SORT_Real(s, static_cast<int>(s.size()), order);
        for (const int i : order) {
            const Prf_Reflection_Entry& e = P.prf[static_cast<std::size_t>(i)];
            put(prf_unit, P.flipping ? "(f12.5,4f12.6,3i4,i5,a)" : "(f12.5,4f12.2,3i4,i5,a)", e.s, e.gobs, e.gcal,
                e.sigma, e.dev, e.h, e.k, e.l, e.ivk, e.text);
        }
        rt::close(prf_unit);
    }
    if (P.plot_points && P.n == Run_Flags.Graph_Pattern()) {
        Cycle_Patterns[static_cast<std::size_t>(P.p)].NPTS = P.points;
        Update_Pattern_Graph(cycle);
    }
    if (P.mode == 1 && rt::is_open(bad_unit)) rt::close(bad_unit);
    if (P.mode == 1 && (std::abs(P.ph.Jbt) == 1 || std::abs(P.ph.Jbt) == 5) && P.ph.MAG_MERGE) {
        float rf = 0.0f;
        Merge_Magnetic_Intensities(P.n, P.k, rf);
    }
}

// Factors in per cent beside those stored in the phase's result.
struct Split_Factors {
    float rflip = 0, rflipw = 0, rf_fund = 0, rf2_fund = 0, rf2w_fund = 0, rf_sat = 0, rf2_sat = 0, rf2w_sat = 0;
};

// Factors in per cent; a phase without observations keeps zeros.
Split_Factors agreement_factors(SX_Pass& P) {
    const Intensity_File_Summary& sum = P.sum;
    SX_Phase_Result& res = P.res;
    auto ratio = [](double a, double b) { return b > 0.0 ? static_cast<float>(100.0 * a / b) : 0.0f; };
    Split_Factors F;
    F.rflip = static_cast<float>(100.0 * P.a2.all / std::max(1.0, sum.SumFlip()));
    F.rflipw = static_cast<float>(100.0 * std::sqrt(P.w_sum.all / std::max(1.0, sum.SumFlip2w())));
    res.RF2ph = ratio(P.a2.all, sum.SumF2);
    res.RF2w = res.SumF2w > 0 ? static_cast<float>(100.0 * std::sqrt(P.w_sum.all / res.SumF2w)) : 0.0f;
    res.RF = ratio(P.a1.all, sum.SumF);
    res.Npar_phase = Phase_Atom_Parameter_Count(P.k);
    const int freedom = sum.Nobserv - res.Npar_phase;
    res.Chi2ph = freedom > 0 ? static_cast<float>(P.w_sum.all / freedom) : 0.0f;
    const double sf_fund = sum.SumF_fund(), sf_sat = sum.SumF_sat();
    F.rf_fund = sf_fund > 1 ? ratio(P.a1.fund, sf_fund) : 0.0f;
    F.rf2_fund = sf_fund > 1 ? ratio(P.a2.fund, sum.SumF2_fund()) : 0.0f;
    F.rf2w_fund =
        sf_fund > 1 && res.SumF2w_fund > 0 ? static_cast<float>(100.0 * std::sqrt(P.w_sum.fund / res.SumF2w_fund)) : 0.0f;
    F.rf_sat = sf_sat > 1 ? ratio(P.a1.sat, sf_sat) : 0.0f;
    F.rf2_sat = sf_sat > 1 ? ratio(P.a2.sat, sum.SumF2_sat()) : 0.0f;
    F.rf2w_sat =
        sf_sat > 1 && res.SumF2w_sat > 0 ? static_cast<float>(100.0 * std::sqrt(P.w_sum.sat / res.SumF2w_sat)) : 0.0f;
    return F;
}

// The factors of the phase in the listing (unit 7) or the summary (unit 8).
void write_factor_block(const SX_Pass& P, const Split_Factors& F, int unit) {
    const char* powder_fmt =
        "(' => Phase:',i3/' =>    RF2 -factor : ',g10.3/' =>    RF2w-factor : ',g10.3/ ' =>    Chi2(Intens): ',g10.3)";
    const std::string flip_fmt =
        std::string("(' => Phase:',i3/' =>    RFlip-factor      = 100 x      Sum{ |Flipobs-Flipcalc|}   /Sum{ |Flipobs|}        = ',g11.4/' =>    RFlipW-factor     = 100 x SQRT(Sum{w|Flipobs-Flipcalc|^2} /Sum{w|Flipobs|^2})     = ',g11.4/") +
        "' =>    R(1-Flip)-factor  = 100 x      Sum{ |Flipobs-Flipcalc|}   /Sum{ |1.0-Flipobs|}    = ',g11.4/" +
        "' =>    R(1-Flip)W-factor = 100 x SQRT(Sum{w|Flipobs-Flipcalc|^2} /Sum{w|1.0-Flipobs|^2}) = ',g11.4/" +
        "' =>    Chi2(I+/I-)       =           (Sum{w|Flipobs-Flipcalc|^2})/(N-P)                  = ',g11.4)";
    const char* plain_fmt =
        "(' => Phase:',i3/' =>    RF2 -factor : ',g10.3/' =>    RF2w-factor : ',g10.3/ ' =>    RF  -factor : ',g10.3/' =>    Chi2(Intens): ',g10.3)";
    const SX_Phase_Result& res = P.res;
    if (std::abs(P.ipow) >= 2)
        put(unit, powder_fmt, P.k, res.RF2ph, res.RF2w, res.Chi2ph);
    else if (P.flipping)
        put(unit, flip_fmt.c_str(), P.k, F.rflip, F.rflipw, res.RF2ph, res.RF2w, res.Chi2ph);
    else
        put(unit, plain_fmt, P.k, res.RF2ph, res.RF2w, res.RF, res.Chi2ph);
}

// The factors of a cycle on the screen and in the listing.
void report_cycle(const SX_Pass& P, const Split_Factors& F) {
    const SX_Phase_Result& res = P.res;
    Write_Message_Value(" => Phase:", P.k, 0.0f, 1);
    if (std::abs(P.ipow) >= 2) {
        Write_Message_Value(" =>    RF2 -factor : ", 0, res.RF2ph, 2);
        Write_Message_Value(" =>    RF2w-factor : ", 0, res.RF2w, 2);
        Write_Message_Value(" =>    Chi2(Intens): ", 0, res.Chi2ph, 2);
    } else if (P.flipping) {
        Write_Message_Value(" =>    R(Flip)   -factor : ", 0, F.rflip, 2);
        Write_Message_Value(" =>    R(Flip)W  -factor : ", 0, F.rflipw, 2);
        Write_Message_Value(" =>    R(1-Flip) -factor : ", 0, res.RF2ph, 2);
        Write_Message_Value(" =>    R(1-Flip)W-factor : ", 0, res.RF2w, 2);
        Write_Message_Value(" =>    Chi2(I+/I-)       : ", 0, res.Chi2ph, 2);
    } else {
        Write_Message_Value(" =>    RF2 -factor : ", 0, res.RF2ph, 2);
        Write_Message_Value(" =>    RF2w-factor : ", 0, res.RF2w, 2);
        Write_Message_Value(" =>    RF  -factor : ", 0, res.RF, 2);
        Write_Message_Value(" =>    Chi2(Intens): ", 0, res.Chi2ph, 2);
        if (P.ph.Nvk != 0) {
            Write_Message_Value(" => RF2-satellites : ", 0, F.rf2_sat, 2);
            Write_Message_Value(" => RF -satellites : ", 0, F.rf_sat, 2);
        }
    }
    write_factor_block(P, F, out_unit);
}

// The final factors in the summary and the listing, with the fundamental and satellite
// shares of a modulated phase.
void report_final(const SX_Pass& P, const Split_Factors& F) {
    for (int unit : {out_unit, sum_unit}) {
        put(unit, "(a)", "");
        put(unit, "(a)", "     -----------------------------------------------------");
        put(unit, "(a,i3)", "     R-Factors and Chi2 for Integrated Intensity Pattern #", P.n);
        put(unit, "(a)", "     -----------------------------------------------------");
    }
    write_factor_block(P, F, sum_unit);
    write_factor_block(P, F, out_unit);
    if (std::abs(P.ipow) < 2 && !P.flipping && P.ph.Nvk != 0) {
        for (int unit : {sum_unit, out_unit}) {
            put(unit, "(a,g10.3)", " =>    RF2 - fundamental reflections: ", F.rf2_fund);
            put(unit, "(a,g10.3)", " =>    RF  - fundamental reflections: ", F.rf_fund);
            put(unit, "(a,g10.3)", " =>    RF2w- fundamental reflections: ", F.rf2w_fund);
        }
        for (int unit : {sum_unit, out_unit}) {
            put(unit, "(a,g10.3)", " =>    RF2 - satellite   reflections: ", F.rf2_sat);
            put(unit, "(a,g10.3)", " =>    RF  - satellite   reflections: ", F.rf_sat);
            put(unit, "(a,g10.3)", " =>    RF2w- satellite   reflections: ", F.rf2w_sat);
        }
    }
}

}  // namespace

void SX_Agreement_Factors(int pattern, int phase, int mode, int cycle) {
    SX_Pass P = make_pass(pattern, phase, mode);
    if (!open_listings(P)) return;
    sweep_rows(P);
    close_listings(P, cycle);
    const Split_Factors F = agreement_factors(P);
    // A simulation rewrites its calculated-intensity file at every call.
    if (P.simulation) Write_Calculated_Intensity_File(phase, pattern);
    if (mode == 2) return;
    if (mode == 0)
        report_cycle(P, F);
    else
        report_final(P, F);
}

}  // namespace korvane
