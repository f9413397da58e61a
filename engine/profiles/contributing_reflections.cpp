#include "profiles/contributing_reflections.h"

#include <algorithm>
#include <cmath>


namespace korvane {

int Point_Index(const Point_Grid& grid, float x) {
    if (grid.Constant_Step) return static_cast<int>((x - grid.Thmin) / grid.Step + 1.5f);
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

Contributing_Result Order_Contributing_Reflections(const Point_Grid& grid, int npts,
                                                   std::span<const Peak_Range> ranges,
                                                   std::span<const Excluded_Region> excluded, int max_reflx,
                                                   int max_overl) {
    Contributing_Result res;
    if (npts <= 0) {
        res.Error = No_Reflection_Error;
        return res;
    }
    std::vector<int> n1(npts, 0), n2(npts, 0);
    const int nref = static_cast<int>(ranges.size());
    for (int k = 1; k <= nref; ++k) {
        const int lo = std::min(std::max(Point_Index(grid, ranges[k - 1].Low), 1), npts);
        const int hi = std::min(Point_Index(grid, ranges[k - 1].High), npts);
        for (int i = lo; i <= hi; ++i) {
            n2[i - 1] = k;
            if (n1[i - 1] == 0) n1[i - 1] = k;
        }
    }
    for (const auto& ex : excluded) {
        if (grid.Thmin >= ex.High) continue;
        const int lo = std::max(Point_Index(grid, ex.Low), 1);
        const int hi = std::min(Point_Index(grid, ex.High), npts);
        for (int i = lo; i <= hi; ++i) {
            n1[i - 1] = 0;
            n2[i - 1] = 1;
        }
        if (hi == npts) break;
    }
    for (int i = 0; i < npts; ++i) {
        if (n1[i] > 1) {
            n1[i] = 1;
            break;
        }
    }
    res.KR.resize(npts);
    for (int i = 0; i < npts; ++i) res.KR[i] = max_reflx * n2[i] + n1[i];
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

}  // namespace korvane
