/*
 * Smooths, adds, subtracts, shifts, scales and corrects profiles held in the shared Store_Pattern
 * and Store_Profile arrays, whose loaded slots run from 1 to nperfiles. An operation that makes a
 * new profile checks its inputs, lets new_slot_from copy a source slot to the end of the store and
 * raise nperfiles, and only then changes and relabels the copy. The kind word in Store_Profile
 * decides which slots may be smoothed or combined. Apply_Shift_Multiply also keeps running totals
 * per slot, which Save_Shifts_Multipliers writes in the three-column layout that
 * Efficiency_Correction reads.
 */
#include "zentrel/analysis/profile_operations.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

#include "patterns/diffraction_pattern.h"
#include "runtime/channels.h"
#include "runtime/format.h"
#include "text/findfmt.h"
#include "text/fixed_text.h"
#include "zentrel/zentrel_state.h"

namespace zentrel {
namespace {

// Smooth_Fourier and Save_Shifts_Multipliers both write to this one name, with the same record
// format.
constexpr const char* efficiency_file = "zentrel-2006.eff";

// The word owns the first ten characters of the kind, padded with blanks, and text from the
// eleventh character on is kept. Setting "SMOO" over "DATA" therefore leaves no letters of the old
// word behind, and Kind_Is can compare the same ten characters.
void set_kind_word(Prf_Profile& p, const char* word) {
    std::string kind = p.kind;
    kind.resize(std::max<std::size_t>(kind.size(), 10), ' ');
    std::string w(word);
    w.resize(10, ' ');
    kind.replace(0, 10, w);
    p.kind = odx::ftext::trimmed(kind);
}

void set_y_range(odx::Diffraction_Pattern& p) {
    // The maximum starts at minus the largest float, because numeric_limits<float>::min() is a
    // small positive number and would be wrong for a difference whose points are all negative.
    float lo = std::numeric_limits<float>::max(), hi = -std::numeric_limits<float>::max();
    for (int i = 0; i < p.npts; ++i) {
        lo = std::min(lo, p.y[i]);
        hi = std::max(hi, p.y[i]);
    }
    p.ymin = lo;
    p.ymax = hi;
}

// Variance of point i (the array holds variances or standard deviations).
float variance_of(const odx::Diffraction_Pattern& p, int i) {
    const float s = p.sigma[i];
    return p.sigma_is_variance ? s : s * s;
}
// Takes a variance and stores it in the form the pattern uses, the inverse of variance_of. Sums
// must go through this pair: sigmas 3 and 4 become variances 9 and 16, add to 25 and are stored as
// sigma 5.
void set_variance(odx::Diffraction_Pattern& p, int i, float v) {
    p.sigma[i] = p.sigma_is_variance ? v : std::sqrt(v);
}
// The length is tested as well as the flag, so that variance_of can index each of the npts points.
bool has_variances(const odx::Diffraction_Pattern& p) {
    return p.has_sigma && int(p.sigma.size()) >= p.npts;
}

// A deep copy of slot `from` in slot nperfiles + 1, or false when the store is full.
bool new_slot_from(int from, std::string& message) {
    if (nperfiles >= Max_Store_Slots) {  // one pattern more would write past Store_Pattern
        message = "ERROR: The pattern store is full";
        return false;
    }
    const int to = nperfiles + 1;
    Copy_Pattern(Store_Pattern[from], Store_Pattern[to]);
    Copy_Prf_Profile(Store_Profile[from], Store_Profile[to]);
    // The count is raised last, so a slot counts as loaded only once both its pattern and its
    // profile are copied. From here on, nperfiles is the index of the new slot.
    nperfiles = to;
    return true;
}

// Labels the newest slot, so it must follow a successful new_slot_from. The name comes from slot
// 1, the source of the copy.
void make_smoothed_profile() {
    const int slot = nperfiles;
    std::string title = "Smoothing Fourier of " + [] {
        std::string n = Store_Profile[1].file_name;
        n.resize(250, ' ');
        return n;
    }();
    // The prefix takes 21 of the 180 characters, so at most 159 characters of the file name
    // survive.
    title.resize(std::min<std::size_t>(title.size(), 180));
    Store_Pattern[slot].title = odx::ftext::trimmed(title);
    set_kind_word(Store_Profile[slot], "SMOO");
    Store_Profile[slot].file_name = "<smoothing>";
}

// A view into the store, not a copy: smoothing through it changes the slot itself. Its length is
// the smaller of npts and the size of y, and it is valid only until y is resized.
std::span<float> points_of(int slot) {
    odx::Diffraction_Pattern& p = Store_Pattern[slot];
    return std::span<float>(p.y.data(), std::size_t(std::min<int>(p.npts, int(p.y.size()))));
}

}  // namespace

// Both sides are cut or padded to ten characters before the comparison, so it is an exact match of
// the whole field: "DATA" matches a kind of just "DATA" but not "DATA2".
bool Kind_Is(int slot, const char* word) {
    std::string k = Store_Profile[slot].kind.substr(0, std::min<std::size_t>(10, Store_Profile[slot].kind.size()));
    k.resize(10, ' ');
    std::string w(word);
    w.resize(10, ' ');
    return k == w;
}

void Smooth_Savitzky_Golay5(std::span<float> y) {
    const std::size_t n = y.size();
    if (n < 5) return;
    // Results go to a copy, so each point is computed from unsmoothed neighbours. The weights -3,
    // 12, 17, 12, -3 add up to 35, which leaves a constant level unchanged; a lone 35 among zeros
    // spreads to exactly those five values.
    std::vector<float> t(y.begin(), y.end());
    for (std::size_t i = 2; i + 2 < n; ++i)
        t[i] = (-3.0f * y[i - 2] + 12.0f * y[i - 1] + 17.0f * y[i] + 12.0f * y[i + 1] - 3.0f * y[i + 2]) / 35.0f;
    std::copy(t.begin(), t.end(), y.begin());
}

// In-place radix-2 transform of nn complex values stored as alternating real and imaginary parts;
// nn must be a power of two. The result is not scaled, so a transform with isign 1 followed by one
// with -1 returns nn times the input.
void Complex_FFT(std::span<float> d, int nn, int isign) {
    // 1-based indexing over d[0..2nn-1].
    float* data = d.data() - 1;
    const int n = nn << 1;
    int j = 1;
    // Puts the values into bit-reversed order, which the butterflies below need. The test j > i
    // swaps each pair once instead of swapping it back. With nn = 8, complex value 1 (data[3])
    // changes places with value 4 (data[9]).
    for (int i = 1; i < n; i += 2) {
        if (j > i) {
            std::swap(data[j], data[i]);
            std::swap(data[j + 1], data[i + 1]);
        }
        int m = nn;
        while (m >= 2 && j > m) {
            j -= m;
            m >>= 1;
        }
        j += m;
    }
    int mmax = 2;
    // Each pass joins pairs of transforms of mmax/2 complex values into transforms of twice that
    // length, until one covers the whole array.
    while (n > mmax) {
        const int istep = mmax << 1;
        const double theta = isign * (2.0 * std::numbers::pi / mmax);
        double wtemp = std::sin(0.5 * theta);
        // This equals cos(theta) - 1, written with the half angle to keep precision when theta is
        // small. The factor wr + i*wi is then advanced by recurrence in double precision, without
        // a sine and cosine call per step.
        const double wpr = -2.0 * wtemp * wtemp;
        const double wpi = std::sin(theta);
        double wr = 1.0, wi = 0.0;
        for (int m = 1; m < mmax; m += 2) {
            for (int i = m; i <= n; i += istep) {
                const int k = i + mmax;
                const float tempr = float(wr) * data[k] - float(wi) * data[k + 1];
                const float tempi = float(wr) * data[k + 1] + float(wi) * data[k];
                data[k] = data[i] - tempr;
                data[k + 1] = data[i + 1] - tempi;
                data[i] += tempr;
                data[i + 1] += tempi;
            }
            // The old wr is kept because the update of wi still needs it after wr has changed.
            wtemp = wr;
            wr = wtemp * wpr - wi * wpi + wr;
            wi = wi * wpr + wtemp * wpi + wi;
        }
        mmax = istep;
    }
}

// Transforms n real values, n a power of two, by treating them as n/2 complex ones. The forward
// result is packed in place: the zero-frequency term in d[0], the highest-frequency term in d[1],
// then real and imaginary pairs. The inverse expects that packing and returns n/2 times the
// original values.
void Real_FFT(std::span<float> d, int n, int isign) {
    float* data = d.data() - 1;
    const float c1 = 0.5f;
    float c2;
    double theta = std::numbers::pi / double(n >> 1);
    if (isign == 1) {
        c2 = -0.5f;
        // Forward, the complex transform comes first and the loop then separates the spectra of
        // even and odd samples. The inverse recombines them first and transforms last, with c2 and
        // theta of opposite sign.
        Complex_FFT(d, n >> 1, 1);
    } else {
        c2 = 0.5f;
        theta = -theta;
    }
    double wtemp = std::sin(0.5 * theta);
    const double wpr = -2.0 * wtemp * wtemp;
    const double wpi = std::sin(theta);
    double wr = 1.0 + wpr, wi = wpi;
    const int np3 = n + 3;
    for (int i = 2; i <= (n >> 2); ++i) {
        // Bins are handled in mirrored pairs, since each result needs both members. With n = 8 and
        // i = 2 the indices are 3, 4 and 7, 8; the middle bin at 5, 6 needs no change.
        const int i1 = i + i - 1, i2 = 1 + i1, i3 = np3 - i2, i4 = 1 + i3;
        const float h1r = c1 * (data[i1] + data[i3]);
        const float h1i = c1 * (data[i2] - data[i4]);
        const float h2r = -c2 * (data[i2] + data[i4]);
        const float h2i = c2 * (data[i1] - data[i3]);
        const float fr = float(wr), fi = float(wi);
        data[i1] = h1r + fr * h2r - fi * h2i;
        data[i2] = h1i + fr * h2i + fi * h2r;
        data[i3] = h1r - fr * h2r + fi * h2i;
        data[i4] = -h1i + fr * h2i + fi * h2r;
        wtemp = wr;
        wr = wtemp * wpr - wi * wpi + wr;
        wi = wi * wpr + wtemp * wpi + wi;
    }
    if (isign == 1) {
        // The first value is saved because data[1] is overwritten before data[2] is computed from
        // it.
        const float h1r = data[1];
        data[1] = h1r + data[2];
        data[2] = h1r - data[2];
    } else {
        const float h1r = data[1];
        data[1] = c1 * (h1r + data[2]);
        data[2] = c1 * (h1r - data[2]);
        Complex_FFT(d, n >> 1, -1);
    }
}

void Fourier_Filter(std::span<float> y, int n, float w) {
    if (n < 2 || int(y.size()) < n) return;  // a span shorter than n would be read past
    // m is the first power of two that reaches 2n + 2w, so the transform length M = m/2 is at
    // least n + w. The zeros after the data keep the two ends of the periodic transform apart. For
    // n = 1000 and w = 10, t is 2020, m is 2048 and M is 1024.
    const int t = int(2.0f * float(n) + 2.0f * w);
    int m = 2;
    while (m < t) m *= 2;
    const int M = m / 2;
    std::vector<float> work(std::size_t(m), 0.0f);
    std::copy(y.begin(), y.begin() + n, work.begin());
    Real_FFT(work, M, 1);
    work[0] /= float(M);
    const float c = (w / float(m)) * (w / float(m));
    float fac = 1.0f;
    for (int f = 1; f < m / 2; ++f) {
        const std::size_t a = std::size_t(2 * f), b = a + 1;
        // The factor falls as a parabola in f and reaches zero near f = m/w, about 205 for m =
        // 2048 and w = 10. Once it is zero it is no longer recomputed, so the remaining
        // frequencies are cleared.
        if (std::fabs(fac) <= 1.0e-8f) {
            work[a] = 0.0f;
            work[b] = 0.0f;
        } else {
            fac = std::max(0.0f, (1.0f - c * float(f) * float(f)) / float(M));
            work[a] *= fac;
            work[b] *= fac;
        }
    }
    // Real_FFT packs the highest-frequency term here, outside the pairs of the loop. For w of 2 or
    // more the factor is zero.
    work[1] *= std::max(0.0f, (1.0f - 0.25f * w * w) / float(M));
    Real_FFT(work, M, -1);
    // The round trip through Real_FFT multiplies by M/2 and the filter factors divide by M, so 2
    // restores the scale. The end points take their neighbours' values instead of their own
    // filtered ones.
    for (int j = 1; j < n - 1; ++j) y[j] = 2.0f * work[j];
    y[0] = y[1];
    y[n - 1] = y[n - 2];
}

void Smooth_Polynomial(bool all_profiles, bool new_profile) {
    // No profile: the new smoothed profile would be the empty slot 1, counted as loaded.
    if (nperfiles < 1) return;
    if (!all_profiles) {
        if (Kind_Is(1, "PRF") || Kind_Is(1, "MONO")) {
            Show_Zentrel_Error("Operation not permitted over this profile type");
            return;
        }
        if (new_profile) {
            std::string message;
            if (!new_slot_from(1, message)) return Show_Zentrel_Error(message);
            // nperfiles already points at the copy, so slot 1 keeps its unsmoothed points.
            Smooth_Savitzky_Golay5(points_of(nperfiles));
            make_smoothed_profile();
        } else {
            Smooth_Savitzky_Golay5(points_of(1));
        }
        return;
    }
    for (int i = 1; i <= nperfiles; ++i) {
        if (!Kind_Is(i, "PRF") && !Kind_Is(i, "MONO"))
            Smooth_Savitzky_Golay5(points_of(i));
        else
            Show_Zentrel_Error("Profile " + odx::ftext::trimmed(Store_Profile[i].file_name) +
                               "\ris of PRF type. It will be ignored");
    }
}

// With all_profiles set, the smoothing is in place and new_profile and efficiency have no effect.
void Smooth_Fourier(int window, bool all_profiles, bool new_profile, bool efficiency) {
    if (window < 1 || window > 250) return Show_Zentrel_Error("Incorrect value of parameter ");
    if (nperfiles < 1) return;
    const float w = float(window);
    if (!all_profiles) {
        if (!Kind_Is(1, "DATA") && !Kind_Is(1, "SMOO"))
            return Show_Zentrel_Error("Operation not permitted over this profile type");
        if (!new_profile) {
            Fourier_Filter(points_of(1), Store_Pattern[1].npts, w);
            return;
        }
        std::string message;
        if (!new_slot_from(1, message)) return Show_Zentrel_Error(message);
        const int slot = nperfiles;
        Fourier_Filter(points_of(slot), Store_Pattern[slot].npts, w);
        make_smoothed_profile();
        // The ratio needs the raw points, which survive in slot 1 only when the result went to a
        // new slot. A raw count of 1050 over a smoothed 1000 is written as 1.05, and
        // Efficiency_Correction divides by it to get 1000 back.
        if (efficiency) {
            const int u = odx::Find_Free_Unit();
            if (!rt::open_write(u, efficiency_file).ok()) return;
            const auto& raw = Store_Pattern[1];
            const auto& smooth = Store_Pattern[slot];
            for (int i = 0; i < raw.npts; ++i) {
                const float s = smooth.y[i];
                rt::write(u, "(I5,2F14.5)", i + 1, 0.0f, s > 0.0f ? raw.y[i] / s : 1.0f);  // a smoothed count of 0 would write an infinite efficiency
            }
            rt::close(u);
        }
        return;
    }
    for (int i = 1; i <= nperfiles; ++i) {
        if (Kind_Is(i, "DATA") || Kind_Is(i, "SMOO"))
            Fourier_Filter(points_of(i), Store_Pattern[i].npts, w);
        else
            Show_Zentrel_Error("Profile " + odx::ftext::trimmed(Store_Profile[i].file_name) +
                               "\ris not of DATA type. It will be ignored");
    }
}

void Sum_Average_Profiles(int mode, std::span<const int> slots, int& ierr, std::string& message) {
    // Set to failure first, so every early return reports -1; only the last line clears it.
    ierr = -1;
    const std::size_t k = slots.size();
    if (k == 0) return void(message = "ERROR: No profile selected to make sum/average");
    if (k == 1) return void(message = "ERROR: Only one profile selected to make sum/average");
    for (int s : slots)
        if (s < 1 || s > nperfiles || Kind_Is(s, "PRF") || Kind_Is(s, "MONO"))  // a slot outside those loaded would read past Store_Pattern
            return void(message = "ERROR: No profile selected to make sum/average");
    const odx::Diffraction_Pattern& ref = Store_Pattern[slots[0]];
    for (std::size_t t = 1; t < k; ++t)
        if (Store_Pattern[slots[t]].npts != ref.npts)
            return void(message = "ERROR: The X step size of selected profiles are not equal");
    // Points are added index by index, so the x values must agree exactly, without a tolerance.
    // The negated comparison also rejects a NaN.
    for (std::size_t t = 1; t < k; ++t) {
        const auto& p = Store_Pattern[slots[t]];
        for (int i = 0; i < ref.npts; ++i)
            if (!(p.x[i] == ref.x[i]))
                return void(message = "ERROR: The points of selected profiles are at different positions ");
    }
    if (!new_slot_from(slots[0], message)) return;
    odx::Diffraction_Pattern& out = Store_Pattern[nperfiles];
    // Counts add, so do their variances; an average divides them by k^2 (the first
    // profile's variances kept as they are would give sigmas wrong by sqrt(k)).
    bool variances = has_variances(out);
    for (std::size_t t = 1; t < k; ++t) variances = variances && has_variances(Store_Pattern[slots[t]]);
    std::vector<float> var(std::size_t(out.npts), 0.0f);
    if (variances)
        for (int i = 0; i < out.npts; ++i) var[i] = variance_of(out, i);
    // The copy already holds the first profile, so adding starts at the second. Inputs were
    // checked against nperfiles before it grew, so none of them is the output slot.
    for (std::size_t t = 1; t < k; ++t) {
        const auto& p = Store_Pattern[slots[t]];
        for (int i = 0; i < out.npts; ++i) {
            out.y[i] = p.y[i] + out.y[i];
            if (variances) var[i] = variance_of(p, i) + var[i];
        }
    }
    // Two counts of 100 and 120 with variances equal to the counts average to 110 with variance
    // 220 / 4 = 55. A mode other than 1 leaves the sum.
    if (mode == 1) {
        const float kk = float(k);
        for (int i = 0; i < out.npts; ++i) {
            out.y[i] = out.y[i] / kk;
            var[i] = var[i] / (kk * kk);
        }
    }
    if (variances)
        for (int i = 0; i < out.npts; ++i) set_variance(out, i, var[i]);
    set_y_range(out);
    Prf_Profile& pr = Store_Profile[nperfiles];
    set_kind_word(pr, mode == 1 ? "AVER" : "SUMM");
    out.title = mode == 1 ? "Average of profiles" : "Summation of profiles";
    pr.file_name = mode == 1 ? "<Average>" : "<summation>";
    ierr = 0;
}

void Difference_Profiles(int a, int b, int& ierr, std::string& message) {
    ierr = -1;
    if (a < 1 || a > nperfiles || b < 1 || b > nperfiles) return void(message = "Cancelled");  // a slot outside those loaded would read past Store_Pattern
    if (Kind_Is(a, "PRF") || Kind_Is(a, "MONO") || Kind_Is(b, "PRF") || Kind_Is(b, "MONO"))
        return void(message = "Difference operation in PRF file is not permitted");
    const auto& pa = Store_Pattern[a];
    const auto& pb = Store_Pattern[b];
    if (pa.npts != pb.npts) return void(message = "Size of selected profiles must be the same");
    for (int i = 0; i < pa.npts; ++i)
        if (!(pa.x[i] == pb.x[i])) return void(message = "X arrays of each profiles are diferents");
    const std::string name_a = odx::ftext::trimmed(Store_Profile[a].file_name),
                      name_b = odx::ftext::trimmed(Store_Profile[b].file_name);
    if (!new_slot_from(a, message)) return;
    odx::Diffraction_Pattern& out = Store_Pattern[nperfiles];
    // out begins as a copy of A, so its own sigma array stands for A's.
    const bool variances = has_variances(out) && has_variances(pb);
    for (int i = 0; i < out.npts; ++i) {
        out.y[i] = out.y[i] - pb.y[i];
        // The variances of independent counts add in a difference as in a sum (A's alone
        // would give the difference a sigma too small, wrong for any later fit of it).
        if (variances) set_variance(out, i, variance_of(out, i) + variance_of(pb, i));
    }
    set_y_range(out);
    std::string title = "Difference of profiles: " + name_a + " - " + name_b;
    if (title.size() > 180) title.resize(180);
    out.title = odx::ftext::trimmed(title);
    set_kind_word(Store_Profile[nperfiles], "DIFF");
    Store_Profile[nperfiles].file_name = "<difference>";
    ierr = 0;
}

// shift and factor need an entry for each row up to the smaller of nperfiles and the length of
// ticked.
void Apply_Shift_Multiply(std::span<const bool> ticked, std::span<const float> shift, std::span<const float> factor,
                          int& ierr, std::string& message) {
    ierr = 0;
    const int rows = std::min<int>(nperfiles, int(ticked.size()));
    if (std::none_of(ticked.begin(), ticked.begin() + rows, [](bool t) { return t; })) {
        message = "ERROR: No profile selected to multiply";
        ierr = -1;
        return;
    }
    for (int m = 1; m <= rows; ++m) {
        if (!ticked[m - 1]) continue;
        const float s = shift[m - 1], f = factor[m - 1];
        const float f2 = f * f;
        odx::Diffraction_Pattern& p = Store_Pattern[m];
        for (int i = 0; i < p.npts; ++i) {
            p.x[i] = p.x[i] + s;
            p.y[i] = p.y[i] * f;
            if (has_variances(p)) set_variance(p, i, variance_of(p, i) * f2);
        }
        p.ymin = p.ymin * f;
        p.ymax = p.ymax * f;
        // Totals build up over repeated calls: shifts add and factors multiply, so applying 2 and
        // then 3 leaves a multiplier of 6.
        Profile_X_Shift[m] += s;
        Profile_Y_Multiplier[m] *= f;
    }
}

// Relies on the stored ymax of each slot. A maximum of 250 and a value of 1000 give 4, placed at
// index slot - 1 as Apply_Shift_Multiply expects.
std::vector<float> Normalising_Multipliers(float value) {
    std::vector<float> f(std::size_t(std::max(nperfiles, 0)), 1.0f);
    for (int g = 1; g <= nperfiles; ++g) f[g - 1] = value / Store_Pattern[g].ymax;
    return f;
}

void Save_Shifts_Multipliers(int rows) {
    const int u = odx::Find_Free_Unit();
    if (!rt::open_write(u, efficiency_file).ok()) return;
    // The reciprocal is written because Efficiency_Correction divides by this column: a multiplier
    // of 2 becomes 0.5.
    for (int i = 1; i <= rows; ++i) rt::write(u, "(I5,2F14.5)", i, Profile_X_Shift[i], 1.0f / Profile_Y_Multiplier[i]);
    rt::close(u);
}

void Efficiency_Correction(const std::string& file_name, int& ierr, std::string& message) {
    int nmax = 0;
    for (int p = 1; p <= nperfiles; ++p) nmax = std::max(nmax, Store_Pattern[p].npts);
    if (nperfiles > 0 && nmax == 0) {
        message = "ERROR zero points in profiles!";
        ierr = -1;
        return;
    }
    // Sized for the longest profile and filled with neutral values, so points without a record
    // keep their x and y.
    std::vector<float> corr(std::size_t(nmax), 0.0f), eff(std::size_t(nmax), 1.0f);
    const int u = odx::Find_Free_Unit();
    if (!rt::open_read(u, file_name).ok()) {
        message = "ERROR opening the file " + odx::ftext::trimmed(file_name);
        ierr = -1;
        return;
    }
    ierr = 0;
    std::string record;
    for (int r = 0; r < nmax && rt::read_record(u, record).ok(); ++r) {
        // The index must be an integer: an x-y table ends the reading at once.
        const auto a = record.find_first_not_of(" \t");
        if (a == std::string::npos) break;
        const auto e = record.find_first_of(" \t,", a);
        const std::string first = record.substr(a, e == std::string::npos ? std::string::npos : e - a);
        if (first.find_first_not_of("+-0123456789") != std::string::npos) break;
        int k = 0;
        float c = 0.0f, f = 0.0f;
        if (!rt::read_list_from(record, k, c, f).ok()) break;
        if (k < 1 || k > nmax) continue;  // no place for it
        corr[k - 1] = c;
        eff[k - 1] = f;
    }
    // Zero, negative or tiny efficiencies are replaced by 1, which leaves the intensity as it is
    // instead of blowing it up.
    for (float& e : eff)
        if (e < 1.0e-4f) e = 1.0f;
    for (int p = 1; p <= nperfiles; ++p) {
        odx::Diffraction_Pattern& pat = Store_Pattern[p];
        for (int i = 0; i < pat.npts; ++i) {
            // Records apply by point number, the same for each loaded profile. A record "3 0.02
            // 1.25" moves the third point from 10.00 to 10.02 and takes its intensity from 500 to
            // 400.
            pat.x[i] = pat.x[i] + corr[i];
            pat.y[i] = pat.y[i] / eff[i];
        }
    }
    rt::close(u);
}

}  // namespace zentrel
