// The reflection listing of GEN_HKL: the scattering data of the structure-factor tables shown
// before the reflections, and the quiet listing of a pattern setting made without output.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "runtime/format.h"
#include "tavrex_run.h"

using namespace tavrex_test;

namespace {

const char* const silicon = "CELL 5.4307\nSPGR F d -3 m\nATOM Si Si 0.125 0.125 0.125 0.5\nWAVE 1.5406\n"
                            "GEN_HKL 2THETA_min=20. 2THETA_max=60. OUT\n";

TEST(GenHklListing, ScatteringDataPrecedeTheReflections) {
    std::remove("sfac.txt");
    auto r = run_keywords(silicon);
    int data = find_line(r.log, "  INFORMATION FROM TABULATED X-RAY SCATTERING FACTORS");
    int si = find_prefix(r.log, "     SI  6.29150  2.43860");
    int head = find_prefix(r.log, "           H   K   L   Mult        2Theta");
    EXPECT_GE(data, 0);
    EXPECT_GT(si, data);
    EXPECT_GT(head, si);
    EXPECT_FALSE(rt::file_exists("sfac.txt"));
}

// The pattern of a CIF named on the command line under the create_PAT_PRF setting lists its
// reflections only when the setting was given with "_out" or "_1"; a CIF read by the READ_CIF
// keyword gives no pattern of its own. A range typed with MAX= ends the setting's pattern file,
// and with it the quiet listing.
TEST(GenHklListing, PatternSettingWithoutOutputKeepsTheListingQuiet) {
    struct setting_case {
        const char* ini_line;
        const char* keywords;
        bool listed;
    };
    write_file("si.cif", "data_si\n_cell_length_a 5.4307\n_cell_length_b 5.4307\n_cell_length_c 5.4307\n"
                         "_cell_angle_alpha 90\n_cell_angle_beta 90\n_cell_angle_gamma 90\n"
                         "_symmetry_space_group_name_H-M 'F d -3 m'\nloop_\n_atom_site_label\n_atom_site_type_symbol\n"
                         "_atom_site_fract_x\n_atom_site_fract_y\n_atom_site_fract_z\nSi Si 0.125 0.125 0.125\n");
    // keywords "" name si.cif on the command line
    const setting_case cases[] = {{"create_PAT_PRF = 1", "", false},
                                  {"create_PAT_PRF_out = 1", "", true},
                                  {"create_PAT_PRF_1 = 1", "", true},
                                  {"create_PAT_PRF = 1", silicon, true},
                                  {"", silicon, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.ini_line) + " / " + c.keywords);
        write_file("tavrex.ini", std::string("[COMMAND LINE ARGUMENTS]\n") + c.ini_line + "\n");
        run_result r;
        if (*c.keywords) {
            r = run_keywords(c.keywords);
        } else {
            std::remove("tavrex.log");
            const std::string command = std::string("'") + TAVREX_BINARY + "' si.cif < /dev/null > screen.txt 2>&1";
            r.status = std::system(command.c_str());
            for (auto& line : odx_test::file_lines("tavrex.log")) r.log.push_back(line.size() >= 2 ? line.substr(2) : line);
        }
        EXPECT_EQ(find_line(r.log, "    . hkl list generation (l= 1.54060 A)") >= 0, c.listed);
        EXPECT_EQ(find_line(r.log, "     ... generation of hkl reflections ...") >= 0, !c.listed);
        EXPECT_EQ(find_prefix(r.log, "    1      1   1   1      8") >= 0, c.listed);
    }
    // The keyword reads the structure only.
    write_file("tavrex.ini", "[COMMAND LINE ARGUMENTS]\ncreate_PAT_PRF_out = 1\n");
    auto r = run_keywords("READ_CIF si.cif\n");
    EXPECT_EQ(find_line(r.log, "    . hkl list generation (l= 1.54060 A)"), -1);
    EXPECT_EQ(find_line(r.log, "     ... generation of hkl reflections ..."), -1);
    std::remove("tavrex.ini");
}

}  // namespace

namespace {

// Each list request is generated in its own range kind: a kind given on an earlier line
// (tested first when the list is made) does not take over the range of a later one.
TEST(GenHklListing, LaterRequestKeepsItsOwnRangeKind) {
    struct kind_case {
        const char* requests;
        const char* first;
        const char* second;
    };
    const kind_case cases[] = {
        {"GEN_HKL D_MIN=1 MAX=5\nGEN_HKL 2TH_MIN=10 MAX=40\n",
         "   Nb of reflections in the  1.00000 -  5.00000 d_hkl(A) range:     26",
         "   Number of reflections in the   10.00 -   40.00 2Theta (deg.) range:      4"},
        {"GEN_HKL STL_MIN=0.05 MAX=0.3\nGEN_HKL TH_MIN=5 MAX=20\n",
         "   Number of reflections in the  0.05000 -  0.30000 SinTheta/lambda (A-1) range:      9",
         "   Number of reflections in the    5.00 -   20.00 Theta (deg.) range:      4"},
        {"GEN_HKL Q_MIN=1 MAX=3\n&PDP\n", "   Number of reflections in the  1.00000 -  3.00000 Q (A-1) range:      5",
         "   Number of reflections in the    0.00 -  120.00 2Theta (deg.) range:     33"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.requests);
        std::remove("tavrex.ini");
        auto r = run_keywords(std::string("WAVE 1.5406\nCELL 5 5 5 90 90 90\nSPGR P m -3 m\n") + c.requests);
        const int first = find_line(r.log, c.first);
        EXPECT_GE(first, 0);
        EXPECT_GT(find_line(r.log, c.second), first);
    }
}

}  // namespace
