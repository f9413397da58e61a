// Atomic data keywords of the built calculator: magnetic-ion features.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "tavrex_run.h"

using namespace tavrex_test;

namespace {

// Log lines after the echo of `command` up to the blank line that opens the next echo.
std::vector<std::string> block_after(const run_result& r, const std::string& command) {
    // The log echoes commands in capitals, so callers pass "MAG MN3+" for an input line "MAG
    // Mn3+".
    int start = find_line(r.log, "    >> Input command: " + command);
    std::vector<std::string> lines;
    // A command that was not echoed gives an empty list, which differs from the blocks the tests
    // expect.
    if (start < 0) return lines;
    // Starts two lines down, past the echo itself and the line below it.
    for (int i = start + 2; i < static_cast<int>(r.log.size()); ++i) {
        bool closing = r.log[i].rfind("   All TAVREX results are stored", 0) == 0;
        if (closing || r.log[i].rfind("    >> Input command:", 0) == 0) {
            // The separator lines are already collected when the next echo or the closing notice
            // turns up, so they are taken off again: one before an echo, two before the notice.
            // The empty check keeps pop_back valid for a block with no lines.
            for (int blank = closing ? 2 : 1; blank > 0 && !lines.empty(); --blank) lines.pop_back();
            break;
        }
        lines.push_back(r.log[i]);
    }
    return lines;
}

const std::string header_3d = "   ion    ec    level   g       p_calc_g     S     p_calc_S   p_exp";
const std::string header_4f = "   ion    ec     level    L    S    J      g        p       gJ";
const std::string mn3 = "   Mn3+   3d4   5D0                 0      4/2         4.90     4.9";
const std::string mn2 = "   Mn2+   3d5   6S5/2   2           5.92   5/2         5.92     4.9";

TEST(MagneticIons, RowsOfTheIonsThatMatchTheQuery) {
    // Case does not matter, and a bare element matches its ions: "mn" lists Mn3+ and Mn2+ under
    // one header. A rare-earth ion brings the 4f header instead. With the sign before the digit,
    // "Mn+3" matches no row and gets the hint about the spelling.
    auto r = run_keywords("MAG Mn3+\nMAGNETISM mn\nMAGNETIC gd3+\nMAG Eu3+\nMAG Mn+3\n");
    EXPECT_EQ(block_after(r, "MAG MN3+"), (std::vector<std::string>{" ", header_3d, " ", mn3}));
    EXPECT_EQ(block_after(r, "MAGNETISM MN"), (std::vector<std::string>{" ", header_3d, " ", mn3, mn2}));
    EXPECT_EQ(block_after(r, "MAGNETIC GD3+"),
              (std::vector<std::string>{" ", header_4f, " ",
                                        "   Gd3+   4f7    8S7/2    0   7/2   7/2    2        7.937    7"}));
    // J = 0: blank g and gJ.
    EXPECT_EQ(block_after(r, "MAG EU3+"),
              (std::vector<std::string>{" ", header_4f, " ", "   Eu3+   4f6    7F0      3   3     0               0"}));
    EXPECT_EQ(block_after(r, "MAG MN+3"),
              (std::vector<std::string>{" ", " Please check the input magnetic atom (ex: Mn3+ and not Mn+3)", " "}));
}

TEST(MagneticIons, WithoutAnIonBothTablesFollowUnderTheFirstHeader) {
    auto r = run_keywords("MAG\n");
    auto t = block_after(r, "MAG");
    // Three opening lines (blank, header, blank) and 26 ions. Indices 3 to 15 hold the thirteen 3d
    // rows and 16 to 28 the thirteen 4f rows, so the checks below touch both ends of each table.
    ASSERT_EQ(t.size(), 3u + 26u);
    EXPECT_EQ(t[1], header_3d);
    EXPECT_EQ(t[3], "   Ti3+   3d1   2D3/2   4/5         1.55   1/2         1.73     1.8");
    EXPECT_EQ(t[15], "   Cu2+   3d9   2D5/2   6/5         3.55   1/2         1.73     1.9");
    EXPECT_EQ(t[16], "   Ce3+   4f1    2F5/2    3   1/2   5/2    0.857    2.535    2.14");
    EXPECT_EQ(t[25], "   Ho3+   4f10   5I8      6   3     8      1.25    10.607   10");
    EXPECT_EQ(t[28], "   Yb3+   4f13   2F7/2    3   1/2   7/2    1.143    4.536    4");
    EXPECT_EQ(find_line(t, header_4f), -1);
}

}  // namespace

namespace {

// The two queries differ in kind: an ion with its charge and a lower-case element. The headings
// show them as "Fe+3" and "O", and the element table is found for Fe although the query carries a
// charge.
TEST(AtomicFeatures, ListingOfAnElementAndAnIon) {
    auto r = run_keywords("MENDEL Fe+3 o\n");
    auto t = block_after(r, "MENDEL FE+3 O");
    const std::vector<std::string> head = {
        " ",
        "  >> Fe+3:",
        " ",
        "   . Atomic features:",
        "    . Symbole                  : Fe",
        "    . Name                     : Iron",
        "    . Atomic number            :  26",
    };
    // Must hold before the next line, which builds a range of head.size() lines from t.
    ASSERT_GE(t.size(), head.size());
    EXPECT_EQ(std::vector<std::string>(t.begin(), t.begin() + head.size()), head);
    EXPECT_GE(find_line(t, "    . Oxydation state          :   2  3"), 0);
    EXPECT_GE(find_line(t, "   Element: Fe+3"), 0);
    EXPECT_GE(find_line(t, "  >> O:"), 0);
    EXPECT_GE(find_line(t, "   Element: O"), 0);
    int anomalous = find_line(t, "  . Values of Delta_Fp and Delta_Fpp anomalous dispersion coefficients");
    ASSERT_GE(anomalous, 0);
    // These rows are found by their distance from the section title, so a line added to that
    // section shifts the offsets.
    EXPECT_EQ(t[anomalous + 3], "    Wavelenghts:       Cr        Fe        Cu        Mo        Ag");
    EXPECT_EQ(t[anomalous + 4], "         Lambda   2.28962   1.93597   1.54051   0.70926  0.556363");
    // The anomalous terms belong to the bare element: the charge of Fe+3 is gone here, while the
    // scattering-factor part keeps it.
    EXPECT_EQ(t[anomalous + 6], "   Element: Fe");
    // One row of Fp coefficients for each of the two elements asked for.
    EXPECT_EQ(count_prefix(t, "   Fp coef:    "), 2);
}

TEST(AtomicFeatures, FormFactorAtZeroAngleCountsTheElectrons) {
    // f(0) of the analytic form is the number of electrons of the atom or ion.
    const std::vector<std::pair<std::string, double>> cases = {
        {"O", 8}, {"Fe", 26}, {"Fe+3", 23}, {"Cu+2", 27}, {"Si", 14}, {"Ba", 56}, {"U", 92}};
    // One keyword line carries all the cases, so the log must list them in the order of the table.
    std::string line = "MENDEL";
    for (const auto& c : cases) line += " " + c.first;
    auto r = run_keywords(line + "\n");
    int from = 0;
    for (const auto& [ion, electrons] : cases) {
        SCOPED_TRACE(ion);
        // The search resumes after the previous hit, which pairs each case with its own listing
        // even though the line does not name the ion.
        int at = find_prefix(r.log, "     at s = 0 : f(O) = ", from);
        ASSERT_GE(at, 0);
        // 23 is the length of the text searched for, so the number is read from just behind it. An
        // ion counts its missing electrons: Fe+3 gives 26 - 3 = 23 and Cu+2 gives 29 - 2 = 27.
        EXPECT_NEAR(numbers_after(r.log[at], 23).at(0), electrons, 0.1);
        from = at + 1;
    }
}

// A line of more elements than a keyword's twenty argument texts lists the first twenty; its
// final PLOT still asks for the plot.
TEST(AtomicFeatures, TwentyElementsOfALongLineAreListed) {
    // The elements follow the atomic numbers without a gap, so the listing at index n must show n
    // + 1 electrons. There are 22 of them, two more than are listed.
    const std::vector<std::string> elements = {"H",  "HE", "LI", "BE", "B",  "C",  "N",  "O",  "F",  "NE", "NA", "MG",
                                               "AL", "SI", "P",  "S",  "CL", "AR", "K",  "CA", "SC", "TI"};
    std::string line = "MENDEL";
    for (const auto& e : elements) line += " " + e;
    auto r = run_keywords(line + " PLOT\n");
    int electrons = 0;
    // Runs until no further listing is found, which leaves the number of listings in electrons.
    for (int from = 0;; ++electrons) {
        const int at = find_prefix(r.log, "     at s = 0 : f(O) = ", from);
        if (at < 0) break;
        EXPECT_NEAR(numbers_after(r.log[at], 23).at(0), electrons + 1, 0.1) << elements[electrons];
        from = at + 1;
    }
    EXPECT_EQ(electrons, 20);
    EXPECT_GE(find_prefix(r.log, "  >> Ca:"), 0);
    EXPECT_EQ(find_prefix(r.log, "  >> Sc:"), -1);
    // The plot is named after calcium, the twentieth and last listed element, not after titanium
    // at the end of the line.
    EXPECT_FALSE(odx_test::file_lines("CA_X_scat_fact_versus_stl.zgf").empty());
}

TEST(AtomicFeatures, IonsSpeltWithTheChargeFirstAndRefusedLines) {
    // PLOT counts as an option only after an element. With PLOT in front, Fe is not taken either,
    // and the line is refused just like a MENDEL without arguments.
    auto r = run_keywords("MENDEL Cu2+ PLOT\nMENDEL\nMENDEL PLOT Fe\n");
    auto t = block_after(r, "MENDEL CU2+ PLOT");
    EXPECT_EQ(count_prefix(t, "  >> "), 1);  // PLOT is no element
    EXPECT_GE(find_line(t, "  >> Cu2+:"), 0);
    EXPECT_GE(find_line(t, "    . Name                     : Copper"), 0);
    // The X-ray table knows the ion as "Cu+2". The spelling "Cu2+" still leads to the element data
    // and anomalous terms of copper but finds no scattering factor.
    EXPECT_GE(find_line(t, "  . X-ray scattering factors not tabulated for: CU2+"), 0);
    EXPECT_GE(find_line(t, "   Element: Cu"), 0);  // the anomalous terms of copper
    for (const char* command : {"MENDEL", "MENDEL PLOT FE"}) {
        SCOPED_TRACE(command);
        EXPECT_EQ(block_after(r, command),
                  (std::vector<std::string>{" ", "  Warning: Argument(s) is(are) mandatory for MENDEL keyword ...", " "}));
    }
}

}  // namespace

namespace {

TEST(AtomicFeatures, PlotOfTheScatteringFactorOfAnIon) {
    // The same ion in both spellings: Cu+2 is tabulated and plotted, and Cu2+ gets the message
    // without stopping the plot.
    auto r = run_keywords("MENDEL Cu+2 Cu2+ PLOT\n");
    EXPECT_GE(find_line(r.log, "     at s = 0 : f(O) =   27.000"), 0);
    EXPECT_GE(find_line(r.log, "  . X-ray scattering factors not tabulated for: CU2+"), 0);
    auto plot = odx_test::file_lines("CU+2_X_scat_fact_versus_stl.zgf");
    // 16 header lines, 76 points and the end mark. The points run from 0.00 to 1.50 in steps of
    // 0.02, since 75 steps of 0.02 make 1.50; the 1.60 in the header is the end of the axis, not
    // the last point.
    ASSERT_EQ(plot.size(), 16u + 76u + 1u);
    EXPECT_EQ(plot[2], "# MAIN LEGEND TEXT: X ray scattering factor for CU+2");
    EXPECT_EQ(plot[5], "#   XMIN XMAX     :    0.00   1.60");
    EXPECT_EQ(plot[10], "#             TITLE : CU+2");
    EXPECT_EQ(plot[16].substr(0, 62), "  0.000000        26.99950     stl (A-1) =   0.00  f0 = 27.000");
    // Index 16 + 75 is the last point; only its abscissa is compared.
    EXPECT_EQ(plot[16 + 75].substr(0, 19), "  1.500000         ");
    EXPECT_EQ(plot.back(), "# END OF FILE");
    // The element table section of the ion's element.
    EXPECT_GE(find_line(r.log, "    . Electronic configuration : [Ar] 3d10 4s1"), 0);
}

TEST(ShannonRadii, QueryIsAPrefixOfTheIon) {
    auto r = run_keywords("SHANNON Ru\nSHANNON F\nSHANNON\n");
    const std::string header = "    ion   ec     CN      SP    CR     IR";
    // Ru+7 and Ru+8 are both four-coordinated in the published table.
    EXPECT_EQ(block_after(r, "SHANNON RU"),
              (std::vector<std::string>{header, " ", "   RU+3   4d5    VI            0.820  0.680",
                                        "   RU+4   4d4    VI            0.760  0.620",
                                        "   RU+5   4d3    VI            0.705  0.565",
                                        "   RU+7   4d1    IV            0.520  0.380",
                                        "   RU+8   4p6    IV            0.500  0.360"}));
    auto f = block_after(r, "SHANNON F");
    ASSERT_GE(f.size(), 3u);
    EXPECT_EQ(f[2].substr(0, 9), "   F-1   ");
    // "F" is also the start of other symbols, so the list opens with fluorine and runs on to
    // francium.
    EXPECT_EQ(f.back().substr(0, 10), "   FR+1   ");
    auto all = block_after(r, "SHANNON");
    // Without a query the whole table follows: the header, a blank line and 495 rows.
    EXPECT_EQ(all.size(), 2u + 495u);
}

TEST(CrystalSize, VolumeAndEquivalentRadiusListing) {
    auto r = run_keywords("SIZE 0.30 0.20 0.10\nSIZE 5 5 5\nSIZE 0 0.1 0.2\n");
    EXPECT_GE(find_line(r.log, "            > Crystal size (mm)   :   0.300  0.200  0.100"), 0);
    EXPECT_GE(find_line(r.log, "      . Crystal volume (mm3)             :  0.00600"), 0);
    // The radius is that of a sphere of equal volume: 0.30 x 0.20 x 0.10 = 0.006 mm3, and the cube
    // root of 3 x 0.006 / (4 pi) is 0.11273 mm.
    EXPECT_GE(find_line(r.log, "      . Crystal equiv. radius <Req> (mm) :  0.11273"), 0);
    // 125 mm3 does not fit the field; a zero dimension is not refused.
    EXPECT_GE(find_line(r.log, "      . Crystal volume (mm3)             : ********"), 0);
    EXPECT_GE(find_line(r.log, "      . Crystal volume (mm3)             :  0.00000"), 0);
    EXPECT_GE(find_line(r.log, "      . Crystal equiv. radius <Req> (mm) :  0.00000"), 0);
    // Every SIZE line prints its heading, the overflowing and the zero one included.
    EXPECT_EQ(count_prefix(r.log, "          Crystal dimensions"), 3);
}

}  // namespace

namespace {

// MENDEL takes the elements of its twenty argument texts: the later ones of a line are not listed.
TEST(AtomicFeatures, TwentyElementsAtMost) {
    // 52 symbols up to Te, again in the order of atomic numbers: Ca is the twentieth, Sc the first
    // one left out and Te the last of the line.
    const char* symbols[] = {"H",  "He", "Li", "Be", "B",  "C",  "N",  "O",  "F",  "Ne", "Na", "Mg", "Al",
                             "Si", "P",  "S",  "Cl", "Ar", "K",  "Ca", "Sc", "Ti", "V",  "Cr", "Mn", "Fe",
                             "Co", "Ni", "Cu", "Zn", "Ga", "Ge", "As", "Se", "Br", "Kr", "Rb", "Sr", "Y",
                             "Zr", "Nb", "Mo", "Tc", "Ru", "Rh", "Pd", "Ag", "Cd", "In", "Sn", "Sb", "Te"};
    std::string line = "MENDEL";
    for (const char* s : symbols) line += std::string(" ") + s;
    auto r = run_keywords(line + "\n");
    EXPECT_EQ(count_prefix(r.log, "     at s = 0 : f(O) = "), 20);
    EXPECT_GE(find_line(r.log, "  >> Ca:"), 0);
    EXPECT_EQ(find_line(r.log, "  >> Sc:"), -1);
    EXPECT_EQ(find_line(r.log, "  >> Te:"), -1);
}

}  // namespace

namespace {

// ZENTREL says the plotting program is installed; the program started on the file is the one
// the name zentrel finds on the search path, not a program of that folder.
TEST(AtomicFeatures, ScatteringFactorPlotIsShown) {
    // Writes the path it was started by and then each argument, one per line in brackets. It needs
    // only shell built-ins, because PATH is cut down to a single folder while it runs.
    const std::string recorder = "#!/bin/sh\nfor a in \"$0\" \"$@\"; do echo \"[$a]\" >> zentrel_calls.txt; done\n";
    std::filesystem::create_directory("zentrel_folder");
    std::filesystem::create_directory("bin");
    // The same recorder lies in both folders, so the path in its first line tells which copy was
    // started.
    write_file("zentrel_folder/zentrel", recorder);
    std::filesystem::permissions("zentrel_folder/zentrel", std::filesystem::perms::owner_all);
    write_file("zentrel_folder/tavrex.ini", "");
    write_file("bin/zentrel", recorder);
    std::filesystem::permissions("bin/zentrel", std::filesystem::perms::owner_all);
    const std::string folder = std::filesystem::absolute("zentrel_folder").string();
    const std::string bin = std::filesystem::absolute("bin").string();
    // Copied into a string at once, because the text getenv points to may change with the later
    // setenv.
    const std::string old_path = getenv("PATH") ? getenv("PATH") : "";
    struct Case {
        // The first path holds the recorder; the second names a folder that is not there, so no
        // call is expected.
        std::string path;
        std::vector<std::string> calls;
    } cases[] = {{bin, {"[" + bin + "/zentrel]", "[FE_X_scat_fact_versus_stl.zgf]"}},
                 {std::filesystem::absolute("nowhere").string(), {}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        // The recorder appends, so calls left from the case before would be counted again.
        std::filesystem::remove("zentrel_calls.txt");
        setenv("ZENTREL", folder.c_str(), 1);
        setenv("PATH", c.path.c_str(), 1);
        auto r = run_keywords("MENDEL Fe PLOT\n");
        // Put back before the checks, so that a failing check cannot leave later tests with the
        // reduced path.
        setenv("PATH", old_path.c_str(), 1);
        unsetenv("ZENTREL");
        // No file means that the recorder never ran, which counts as an empty list of calls.
        EXPECT_EQ(std::filesystem::exists("zentrel_calls.txt") ? odx_test::file_lines("zentrel_calls.txt")
                                                       : std::vector<std::string>{},
                  c.calls);
        EXPECT_EQ(count_prefix(r.log, " Warning: Zentrel is not installed"), 0);
        // Compares two conditions: the message must appear when nothing was started and must be
        // absent when the recorder ran.
        EXPECT_EQ(find_line(r.log, "  Unable to start the plotting program zentrel .") >= 0, c.calls.empty());
    }
    // The loop has removed ZENTREL by now, so this run reports a program that is not installed, a
    // different message from one that cannot be started.
    auto without = run_keywords("MENDEL Fe PLOT\n");
    EXPECT_GE(find_prefix(without.log, " Warning: Zentrel is not installed"), 0);
}

}  // namespace
