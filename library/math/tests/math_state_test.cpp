/*
 * Checks the module's shared error flag and message, its shared tolerance, and the comparisons
 * that read that tolerance at the time of the call. Since this state is global, a test that
 * changes it has to put it back, by a guard object for the tolerance and by an explicit reset for
 * the error. The remaining tests cover comparisons limited to n leading elements and the matrix
 * trace.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "math/comparisons.h"
#include "math/math_state.h"

using namespace odx;

namespace {
// Restores the default tolerance when a test's scope ends, however it is left; otherwise a value
// such as -1 would make comparisons fail in later tests of the same run. It does not bring back
// the previous value.
struct EpsilonGuard {
    ~EpsilonGuard() { Reset_Epsilon_Math(); }
};
}  // namespace

TEST(MathState, StartsClearWithDefaultTolerance) {
    EXPECT_FALSE(Math_Error_Flag);
    // A cleared message is 150 blanks, not an empty string, so testing it with empty() would not
    // detect the clear state.
    EXPECT_EQ(Math_Error_Message, std::string(150, ' '));
    EXPECT_EQ(Math_Epsilon, 1.0e-5f);
    // The float nearest to 1e-5 lies slightly below it, which matters for values right at the
    // limit.
    EXPECT_EQ(static_cast<double>(Math_Epsilon), 9.999999747378752e-6);
}

TEST(MathState, ResetErrorGivesFalseFlagAnd150Blanks) {
    Set_Math_Error("something failed");
    EXPECT_TRUE(Math_Error_Flag);
    EXPECT_EQ(Math_Error_Message.size(), 150u);
    EXPECT_EQ(Math_Error_Message.substr(0, 16), "something failed");
    Reset_Math_Error();
    EXPECT_FALSE(Math_Error_Flag);
    EXPECT_EQ(Math_Error_Message, std::string(150, ' '));
}

TEST(MathState, LongMessageIsCutTo150) {
    Set_Math_Error(std::string(200, 'x'));
    EXPECT_EQ(Math_Error_Message, std::string(150, 'x'));
    Reset_Math_Error();
}

TEST(MathState, ResetEpsilonRestoresDefaultNotPrevious) {
    EpsilonGuard guard;
    Set_Epsilon_Math(0.001f);
    // Two settings in a row make the previous value, 0.001, differ from the default, so the reset
    // shows which one it restores.
    Set_Epsilon_Math(0.01f);
    Reset_Epsilon_Math();
    EXPECT_EQ(Math_Epsilon, 1.0e-5f);
    Set_Epsilon_Math(-1.0f);  // taken as given
    EXPECT_EQ(Math_Epsilon, -1.0f);
}

TEST(Tolerance, NearZeroPassesAtEqualityOnly) {
    const float eps = Math_Epsilon;
    EXPECT_TRUE(Near_Zero(eps));
    EXPECT_TRUE(Near_Zero(-eps));
    // The limit itself passes, while the very next float above it fails.
    EXPECT_FALSE(Near_Zero(std::nextafter(eps, 1.0f)));
    EXPECT_TRUE(Near_Zero(0.0f));
}

TEST(Tolerance, NearZeroComplexUsesDoubleModulus) {
    EXPECT_TRUE(Near_Zero_C({3.0e-6f, 4.0e-6f}));   // modulus 5e-6
    // Each part alone is below 1e-5, but the modulus is not, so testing the parts separately would
    // give the wrong answer.
    EXPECT_FALSE(Near_Zero_C({8.0e-6f, 8.0e-6f}));  // 1.13e-5
    EXPECT_TRUE(Near_Zero(std::complex<float>(0.0f, 0.0f)));
}

TEST(Tolerance, NearIntegerCases) {
    struct Case { float x; bool expected; };
    // Near 2 floats are about 2.4e-7 apart, so 2.00001f is stored about 1.0014e-5 above 2 and just
    // fails. Large floats are whole numbers, yet they pass only within the 32-bit integer range:
    // -2147483648 passes, 2147483648 does not. NaN and infinity fail.
    const Case cases[] = {
        {2.000009f, true}, {2.00001f, false}, {2.5f, false}, {-0.5f, false}, {-2.999995f, true},
        {0.0f, true},      {1.0e10f, false},  {-3.0e9f, false}, {std::numeric_limits<float>::quiet_NaN(), false},
        {std::numeric_limits<float>::infinity(), false}, {2147483520.0f, true},
        {-2147483648.0f, true}, {2147483648.0f, false}, {-2147483904.0f, false},
    };
    for (const auto& c : cases) EXPECT_EQ(Near_Integer(c.x), c.expected) << c.x;
}

TEST(Tolerance, NearIntegerVectorAndMatrix) {
    EXPECT_TRUE(Near_Integer_Vector(std::vector<float>{}));
    EXPECT_TRUE(Near_Integer_Vector(std::vector<float>{1.0f, -2.0f, 3.000001f}));
    EXPECT_FALSE(Near_Integer_Vector(std::vector<float>{1.0f, 0.5f, 3.0f}));
    // With no rows or no columns there is no element to fail, so the answer is true.
    EXPECT_TRUE(Near_Integer_Matrix(Matrix<float>(0, 3)));
    EXPECT_TRUE(Near_Integer_Matrix(Matrix<float>(3, 0)));
    EXPECT_TRUE(Near_Integer_Matrix(Matrix<float>{{1.0f, 0.0f}, {-1.0f, 2.0f}}));
    EXPECT_FALSE(Near_Integer_Matrix(Matrix<float>{{1.0f, 0.0f}, {-1.0f, 2.1f}}));
}

TEST(Tolerance, TestsFollowTheCurrentTolerance) {
    EpsilonGuard guard;
    Set_Epsilon_Math(0.001f);
    EXPECT_TRUE(Near_Integer(2.0005f));
    EXPECT_TRUE(Near_Zero(0.0009f));
    Set_Epsilon_Math(-1.0f);  // nothing passes but the empty cases
    EXPECT_FALSE(Near_Zero(0.0f));
    EXPECT_TRUE(Near_Integer_Vector(std::vector<float>{}));
    EXPECT_TRUE(Vectors_Equal_R(std::vector<float>{1.0f}, std::vector<float>{1.0f}, 0));
    // Even identical elements fail, since a difference of 0 is not at most -1; with n = 0 nothing
    // is compared.
    EXPECT_FALSE(Vectors_Equal_R(std::vector<float>{1.0f}, std::vector<float>{1.0f}, 1));
    Set_Epsilon_Math(0.0f);  // exact equality only
    EXPECT_TRUE(Near_Zero(0.0f));
    EXPECT_FALSE(Near_Zero(1.0e-30f));
}

TEST(Equality, VectorsCompareLeadingElements) {
    const std::vector<int> a{1, 2, 3}, b{1, 2, 4};
    EXPECT_TRUE(Vectors_Equal_I(a, b, 2));
    EXPECT_FALSE(Vectors_Equal_I(a, b, 3));
    // A negative count compares nothing and so gives true.
    EXPECT_TRUE(Vectors_Equal_I(a, b, -1));
    const std::vector<float> r{1.0f, 2.0f}, s{1.000005f, 2.5f};
    EXPECT_TRUE(Vectors_Equal_R(r, s, 1));
    EXPECT_FALSE(Vectors_Equal_R(r, s, 2));
    EXPECT_TRUE(Vectors_Equal_R(r, s, 0));
    EXPECT_TRUE(Vectors_Equal(a, b, 2));
}

TEST(Equality, MatricesCompareLeadingBlock) {
    Matrix<float> a{{1, 2, 3}, {4, 5, 6}, {7, 8, 9}};
    Matrix<float> b = a;
    // Both changed elements are in the last row, outside the leading 2 x 2 block.
    b(2, 0) = 70.0f;
    b(2, 2) = -9.0f;
    EXPECT_TRUE(Matrices_Equal_R(a, b, 2));
    EXPECT_FALSE(Matrices_Equal_R(a, b, 3));
    Matrix<int> ia{{1, 2}, {3, 4}}, ib{{1, 2}, {3, 5}};
    EXPECT_TRUE(Matrices_Equal_I(ia, ib, -1));
    EXPECT_TRUE(Matrices_Equal_I(ia, ib, 1));
    EXPECT_FALSE(Matrices_Equal_I(ia, ib, 2));
}

TEST(Trace, SumsTheDiagonalOfTheSquarePart) {
    // Only min(rows, columns) elements count: 1 + 5 = 6 here, and 1 - 4 = -3 for the tall matrix
    // below.
    EXPECT_EQ(Matrix_Trace_R(Matrix<float>{{1, 2, 3}, {4, 5, 6}}), 6.0f);
    EXPECT_EQ(Matrix_Trace_R(Matrix<float>(0, 3)), 0.0f);
    EXPECT_EQ(Matrix_Trace_I(Matrix<int>{{1, 9}, {9, -4}, {9, 9}}), -3);
    const Matrix<std::complex<float>> c{{{1, 2}, {0, 0}}, {{0, 0}, {3, -5}}};
    EXPECT_EQ(Matrix_Trace_C(c), std::complex<float>(4, -3));
}
