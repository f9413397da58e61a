// Instrumental widths, shapes and asymmetry of each reflection from the resolution file.
#include "data/resolution_values.h"

#include <cmath>

#include "profiles/peak_shapes.h"
#include "state/pattern_records.h"
#include "state/reflection_list_arrays.h"
#include "state/resolution_records.h"

namespace korvane {

namespace {

// Linear interpolation in column v over the abscissae x(1..m): ends held, interval
// found from the first point upward. False when no interval holds the value.
bool interpolate(const std::array<float, Max_Resolution_Rows>& x, const std::array<float, Max_Resolution_Rows>& v,
                 int m, float s, float& out) {
    // With no rows there is nothing to hold or interpolate, and out keeps its value.
    if (m < 1) return false;
    if (s < x[0]) {
        out = v[0];
        return true;
    }
    // A table of one row always ends in one of these two branches, since its first and last
    // abscissae coincide.
    if (s >= x[static_cast<std::size_t>(m - 1)]) {
        out = v[static_cast<std::size_t>(m - 1)];
        return true;
    }
    for (int j = 0; j + 1 < m; ++j) {
        const float x0 = x[static_cast<std::size_t>(j)], x1 = x[static_cast<std::size_t>(j + 1)];
        // The interval is half open, so two equal abscissae never match and the division can't be
        // by zero. Abscissae 10 and 20 with values 0.1 and 0.3 give 0.2 at s = 15.
        if (x0 <= s && s < x1) {
            const float v0 = v[static_cast<std::size_t>(j)], v1 = v[static_cast<std::size_t>(j + 1)];
            out = v0 + (v1 - v0) * (s - x0) / (x1 - x0);
            return true;
        }
    }
    // A NaN abscissa fails every comparison above and arrives here.
    return false;
}

}  // namespace

// Fills GGI with a squared width and CCI with an unsquared one for reflection r of pattern n, both
// 1-based. The pattern's model number selects the formula, and q = 2 selects the second set of
// coefficients.
void Resolution_From_Model(int n, int q, int r, float s, float a, float b, float c,
                           Voigt_Breadths_Function voigt_breadths) {
    const Resolution_Record& res = Resolution_Records[static_cast<std::size_t>(n - 1)];
    const int model = Pattern_Records[static_cast<std::size_t>(n - 1)].Res;
    const std::size_t k = q == 2 ? 1 : 0;
    const float p1 = res.U_inst[k], p2 = res.V_inst[k], p3 = res.W_inst[k];
    const float p4 = res.X_inst[k], p5 = res.Y_inst[k], p6 = res.Z_inst[k];
    const int i = r - 1, j = n - 1;
    switch (model) {
        case 1:
            GGI(i, j) = p1 * a + p2 * b + p3;
            CCI(i, j) = p4 * b + p5 / c + p6;
            break;
        case 2:
            GGI(i, j) = p1 * a + p2 * b + p3;
            CCI(i, j) = s * (p4 * s + p5) + p6;
            break;
        case 3:
            GGI(i, j) = (p1 * s + p2) * s + p3;
            CCI(i, j) = s * (p4 * s + p5) + p6;
            break;
        case -1: {
            // A caller may pass an empty function and gets the default conversion.
            if (!voigt_breadths) voigt_breadths = Voigt_Breadths_From_PV;
            // A negative U tan^2 + V tan + W would give NaN widths: its root is taken as 0.
            const float h = std::sqrt(std::fmax(p1 * a + p2 * b + p3, 0.0f));
            float hg = 0.0f, hl = 0.0f;
            // Splits the total width h, with shape p4 + p5 s, into its two parts; the first is
            // squared below to match the other models.
            voigt_breadths(h, p4 + p5 * s, hg, hl);
            GGI(i, j) = hg * hg;
            CCI(i, j) = hl;
            break;
        }
        case 4:
        case 8: {
            const int m = res.Res_Npoints;
            float sig = 0.0f, gam = 0.0f, sl = 0.0f, dl = 0.0f;
            // With fewer than two rows, or when no interval holds s, the entries of this
            // reflection stay as they were.
            if (m < 2 || !interpolate(res.Res_X, res.Res_Sig, m, s, sig)) return;
            // The result needn't be tested: the same s over the same abscissae has just succeeded.
            interpolate(res.Res_X, res.Res_Gam, m, s, gam);
            GGI(i, j) = sig * sig;
            CCI(i, j) = gam;
            if (model == 8) {  // the list's asymmetry columns S_L and D_L
                interpolate(res.Res_X, res.Res_SL, m, s, sl);
                interpolate(res.Res_X, res.Res_DL, m, s, dl);
                SL_I(i, j) = sl;
                DL_I(i, j) = dl;
            }
            // Returning here keeps the constant asymmetry below from overwriting the interpolated
            // columns.
            return;
        }
        default:
            return;
    }
    // Only the formula models reach this point; for them the first row holds one asymmetry pair
    // applied to every reflection.
    if (res.Res_Asym_Given) {
        SL_I(i, j) = res.Res_SL[0];
        DL_I(i, j) = res.Res_DL[0];
    }
}

void Resolution_From_Table(int n, int r, float d) {
    const Resolution_Record& res = Resolution_Records[static_cast<std::size_t>(n - 1)];
    const int m = res.Res_Npoints, i = r - 1, j = n - 1;
    float v1 = 0.0f, v2 = 0.0f;
    // Both columns have to succeed before either value is stored. Here the first goes into GGI as
    // interpolated, without the squaring done for models 4 and 8.
    if (res.Res_SigGam_Table && interpolate(res.Res_X, res.Res_Sig, m, d, v1) &&
        interpolate(res.Res_X, res.Res_Gam, m, d, v2)) {
        GGI(i, j) = v1;
        CCI(i, j) = v2;
    }
    if (res.Res_AlfBet_Table && interpolate(res.Res_X, res.Res_Alpha, m, d, v1) &&
        interpolate(res.Res_X, res.Res_Beta, m, d, v2)) {
        ALFI(i, j) = v1;
        BETI(i, j) = v2;
    }
    if (res.Res_Shift_Table && interpolate(res.Res_X, res.Res_Shift, m, d, v1)) SL_I(i, j) = v1;
}

int Count_Fields(std::string_view text, char separator, int length) {
    const std::size_t a = text.find_first_not_of(' ');
    if (a == std::string_view::npos) return 0;
    const std::string_view s = text.substr(a);  // left-adjusted
    std::size_t t = s.find_last_not_of(' ') + 1;
    // At most length - 1 characters of the left-adjusted text are examined: with length 4, "ab cd"
    // is cut after the blank but still counts 2, because the look-ahead sees the c.
    if (length - 1 < static_cast<int>(t)) t = static_cast<std::size_t>(std::max(length - 1, 0));
    if (t == 0) return 0;
    int count = 1;
    // The field is blank beyond the stored text: a separator that ends it opens a field.
    for (std::size_t i = 0; i < t; ++i) {
        const char next = i + 1 < s.size() ? s[i + 1] : ' ';
        // Only the last separator of a run counts, so "a,,b" has two fields, while "a,b," has
        // three because a blank follows the final comma.
        if (s[i] == separator && next != separator) ++count;
    }
    return count;
}

int Count_Fields(std::string_view text, int length) { return Count_Fields(text, ' ', length); }

}  // namespace korvane
