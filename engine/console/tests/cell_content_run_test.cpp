// The cell content of the set-up report for coordinates given to three or four decimals: a site
// within rounding of three decimals of a special position counts with that
// position's multiplicity.
#include <gtest/gtest.h>

#include <string>

#include "korvcon_run.h"

namespace {

using namespace korvcon_run;

class CellContentRunTest : public Fixture {
protected:
    // The garnet control file, no cycle and nothing refined, with the phase block given.
    std::string garnet_with_phase(const std::string& cell, const std::string& phase) const {
        std::string s = example("garnet.pcr");
        const std::size_t a = s.find("!Nat Dis"), b = s.find("!-------> Profile Parameters");
        s = s.substr(0, a) + phase + s.substr(b);
        replace_once(s, " 20  0.10", "  0  0.10");
        replace_once(s, "   20    !Number of refined parameters", "    0    !Number of refined parameters");
        replace_once(s, "  0.0000   61.0  0.00000   71.0  0.00000   81.0", "  0.0000    0.0  0.00000    0.0  0.00000    0.0");
        replace_once(s, "      21.00     31.00  41.00", "       0.00      0.00   0.00");
        replace_once(s, "    11.0000     0.000", "     0.0000     0.000");
        replace_once(s, "     91.000    101.000    111.000", "      0.000      0.000      0.000");
        replace_once(s, "  12.190000  12.190000  12.190000  90.000000  90.000000  90.000000", cell);
        replace_once(s, "   51.00000   51.00000   51.00000", "    0.00000    0.00000    0.00000");
        return s;
    }
    std::string line_after(const std::string& listing, const std::string& head) const {
        const auto lines = lines_of(file(listing));
        for (std::size_t i = 0; i + 1 < lines.size(); ++i)
            if (lines[i].rfind(head, 0) == 0) return lines[i + 1];
        ADD_FAILURE() << "no line " << head;
        return {};
    }
    std::string line_starting(const std::string& listing, const std::string& head) const {
        for (const std::string& l : lines_of(file(listing)))
            if (l.rfind(head, 0) == 0) return l;
        ADD_FAILURE() << "no line " << head;
        return {};
    }
};

TEST_F(CellContentRunTest, RoundedSpecialPositionsCountWithTheirMultiplicity) {
    struct Case {
        const char* name;
        const char* cell;
        const char* phase;
        const char* content;
        const char* first_atom;  // its listing line, with the multiplicity
        const char* density;
    };
    const Case cases[] = {
        // Beta-quartz, P 62 2 2: O on 6i (x, 2x, 1/2) with y 0.001 off 2x, Si on 3c. Taken
        // exactly, O would lie on no site of the group and count 10 times.
        {"beta-quartz",
         "   4.996500   4.996500   5.457000  90.000000  90.000000 120.000000",
         "!Nat Dis Ang Pr1 Pr2 Pr3 Jbt Irf Isy Str Furth       ATZ    Nvk Npr More\n"
         "   2   0   0 0.0 0.0 1.0   0   0   0   0   0          0.0     0   7   0\n!\n"
         "P 62 2 2                  <--Space group symbol\n"
         "!Atom   Typ       X        Y        Z     Biso       Occ     In Fin N_t Spc /Codes\n"
         "O1     O      0.20900  0.41700  0.50000  0.50000   0.50000   0   0   0    0\n"
         "                0.00     0.00     0.00     0.00      0.00\n"
         "Si2    SI     0.50000  0.00000  0.00000  0.50000   0.25000   0   0   0    0\n"
         "                0.00     0.00     0.00     0.00      0.00\n",
         "       6.0000 O    +   3.0000 SI     ",
         " O1     O                  0.20900   0.41700   0.50000   0.50000   0.50000           0    0    0    6",
         " => The density (volumic mass) of the compound is:    2.537 g/cm3"},
        // P 63/m: Ca on 2c given as (0.3333, 0.6667, 1/4).
        {"2c of P 63/m",
         "   9.370000   9.370000   6.880000  90.000000  90.000000 120.000000",
         "!Nat Dis Ang Pr1 Pr2 Pr3 Jbt Irf Isy Str Furth       ATZ    Nvk Npr More\n"
         "   3   0   0 0.0 0.0 1.0   0   0   0   0   0          0.0     0   7   0\n!\n"
         "P 63/m                    <--Space group symbol\n"
         "!Atom   Typ       X        Y        Z     Biso       Occ     In Fin N_t Spc /Codes\n"
         "Ca1    CA     0.33330  0.66670  0.25000  0.50000   0.16667   0   0   0    0\n"
         "                0.00     0.00     0.00     0.00      0.00\n"
         "F2     F      0.00000  0.00000  0.25000  0.50000   0.16667   0   0   0    0\n"
         "                0.00     0.00     0.00     0.00      0.00\n"
         "O3     O      0.10000  0.20000  0.30000  0.50000   1.00000   0   0   0    0\n"
         "                0.00     0.00     0.00     0.00      0.00\n",
         "       2.0000 CA   +   2.0000 F    +  11.9998 O      ",
         " Ca1    CA                 0.33330   0.66670   0.25000   0.50000   0.16667           0    0    0    2",
         " => The density (volumic mass) of the compound is:    0.985 g/cm3"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        copy("garnet.raw");
        write("garnet.pcr", garnet_with_phase(c.cell, c.phase));
        ASSERT_EQ(run({"garnet", "garnet.raw"}), 0) << screen_;
        EXPECT_EQ(line_after("garnet.out", " => The chemical content of the unit cell is: "), c.content);
        EXPECT_EQ(line_starting("garnet.out", std::string(c.first_atom).substr(0, 8)), c.first_atom);
        EXPECT_EQ(line_starting("garnet.out", " => The density (volumic mass) of the compound is:"), c.density);
    }
}

// Fluoroapatite with P3 moved 0.004 off the mirror at z = 1/4 (a split site, its images
// 0.055 A apart): a general site of multiplicity 12 whose occupation is half that of the
// site on the mirror; a P3 written on the mirror to three decimals keeps 6.
TEST_F(CellContentRunTest, ASiteJustOffAMirrorIsAGeneralSite) {
    const struct {
        const char* z;
        const char* mult;
    } cases[] = {{"0.25400", "   12"}, {"0.25000", "    6"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.z);
        copy("FAP.XRA");
        std::string s = example("fap.pcr");
        replace_once(s, " 30  0.10", "  0  0.10");
        replace_once(s, "P3     P      0.39700  0.36700  0.25000", std::string("P3     P      0.39700  0.36700  ") + c.z);
        write("fap.pcr", s);
        ASSERT_EQ(run({"fap", "FAP.XRA"}), 0) << screen_;
        const std::string atom = line_starting("fap.out", " P3     P ");
        ASSERT_GE(atom.size(), 5u);
        EXPECT_EQ(atom.substr(atom.size() - 5), c.mult) << atom;
    }
}

// The rewritten control file carries an ATZ given in the control file as it was given (the
// set-up listed it as the one used for the weight fractions), and a calculated one
// recomputed from the atoms.
TEST_F(CellContentRunTest, RewrittenControlFileKeepsAGivenATZ) {
    const std::string atoms =
        "P 62 2 2                  <--Space group symbol\n"
        "!Atom   Typ       X        Y        Z     Biso       Occ     In Fin N_t Spc /Codes\n"
        "O1     O      0.20900  0.41700  0.50000  0.50000   0.50000   0   0   0    0\n"
        "                0.00     0.00     0.00     0.00      0.00\n"
        "Si2    SI     0.50000  0.00000  0.00000  0.50000   0.25000   0   0   0    0\n"
        "                0.00     0.00     0.00     0.00      0.00\n";
    const std::string cell = "   4.996500   4.996500   5.457000  90.000000  90.000000 120.000000";
    const std::string head = "!Nat Dis Ang Pr1 Pr2 Pr3 Jbt Irf Isy Str Furth       ATZ    Nvk Npr More\n";
    struct Case {
        const char* name;
        const char* atz_in;  // the f12.2 field of the phase line
        bool given;
    } cases[] = {
        {"given", "      500.00", true},
        {"calculated", "        0.00", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        copy("garnet.raw");
        const std::string phase =
            head + "   2   0   0 0.0 0.0 1.0   0   0   0   0   0" + c.atz_in + "     0   7   0\n!\n" + atoms;
        write("garnet.pcr", garnet_with_phase(cell, phase));
        ASSERT_EQ(run({"garnet", "garnet.raw"}), 0) << screen_;
        const std::string line = line_after("garnet.pcr", "!Nat Dis Ang Jbt Isy Str Furth        ATZ");
        ASSERT_GE(line.size(), 44u) << line;
        const std::string atz_out = line.substr(28, 16);
        if (c.given) {
            EXPECT_EQ(atz_out, "        500.0000") << line;
        } else {
            const std::string s = line_starting("garnet.out", " => The suggested value of ATZ is");
            const double suggested = std::stod(s.substr(std::string(" => The suggested value of ATZ is").size()));
            EXPECT_GT(suggested, 1.0) << s;
            EXPECT_NEAR(std::stod(atz_out), suggested, 0.011) << line;
        }
    }
}

}  // namespace
