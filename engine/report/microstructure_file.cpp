/*
 * Writes the size and strain listing of a phase in three stages: a header, one row per reflection,
 * and a summary of averages. For each reflection the instrumental widths are removed from the
 * observed ones, while the size and strain breadths are computed separately from the phase's
 * parameters and models. The row routine adds the apparent size and strain to running sums owned
 * by the caller and flags the reflections that contribute none. The summary turns those sums and
 * their counts into means and spreads. Full rows exist only for patterns with Uni equal to 0.
 */
#include "report/microstructure_file.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "cell/cell_type.h"
#include "math/degree_trigonometry.h"
#include "profiles/microstructure_models.h"
#include "profiles/peak_shapes.h"
#include "profiles/profile_slots.h"
#include "report/report_lines.h"
#include "runtime/channels.h"
#include "state/pattern_records.h"
#include "state/phase_records.h"
#include "state/reflection_list_arrays.h"
#include "state/resolution_records.h"
#include "state/run_stamp.h"
#include "text/fixed_text.h"

namespace korvane {

namespace ftext = odx::ftext;

namespace {

constexpr int u = Mic_File_Unit;
constexpr float c1 = 2.1289341f;  // sqrt(pi / ln 2)

// Integral breadth of a pseudo-Voigt of FWHM H and mixing eta.
float pV(float H, float eta) { return 0.5f * H / (eta / 3.1415927f + (1.0f - eta) / c1); }

// Reads a missing row as zero, so an optional array that was never filled acts as no contribution.
// Only the row is checked; p must be a valid zero-based column.
template <class T>
T at(const Dyn_Array<T>& a, int r, int p) {
    return a.allocated && r >= 0 && r < a.n1 ? a(r, p) : T{};  // a row past the array, or none allocated, would read past it
}
float refs(int r, int c, int p) { return REFS.allocated && r >= 0 && r < REFS.n1 ? REFS(r, c, p) : 0.0f; }  // a row past REFS, or none allocated, would read past it

}  // namespace

// Time-of-flight patterns get a single notice, other patterns with a nonzero Uni get nothing, and
// only Uni 0 gets the full explanation with the column headings.
void Write_Mic_Header(int p, int n) {
    const int uni = Pattern_Records[n - 1].Uni;
    if (uni == 1) {
        rt::write_record(u, "!   Microstructural analysis not available at present for T.O.F.");
        return;
    }
    if (uni != 0) return;
    std::string name = Phase_Records[p - 1].Phase_Name.substr(0, 30);
    // Padding to fixed widths keeps these records the same length whatever the text; the code name
    // and the run stamp are treated likewise.
    name.resize(30, ' ');
    std::string code = CODFIL[0];
    code.resize(512, ' ');
    std::string stamp = Run_Date_Time;
    stamp.resize(70, ' ');
    const char* q = "\"";
    const std::string lines_a[] = {
        "!  MICRO-STRUCTURAL ANALYSIS FROM KORVANE (still under development!)",
        "!  ==================================================================",
    };
    for (const auto& l : lines_a) rt::write_record(u, l);
    rt::write(u, "(2(A,I3),1X,A30)", "!  Pattern No:", n, " Phase No: ", p, name);
    rt::write_record(u, "!  Code of PCR-file: " + code);
    rt::write_record(u, "!  Date and Time   : " + stamp);
    const std::string lines_b[] = {
        "!  Micro-structural analysis based in the parameters used in the input control file PCR",
        "!  The values are given for each individual reflection in order to take into account eventual anisotropic "
        "broadening",
        std::string("!  In some cases the comment ") + q + "<- Resolution limited" + q +
            " appears, this means that the reflection is not broadened",
        "!  In such a case the items are: s, HGo, HGi, HLo, HLi, HG^2, HL, h, k, l, ivk",
        "!  If negative values for HG^2 or HL are calculated, the resolution may be wrong",
        "!   ",
        "!  A summary of Micro-structural model is given at the end of the file.",
        "!  FWHM (HG, HL, ...) are given in the same unit as that of the scattering variable",
        "!  Integral breadths (Beta) are given in reciprocal lattice units (1/angstroms) x 1000",
        "!  Apparent sizes are given in the same units as lambda (angstroms) (Scherrer Formula)",
        "!  Strains are given in %% (x 10000) (Strain= e = 1/2 * beta * d)",
        "!  This strain is one quarter of the apparent strain of the classical integral-breadth analysis",
        "!  It is the so-called Maximum (upper limit) strain, related by a constant factor to the ",
        "!  root-mean-square-strain (RMSS). In case of Gaussian distribution; e(RMS)=SQRT(2/pi) e ",
        "!",
        "!  An apparent size equal to 99999 means no size broadening",
        "!  The following items are output:",
        "!     s=1/d : reciprocal distance,   HGo, HGi: observed and instrumental Gaussian FWHM    ",
        "!                                    HLo, HLi: observed and instrumental Lorentzian FWHM    ",
        "!     betaG, betaL, beta: Gaussian, Lorentzian and total Sample Integral Breadth   ",
        "!      ",
        std::string("!     ") + q + "beta" + q +
            " is obtained from betaG and betaL by the Voigt integral-breadth formula of Langford (J.Appl.Cryst. "
            "1982, 15, 308-31)",
        "!     For internal calculations we use beta_TCH  (see below)  ",
        "!      ",
        "!     betaVo, HpVo,  eta: Integral Breadth, FWHM and eta values of the total observed pseudo-Voigt profile ",
        "!      ",
        "!     The apparent sizes/strains are calculated for each reflection using the formula:  ",
        "!      ",
        "!      App-size (Angstroms) =  1/(Beta-size)",
        "!      Max-strain (%%) =  1/2 (Beta-strain) * d(hkl) = 1/4 eta(app-strain of Stokes and Wilson)",
        "!      ",
        "!      (Beta-size) is obtained from the size parameters contributing to the FWHM:",
        "!              FWHM^2 (G-size) = Hgz^2 = IG/cos^2(theta)",
        "!              FWHM   (L-size) = Hlz   = ( Y + F(Sz))/cos(theta) ",
        "!     (Beta-strain) is obtained from the strain parameters contributing to the FWHM: ",
        "!              FWHM^2 (G-strain) = Hgs^2 =   = (U+[(1-z)DST]^2) tan^2(theta) ",
        "!              FWHM   (L-strain) = Hls   = (X+ z DST) tan(theta) ",
        "!      ",
        "!       In both cases (H,eta) are calculated from TCH formula and then Beta-pV is calculated",
        "!                beta-pV= 0.5*H/( eta/pi+(1.0-eta)/sqrt(pi/Ln2))",
        "!      ",
        "!      The standard deviations appearing in the global average apparent size and strain is",
        "!      calculated using the different reciprocal lattice directions. ",
        "!      It is a measure of the degree of anisotropy, not of the estimated error!",
        "!      ",
        "!    s=1/d     HGo       HGi       HLo       HLi       betaG     betaL      beta    betaVo  App-size "
        "Max-strain    h     k     l     twtet/TOF       HpVo     eta     Icalc     Iobs   Beta_TCH",
    };
    for (const auto& l : lines_b) rt::write_record(u, l);
}

// Handles reflection k of pattern n, both 1-based. SD, SE and their squares are added to and never
// reset here, so the caller must clear them before the first reflection. The two flags are set
// afresh on each call.
void Write_Microstructure_File(int n, int k, float icalc, float iobs, float& SD, float& SE, float& SD2, float& SE2,
                               int& no_size, int& no_strain) {
    no_size = 0;
    no_strain = 0;
    const Pattern_Record& pr = Pattern_Records[n - 1];
    const Unpacked_Reflection_Code c = Unpack_Reflection_Code(at(IREFS, k - 1, n - 1));
    const int p = std::clamp(c.phase, 1, NPHT);  // a damaged code would read past the phase tables
    const Phase_Record& ph = Phase_Records[p - 1];
    const auto& slots = Phase_Pattern_Parameters[p - 1][n - 1].Value;
    const int ivk = at(IHKL, k - 1, n - 1);
    std::array<float, 3> hr{static_cast<float>(c.h), static_cast<float>(c.k), static_cast<float>(c.l)};
    // ivk is a 1-based vector number and 0 means none. With a vector the real indices are shifted,
    // so 1 0 0 with (0.5, 0, 0) becomes 1.5 0 0, and the models below see the shifted values.
    const bool with_vector = ph.Nvk != 0 && ivk != 0 && ivk <= static_cast<int>(ph.Propagation_Vectors.size());
    if (with_vector)
        for (int j = 0; j < 3; ++j) hr[j] += ph.Propagation_Vectors[static_cast<std::size_t>(ivk - 1)].Value[j];

    const float tt = refs(k - 1, 1, n - 1), H = refs(k - 1, 0, n - 1), d = refs(k - 1, 3, n - 1);
    const float eta = at(GAM, k - 1, n - 1);
    const float s = 1.0f / d;
    float betaVo = pV(H, eta);
    float HGo, HGi, HLo, HLi;
    if (pr.Uni == 1) {
        const Resolution_Record& rr = Resolution_Records[n - 1];
        // For time of flight HALFG is a variance, so its root is multiplied by 2.35482, the square
        // root of 8 ln 2, to give a FWHM. The instrumental variance is a polynomial in d squared,
        // the Lorentzian width one in d.
        HGo = 2.35482f * std::sqrt(std::fabs(at(HALFG, k - 1, n - 1)));
        HGi = 2.35482f * std::sqrt(std::fabs(rr.Sig0_i + rr.Sig1_i * d * d + rr.Sig2_i * d * d * d * d));
        HLo = at(HALFL, k - 1, n - 1);
        HLi = rr.Gamma0_i + rr.Gamma1_i * d + rr.Gamma2_i * d * d;
    } else {
        HGo = at(HALFG, k - 1, n - 1);
        HLo = at(HALFL, k - 1, n - 1);
        // GGI is a squared width and needs the root, CCI is already a width. For the remaining Uni
        // values the instrumental part is 0 and nothing is subtracted.
        HGi = pr.Uni == 0 ? std::sqrt(std::fabs(at(GGI, k - 1, n - 1))) : 0.0f;
        HLi = pr.Uni == 0 ? at(CCI, k - 1, n - 1) : 0.0f;
    }
    // Gaussian widths subtract as squares and Lorentzian widths directly. Observed 0.10 and
    // instrumental 0.06 leave G2 = 0.0064, a sample width of 0.08.
    const float G2 = HGo * HGo - HGi * HGi, L = HLo - HLi;
    float Hs = 0.0f, es = 0.0f;
    // The absolute value keeps the root defined when G2 is negative; in that case the result is
    // dropped by the branch that follows.
    TCH_PV_Parameters(std::sqrt(std::fabs(G2)), L, Hs, es);
    float betaTCH = pV(Hs, es);
    // An observed width below the instrumental one leaves no sample broadening to analyse. The row
    // then shows the raw differences instead of breadths, and the reflection adds nothing to the
    // sums.
    if (G2 < 0.0f || L < 0.0f) {
        rt::write(u, "(7F8.4,3I6,I6,A)", s, HGo, HGi, HLo, HLi, G2, L, c.h, c.k, c.l, ivk, " <- Resolution limited");
        no_size = 1;
        no_strain = 1;
        return;
    }
    // Anisotropic strain and size terms of the phase's models, with the metric record of
    // its slots 6 to 11.
    Micro_Pattern mp;
    mp.Uni = pr.Uni;
    mp.Lambda = pr.Lambda1;
    mp.Dtt1 = pr.Total_Dtt1;
    mp.Glb2 = pr.Global_Parameters[1];
    const float Q = s * s;
    const Micro_Metric metric{slots[5], slots[6], slots[7], slots[8], slots[9], slots[10]};
    // Str values 2 and 3 switch on both a strain and a size term. The model record is built only
    // when one of them is needed.
    const bool has_strain = ph.Str != 0 || ph.Strain_Model != 0;
    const bool has_size = ph.Size_Model != 0 || ph.Str == 2 || ph.Str == 3;
    const Micro_Phase model = has_strain || has_size ? Micro_Phase_Of(p, n) : Micro_Phase{};
    const float DST2 = has_strain ? STRAIN(mp, model, hr, Q, metric, slots.data(), nullptr) : 0.0f;
    const float FSz = has_size ? Size_Broadening(mp, model, hr, Q, metric, with_vector, slots.data(), nullptr) : 0.0f;
    float Gsp = 0.0f, Lsp = 0.0f;
    if (SPEC_REF.allocated && (at(SPEC_REF, k - 1, n - 1) & 1) != 0) {  // SPEC_REF never allocated would be read through no storage
        // The lowest bit of SPEC_REF marks a reflection with extra broadening, and ICOD is the
        // offset of its pair of slots. Offset 0 means slots 3 and 4 counted from 1; the bound on
        // the second slot covers the first as well.
        const int off = at(ICOD, k - 1, n - 1);
        if (off >= 0 && 4 + off <= N_Phase_Slots) {
            Gsp = slots[static_cast<std::size_t>(3 + off - 1)];
            Lsp = slots[static_cast<std::size_t>(4 + off - 1)];
        }
    }
    // The remaining formulas need an angle and a wavelength, so other patterns end here without a
    // full row or any sums.
    if (pr.Uni != 0) return;

    const float co = odx::Cos_Deg_sp(0.5f * tt), ta = odx::Tan_Deg_sp(0.5f * tt);
    const float U = slots[slot::U - 1], X = slots[slot::X - 1], Y = slots[slot::Y - 1];
    const float z = slots[slot::LorStr - 1], IG = slots[slot::GauSiz - 1];
    // Size widths grow as 1/cos(theta) and strain widths as tan(theta), theta being half of tt.
    // The factor z shares the anisotropic strain between the two shapes: with z = 0.25 and DST2 =
    // 0.04, the Lorentzian part is 0.25 * 0.2 = 0.05 and the squared Gaussian part 0.75 * 0.75 *
    // 0.04 = 0.0225.
    const float HGz = std::sqrt(std::fabs(IG)) / co;
    const float HLz = (Lsp + FSz + Y) / co;
    const float HLs = (z * std::sqrt(std::fabs(DST2)) + X) * ta;
    const float HGs = ta * std::sqrt(std::fabs(Gsp + U + (1.0f - z) * (1.0f - z) * DST2));
    float Hstr = 0.0f, estr = 0.0f, Hsz = 0.0f, esz = 0.0f;
    // When both widths are practically zero the combination is skipped. Width and mixing stay 0,
    // which gives a breadth of 0 and leads to the no-size or no-strain case below.
    if (std::fabs(HLs) + std::fabs(HGs) >= 1.0e-6f) TCH_PV_Parameters(HGs, HLs, Hstr, estr);
    if (std::fabs(HLz) + std::fabs(HGz) >= 1.0e-6f) TCH_PV_Parameters(HGz, HLz, Hsz, esz);
    // cos(theta)/lambda turns a breadth in 2 theta, in radians, into one in 1/d. The constants
    // carry a FWHM in degrees to an integral breadth in radians: pi/2 for the Lorentzian and half
    // the root of pi/ln 2 for the Gaussian, each times pi/180.
    const float f = co / pr.Lambda1;
    float betaL = L * 0.027415568f * f;
    float betaG = std::sqrt(std::fabs((0.018578455f * HGo) * (0.018578455f * HGo) -
                                      (0.018578455f * HGi) * (0.018578455f * HGi))) *
                  f;
    // pV returns degrees, so its results need the extra pi/180. At theta = 30 and a wavelength of
    // 1.54, f2 is about 0.00981, and a size breadth of 0.1 degrees gives an apparent size near
    // 1019.
    const float f2 = f * 0.017453292f;
    betaVo *= f2;
    betaTCH *= f2;
    float beta;
    // Without a Gaussian part the ratio x would divide by zero, so the Lorentzian breadth is taken
    // directly. At the other end x = 0 makes the divisor 1 and beta equals betaG.
    if (betaG <= 1.0e-8f) {
        beta = betaL;
    } else {
        const float x = std::fabs(betaL / (1.7724539f * betaG));
        beta = betaG / ((-0.88622695f - 0.234f * std::exp(-2.176f * x)) * x + 0.5f * std::sqrt(3.1415927f * x * x + 4.0f));
    }
    const float bs = f2 * pV(Hstr, estr), bz = f2 * pV(Hsz, esz);
    float D, e;
    // Breadths under the threshold would give sizes above 100000, so the row shows 99999 instead.
    // The value stays out of the sums, where it would swamp the average.
    if (bz >= 1.0e-5f) {
        D = 1.0f / bz;
        SD += D;
        SD2 += D * D;
    } else {
        D = 99999.0f;
        no_size = 1;
    }
    if (bs >= 1.0e-5f) {
        // Half the breadth times d, scaled by 10000: bs = 0.002 at s = 0.5 gives 20. Strains below
        // the threshold are printed as 0 and not summed.
        e = 10000.0f * 0.5f * bs / s;
        SE += e;
        SE2 += e * e;
    } else {
        e = 0.0f;
        no_strain = 1;
    }
    // Scaled for printing only; size and strain have been taken from bz and bs, which stay
    // unscaled.
    betaG *= 1000.0f;
    betaL *= 1000.0f;
    beta *= 1000.0f;
    betaVo *= 1000.0f;
    betaTCH *= 1000.0f;
    // Shifted indices can be fractional and need F6.2. Integer indices use fields of the same
    // width, so both kinds of row line up under one heading.
    if (with_vector)
        rt::write(u, "(9F10.4,F10.2,F10.4,3F6.2,2X,3F8.4,2F10.2,F10.4)", s, HGo, HGi, HLo, HLi, betaG, betaL, beta,
                  betaVo, D, e, hr[0], hr[1], hr[2], tt, H, eta, icalc, iobs, betaTCH);
    else
        rt::write(u, "(9F10.4,F10.2,F10.4,3I6,2X,3F8.4,2F10.2,F10.4)", s, HGo, HGi, HLo, HLi, betaG, betaL, beta,
                  betaVo, D, e, c.h, c.k, c.l, tt, H, eta, icalc, iobs, betaTCH);
}

// NS and NE must count just the reflections that were added to the size and strain sums, otherwise
// the means are wrong.
void Write_Mic_Summary(const Mic_Sums& s) {
    if (s.NS > 0) {
        const float mD = s.SD / static_cast<float>(s.NS);
        // Spread as the root of mean square minus squared mean: sizes 100 and 300 give 50000 -
        // 40000, hence 100. The absolute value covers a slightly negative difference from rounding
        // when all sizes are nearly equal.
        const float sD = std::sqrt(std::fabs(s.SD2 / static_cast<float>(s.NS) - mD * mD));
        rt::write(u, "(/,2(A,F9.2),A)", "  Average apparent size   and standard deviation (anisotropy): ", mD, " (", sD,
                  ")");
    } else {
        for (const char* l : {"", "  Average apparent size cannot be calculated (no size broadening)! ",
                              "  Possible reasons: (1) The broadening of reflections is resolution limited",
                              "                    (2) No size parameter has been refined",
                              "                    (3) The resolution function is not properly given"})
            rt::write_record(u, l);
    }
    // Strain is judged apart from size, so one average can be printed while the other is replaced
    // by its list of reasons; a zero count never reaches the division.
    if (s.NE > 0) {
        const float mE = s.SE / static_cast<float>(s.NE);
        const float sE = std::sqrt(std::fabs(s.SE2 / static_cast<float>(s.NE) - mE * mE));
        rt::write(u, "(2(A,F9.4),A)", "  Average maximum strain and standard deviation (anisotropy): ", mE, " (", sE,
                  ")");
    } else {
        for (const char* l : {"", "  Average apparent strain cannot be calculated! ",
                              "  Possible reasons: (1) The broadening of reflections is resolution limited",
                              "                    (2) No strain parameter has been refined",
                              "                    (3) The resolution function is not properly given"})
            rt::write_record(u, l);
    }
}

}  // namespace korvane
