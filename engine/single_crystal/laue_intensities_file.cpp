#include "single_crystal/laue_intensities_file.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "data/observed_data.h"
#include "data/reflection_lists.h"
#include "reflections/reflection_records.h"
#include "runtime/channels.h"
#include "runtime/format.h"
#include "single_crystal/laue_reflection_lists.h"
#include "single_crystal/sx_intensities.h"
#include "state/atom_records.h"
#include "state/dimensions.h"
#include "state/distance_limits.h"
#include "state/pattern_point_arrays.h"
#include "state/pattern_records.h"
#include "state/reflection_list_arrays.h"
#include "state/run_log.h"
#include "text/fixed_text.h"

namespace korvane {

namespace {

constexpr int listing_unit = 7;
constexpr int int_unit = 15;

template <class... A>
void listing(const char* fmt, const A&... a) {
    if (rt::is_open(listing_unit)) rt::write(listing_unit, fmt, a...);
}

// Numbers of a free-format line (blanks or commas); false when a field is not a number.
bool free_numbers(const std::string& line, std::vector<double>& v) {
    v.clear();
    std::string t = line;
    for (char& c : t)
        if (c == ',' || c == '\t') c = ' ';
    std::size_t i = 0;
    while (i < t.size()) {
        while (i < t.size() && t[i] == ' ') ++i;
        if (i >= t.size()) break;  // trailing blanks leave no field; reading on would pass the end of the line
        std::size_t j = t.find(' ', i);
        if (j == std::string::npos) j = t.size();
        const std::string w = t.substr(i, j - i);
        try {
            std::size_t used = 0;
            const double x = std::stod(w, &used);
            if (used != w.size() || !std::isfinite(x)) return !v.empty();
            v.push_back(x);
        } catch (...) {
            return !v.empty();
        }
        i = j;
    }
    return true;
}

}  // namespace

void Read_Laue_Intensities(int pattern, int phase) {
    const int p = pattern - 1, m = phase - 1;
    Pattern_Record& pat = Pattern_Records[static_cast<std::size_t>(p)];
    Phase_Record& ph = Phase_Records[static_cast<std::size_t>(m)];
    const Phase_Pattern_Record& pp = ph.Pattern[static_cast<std::size_t>(p)];
    Laue_Intensity_Sums& sum = Laue_Sums[static_cast<std::size_t>(m)][static_cast<std::size_t>(p)];
    sum = Laue_Intensity_Sums{};
    const float dmin = Phase_Dlim[static_cast<std::size_t>(m)][static_cast<std::size_t>(p)];
    listing("(a)", "");
    listing("(a)", " => Reading Laue (or monochromatic) raw intensity data:");
    if (dmin > 0.001f) listing("(a,f7.4,a)", " => Only reflections with d > dmin: ", dmin, " Angstroms are considered");

    int earlier = 0;
    for (int w = 0; w < m; ++w) earlier += NREFL[static_cast<std::size_t>(w)][static_cast<std::size_t>(p)];
    const bool vectors = ph.Nvk != 0;
    // h k l [m], then the nine values F2 ... c13, then the phase of a multiphase pattern.
    const std::size_t needed = (vectors ? 4u : 3u) + 9u + (pat.Multiphase ? 1u : 0u);
    int n = earlier;  // rows of the pattern so far
    float sig2 = 0.0f;
    const int magnetic_atoms = NMagAt(phase);
    auto observed = [&](int t) { return FOBS(t, p) >= pp.RMub * SIGM(t, p) && ICOD(t, p) != 0; };
    if (!Laue_Files_Read[static_cast<std::size_t>(p)]) {
        for (int s = 1; s <= pat.SXtal_Sets && s <= static_cast<int>(pat.SX_File_Names.size()); ++s) {
            const std::string name(odx::ftext::trim_right(pat.SX_File_Names[static_cast<std::size_t>(s - 1)]));
            if (!rt::open_read(int_unit, name).ok()) {
                Stop_Warning(" Error opening the Laue intensity file: " + name, 1);
                return;
            }
            std::string rec;
            rt::read_record(int_unit, rec);
            Write_Message(" => Reading Laue intensities from file " + name);
            std::vector<double> v;
            int line = 1;  // the title
            while (rt::read_record(int_unit, rec).ok()) {
                ++line;
                if (rec.size() > 200) rec.resize(200);
                if (!rec.empty() && (rec[0] == '!' || rec[0] == '#')) continue;  // an empty record has no rec[0] to read
                if (!free_numbers(rec, v) || v.size() < needed) break;
                std::size_t c = 0;
                const auto as_int = [](double x) { return static_cast<int>(std::lround(x)); };
                const int h = as_int(v[c++]), k = as_int(v[c++]), l = as_int(v[c++]);
                const int ivk = vectors ? as_int(v[c++]) : 0;
                if (h == 0 && k == 0 && l == 0 && ivk == 0) break;
                const auto packable = [](int i) { return i >= -128 && i <= 127; };
                if (!packable(h) || !packable(k) || !packable(l)) break;  // out of the packed code
                const float f2 = static_cast<float>(v[c++]);
                float sf2 = static_cast<float>(v[c++]);
                const float c7 = static_cast<float>(v[c++]), d = static_cast<float>(v[c++]);
                const float c9 = static_cast<float>(v[c++]), c10 = static_cast<float>(v[c++]);
                const float lambda = static_cast<float>(v[c++]);
                const float c12 = static_cast<float>(v[c++]), c13 = static_cast<float>(v[c++]);
                const int phase_of_line = pat.Multiphase ? as_int(v[c++]) : 0;
                if (d < dmin) continue;
                // Without a spectrum model the pattern has no band (its limits stay 0):
                // every wavelength is accepted, but a negative one is outside any band.
                const bool outside_band =
                    pat.Inc_Spect != 0 ? lambda < pat.Lambda_min || lambda > pat.Lambda_max : lambda < 0.0f;
                // A d-spacing not above 0 that d-min lets through, or a zero wavelength the band
                // lets through, would store an infinite, NaN or negative sin(theta)/lambda or Lp
                // and carry it into the calculated intensities and sums: a damaged line, refused.
                // A zero wavelength outside the band is only excluded, as any other.
                if (!(d > 0.0f) || (lambda == 0.0f && !outside_band)) {
                    rt::close(int_unit);
                    Stop_Warning(odx::ftext::cat({" Error in the Laue intensity file ", name, ", line ",
                                                  std::to_string(line),
                                                  !(d > 0.0f) ? ": the d-spacing is not positive"
                                                              : ": the wavelength is zero"}),
                                 1);
                    return;
                }
                ++n;
                const int t = std::max(MaxREFLX - n, 0);  // 0-based row, the top one first
                if (n > MaxREFLX) continue;                 // the size check below stops the run
                IREFS(t, p) = Pack_Reflection_Code(h, k, l, 1, phase);
                FOBS(t, p) = f2;
                if (sf2 < 1.0e-8f) sf2 = 2.0f;
                SIGM(t, p) = sf2;
                IHKL(t, p) = ivk;
                if (pat.Multiphase && Code_ph.allocated) Code_ph(t, 0) = static_cast<std::int8_t>(phase_of_line);  // Code_ph never allocated would be written through no storage
                int icod = 1;
                const odx::Vec3i hi{h, k, l};
                if (odx::Is_Absent_Reflection(hi, ph.Space_Group) && (ph.Jbt == 0 || ph.Jbt == 4 || ph.Jbt == 10)) {
                    // A magnetic contribution may lift the absence.
                    if (ph.MagGroup() == 1 || magnetic_atoms > 0) {
                        icod = -1;
                    } else {
                        icod = 0;
                        listing("(a,3i4,a,f12.2,a,f12.2,a,i2,a)", " -> Reflection: (", h, k, l, ") with intensity:", f2,
                                "(", sf2, ")  of set ", s, " is forbidden (excluded)");
                    }
                }
                if (outside_band) {
                    icod = 0;
                    listing("(a,3i4,a,f12.2,a,f12.2,a,i2,a)", " -> Reflection: (", h, k, l, ") with intensity:", f2, "(",
                            sf2, ")  of set ", s, " is excluded");
                    listing("(a,f8.5)", "    because it is outside then considered wavelength range. Observed Lambda =",
                            lambda);
                }
                ICOD(t, p) = icod;
                if (IWW.allocated && t < IWW.n1) IWW(t, p) = s;  // a row past IWW, or none allocated, would write past it
                REFS(t, 3, p) = 0.5f / d;
                HALFG(t, p) = c7;
                HALFL(t, p) = d;
                ALFI(t, p) = c9;
                BETI(t, p) = c10;
                REFS(t, 4, p) = lambda;
                SL_I(t, p) = c12;
                DL_I(t, p) = c13;
                REFS(t, 2, p) = 4.0f * (d / lambda) * (d / lambda);
                if (observed(t)) {
                    const int split = ivk != 0 ? 1 : 0;
                    ++sum.Nobserv;
                    ++sum.Nobserv_Split[static_cast<std::size_t>(split)];
                    sum.SumF2 += f2;
                    sum.SumF2_Split[static_cast<std::size_t>(split)] += f2;
                    const float w = (f2 / sf2) * (f2 / sf2);
                    sum.SumF2w += w;
                    sum.SumF2w_Split[static_cast<std::size_t>(split)] += w;
                    sig2 += sf2 * sf2;
                }
            }
            rt::close(int_unit);
        }
    }
    // The generated Laue lists of the earlier phases count against the same room.
    int generated = 0;
    for (int w = 0; w < m && w < NPHT; ++w) generated += Laue_Generated_Reflections.NLaueRef[static_cast<std::size_t>(w)];
    if (n + generated > MaxREFLX || MaxPOINT - MaxREFLX + n + generated < Observed_Patterns[static_cast<std::size_t>(p)].NPTS) {
        listing("(a,i4)", " -> Too many reflections!!! More than :", MaxREFLX);
        Write_Message_Value(" Too many reflections, more than :", MaxREFLX, 0.0f, 1);
        Stop_Warning(" Too many reflections ", 1);
        return;
    }
    if (n < 1) {
        Write_Message(" No reflection read: Probably the format given in the INT file is wrong");
        Stop_Warning(" Zero reflections!! ", 1);
        return;
    }
    Laue_Files_Read[static_cast<std::size_t>(p)] = true;
    const int own = n - earlier;
    NREFL[static_cast<std::size_t>(m)][static_cast<std::size_t>(p)] = own;
    for (int r = 0; r < own; ++r) {
        const int t = MaxREFLX - earlier - 1 - r;
        if (!observed(t)) continue;
        // A negative F2 counts as observed when Rmub < 0; its square root would be NaN and
        // make the printed SumF (and the agreement factors built on it) NaN: it adds 0.
        const float f = std::sqrt(std::max(0.0f, FOBS(t, p)));
        sum.SumF += f;
        sum.SumF_Split[IHKL(t, p) != 0 ? 1 : 0] += f;
    }
    sum.MeanVar = sum.Nobserv > 0 ? sig2 / static_cast<float>(sum.Nobserv) : 0.0f;
    if (pat.Iwg == 1 && sum.MeanVar > 0.0f) {
        sum.SumF2w /= sum.MeanVar;
        if (vectors)
            for (auto& x : sum.SumF2w_Split) x /= sum.MeanVar;
    }
    listing("(a,f4.1,a)", " -> Reflections included only when F2>", pp.RMub, "* sF2");
    listing("(a,i6,a,i10)", " -> Nobserv (I>n*sigma): ", sum.Nobserv, " -> Total Number of reflections: ", own);
    listing("(a,f12.1,a,f12.1,a,f12.1)", " -> SumF:", sum.SumF, " SumF2:", sum.SumF2, " SumF2w:", sum.SumF2w);
    listing("(a)", "");
    listing("(a)", " => Weighting Scheme:");
    if (pat.Iwg == 1) {
        listing("(a)", " => Normalized Unit(equal) weight for all reflections: w=1.0/MeanVariance");
        listing("(a,f12.1)", "    Mean Variance for unit Weighting:", sum.MeanVar);
    } else if (pat.Iwg == 2) {
        listing("(a)", " => Modified weight: w(H)=1.0/(Variance(GobsH)+0.01*GcalH)");
    } else {
        listing("(a)", " => Conventional weight: w(H)=1.0/Variance(GobsH)");
    }
    listing("(a)", "");
}

}  // namespace korvane
