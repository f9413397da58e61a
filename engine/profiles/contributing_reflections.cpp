#include "profiles/contributing_reflections.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "math/vector_utilities.h"
#include "runtime/format.h"


namespace korvane {

int Point_Index(const Point_Grid& grid, float x) {
    if (grid.Constant_Step) {
        // A limit far outside the pattern (a huge width) stays far outside it: 0 before the
        // first point, a point past any pattern after the last; one that is not a number
        // covers no point.
        constexpr int far_point = 1000000000;
        const int i = odx::Point_Of_Abscissa(x, grid.Thmin, grid.Step, far_point - 1);
        return i == odx::No_Point ? 0 : i;
    }
    const int n = static_cast<int>(grid.TXV.size());
    if (n == 0) return 0;
    if (x <= grid.TXV[0]) return 1;
    if (x >= grid.TXV[n - 1]) return n;
    // Largest j with TXV(j) < x.
    const auto it = std::lower_bound(grid.TXV.begin(), grid.TXV.end(), x);
    return static_cast<int>(it - grid.TXV.begin());
}

Peak_Range CW_Peak_Range(float T, float H, float Hr, float Wdt, float shift) {
    return {T - Wdt * H + shift, T + Wdt * Hr + shift};
}

Peak_Range Tof_Peak_Range(float T, float H, float alpha, float beta, float Wdt, bool tails) {
    // A tail is added only for a positive rise or decay: 2 ln2/0 would reach every point
    // of the pattern (and an infinite abscissa has no point index), and a negative one
    // would cut the range inside the peak's own width. A peak without tails (alpha and
    // beta 0, profiles without the exponentials) keeps Wdt H.
    const float left = tails && alpha > 0.0f ? 1.3862944f / alpha : 0.0f;
    const float right = tails && beta > 0.0f ? 1.3862944f / beta : 0.0f;
    return {T - Wdt * (H + left), T + Wdt * (H + right)};
}

std::vector<int> Contributing_Reach(const Point_Grid& grid, int npts, std::span<const Peak_Range> ranges,
                                    std::span<const Excluded_Region> excluded, int max_reflx, int max_overl) {
    const int nref = static_cast<int>(ranges.size()), nex = static_cast<int>(excluded.size());
    std::vector<int> reach;
    reach.reserve(static_cast<std::size_t>(5 + 2 * nref + 3 * nex));
    for (int v : {npts, max_reflx, max_overl, nref}) reach.push_back(v);
    for (const Peak_Range& r : ranges) {
        reach.push_back(std::min(std::max(Point_Index(grid, r.Low), 1), npts));  // a reach outside 1..npts would read past the pattern points
        reach.push_back(std::min(Point_Index(grid, r.High), npts));  // a reach past npts would read past the pattern points
    }
    reach.push_back(nex);
    for (const auto& ex : excluded) {
        const bool applies = !(grid.Thmin >= ex.High);
        reach.push_back(applies ? 1 : 0);
        reach.push_back(applies ? std::max(Point_Index(grid, ex.Low), 1) : 0);
        reach.push_back(applies ? std::min(Point_Index(grid, ex.High), npts) : 0);  // a reach past npts would read past the pattern points
    }
    return reach;
}

Contributing_Result Contributing_From_Reach(std::span<const int> reach) {
    Contributing_Result res;
    const int npts = reach[0], max_reflx = reach[1], max_overl = reach[2], nref = reach[3];
    if (npts <= 0) {
        res.Error = No_Reflection_Error;
        return res;
    }
    const int* const lo = reach.data() + 4;  // lo[2 (k - 1)], hi[2 (k - 1) + 1]
    std::vector<int> n1(npts, 0), n2(npts, 0);
    // A point's last reflection is the last range written over it in list order, its
    // first the last one written in reverse order.
    for (int k = 1; k <= nref; ++k) {
        const int a = lo[2 * (k - 1)], b = lo[2 * (k - 1) + 1];
        if (a <= b) std::fill(n2.begin() + (a - 1), n2.begin() + b, k);
    }
    for (int k = nref; k >= 1; --k) {
        const int a = lo[2 * (k - 1)], b = lo[2 * (k - 1) + 1];
        if (a <= b) std::fill(n1.begin() + (a - 1), n1.begin() + b, k);
    }
    const int* ex = lo + 2 * nref;
    const int nex = *ex++;
    for (int e = 0; e < nex; ++e, ex += 3) {
        if (ex[0] == 0) continue;
        const int a = ex[1], b = ex[2];
        for (int i = a; i <= b; ++i) {
            n1[i - 1] = 0;
            n2[i - 1] = 1;
        }
        if (b == npts) break;
    }
    for (int i = 0; i < npts; ++i) {
        if (n1[i] > 1) {
            n1[i] = 1;
            break;
        }
    }
    res.KR.resize(npts);
    for (int i = 0; i < npts; ++i) res.KR[i] = max_reflx * n2[i] + n1[i];
    // As the codes decode: a run is the point's pair itself while every code fits.
    int reached = 0;
    if (max_reflx > 1 && nref < max_reflx && static_cast<long long>(max_reflx) * nref + nref <= INT_MAX) {
        for (int i = 0; i < npts; ++i) reached = std::max(reached, n1[i] != 0 && n2[i] != 0 ? n2[i] : 0);
    } else {
        const KR_Decoder decode(max_reflx);
        for (const int kr : res.KR) {
            if (kr == max_reflx) continue;
            const int first = decode.First(kr), last = decode.Last(kr);
            if (first != 0 && last != 0) reached = std::max(reached, last);
        }
    }
    res.Last_Reached = reached;
    for (int i = 0; i < npts; ++i) {
        if (n1[i] >= 1 && n2[i] - n1[i] + 1 > max_overl) {
            res.Error = Overlap_Error;
            res.Overlap_Point = i + 1;
            res.Overlap_Count = n2[i] - n1[i] + 1;
            return res;
        }
    }
    const bool any = std::any_of(res.KR.begin(), res.KR.end(), [&](int kr) { return kr != 0 && kr != max_reflx; });
    if (!any) res.Error = No_Reflection_Error;
    return res;
}

Contributing_Result Contributing_Runs(const Point_Grid& grid, int npts, std::span<const Peak_Range> ranges,
                                      std::span<const Excluded_Region> excluded, int max_reflx, int max_overl) {
    return Contributing_From_Reach(Contributing_Reach(grid, npts, ranges, excluded, max_reflx, max_overl));
}

void List_Ordered_Reflections(int unit, std::span<const Listed_Reflection> rows) {
    for (std::size_t k = 0; k < rows.size(); ++k) {
        const Listed_Reflection& r = rows[k];
        const int n = static_cast<int>(k) + 1;
        const auto& v = r.Refs;
        if (k % 100 == 0) {
            rt::write(unit, "(a)", r.With_Vectors ? " No.  Code    H   K   L  IVK   Phase      Hw           2THETA/TOF "
                                                  : " No.  Code    H   K   L  Phase      Hw           2THETA/TOF   ");
            rt::write(unit, "(a)", "");
        }
        if (r.With_Vectors)
            rt::write(unit, "(1x,2i4,3x,4i4,i8,6f12.3)", n, r.Code, r.H, r.K, r.L, r.Ivk, r.Phase, v[0], v[1], v[2],
                      v[3], v[4], v[5]);
        else
            rt::write(unit, "(1x,2i4,3x,3i4,i6,6f12.3)", n, r.Code, r.H, r.K, r.L, r.Phase, v[0], v[1], v[2], v[3],
                      v[4], v[5]);
    }
}

void List_Pattern_Points(int unit, int uni, const Point_Grid& grid, float thmax, std::span<const Listed_Point> points,
                         std::span<const int> KR, int max_reflx) {
    static constexpr const char* labels[] = {"  2theta  ", " T.O.F. us", "Energy Kev", "  Q-value ", "  S-value "};
    const std::string label = uni >= 0 && uni <= 4 ? labels[uni] : "";
    if (grid.Constant_Step)
        rt::write(unit, "(/,a,f15.6,a,f15.6,a,f11.6,a,a)", " Pattern from ", grid.Thmin, " to", thmax, " in steps of ",
                  grid.Step, " ", label);
    else
        rt::write(unit, "(/,a,f15.6,a,f15.6,a,1x,a)", "Pattern from ", grid.Thmin, " to ", thmax, " in", label);
    rt::write(unit, "(4a)", "   ", label, "       Ytotal         Backg", "         Ynet      Variance  K11  K21");
    for (std::size_t i = 0; i < points.size() && i < KR.size(); ++i) {
        const Listed_Point& p = points[i];
        rt::write(unit, "(1x,f12.3,3f14.2,f12.3,2i5)", p.X, p.Y, p.Background, p.Y - p.Background, p.Variance,
                  KR_First(KR[i], max_reflx), KR_Last(KR[i], max_reflx));
    }
}

Ordering_Stop Check_Ordered_Reflections(int unit, const Contributing_Result& res, const Ordering_Checks& in,
                                        int max_reflx) {
    Ordering_Stop stop;
    if (res.Error == Overlap_Error) {
        rt::write(unit, "(a,i3)", " => Excessive peak overlap for pattern ", in.Pattern);
        rt::write(unit, "(a,i5,a,i5,a)", "    at the ", res.Overlap_Point, "th step there are ", res.Overlap_Count,
                  " reflections");
        rt::write(unit, "(a)", " => Solutions: ");
        rt::write(unit, "(a,f8.3)", "    Decrease the value of *WDT* which is now ", in.Wdt);
        rt::write(unit, "(a)", "    Perhaps the FWHM parameters give too broad peaks");
        rt::write(unit, "(a)", "    Change the starting values of FWHM parameters!");
        rt::write(unit, "(a)", "    The maximun allowed number of reflections contributing");
        rt::write(unit, "(a,i6)", "    to a single point is: ", in.Max_Overl);
        return {" Excessive peak overlap! (see *.OUT)", " Excessive peak overlap"};
    }
    // The first point that some reflection reaches (neither empty nor excluded).
    const auto first = std::find_if(res.KR.begin(), res.KR.end(), [&](int kr) { return kr != 0 && kr != max_reflx; });
    if (first == res.KR.end()) return {"", " NO REFLECTIONS FOUND -> Check your input data", true};
    const int k1 = KR_First(*first, max_reflx);
    if (in.Uni == 0 && in.Asy1_Refined && k1 >= 1 && k1 <= static_cast<int>(in.Positions.size()) &&
        in.Positions[static_cast<std::size_t>(k1 - 1)] >= in.AsyLim) {
        rt::write(unit, "(a)", " => Asymmetry parameters usage invalid !!");
        return {" Asymmetry parameters usage invalid !! ... Check RLIM or diminish WDT!",
                " Asymmetry parameters usage invalid !!"};
    }
    for (const Ordering_Checks::Orientation& o : in.Phases) {
        if (std::fabs(o.Pref1) <= 1.0e-7f && std::fabs(o.Pref2) <= 1.0e-7f && o.Pref2_Refined) {
            rt::write(unit, "(a)", " => Preferred orientation usage invalid !!");
            return {" Preferred orientation usage invalid !!", " Preferred orientation usage invalid !!"};
        }
    }
    return stop;
}

}  // namespace korvane
