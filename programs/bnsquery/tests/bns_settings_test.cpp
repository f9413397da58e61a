// The primed glides of Pn'n2' (34.158) and Fd'd2' (43.226) in their BNS standard settings.
//
// In an orthorhombic BNS symbol the three positions stand for the directions a, b and c; a
// glide in position i is the plane perpendicular to axis i, and its prime says it is combined
// with time reversal. So in Pn'n2' the n glide perpendicular to a, (-x+1/2,y+1/2,z+1/2), is
// primed and the one perpendicular to b, (x+1/2,-y+1/2,z+1/2), is not; the twofold axis along c,
// their product, is primed. Fd'd2' likewise primes the d glide perpendicular to a. The
// magnetic database of spglib puts the prime on the glide perpendicular to b for these two
// groups (the setting Pnn'2' of the same type): the database here follows the symbol.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "runtime/system.h"

namespace {

std::string run_session(const std::string& session) {
    const std::string input = std::string(TEST_DATA_DIR) + "/" + session;
    const int code = rt::run_program({"/bin/sh", "-c", "exec \"$0\" > screen.txt 2>&1 < \"$1\"", BNSQUERY_PATH, input});
    EXPECT_EQ(code, 0);
    std::ifstream in("screen.txt", std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// The operator list that follows the symbols of the group.
std::string operators_of(const std::string& screen, const std::string& symbols) {
    const std::size_t at = screen.find(symbols);
    if (at == std::string::npos) return {};
    const std::size_t ops = screen.find("   Number of operators:", at);
    return screen.substr(ops, screen.find("Number of lattice translations", ops) - ops);
}

}  // namespace

TEST(BnsSettings, TheGlidePerpendicularToAIsPrimedInPnPrimeN2PrimeAndFdPrimeD2Prime) {
    const std::string screen = run_session("glides_session.txt");
    struct Case {
        std::string symbols, glide_a, glide_b;
    } cases[] = {
        {"BNS:34.158       Pn'n2'", "(mx | 1/2,1/2,1/2)'", "(my | 1/2,1/2,1/2)"},
        {"BNS:43.226       Fd'd2'", "(mx | 1/4,1/4,1/4)'", "(my | 1/4,1/4,1/4)"},
    };
    for (const Case& c : cases) {
        const std::string ops = operators_of(screen, c.symbols);
        ASSERT_FALSE(ops.empty()) << c.symbols << "\n" << screen;
        EXPECT_NE(ops.find("Number of operators:   4"), std::string::npos) << ops;
        EXPECT_NE(ops.find(c.glide_a), std::string::npos) << c.symbols << "\n" << ops;
        // The glide perpendicular to b carries no prime.
        EXPECT_NE(ops.find(c.glide_b + "   "), std::string::npos) << c.symbols << "\n" << ops;
        EXPECT_EQ(ops.find(c.glide_b + "'"), std::string::npos) << c.symbols << "\n" << ops;
        EXPECT_NE(ops.find("(2z | 0,0,0)'"), std::string::npos) << c.symbols << "\n" << ops;
    }
}
