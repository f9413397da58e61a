// Symmetry operators typed as text: the rows and translations read from the components,
// and the layout of their listing.
#include <gtest/gtest.h>

#include <string>

#include "tavrex_run.h"

using namespace tavrex_test;

namespace {

TEST(OperatorText, ComponentsReadAsRowsAndTranslations) {
    struct read_case {
        const char* op;
        const char* matrix;  // the "Matrix (r+t)" line: three rows, each with its translation
    };
    const read_case cases[] = {
        {"x+3/2,y-1/3,z+0.125", "      * Matrix (r+t):     1.  0.  0.   1.500    0.  1.  0.  -0.333    0.  0.  1.   0.125"},
        {"1/2,-X,-2z+1/2", "      * Matrix (r+t):     0.  0.  0.   0.500   -1.  0.  0.   0.000    0.  0. -2.   0.500"},
        {"-x+y,+2y,z-.5", "      * Matrix (r+t):    -1.  1.  0.   0.000    0.  2.  0.   0.000    0.  0.  1.  -0.500"},
        // a fraction off the list is no translation (it is not read as the number before its slash)
        {"x+1/5,y,z-2/5", "      * Matrix (r+t):     1.  0.  0.   0.000    0.  1.  0.   0.000    0.  0.  1.   0.000"},
        {"x+a,y,z", "      * Matrix (r+t):     1.  0.  0.   0.000    0.  1.  0.   0.000    0.  0.  1.   0.000"},
        // a coefficient that is not a digit makes no term
        {"ax,y,z", "      * Matrix (r+t):     0.  0.  0.   0.000    0.  1.  0.   0.000    0.  0.  1.   0.000"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.op);
        auto r = run_keywords(std::string("SYMM ") + c.op + "\nWRITE_SYM_OP\n");
        EXPECT_GE(find_line(r.log, c.matrix), 0);
    }
}

TEST(OperatorText, ListingOfOneOperator) {
    auto r = run_keywords("SYMM -x,y+1/2,-z\nWRITE_SYM_OP\n");
    int at = find_prefix(r.log, "     _det = ");
    ASSERT_GE(at, 0);
    const std::string expected[] = {
        "     _det =  1.00",
        " ",
        "      * Matrix (r+t):    -1.  0.  0.   0.000    0.  1.  0.   0.500    0.  0. -1.   0.000",
        " ",
        "       > rotational part:",
        "          |  -1.0000   0.0000   0.0000 |",
        "          |   0.0000   1.0000   0.0000 |",
        "          |   0.0000   0.0000  -1.0000 |",
        " ",
        "       > translational part:",
        "             0.0000   0.5000   0.0000",
        " ",
        "      new_x =   -1.0000 * x  +    0.0000 * y  +    0.0000 * z  +    0.0000",
        "      new_y =    0.0000 * x  +    1.0000 * y  +    0.0000 * z  +    0.5000",
        "      new_z =    0.0000 * x  +    0.0000 * y  +   -1.0000 * z  +    0.0000",
        " ",
    };
    ASSERT_LE(at + std::size(expected), r.log.size());
    for (std::size_t i = 0; i < std::size(expected); ++i) EXPECT_EQ(r.log[at + i], expected[i]) << i;
}

TEST(OperatorText, AppliedAtomKeepsTheSixColumnsOfItsLabel) {
    auto r = run_keywords("SYMM x,y,z\nATOM Fe1 Fe 0.1 0.2 0.3\nAPPLY_OP\n");
    EXPECT_GE(find_line(r.log, " * ATOM #  1: FE1   :    0.10000   0.20000   0.30000"), 0);
    EXPECT_GE(find_line(r.log, "            ATOM:    FE1_1    FE  0.10000  0.20000  0.30000"), 0);
}

}  // namespace
