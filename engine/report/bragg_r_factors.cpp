#include "report/bragg_r_factors.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <bit>
#include <climits>
#include <cmath>
#include <cstring>
#include <limits>

#include "math/parallel_tasks.h"
#include "math/profiles/tof_peak_shapes.h"
#include "profiles/profile_slots.h"
#include "runtime/channels.h"
#include "runtime/format.h"
#include "state/phase_records.h"
#include "state/run_log.h"
#include "report/setup_run_header.h"

namespace korvane {

namespace {

constexpr float deg_per_rad = 57.29578f;
// The sin(2theta) and cos shifts of the peak position take two-theta to radians with
// the shorter constant; the tangents of the shape and the intensity take the longer one.
constexpr float deg_per_rad_shift = 57.2958f;

float Slot(const Bragg_Phase& ph, int s) {
    return s >= 1 && static_cast<std::size_t>(s) <= ph.Slots.size() ? ph.Slots[static_cast<std::size_t>(s - 1)] : 0.0f;
}

// Width of point i (0-based): the step to the next abscissa, the previous step at the end.
float Point_Width(const Point_Grid& g, int i, int npts) {
    if (i + 1 < npts) return g.TXV[static_cast<std::size_t>(i + 1)] - g.TXV[static_cast<std::size_t>(i)];
    if (npts >= 2) return g.TXV[static_cast<std::size_t>(npts - 1)] - g.TXV[static_cast<std::size_t>(npts - 2)];
    return g.Step;
}

}  // namespace

namespace {

// Values held by one pattern's store at most (16 MB).
constexpr std::size_t Max_Kept_Values = std::size_t{1} << 22;

}  // namespace

namespace {

// Room of each point in blocks of Row_Block values, filled a block at a time (the values
// past the point's count are never read).
constexpr std::size_t Row_Block = 8;
void fill_row(float* d, std::size_t want) {
    for (std::size_t b = 0; b < want; b += Row_Block)
        for (std::size_t q = 0; q < Row_Block; ++q) d[b + q] = std::numeric_limits<float>::quiet_NaN();
}

// The same points as the stretch's layout: only those whose reflections changed are
// laid out again (a width change moves few ends), the lists written through the three
// vectors. False, some points done, when the points differ or one finds no room. Apart
// from Begin_Stretch, so that its pass over the points is kept in registers.
[[gnu::noinline]] bool lay_out_moved(Bragg_Profile_Store& s, Bragg_Profile_Store::Stretch_Layout& layout,
                                     std::span<const Point_Call> calls, int npts, int nref,
                                     std::vector<std::uint32_t>& laid_out, std::vector<std::uint32_t>& cleared,
                                     std::vector<std::uint32_t>& grown, int& lo, int& hi) {
    std::uint32_t* const epoch = s.Point_Epoch.data();
    const bool clean = layout.Rows_Clean;
    const auto roomed = [nref](const Point_Call& c) {
        return c.first > 0 && c.last >= c.first && c.last <= nref;
    };
    int l = INT_MAX, h = -1, last_point = 0;
    // The lists written in place (at most a point per call), cut to size after.
    laid_out.resize(calls.size());
    cleared.resize(calls.size());
    grown.resize(calls.size());
    std::uint32_t* const lay = laid_out.data();
    std::uint32_t* const clr = cleared.data();
    std::uint32_t* const grow = grown.data();
    std::size_t laid = 0, clear = 0, grows = 0;
    const Point_Call* const cs = calls.data();
    Point_Call* const os = layout.Calls.data();
    const std::uint32_t epoch_now = s.Epoch;
    const int n_points = npts;
    // A pass without calls (the compiler keeps it in registers); the points whose range
    // moved are given their room after it.
    const std::size_t n_calls = calls.size();
    for (std::size_t q = 0; q < n_calls; ++q) {
        // A run of points laid out as before, in range, ascending and with room (what the
        // general step below does with them, in fewer steps).
        {
            std::uint32_t* at = lay + laid;
            while (q < n_calls) {
                const Point_Call c = cs[q];
                Point_Call& o = os[q];
                if (c.i != o.i || c.first != o.first || c.last != o.last || c.i <= last_point || c.i > n_points ||
                    c.first <= 0 || c.last < c.first || c.last > nref)
                    break;
                o.x = c.x;
                const std::uint32_t i0 = static_cast<std::uint32_t>(c.i - 1);
                epoch[i0] = epoch_now;
                *at++ = i0;
                l = std::min(l, c.first - 1);
                h = std::max(h, c.last - 1);
                last_point = c.i;
                ++q;
            }
            laid = static_cast<std::size_t>(at - lay);
            if (q == n_calls) break;
        }
        const Point_Call c = cs[q];
        Point_Call& o = os[q];
        if (c.i != o.i) return false;
        if (c.i < 1 || c.i > n_points) continue;
        if (c.i <= last_point) return false;  // each point once, ascending
        last_point = c.i;
        const std::uint32_t i0 = static_cast<std::uint32_t>(c.i - 1);
        if (!roomed(c)) {
            epoch[i0] = 0;
            clr[clear++] = i0;
            o = c;
            continue;
        }
        if (c.first == o.first && c.last == o.last) {
            o.x = c.x;  // the point's range as laid out: its room stands
        } else {
            o = c;
            grow[grows++] = static_cast<std::uint32_t>(q);
        }
        epoch[i0] = epoch_now;
        lay[laid++] = i0;
        l = std::min(l, c.first - 1);
        h = std::max(h, c.last - 1);
    }
    for (std::size_t g = 0; g < grows; ++g) {
        const Point_Call& c = cs[grow[g]];
        const std::size_t i0 = static_cast<std::size_t>(c.i - 1);
        const std::size_t want = static_cast<std::size_t>(c.last - c.first + 1);
        std::vector<float>& v = s.Point_Values[i0];
        if (v.size() < want) {
            const std::size_t room = (want + Row_Block - 1) / Row_Block * Row_Block;
            if (s.Total + room - v.size() > Max_Kept_Values) return false;
            s.Total += room - v.size();
            v.resize(room);
        }
        fill_row(v.data(), want);
        s.Point_First[i0] = c.first - 1;
        s.Point_Count[i0] = static_cast<int>(want);
    }
    // Rows given out since they were cleared are cleared again (those given room above
    // twice: a clean layout is the common case).
    if (!clean)
        for (std::size_t k = 0; k < laid; ++k)
            fill_row(s.Point_Values[lay[k]].data(), static_cast<std::size_t>(s.Point_Count[lay[k]]));
    laid_out.resize(laid);
    cleared.resize(clear);
    layout.Laid_Out.swap(laid_out);
    layout.Cleared.swap(cleared);
    layout.Lo = lo = l;
    layout.Hi = hi = h;
    return true;
}

}  // namespace

void Bragg_Profile_Store::Begin_Stretch(std::span<const Point_Call> calls, int npts, const Point_Pattern_Inputs& pat,
                                        std::span<const Point_Phase_Inputs> phases,
                                        std::span<const Reflection_Profile> refl) {
    Begin_Stretch(calls, npts, static_cast<int>(refl.size()), [&](int j, Peak_Shape_Key& key) {
        const Reflection_Profile& r = refl[static_cast<std::size_t>(j)];
        return r.Valid && r.Phase >= 1 && static_cast<std::size_t>(r.Phase) <= phases.size() &&
               Peak_Shape_Of(pat, phases[static_cast<std::size_t>(r.Phase - 1)], r, key);
    });
}

bool Tof_Peak_Shape(const Tof_Inputs& in, const Tof_Reflection& r, Peak_Shape_Key& key) {
    if (!r.Valid || (in.Npr != Npr_TOF_BtB && in.Npr != Npr_TOF_BtB_Alt)) return false;
    key.Bits = {std::bit_cast<std::uint32_t>(Tof_Position(in, r)), std::bit_cast<std::uint32_t>(r.Fwhm),
                std::bit_cast<std::uint32_t>(r.Eta),                std::bit_cast<std::uint32_t>(r.Alpha),
                std::bit_cast<std::uint32_t>(r.Beta),               static_cast<std::uint32_t>(r.Gamma > 0.001f),
                static_cast<std::uint32_t>(in.Npr)};
    return true;
}

void Bragg_Profile_Store::Begin_Stretch(std::span<const Point_Call> calls, int npts, int nref,
                                        const std::function<bool(int, Peak_Shape_Key&)>& shape_of) {
    if (++Epoch == 0) {
        // A new count: nothing kept so far can be told apart any more.
        std::fill(Point_Epoch.begin(), Point_Epoch.end(), 0u);
        std::fill(Key_Epoch.begin(), Key_Epoch.end(), 0u);
        std::fill(Key_Seen.begin(), Key_Seen.end(), 0u);
        Calculation_Epoch = 0;
        Epoch = 1;
    }
    const std::size_t refs = static_cast<std::size_t>(std::max(nref, 0));
    if (Key.size() != refs) {
        Key.assign(refs, {});
        Key_Epoch.assign(refs, 0u);
        Key_Seen.assign(refs, 0u);
    }
    // The points of a calculation come in ascending order.
    if (!calls.empty()) {
        if (Calculation_Epoch == 0 || calls.front().i <= Last_Point) {
            Calculation_Epoch = Epoch;
            std::fill(Own_Tag.begin(), Own_Tag.end(), 0u);
            Stretch = 0;
        } else {
            ++Stretch;
        }
        Last_Point = calls.back().i;
    }
    if (Layouts.size() <= Stretch) Layouts.resize(Stretch + 1);
    Stretch_Layout& layout = Layouts[Stretch];
    const std::size_t points = static_cast<std::size_t>(std::max(npts, 0));
    if (Point_Epoch.size() < points) {
        Point_First.resize(points, 0);
        Point_Count.resize(points, 0);
        Point_Epoch.resize(points, 0u);
        Point_Values.resize(points);
    }
    // Room of each point in blocks of Block values, filled a block at a time (the values
    // past the point's count are never read).
    constexpr std::size_t Block = 8;
    const auto fill = [](float* d, std::size_t want) {
        for (std::size_t b = 0; b < want; b += Block)
            for (std::size_t q = 0; q < Block; ++q) d[b + q] = std::numeric_limits<float>::quiet_NaN();
    };
    int lo = INT_MAX, hi = -1;
    std::uint32_t* const epoch = Point_Epoch.data();
    thread_local std::vector<std::uint32_t> laid_out, cleared, grown;
    static std::atomic<std::uint64_t> versions{0};
    Layout_Kept = npts == layout.Npts && nref == layout.Nref && calls.size() == layout.Calls.size() &&
                  (calls.empty() || std::memcmp(calls.data(), layout.Calls.data(), calls.size_bytes()) == 0);
    if (!Layout_Kept) layout.Version = versions.fetch_add(1, std::memory_order_relaxed) + 1;
    if (Layout_Kept) {
        // The stretch's last layout: its counts and first reflections stand.
        for (const std::uint32_t i0 : layout.Cleared) epoch[i0] = 0;
        const bool clean = layout.Rows_Clean;
        for (const std::uint32_t i0 : layout.Laid_Out) {
            if (!clean) fill(Point_Values[i0].data(), static_cast<std::size_t>(Point_Count[i0]));
            epoch[i0] = Epoch;
        }
        lo = layout.Lo;
        hi = layout.Hi;
    } else if (!(layout.Npts == npts && layout.Nref == nref && calls.size() == layout.Calls.size() &&
                 lay_out_moved(*this, layout, calls, npts, nref, laid_out, cleared, grown, lo, hi))) {
        lo = INT_MAX;
        hi = -1;
        layout.Npts = -1;
        layout.Laid_Out.clear();
        layout.Cleared.clear();
        bool complete = true;
        for (const Point_Call& c : calls) {
            const int first = c.first, last = c.last;
            if (c.i < 1 || c.i > npts) continue;
            const std::size_t i0 = static_cast<std::size_t>(c.i - 1);
            epoch[i0] = 0;
            if (first <= 0 || last < first || last > nref) {
                layout.Cleared.push_back(static_cast<std::uint32_t>(i0));
                continue;
            }
            const std::size_t want = static_cast<std::size_t>(last - first + 1);
            std::vector<float>& v = Point_Values[i0];
            if (v.size() < want) {
                const std::size_t room = (want + Block - 1) / Block * Block;
                if (Total + room - v.size() > Max_Kept_Values) {
                    complete = false;
                    continue;
                }
                Total += room - v.size();
                v.resize(room);
            }
            fill(v.data(), want);
            Point_First[i0] = first - 1;
            Point_Count[i0] = static_cast<int>(want);
            epoch[i0] = Epoch;
            layout.Laid_Out.push_back(static_cast<std::uint32_t>(i0));
            lo = std::min(lo, first - 1);
            hi = std::max(hi, last - 1);
        }
        // The points laid out anew may belong to the layout of another stretch.
        std::uint32_t low = UINT32_MAX, high = 0;
        for (const auto* list : {&layout.Laid_Out, &layout.Cleared})
            for (const std::uint32_t i0 : *list) {
                low = std::min(low, i0);
                high = std::max(high, i0);
            }
        for (Stretch_Layout& l : Layouts)
            if (&l != &layout && l.Npts >= 0 && low <= high && l.Low_Point <= high && low <= l.High_Point) l.Npts = -1;
        layout.Low_Point = low;
        layout.High_Point = high;
        if (complete) {
            layout.Calls.assign(calls.begin(), calls.end());
            layout.Npts = npts;
            layout.Nref = nref;
            layout.Lo = lo;
            layout.Hi = hi;
        }
    }
    layout.Rows_Clean = false;  // until the caller declares it again
    for (int j = lo; j <= hi; ++j) {
        Peak_Shape_Key key;
        const bool shaped = shape_of(j, key);
        std::uint32_t& e = Key_Epoch[static_cast<std::size_t>(j)];
        Key_Seen[static_cast<std::size_t>(j)] = Epoch;
        if (!shaped) {
            e = 0;
        } else if (e == 0 || !(Key[static_cast<std::size_t>(j)] == key)) {
            Key[static_cast<std::size_t>(j)] = key;
            e = Epoch;
        }
    }
}

const Peak_Shape_Key* Bragg_Profile_Store::Calculated_Shape(int j) const {
    if (j < 0 || static_cast<std::size_t>(j) >= Key_Epoch.size()) return nullptr;  // a shape index past Key_Epoch would read past the stored shapes
    const std::size_t jj = static_cast<std::size_t>(j);
    if (Key_Epoch[jj] == 0 || Calculation_Epoch == 0 || Key_Seen[jj] < Calculation_Epoch) return nullptr;
    return &Key[jj];
}

namespace {

// The key of the shape that st describes for a peak of code npr at unshifted position
// tt (codes 7 and 12), as the point routine's key is formed: the values enter as they
// are (a term x + 0 keeps every bit of x but the sign of a zero, which only refuses
// the kept values).
bool state_key(const Profile_State& st, int npr, float tt, float asylim, Peak_Shape_Key& key) {
    static_assert(slot::Shape1 < 48 && slot::X < 48 && slot::LorStr < 48 && slot::S_L < 48 && slot::D_L < 48);
    if (st.Axial_Alt || st.Asym_On != (asylim >= tt)) return false;
    std::array<float, 48> par{};
    par[slot::Shape1 - 1] = st.Shape_Value;
    Reflection_Profile r;
    r.Valid = true;
    r.Phase = 1;
    r.Fwhm = st.Fwhm;
    r.Two_Theta = tt;
    r.Eta = st.Shape_Value;
    r.SL_I = st.SL_Eff;
    r.DL_I = st.DL_Eff;
    r.Position_Ready = true;
    r.Position = st.Peak_Pos;
    Point_Phase_Inputs ph;
    ph.Npr = npr;
    ph.Par = par.data();
    Point_Pattern_Inputs pat;
    pat.AsyLim = asylim;
    return Peak_Shape_Of(pat, ph, r, key);
}

// Profile sums of one reflection of phase p over the points of its window: Sc of the
// calculated profile, So of its share of the observed net counts.
struct Reflection_Sums {
    int status = 0;  // 0 not in the pattern (excluded), 1 summed, 2 unusable Pearson VII exponent
    double Sc = 0.0, So = 0.0;
    float bad_m = 0.0f;
    long kept = 0, evaluated = 0;  // profile values taken from the store, evaluated
};

// A point's terms as every reflection over it takes them: its width and net observed
// counts, whether it lies under reflections and whether its calculated count is above the
// floor that apportions the observed counts.
struct Point_Share {
    double Net = 0.0;
    float W = 0.0f;
    bool Used = false, Above = false;
};

// A point's profile value in a reflection's sums.
struct Summed_Point {
    float y;
    std::size_t ix;
};

// The shares of the pattern's points, the same for every phase of it.
[[gnu::always_inline]] inline std::vector<Point_Share> point_shares(const Bragg_Pattern& pat) {
    const int npts = static_cast<int>(pat.Y.size());
    const float floor_yc = 1.0e-6f * pat.Yobs_Max;
    std::vector<Point_Share> out(static_cast<std::size_t>(std::max(npts, 0)));
    const std::size_t n = std::min({out.size(), pat.KR.size(), pat.Grid.TXV.size(), pat.Y.size(), pat.YC.size(),  // a short column would be read past its end
                                    pat.BK.size()});
    for (std::size_t ix = 0; ix < n; ++ix) {
        Point_Share& p = out[ix];
        p.Used = pat.KR[ix] != 0 && pat.KR[ix] != pat.MaxREFLX;
        p.W = Point_Width(pat.Grid, static_cast<int>(ix), npts);
        p.Net = double(pat.Y[ix]) - pat.BK[ix];
        p.Above = std::fabs(pat.YC[ix]) > floor_yc;
    }
    return out;
}

Reflection_Sums reflection_sums(const Bragg_Pattern& pat, const Bragg_Phase& phase, const Bragg_Reflection& r, int k,
                                Profile_State& st, int npts, const Point_Share* shares) {
    const int npr = phase.Npr;
    Reflection_Sums out;
    // An axial-divergence or back-to-back exponential peak that the cycle's calculation
    // reached stands where that calculation put it (its zero and shifts, summed in its
    // order); a back-to-back exponential takes the calculation's whole shape.
    const bool tof_shape = pat.Uni == 1 && (npr == Npr_TOF_BtB || npr == Npr_TOF_BtB_Alt);
    const Peak_Shape_Key* shape =
        pat.Kept && ((pat.Uni == 0 && (npr == Npr_TCH || npr == Npr_Axial_PV)) || tof_shape)
            ? pat.Kept->Calculated_Shape(k)
            : nullptr;
    if (shape && shape->Bits[6] != static_cast<std::uint32_t>(npr)) shape = nullptr;
    auto bits = [&](int b) { return std::bit_cast<float>(shape->Bits[static_cast<std::size_t>(b)]); };
    const float P = r.Position, H = shape && tof_shape ? bits(1) : r.H;
    float DL = pat.Wdt * H, DR = pat.Wdt * H, HR = H;
    bool asym = P <= pat.AsyLim;
    if (npr == Npr_Split_PV) {
        st.Shape_Value_Right = Slot(phase, 50) * P + Slot(phase, 49);
        HR = r.HALFL;
        DR = pat.Wdt * HR;
    } else if (npr == Npr_Axial_PV || npr == Npr_TCH) {
        st.SL_Eff = Slot(phase, 41) + r.SL_I;
        st.DL_Eff = Slot(phase, 42) + r.DL_I;
    }
    float Z = 0.0f, S = 0.0f;
    if (pat.Uni == 0) {
        const float tt = P / deg_per_rad_shift;
        const float g = pat.Cos_2Theta ? std::cos(tt) : std::cos(0.5f * tt);
        Z = pat.Zero;
        S = (pat.SySin + Slot(phase, 97)) * std::sin(tt) + Slot(phase, 95) + (pat.SyCos + Slot(phase, 96)) * g;
    } else if (pat.Uni == 1) {
        asym = false;
        st.Tof_P1 = r.Alpha;
        st.Tof_P2 = r.Beta;
        st.Tof_P3 = H;
        st.Tof_P4 = r.GAM;
        st.Tof_P5 = pat.Tof_Extra + Slot(phase, 37);
        st.Tof_P6 = r.d;
        if (npr != Npr_TOF_BtB_Alt) {
            Z = pat.Zero;
            S = pat.Tof_Quadratic * r.d * r.d + pat.Tof_Zero;
        }
        if (npr != Npr_TCH) {
            DL = pat.Wdt * (H + 1.3862944f / (shape ? bits(3) : r.Alpha));
            DR = pat.Wdt * (H + 1.3862944f / (shape ? bits(4) : r.Beta));
        }
    } else {
        asym = false;
        const float dinv = 1.0f / r.d;
        st.Tof_P6 = dinv;
        Z = pat.Zero;
        S = pat.Tof_Quadratic * dinv * dinv;
    }
    const float Pc = shape ? bits(0) : P + Z + S;
    bool excluded = false;
    for (const Excluded_Region& e : pat.Excluded) {
        if (e.Low - pat.Excluded_Widening * DL <= Pc && Pc <= e.High + pat.Excluded_Widening * DR) {
            excluded = true;
            break;
        }
    }
    // Limits that are not numbers leave the reflection out (those past the points stay past).
    if (excluded || std::isnan(Pc - DL) || std::isnan(Pc + DR)) return out;
    int i1 = Point_Index(pat.Grid, Pc - DL);
    int i2 = Point_Index(pat.Grid, Pc + DR);
    i1 = std::min(std::max(i1, 1), npts);  // a window edge outside 1..npts would read past the pattern points
    i2 = std::min(i2, npts);  // a window edge past npts would read past the pattern points

    if (npr == Npr_Pseudo_Voigt || npr == Npr_Split_PV || npr == Npr_Axial_PV) {
        st.Shape_Value = Slot(phase, 15) * P + Slot(phase, 17) + Slot(phase, 33) * H;
    } else if (npr == Npr_Pearson_VII) {
        st.Shape_Value = Slot(phase, 17) + 100.0f * Slot(phase, 15) / P + 10000.0f * Slot(phase, 16) / (P * P);
        if (!Pearson_VII_Value(st)) {
            out.status = 2;
            out.bad_m = st.Shape_Value;
            return out;
        }
    } else if (npr == Npr_TCH) {
        st.Shape_Value = r.GAM;
    } else if (npr == Npr_Satellite_PV && pat.Uni == 0) {
        const float tt = std::tan(0.5f * P / deg_per_rad);
        st.Weight_Low = Slot(phase, 15);
        st.Weight_High = Slot(phase, 42) * tt + Slot(phase, 16);
        st.Satellite_Shift = Slot(phase, 41) * deg_per_rad * tt;
        st.Shape_Value = Slot(phase, 17);
    }
    float tt1 = 1.0f, tt2 = 1.0f;
    if (pat.Uni == 0) {
        tt1 = std::tan(0.5f * P / deg_per_rad);
        tt2 = std::tan(P / deg_per_rad);
    }
    st.Axial_Alt = false;
    // The back-to-back exponential's terms as the point routine makes them.
    odx::tof_detail::Back_To_Back_Shape btb;
    if (shape && tof_shape)
        odx::tof_detail::prepare_back_to_back(bits(3), bits(4), H, bits(2), shape->Bits[5] != 0, btb);
    st.Asym_On = asym;
    st.Fwhm = H;
    st.Fwhm_Right = HR;
    st.Peak_Pos = Pc;
    // The values the calculation made are taken where the peak has every bit of the
    // shape it was made with.
    Peak_Shape_Key key;
    const bool same_shape = shape && (tof_shape || (state_key(st, npr, P, pat.AsyLim, key) && key == *shape));
    const bool kept = same_shape && pat.Take_Kept;
    const float asym1 = Slot(phase, 14), asym2 = Slot(phase, 35), asym3 = Slot(phase, 36), asym4 = Slot(phase, 37);
    // With the four asymmetry parameters zero each correction term is a signed zero over a
    // finite, nonzero tangent, so the factor is exactly 1 wherever Fa and Fb stay finite:
    // for |delta / H| up to 1e18 (z * z, 4 z^2 and the exponential all in range). Points
    // past that span, or with no such span (-1), take the factor as it is.
    const bool flat = asym && asym1 == 0.0f && asym2 == 0.0f && asym3 == 0.0f && asym4 == 0.0f &&
                      std::isfinite(tt1) && tt1 != 0.0f && std::isfinite(tt2) && tt2 != 0.0f && std::isfinite(H) &&
                      std::fabs(H) >= std::numeric_limits<float>::min();
    const float flat_span = flat ? std::min(1.0e18f * std::fabs(H), std::numeric_limits<float>::max()) : -1.0f;
    double Sc = 0.0, So = 0.0;
    long taken = 0, evaluated = 0;
    // The kept values of the points: point ix holds reflections first[ix] on, count[ix]
    // of them, made in stretch epoch[ix] (not before this reflection's shape, key_epoch).
    const std::size_t kept_points = kept ? pat.Kept->Point_Epoch.size() : 0;
    const std::uint32_t* epoch = kept ? pat.Kept->Point_Epoch.data() : nullptr;
    const int* first = kept ? pat.Kept->Point_First.data() : nullptr;
    const int* count = kept ? pat.Kept->Point_Count.data() : nullptr;
    const std::vector<float>* values = kept ? pat.Kept->Point_Values.data() : nullptr;
    const std::uint32_t key_epoch = kept ? pat.Kept->Key_Epoch[static_cast<std::size_t>(k)] : 0;
    // The reflection's own store when the latest calculation kept its values there.
    const Peak_Values_Kept* own = nullptr;
    if (kept && static_cast<std::size_t>(k) < pat.Kept->Own_Tag.size() && static_cast<std::size_t>(k) < pat.Kept->Own.size()) {
        const Peak_Values_Kept& o = pat.Kept->Own[static_cast<std::size_t>(k)];
        if (pat.Kept->Own_Tag[static_cast<std::size_t>(k)] != 0 && o.Tag == pat.Kept->Own_Tag[static_cast<std::size_t>(k)])
            own = &o;
    }
    const float H2 = H * H, HR2 = HR * HR, cut = pat.Wdt * pat.Wdt;
    // The points' profile values first, then the sums over them in point order (a loop
    // without calls keeps its sums in registers).
    thread_local std::vector<Summed_Point> summed;
    const std::size_t span_points = static_cast<std::size_t>(std::max(i2 - i1 + 1, 0));
    if (summed.size() < span_points) summed.resize(span_points);
    Summed_Point* const to = summed.data();
    std::size_t n_summed = 0;
    for (int i = i1; i <= i2; ++i) {
        const std::size_t ix = static_cast<std::size_t>(i - 1);
        const Point_Share& share = shares[ix];
        if (!share.Used) continue;
        const float x = pat.Grid.TXV[ix];
        const float delta = x - Pc;
        const float u = delta * delta / ((npr == Npr_Split_PV && delta > 0.0f) ? HR2 : H2);
        if (u > cut) continue;
        float y = 0.0f;
        bool have = false;
        if (ix < kept_points && epoch[ix] != 0 && epoch[ix] >= key_epoch) {
            const int o = k - first[ix];
            if (o >= 0 && o < count[ix]) {
                y = values[ix][static_cast<std::size_t>(o)];
                if (!(y == y) && own) {
                    const std::size_t e = static_cast<std::size_t>(i - 1 - own->From);
                    if (e < own->State.size() && own->State[e] == Kept_Made &&
                        std::bit_cast<std::uint32_t>(own->X[e]) == std::bit_cast<std::uint32_t>(x))
                        y = own->Omega[e];
                }
                have = y == y;  // NaN: the peak did not reach the point
            }
        }
        if (have) {
            ++taken;
        } else {
            st.X_Point = x;
            st.Delta = delta;
            y = shape && tof_shape ? static_cast<float>(odx::tof_detail::back_to_back_pseudo_voigt_at(btb, delta, nullptr))
                                   : Profile_Function_Value(st, npr, u, Pc);
            ++evaluated;
        }
        if (asym && !(std::fabs(delta) <= flat_span)) {
            const float z = delta / H;
            const float Fa = 2.0f * z * std::exp(-z * z);
            const float Fb = (4.0f * z * z - 3.0f) * Fa;
            float A = 1.0f - (asym1 * Fa + asym2 * Fb) / tt1 - (asym3 * Fa + asym4 * Fb) / tt2;
            if (A <= 0.0f) A = 1.0e-4f;
            y *= A;
        }
        to[n_summed++] = {y, ix};
    }
    const float* const yc = pat.YC.data();
    for (std::size_t q = 0; q < n_summed; ++q) {
        const Summed_Point& sp = to[q];
        const Point_Share& share = shares[sp.ix];
        const double c = double(sp.y) * share.W;
        Sc += c;
        if (share.Above)
            So += c * share.Net / yc[sp.ix];
        else
            So += c;
    }
    out.Sc = Sc;
    out.So = So;
    out.kept = taken;
    out.evaluated = evaluated;
    out.status = 1;
    return out;
}

bool phase_r_factors(const Bragg_Pattern& pat, const Bragg_Phase& phase, int p, std::span<Bragg_Reflection> refl,
                     const std::vector<Point_Share>& shares, Bragg_Phase_Result& result, float& bad_m,
                     std::vector<Bragg_Reflection_Result>* per_reflection) {
    result = {};
    if (per_reflection) per_reflection->assign(refl.size(), {});
    const int npts = static_cast<int>(pat.Y.size());
    const float scale = Slot(phase, 1);
    // The reflections' sums on the threads (each reflection's points in their order),
    // then the agreement sums and the intensity updates in reflection order.
    const int count = static_cast<int>(refl.size());
    std::vector<Reflection_Sums> sums(refl.size());
    constexpr int per_task = 8;
    const int tasks = (count + per_task - 1) / per_task;
    auto sum_task = [&](int t) {
        Profile_State st;
        st.Want_Derivs = false;
        st.Numerical = Run_Numerical_Profile();
        st.Current_Phase = p;
        const int end = std::min(count, (t + 1) * per_task);  // the last task is short; a full one would read past the reflections
        for (int k = t * per_task; k < end; ++k)
            if (refl[static_cast<std::size_t>(k)].Phase == p)
                sums[static_cast<std::size_t>(k)] = reflection_sums(pat, phase, refl[static_cast<std::size_t>(k)], k, st,
                                                                    npts, shares.data());
    };
    if (pat.Threads > 1 && tasks > 1)
        odx::Run_Tasks(tasks, std::min(pat.Threads, tasks), sum_task);
    else
        for (int t = 0; t < tasks; ++t) sum_task(t);
    for (std::size_t k = 0; k < refl.size(); ++k) {
        Bragg_Reflection& r = refl[k];
        if (r.Phase != p) continue;
        const Reflection_Sums& rs = sums[k];
        if (rs.status == 2) {
            bad_m = rs.bad_m;
            return false;
        }
        result.Kept_Values += rs.kept;
        result.Evaluated_Values += rs.evaluated;
        if (rs.status == 0) continue;
        const float I = r.FF * r.CORR * scale * r.Intensity_Factor;
        const double Sc = rs.Sc, So = rs.So;
        float Ic = static_cast<float>(I * Sc);
        const float Io = std::max(1.0e-8f, static_cast<float>(I * So));
        float ratio = 1.0f;
        if (Ic > 1.0e-8f)
            ratio = Io / Ic;
        else
            Ic = 1.0e-8f;
        const float Fo = std::sqrt(std::fabs(Io / r.Intensity_Factor / scale));
        const float Fc = std::sqrt(std::fabs(Ic / r.Intensity_Factor / scale));
        result.SIo += Io;
        result.SFo += Fo;
        result.SdI += std::fabs(Io - Ic);
        result.SdF += std::fabs(Fo - Fc);
        if (per_reflection) (*per_reflection)[k] = {true, Io, Ic, ratio};
        if (std::abs(phase.Jbt) == 2) {
            bool copied = false;
            if (pat.Uni == 0 && r.Wavelength > 1) {
                for (std::size_t j = k; j-- > 0;) {
                    const Bragg_Reflection& q = refl[j];
                    if (q.Phase == p && q.h == r.h && q.k == r.k && q.l == r.l && q.IHKL == r.IHKL) {
                        r.FF = q.FF;
                        copied = true;
                        break;
                    }
                }
            }
            if (!copied) r.FF *= ratio;
        }
    }
    result.R_Bragg = static_cast<float>(100.0 * result.SdI / std::max(1.0, result.SIo));
    result.R_F = static_cast<float>(100.0 * result.SdF / std::max(1.0, result.SFo));
    return true;
}

}  // namespace

bool Phase_Bragg_R_Factors(const Bragg_Pattern& pat, const Bragg_Phase& phase, int p,
                           std::span<Bragg_Reflection> refl, Bragg_Phase_Result& result, float& bad_m,
                           std::vector<Bragg_Reflection_Result>* per_reflection) {
    return phase_r_factors(pat, phase, p, refl, point_shares(pat), result, bad_m, per_reflection);
}

std::vector<std::string> Bragg_R_Factor_Lines(int p, int jbt, const Bragg_Phase_Result& r) {
    if (std::abs(jbt) == 1 || std::abs(jbt) == 5)
        return {rt::format("(A,I3)", " => Phase:", p), rt::format("(A,G10.3)", " => Magnetic R-factor:", r.R_Bragg)};
    return {rt::format("(A,I3)", " => Phase:", p), rt::format("(A,G10.3)", " =>    Bragg R-factor:", r.R_Bragg),
            rt::format("(A,G10.3)", " =>    RF-factor     :", r.R_F)};
}

std::vector<std::string> Pearson_VII_Refusal_Lines(float m) {
    return {"", "", rt::format("(A,F6.2)", " => Unacceptable M value in calculating Pearson VII function", m), "",
            ""};
}

void Bragg_R_Factors(const Bragg_Pattern& pat, int n, const Bragg_Pattern_Phases& phases,
                     std::span<Bragg_Reflection> refl, bool list, int out_unit, std::span<float> r_bragg,
                     const std::function<void(int, int)>& sx_agreement, std::span<Bragg_Phase_Result> results) {
    const bool to_out = list && out_unit >= 0;
    if (to_out) {
        rt::write_record(out_unit, "");
        rt::write_record(out_unit, rt::format("(A,I3)", " => ---------> Pattern#", n));
    }
    Write_Message_Value(" => ---------> Pattern#", n, 0.0f, 1);
    const int nph = static_cast<int>(phases.Phase.size());
    // The points' shares depend on the pattern alone: formed for the first phase summed.
    std::vector<Point_Share> shares;
    bool have_shares = false;
    for (int p = 1; p <= nph; ++p) {
        const std::size_t ip = static_cast<std::size_t>(p - 1);
        const int contributes = ip < phases.Contribution.size() ? phases.Contribution[ip] : 0;
        const int irf = ip < phases.Irf.size() ? phases.Irf[ip] : 0;
        if ((std::abs(irf) == 4 && contributes != 0) || phases.Cry == 4) {
            if (sx_agreement) sx_agreement(n, p);
            continue;
        }
        if (contributes == 0) continue;
        const Bragg_Phase& ph = phases.Phase[ip];
        Bragg_Phase_Result res;
        float bad_m = 0.0f;
        if (!have_shares) {
            shares = point_shares(pat);
            have_shares = true;
        }
        if (!phase_r_factors(pat, ph, p, refl, shares, res, bad_m, nullptr)) {
            if (out_unit >= 0)
                for (const std::string& s : Pearson_VII_Refusal_Lines(bad_m)) rt::write_record(out_unit, s);
            Stop_Warning(Pearson_VII_Refusal_Message, 1);
            return;
        }
        if (ip < r_bragg.size()) r_bragg[ip] = res.R_Bragg;
        if (ip < results.size()) results[ip] = res;
        if (ip < Phase_Records.size() && n >= 1 && n <= Max_Phase_Patterns)
            Phase_Records[ip].Pattern[static_cast<std::size_t>(n - 1)].R_Bragg = res.R_Bragg;
        if (to_out)
            for (const std::string& s : Bragg_R_Factor_Lines(p, ph.Jbt, res)) rt::write_record(out_unit, s);
        Write_Message_Value(" => Phase:", p, 0.0f, 1);
        if (std::abs(ph.Jbt) == 1 || std::abs(ph.Jbt) == 5) {
            Write_Message_Value(" => Magnetic R-factor:", 0, res.R_Bragg, 2);
        } else {
            Write_Message_Value(" =>    Bragg R-factor:", 0, res.R_Bragg, 2);
            Write_Message_Value(" =>    RF-factor     :", 0, res.R_F, 2);
        }
    }
}

}  // namespace korvane
