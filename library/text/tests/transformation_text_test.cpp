/*
 * Checks the two directions between a 3 x 3 matrix and a text such as "a-b,a+b,c". Reading is
 * tested from the inside out: one coefficient, one row, a triplet of rows, then a full setting
 * with its origin. Writing is tested against fixed texts and by reading the result back. Errors
 * are compared as complete messages, because the outer readers wrap the text of the inner ones.
 * The searches for character positions, on which the cutting rests, come last.
 */
#include "text/transformation_text.h"

#include <gtest/gtest.h>

#include "text/fixed_text.h"
#include "text/string_utilities.h"

namespace odx {
namespace {

std::string message() {
    return std::string(ftext::trim_right(String_Error_Message));
}

void expect_row(const Vec3& got, const Vec3& want, const std::string& what) {
    // The comparison allows a few units in the last place, enough for rounding in fractions such
    // as -2/3, and takes 0 and -0 as equal.
    for (int k = 0; k < 3; ++k) EXPECT_FLOAT_EQ(got[k], want[k]) << what << " element " << k;
}

TEST(CoefficientFromText, ReadsSignsFractionsAndReals) {
    struct Case {
        const char* text;
        float value;
    };
    const Case cases[] = {{"", 1.0f}, {"+", 1.0f}, {"-", -1.0f}, {"1/2", 0.5f}, {"-2/3", -2.0f / 3.0f}, {"0.25", 0.25f}};
    for (const auto& c : cases) {
        Reset_String_Error();
        float v = 99.0f;
        Coefficient_From_Text(c.text, v);
        EXPECT_FALSE(String_Error_Flag) << c.text;
        EXPECT_FLOAT_EQ(v, c.value) << c.text;
    }
    float v = 1.0f;
    Coefficient_From_Text("abc", v);
    EXPECT_TRUE(String_Error_Flag);
    EXPECT_EQ(v, 0.0f);
    EXPECT_EQ(message(), " The provided symbol is illegal: abc");
    Reset_String_Error();
    // Only the part that failed is quoted in the message, here the denominator and not the whole
    // 1/0.
    Coefficient_From_Text("1/0", v);  // no infinite coefficient
    EXPECT_TRUE(String_Error_Flag);
    EXPECT_EQ(v, 0.0f);
    EXPECT_EQ(message(), " The provided symbol is illegal: 0");
}

TEST(RowFromComponentText, CoefficientsOfTheSymbols) {
    struct Case {
        const char* text;
        Vec3 row;
    };
    // Constants do not enter the row: x+1/2 gives the row of x. The empty term between the two
    // signs of x+-z has no symbol and is passed over; this form must be readable because
    // Transformation_To_Text writes it.
    const Case cases[] = {
        {"x", {1, 0, 0}},           {"-x", {-1, 0, 0}},        {"x/2", {0.5f, 0, 0}},
        {"-2y/3", {0, -2.0f / 3.0f, 0}}, {"2x-y", {2, -1, 0}},  {"x+1/2", {1, 0, 0}},
        {"-x+y-z", {-1, 1, -1}},    {"x+-z", {1, 0, -1}},      {"-y/2+z", {0, -0.5f, 1}},
        {"x+y+z+1/2", {1, 1, 1}},   // three signs after a leading term: all four terms read
        {"-x+y-z+1", {0, 0, 0}},    // more than three signs: nothing parsed
    };
    for (const auto& c : cases) {
        Reset_String_Error();
        // Preset to 9, so the zeros must have been written, even for the component that is not
        // parsed.
        Vec3 r{9, 9, 9};
        Row_From_Component_Text(c.text, r, "xyz");
        EXPECT_FALSE(String_Error_Flag) << c.text;
        expect_row(r, c.row, c.text);
    }
    Vec3 r{};
    Row_From_Component_Text("x+x", r, "xyz");
    EXPECT_TRUE(String_Error_Flag);
    EXPECT_EQ(message(), " The provided symbol is illegal: x+x");

    // A failure left by an earlier operation does not stop the terms from being read.
    Set_String_Error("earlier");
    Row_From_Component_Text("x+y", r, "xyz");
    expect_row(r, {1, 1, 0}, "after an earlier failure");
}

TEST(MatrixFromTripletText, ReadsThreeRows) {
    Mat3 m{};
    Matrix_From_Triplet_Text("-y, x-y, z+1/2", m, "xyz");
    EXPECT_FALSE(String_Error_Flag);
    expect_row(m[0], {0, -1, 0}, "row 1");
    expect_row(m[1], {1, -1, 0}, "row 2");
    expect_row(m[2], {0, 0, 1}, "row 3");
    Matrix_From_Triplet_Text("2z", m, "xyz");
    expect_row(m[0], {0, 0, 0}, "no comma row 1");
    expect_row(m[2], {0, 0, 2}, "no comma row 3");

    // A bad row is reported and the rows after it are still read.
    Matrix_From_Triplet_Text("x+x,y,-z", m, "xyz");
    EXPECT_TRUE(String_Error_Flag);
    EXPECT_EQ(message(), " The provided symbol is illegal: x+x");
    expect_row(m[1], {0, 1, 0}, "row 2 after a bad row");
    expect_row(m[2], {0, 0, -1}, "row 3 after a bad row");
}

TEST(SettingFromString, ReadsBasisAndOrigin) {
    Mat3 m{};
    Vec3 o{};
    Setting_From_String("a-b,a+b,c;1/2,0,0", m, o);
    EXPECT_FALSE(String_Error_Flag);
    expect_row(m[0], {1, -1, 0}, "row 1");
    expect_row(m[1], {1, 1, 0}, "row 2");
    expect_row(m[2], {0, 0, 1}, "row 3");
    expect_row(o, {0.5f, 0, 0}, "origin");

    // The part before the semicolon holds no "a", so it is taken as the origin. The first basis
    // entry is then b, which gives the row 0, 1, 0.
    Setting_From_String("(0,0,1/4;B,C,A)", m, o);  // origin first, parentheses and case ignored
    EXPECT_FALSE(String_Error_Flag);
    expect_row(m[0], {0, 1, 0}, "swapped row 1");
    expect_row(o, {0, 0, 0.25f}, "swapped origin");

    // The fourth character of the code takes the place of the semicolon.
    Setting_From_String("x,y,z|0,0,1/4", m, o, "xyz|");
    EXPECT_FALSE(String_Error_Flag);
    expect_row(m[2], {0, 0, 1}, "code row 3");
    expect_row(o, {0, 0, 0.25f}, "code origin");
}

TEST(SettingFromString, ReportsBadTexts) {
    Mat3 m{};
    Vec3 o{};
    Setting_From_String("a,b,c", m, o);
    EXPECT_TRUE(String_Error_Flag);
    EXPECT_EQ(message(), " No appropriate separator (;) is present in the input string:a,b,c");
    Setting_From_String("a,b,c;0,0", m, o);
    EXPECT_EQ(message(), " Bad origin setting...: 0,0");
    Setting_From_String("a,b,c; 0,0", m, o);  // the origin text is quoted as written
    EXPECT_EQ(message(), " Bad origin setting...:  0,0");
    Setting_From_String("a,b,c;0,x,0", m, o);
    EXPECT_EQ(message(), " Bad origing setting...:  The provided symbol is illegal: x :: 0,x,0");
    // The matrix error is still flagged after the origin 0,0,0 has been read, so its message is
    // wrapped a second time and the origin text is added.
    Setting_From_String("a+a,b,c;0,0,0", m, o);
    EXPECT_EQ(message(),
              " Bad origing setting...:  Bad matrix setting...:  The provided symbol is illegal: a+a :: 0,0,0");
}

TEST(TransformationToText, WritesTriplets) {
    struct Case {
        Mat3 m;
        const char* text;
    };
    // In the third matrix, {1, 0, -1} becomes a+-c: the zero after a calls for a plus and is then
    // left out, and c brings its own minus. An all-zero row leaves nothing before its comma. In
    // 11/12 both digits must stay, whereas in 1/2 the 1 gives way to the symbol.
    const Case cases[] = {
        {{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}}, "a,b,c"},
        {{{{1, -1, 0}, {1, 1, 0}, {0, 0, 1}}}, "a-b,a+b,c"},
        {{{{0.5f, -0.5f, 0}, {2, 0, 0}, {1, 0, -1}}}, "a/2-b/2,2a,a+-c"},
        {{{{0, 0, 0}, {-1, 0, 0}, {0.75f, 11.0f / 12.0f, -2}}}, ",-a,3a/4+11b/12-2c"},
    };
    for (const auto& c : cases) EXPECT_EQ(Transformation_To_Text(c.m, "abc"), c.text);
}

TEST(TransformationToText, ReadsBackToTheSameMatrix) {
    const float values[] = {0, 1, -1, 2, -3, 0.5f, -0.5f, 1.0f / 3.0f, -2.0f / 3.0f, 0.25f, 5.0f / 24.0f, -11.0f / 12.0f, 7.0f / 4.0f};
    const int nv = static_cast<int>(std::size(values));
    int checked = 0;
    // The index formulas spread the 13 values over the matrix for all 169 pairs; the remainder by
    // nv keeps each index inside the list.
    for (int i = 0; i < nv; ++i)
        for (int j = 0; j < nv; ++j) {
            const Mat3 m{{{values[i], values[j], values[(i + j) % nv]},
                          {values[(2 * i + 1) % nv], values[j], values[i]},
                          {values[(i * j) % nv], values[(j + 3) % nv], values[(i + 5) % nv]}}};
            const std::string text = Transformation_To_Text(m, "abc");
            Mat3 back{};
            // A written row has at most three signs, even in the form -a+-c, so
            // Row_From_Component_Text does not pass it over.
            Matrix_From_Triplet_Text(text, back, "abc");
            ASSERT_FALSE(String_Error_Flag) << text;
            for (int r = 0; r < 3; ++r)
                for (int k = 0; k < 3; ++k) ASSERT_NEAR(back[r][k], m[r][k], 1e-6f) << text;
            ++checked;
        }
    EXPECT_EQ(checked, nv * nv);
}

TEST(CharPositions, SkipsQuotedParts) {
    std::vector<int> p;
    int n = 0;
    // Positions count from 1. The comma at 5 lies between quotes and is left out.
    Char_Positions("a,b\",\",c", ',', p, n);
    EXPECT_EQ(n, 2);
    EXPECT_EQ(p, (std::vector<int>{2, 7}));
    // When the quote itself is sought, only closing ones are reported: 4 closes the pair opened at
    // 2, and the quote at 6 is never closed.
    Char_Positions("x\"a\"y\"b", '"', p, n);
    EXPECT_EQ(p, (std::vector<int>{4}));
    Substring_Positions("abcabcab", "ab", p, n);
    EXPECT_EQ(p, (std::vector<int>{1, 4, 7}));
}

TEST(SubstringPositions, TrailingBlanksAndEdges) {
    struct Case {
        const char* text;
        const char* sub;
        std::vector<int> want;
    };
    const Case cases[] = {
        {"aaa", "aa", {1, 2}},           // overlapping matches
        {"ab  ", "b   ", {2}},           // both trimmed before matching
        {"ab", "abc", {}},               // longer than the text
        {"", "a", {}},                   // blank text
        {"abc  ", "  ", {1, 2, 3}},      // a blank substring fits at every position of the trimmed text
        {"  ", "", {}},                  // nothing to match in a blank text
        {" a b", " ", {1, 2, 3, 4}},
        {" a b", " b", {3}},             // leading blanks are kept
    };
    for (const Case& c : cases) {
        // Stale contents, so the cases without a match show that the list and the count are reset.
        std::vector<int> p{99};
        int n = -1;
        Substring_Positions(c.text, c.sub, p, n);
        EXPECT_EQ(p, c.want) << '"' << c.text << "\" \"" << c.sub << '"';
        EXPECT_EQ(n, static_cast<int>(c.want.size()));
    }
}

}  // namespace
}  // namespace odx
