/*
 * Tests the integer helpers: factorials, the prime table, common divisors and multiples, reduction
 * of integer vectors and proportionality of vectors. Most tests are lists of inputs with their
 * answers, chosen at the ends of the valid range, such as zeros, negative numbers, empty vectors
 * and the last prime in the table. Where a function has a limit, the result on either side of it
 * is pinned.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <vector>

#include "math/integer_utilities.h"
#include "math/math_state.h"

using namespace odx;
using IV = std::vector<int>;
using FV = std::vector<float>;
using CV = std::vector<std::complex<float>>;

TEST(Factorials, LimitsAndValues) {
    // 12! is the last factorial that fits a 32-bit integer; 13! = 6227020800 does not, and zero is
    // returned in its place. Negative arguments count as 0 and give 1.
    EXPECT_EQ(Integer_Factorial(12), 479001600);
    EXPECT_EQ(Integer_Factorial(13), 0);
    EXPECT_EQ(Integer_Factorial(-3), 1);
    EXPECT_EQ(Integer_Factorial(0), 1);
    EXPECT_EQ(Factorial_dp(0), 1.0);
    EXPECT_EQ(Factorial_sp(10), 3628800.0f);
    // 34! is about 2.95e38 and just fits a float, whose largest value is about 3.4e38. The same
    // edge for double lies between 170! and 171!.
    EXPECT_TRUE(std::isinf(Factorial_sp(35)));
    EXPECT_FALSE(std::isinf(Factorial_sp(34)));
    EXPECT_TRUE(std::isinf(Factorial_dp(171)));
    EXPECT_FALSE(std::isinf(Factorial_dp(170)));
}

TEST(Primes, TableEnds) {
    EXPECT_EQ(Primes_Table.front(), 2);
    EXPECT_EQ(Primes_Table[3], 7);
    EXPECT_EQ(Primes_Table.back(), 7919);
    // Strictly rising order rules out repeated entries as well as misplaced ones.
    for (std::size_t i = 1; i < Primes_Table.size(); ++i) ASSERT_LT(Primes_Table[i - 1], Primes_Table[i]);
}

TEST(Divisors, GreatestCommonDivisor) {
    EXPECT_EQ(Greatest_Common_Divisor(12, 8), 4);
    EXPECT_EQ(Greatest_Common_Divisor(8, 12), 4);
    EXPECT_EQ(Greatest_Common_Divisor(7, 5), 1);
    EXPECT_EQ(Greatest_Common_Divisor(9, 3), 3);
    EXPECT_EQ(Greatest_Common_Divisor(6, 6), 6);
    // Outside the original domain: a zero argument no longer divides by zero.
    EXPECT_EQ(Greatest_Common_Divisor(0, 5), 5);
    EXPECT_EQ(Greatest_Common_Divisor(5, 0), 5);
    EXPECT_EQ(Greatest_Common_Divisor(0, 0), 0);
    EXPECT_EQ(Greatest_Common_Divisor(-12, 18), 6);
}

TEST(Divisors, LeastCommonMultiple) {
    struct Case { int a, b; int lcm; };
    // The pairs with 0 and -3 fix a convention: an argument that is not positive is left out and
    // the other one is returned, so (0, 5) gives 5 and (-3, 4) gives 4.
    const Case cases[] = {{1, 9, 9}, {0, 5, 5}, {2, 3, 6}, {12, 18, 36}, {4, 6, 12}, {5, 7, 35}, {6, 6, 6},
                          {-3, 4, 4}, {97, 89, 8633}, {1024, 48, 3072}, {2 * 49, 7 * 3, 294}};
    for (const auto& c : cases) EXPECT_EQ(Least_Common_Multiple(c.a, c.b), c.lcm) << c.a << " " << c.b;
    // The result is a 32-bit integer: a multiple beyond it is not detected and wraps modulo 2^32.
    EXPECT_EQ(Least_Common_Multiple(65521, 65519), -2096897);  // 4292870399 - 2^32
    EXPECT_EQ(Least_Common_Multiple(2147483647, 2147483646), -2147483646);  // (2^62 - 3 2^31 + 2) mod 2^32
}

TEST(Coprime, Cases) {
    EXPECT_FALSE(Coprime_Components(IV{2, 4, 6}));
    EXPECT_TRUE(Coprime_Components(IV{2, 3, 4}));
    // Zeros are divisible by everything and so never decide the answer: (0, 0, 1) is coprime
    // through its 1, while all zeros are not.
    EXPECT_TRUE(Coprime_Components(IV{0, 0, 1}));
    EXPECT_FALSE(Coprime_Components(IV{0, 0, 0}));
    EXPECT_FALSE(Coprime_Components(IV{0, 7, 14}));
    // The second argument bounds the primes that are tried. The common factor 7 lies above 5, so
    // it is not looked for and the answer is true.
    EXPECT_TRUE(Coprime_Components(IV{7, 14}, 5));
    EXPECT_FALSE(Coprime_Components(IV{}));
    EXPECT_FALSE(Coprime_Components(IV{-3, 9}));
    // The only common factor is 7919, the last prime of the table, so the search must reach the
    // very end, and the bound of 9000 must not carry it further.
    EXPECT_FALSE(Coprime_Components(IV{7919 * 2, 7919 * 3}, 9000));  // all 1000 primes tried
}

TEST(PrimitiveVector, Reduction) {
    std::vector<int> w;
    int factor = 0;
    Primitive_Vector_I(IV{0, 4, -6}, w, &factor);
    EXPECT_EQ(w, (IV{0, 2, -3}));
    EXPECT_EQ(factor, 2);
    Primitive_Vector_I(IV{0, 0, 6}, w, &factor);
    EXPECT_EQ(w, (IV{0, 0, 1}));
    EXPECT_EQ(factor, 6);
    Primitive_Vector_I(IV{3, 5}, w, &factor);
    EXPECT_EQ(w, (IV{3, 5}));
    EXPECT_EQ(factor, 1);
    // This pair comes back unreduced with factor 1, although 8000 divides both, so a factor of 1
    // does not by itself prove that the entries are coprime.
    Primitive_Vector_I(IV{8000, 16000}, w, &factor);
    EXPECT_EQ(w, (IV{8000, 16000}));
    EXPECT_EQ(factor, 1);
    Primitive_Vector_I(IV{12, -36, 24}, w);
    EXPECT_EQ(w, (IV{1, -3, 2}));
}

TEST(Proportional, IntegerVectors) {
    EXPECT_TRUE(Proportional_Vectors_I(IV{0, 2, 4}, IV{0, 1, 2}, 3));
    // A zero facing a nonzero entry rules out proportionality, whatever the other entries are.
    EXPECT_FALSE(Proportional_Vectors_I(IV{0, 2, 4}, IV{1, 1, 2}, 3));
    EXPECT_TRUE(Proportional_Vectors_I(IV{1, 2}, IV{2, 4}, 2));
    EXPECT_FALSE(Proportional_Vectors_I(IV{1, 2, 3}, IV{2, 4, 7}, 3));
    // Only the first two entries are compared, so the 3 against 7 that failed one line earlier no
    // longer matters.
    EXPECT_TRUE(Proportional_Vectors_I(IV{1, 2, 3}, IV{2, 4, 7}, 2));
    EXPECT_TRUE(Proportional_Vectors_I(IV{0, 0}, IV{0, 0}, 2));
    EXPECT_TRUE(Proportional_Vectors_I(IV{5}, IV{}, 0));
}

TEST(Proportional, RealAndComplexVectors) {
    const FV v{0.3f, -1.2f, 2.5f};
    EXPECT_TRUE(Proportional_Vectors_R(v, v, 3));
    EXPECT_TRUE(Proportional_Vectors_R(FV{1, 2}, FV{7, 9}, 0));
    // The ratios are 0.05 and 1, so the vectors differ even though the first entries are both
    // tiny.
    EXPECT_FALSE(Proportional_Vectors_R(FV{1.0e-6f, 1}, FV{2.0e-5f, 1}, 2));
    EXPECT_TRUE(Proportional_Vectors_R(FV{-1, 2, 3}, FV{0.5f, -1, -1.5f}, 3));
    const std::complex<float> i(0, 1);
    // The second vector is the first times i, so the common factor may be complex. In the next
    // case the ratios are 1 and i, which is no common factor.
    EXPECT_TRUE(Proportional_Vectors_C(CV{{1, 1}, {2, 0}}, CV{i * std::complex<float>(1, 1), i * 2.0f}, 2));
    EXPECT_FALSE(Proportional_Vectors_C(CV{{1, 0}, {0, 1}}, CV{{1, 0}, {1, 0}}, 2));
    EXPECT_FALSE(Proportional_Vectors_C(CV{{0, 0}, {1, 0}}, CV{{1, 0}, {1, 0}}, 2));
}
