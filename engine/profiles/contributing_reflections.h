#pragma once
// The run of consecutive reflections (of a list ordered by position) that reach every
// point of a pattern, packed into one word per point, and the point sweep that
// prepares each reflection once, before the first point that needs it.
#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace korvane {

// Abscissa kinds (Uni) whose patterns the point sweep calculates: 2theta (0), time of
// flight (1) and energy (2). Patterns in Q (3) or in S = 1/d (4) are not calculated: their
// reflection lists keep the positions (4 pi s, 2 s) and widths of the list builder.
inline bool Calculated_Abscissa(int uni) { return uni >= 0 && uni <= 2; }

// Abscissae of a pattern and how to find the point of an abscissa.
struct Point_Grid {
    bool Constant_Step = true;
    float Thmin = 0.0f, Step = 0.0f;
    std::span<const float> TXV;  // ascending abscissae
};

// Point index (1-based) of abscissa x: nearest point for equal steps (0 before the first
// point, 0 for what is not a number), bisection otherwise.
int Point_Index(const Point_Grid& grid, float x);

// Peak range of one reflection: [low, high] in the unit of the abscissa.
struct Peak_Range {
    float Low = 0.0f, High = 0.0f;
};

// Constant-wavelength range: position T, FWHM H (right-hand FWHM Hr for code 11, else
// H), Wdt and the shift s (zero, displacement, transparency).
Peak_Range CW_Peak_Range(float T, float H, float Hr, float Wdt, float shift);

// Time-of-flight range about the peak position T: Wdt (H + 2 ln2/alpha) to the left and
// Wdt (H + 2 ln2/beta) to the right when the profile has exponential tails.
Peak_Range Tof_Peak_Range(float T, float H, float alpha, float beta, float Wdt, bool tails);

// Excluded region [low, high].
struct Excluded_Region {
    float Low = 0.0f, High = 0.0f;
};

// Result of ordering: KR per point and the failure found, if any.
struct Contributing_Result {
    std::vector<int> KR;   // MaxREFLX*NRef2 + NRef1; 0 none; MaxREFLX excluded
    int Error = 0;         // 0 ok, 1 excessive overlap, 2 no reflections
    int Overlap_Point = 0; // first point with too many reflections
    int Overlap_Count = 0;
    int Last_Reached = 0;  // the last reflection (1-based) that a point's run holds; 0 none
};

inline constexpr int Overlap_Error = 1;
inline constexpr int No_Reflection_Error = 2;

// Builds the runs of every point from the reflections' ranges (in list order).
Contributing_Result Contributing_Runs(const Point_Grid& grid, int npts, std::span<const Peak_Range> ranges,
                                      std::span<const Excluded_Region> excluded, int max_reflx, int max_overl);

// What the runs are made of: npts, max_reflx, max_overl, the number of reflections and
// the first and last point of each one's range, the number of excluded regions and of
// each whether it applies and its first and last point. Equal reaches give equal runs.
std::vector<int> Contributing_Reach(const Point_Grid& grid, int npts, std::span<const Peak_Range> ranges,
                                    std::span<const Excluded_Region> excluded, int max_reflx, int max_overl);
// The runs of a reach (as Contributing_Runs gives them).
Contributing_Result Contributing_From_Reach(std::span<const int> reach);

inline int KR_First(int kr, int max_reflx) { return kr % max_reflx; }
inline int KR_Last(int kr, int max_reflx) { return (kr / max_reflx) % max_reflx; }

// KR_First and KR_Last for the loops that decode a code per point: the divisor's
// reciprocal rounded up to 64 bits gives the exact quotient of every 32-bit dividend
// with one multiplication, where a division by a value known only at run time costs
// tens of cycles. Negative codes and divisors below 2 take the plain division.
class KR_Decoder {
public:
    explicit KR_Decoder(int max_reflx)
        : d_(max_reflx), m_(max_reflx > 1 ? ~std::uint64_t{0} / static_cast<std::uint64_t>(max_reflx) + 1 : 0) {}
    int First(int kr) const { return kr - Quotient(kr) * d_; }
    int Last(int kr) const {
        const int q = Quotient(kr);
        return q - Quotient(q) * d_;
    }

private:
    int Quotient(int a) const {
        if (a < 0 || m_ == 0) return a / d_;
        __extension__ using Wide = unsigned __int128;
        return static_cast<int>((static_cast<Wide>(m_) * static_cast<std::uint32_t>(a)) >> 64);
    }
    int d_;
    std::uint64_t m_;
};

// One reflection of the ordered list as the reflection listing shows it.
struct Listed_Reflection {
    int Code = 0, H = 0, K = 0, L = 0, Ivk = 0, Phase = 0;
    bool With_Vectors = false;       // its phase has propagation vectors
    std::array<float, 6> Refs{};     // the six profile values
};

// The ordered reflections on the listing unit, a header before every hundred.
void List_Ordered_Reflections(int unit, std::span<const Listed_Reflection> rows);

// One point as the point listing shows it.
struct Listed_Point {
    float X = 0.0f, Y = 0.0f, Background = 0.0f, Variance = 0.0f;
};

// The points with their runs (decoded from KR) on the listing unit.
void List_Pattern_Points(int unit, int uni, const Point_Grid& grid, float thmax, std::span<const Listed_Point> points,
                         std::span<const int> KR, int max_reflx);

// What the checks after the ordering read: the positions of the ordered reflections and,
// per phase, the preferred-orientation values and whether Pref2 is refined.
struct Ordering_Checks {
    int Pattern = 1, Uni = 0;
    float Wdt = 0.0f;
    int Max_Overl = 0;
    std::span<const float> Positions;   // position of reflection k at [k-1]
    float AsyLim = 0.0f;
    bool Asy1_Refined = false;          // of phase 1
    struct Orientation {
        float Pref1 = 0.0f, Pref2 = 0.0f;
        bool Pref2_Refined = false;
    };
    std::span<const Orientation> Phases;
};

// The run stops of an ordering: a run-log message (empty: none) and the stop text.
struct Ordering_Stop {
    std::string Message, Stop;
    bool No_Reflections = false;  // no reflection reaches a point of the pattern
};

// Overlap, no-reflection, asymmetry and preferred-orientation checks in this order;
// the first one that fails writes its lines on the listing unit and is returned (an
// empty stop text when every check passes).
Ordering_Stop Check_Ordered_Reflections(int unit, const Contributing_Result& res, const Ordering_Checks& in,
                                        int max_reflx);

// Counters of one sweep.
struct Sweep_Counts {
    int Points_Used = 0;
    int Points_With_Peaks = 0;
};

// Walks the points in order: prepare(k) once for every reflection k (1-based) up to the
// last of a point's run, then point(i, first, last) (first = 0 for none, only when
// calc_all_points). Excluded points are skipped.
template <class Prepare, class Point>
Sweep_Counts Sweep_Pattern(std::span<const int> KR, int max_reflx, bool calc_all_points, Prepare&& prepare,
                           Point&& point) {
    Sweep_Counts counts;
    int next = 1;
    const int npts = static_cast<int>(KR.size());
    for (int i = 1; i <= npts; ++i) {
        const int kr = KR[i - 1];
        if (kr == max_reflx) continue;
        const int n1 = KR_First(kr, max_reflx), n2 = KR_Last(kr, max_reflx);
        ++counts.Points_Used;
        if (n1 != 0 && n2 != 0) {
            ++counts.Points_With_Peaks;
            for (int k = next; k <= n2; ++k) prepare(k);
            if (n2 + 1 > next) next = n2 + 1;
            point(i, n1, n2);
        } else if (calc_all_points) {
            point(i, 0, 0);
        }
    }
    return counts;
}

}  // namespace korvane
