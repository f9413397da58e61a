#include <gtest/gtest.h>

#include <array>
#include <span>
#include <string>
#include <vector>

#include "math/matrix.h"
#include "math/matrix_section.h"
#include "math/profiles/peak_profile_functions.h"

namespace {

using namespace odx;

using ValueFn = float (*)(float, std::span<const float>);
using DerivFn = void (*)(float, std::span<const float>, float&, std::span<float>);
using SectionValueFn = float (*)(float, Vector_Section<const float>);
using SectionDerivFn = void (*)(float, Vector_Section<const float>, float&, Vector_Section<float>);

struct Shape {
    std::string code;
    ValueFn value;
    DerivFn derivs;
    SectionValueFn section_value;
    SectionDerivFn section_derivs;
    int npar;
    float x;                 // a point where every derivative is nonzero
    std::array<float, 4> p;  // its parameters
};

#define SHAPE(code, name, npar, x, ...)                                                          \
    Shape {                                                                                      \
        code, name##_Profile, name##_Derivatives, name##_Profile, name##_Derivatives, npar, x, { \
            __VA_ARGS__                                                                          \
        }                                                                                        \
    }

const std::vector<Shape>& shapes() {
    static const std::vector<Shape> s{
        SHAPE("B2B", Back_To_Back_Exp, 2, -0.7f, 0.8f, 0.3f),
        SHAPE("EXP", Exponential, 1, 0.4f, 1.5f),
        SHAPE("GAU", Gaussian, 1, 0.31f, 0.5f),
        SHAPE("HAT", Hat, 1, 0.1f, 0.8f),
        SHAPE("IKC", Ikeda_Carpenter, 3, 1.2f, 2.5f, 0.6f, 0.7f),
        SHAPE("LOR", Lorentzian, 1, 0.27f, 0.4f),
        SHAPE("PV", Pseudo_Voigt, 2, 0.22f, 0.6f, 0.3f),
        SHAPE("SPV", Split_Pseudo_Voigt, 4, -0.6f, 0.8f, 1.6f, 0.2f, 0.6f),
        SHAPE("TCH", TCH_Pseudo_Voigt, 2, 0.12f, 0.3f, 0.2f),
    };
    return s;
}

constexpr float untouched = -777.0f;

// A table with one peak per column: parameter k of peak j at (k, j). The peak's
// parameters are column j (stride = columns), and its derivatives go into column j
// of a second table; neither is copied out.
TEST(PeakProfileSections, ColumnOfAParameterTableGivesTheContiguousResults) {
    constexpr int peaks = 3, column = 1;
    for (const Shape& s : shapes()) {
        Matrix<float> par(s.npar, peaks, 9.0f);  // neighbours hold a parameter set of their own
        for (int k = 0; k < s.npar; ++k) par(k, column) = s.p[static_cast<std::size_t>(k)];
        Matrix<float> dpar(s.npar + 1, peaks, untouched);

        const Vector_Section<const float> p_col{par.data.data() + column, s.npar, peaks};
        const Vector_Section<float> d_col{dpar.data.data() + column, s.npar + 1, peaks};

        const std::span<const float> p(s.p.data(), static_cast<std::size_t>(s.npar));
        std::array<float, 5> d{};
        float v = 0.0f, v_col = 0.0f;
        s.derivs(s.x, p, v, d);
        s.section_derivs(s.x, p_col, v_col, d_col);

        EXPECT_EQ(s.section_value(s.x, p_col), s.value(s.x, p)) << s.code;
        EXPECT_EQ(v_col, v) << s.code;
        for (int k = 0; k <= s.npar; ++k) {
            EXPECT_EQ(dpar(k, column), d[static_cast<std::size_t>(k)]) << s.code << " entry " << k;
            for (int j = 0; j < peaks; ++j) {
                if (j != column) {
                    EXPECT_EQ(dpar(k, j), untouched) << s.code << " column " << j;
                }
            }
        }
    }
}

// Every other element of a vector, and a derivative section without room for all:
// the value still comes back and only the entries that fit are written.
TEST(PeakProfileSections, EveryOtherElementAndAShortDerivativeSection) {
    std::vector<float> par{0.6f, 99.0f, 0.3f, 99.0f};
    std::vector<float> dpar(6, untouched);
    float v = 0.0f;
    Pseudo_Voigt_Derivatives(0.2f, Vector_Section<const float>{par.data(), 2, 2}, v,
                             Section_Of(dpar, 1, 2, 2));

    const std::array<float, 2> p{0.6f, 0.3f};
    std::array<float, 3> d{};
    float ref = 0.0f;
    Pseudo_Voigt_Derivatives(0.2f, p, ref, d);
    EXPECT_EQ(v, ref);
    EXPECT_EQ(dpar[1], d[0]);
    EXPECT_EQ(dpar[3], d[1]);
    for (const std::size_t i : {0u, 2u, 4u, 5u}) EXPECT_EQ(dpar[i], untouched) << i;

    // no derivative section: only the value
    float w = 0.0f;
    Pseudo_Voigt_Derivatives(0.2f, Vector_Section<const float>{par.data(), 2, 2}, w);
    EXPECT_EQ(w, ref);
}

}  // namespace
