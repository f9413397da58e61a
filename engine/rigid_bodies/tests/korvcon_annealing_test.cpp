// The built korvcon program on rigid-body control files: a simulated-annealing search
// (Cry = 3) that finds a chloropyridine ring from a random start against F^2
// calculated from the known model, and bad rigid-body input stopped with its message.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "rigid_bodies/rigid_body_structure_factors.h"
#include "rigid_body_fixture.h"
#include "runtime/format.h"

namespace korvane {
namespace {

namespace fs = std::filesystem;
using testing_rb::Rigid_Phase;

std::string contents(const fs::path& name) {
    std::ifstream in(name);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

class Korvcon_Rigid : public Rigid_Phase {
protected:
    void SetUp() override {
        Rigid_Phase::SetUp();
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        dir_ = fs::current_path() / (std::string(info->test_suite_name()) + "_" + info->name());
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    int run(const std::string& code) {
        const std::string command = "cd '" + dir_.string() + "' && KORVANE='" + dir_.string() + "' '" KORVCON_PATH "' '" +
                                    code + "' < /dev/null > screen.txt 2>&1";
        const int status = std::system(command.c_str());
        screen_ = contents(dir_ / "screen.txt");
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }
    // F^2 of the known ring (the model of ring_annealing.pcr at its true place) written
    // as an intensity file, in order of sin(theta)/lambda.
    void write_intensities(const fs::path& file) {
        set_phase("P 21/c", {7.3f, 9.1f, 8.4f}, {90.0f, 101.5f, 90.0f});
        // The Cartesian frame of the run's cells: x along a.
        odx::Define_Cell({7.3f, 9.1f, 8.4f}, {90.0f, 101.5f, 90.0f}, Phase_Records[0].Cell, 'A');
        const char* types[8] = {"C", "C", "N", "C", "C", "C", "CL", "O"};
        const char* labels[8] = {"C1", "C2", "C3", "C4", "C5", "C6", "C7", "C8"};
        for (int k = 1; k <= 8; ++k) {
            add_atom(k, labels[k - 1], types[k - 1], 2.0f);
            par(k, 9) = k <= 6 ? 1.39f : (k == 7 ? 3.12f : 2.75f);
            par(k, 10) = 1.5707964f;
            par(k, 11) = k <= 6 ? 1.0471976f * static_cast<float>(k - 1) : (k == 7 ? 0.0f : 2.0943952f);
        }
        par(1, 6) = 1.0f;
        par(1, 12) = 0.27f;
        par(1, 13) = 0.18f;
        par(1, 14) = 0.36f;
        par(1, 7) = 1.1f;
        par(1, 8) = 0.6f;
        par(1, 15) = 2.3f;
        Phase_Records[0].Pattern[0].SX_Lambda = 0.71073f;
        Set_Scattering_Factors(1, 1, 8, 0, 4, 2);
        const odx::Cell_Type& cell = Phase_Records[0].Cell;
        struct Refl {
            int h, k, l;
            float q;
        };
        std::vector<Refl> list;
        for (int h = 0; h <= 6; ++h)
            for (int k = -8; k <= 8; ++k)
                for (int l = -7; l <= 7; ++l) {
                    if (h == 0 && (k < 0 || (k == 0 && l <= 0))) continue;
                    if ((k == 0 && l % 2 != 0) || (h == 0 && l == 0 && k % 2 != 0)) continue;
                    const int v[3] = {h, k, l};
                    float q = 0.0f;
                    for (int i = 0; i < 3; ++i)
                        for (int j = 0; j < 3; ++j) q += static_cast<float>(v[i] * v[j]) * cell.GR[i][j];
                    if (std::sqrt(q) / 2.0f <= 0.42f) list.push_back({h, k, l, q});
                }
        std::stable_sort(list.begin(), list.end(), [](const Refl& a, const Refl& b) { return a.q < b.q; });
        std::ofstream out(file);
        out << "Chloropyridine ring, F^2 calculated from the known model\n(3i4,2f12.2,i4,3f8.2)\n";
        out << "0.71073  0  0  0.0  0.0  0  0  0\n";
        for (const Refl& r : list) {
            float f2 = 0.0f;
            Rigid_Body_SF(1, 1, 1, Phase_Records[0].Nsym, 8, 0, Phase_Records[0].Cen,
                          {static_cast<float>(r.h), static_cast<float>(r.k), static_cast<float>(r.l)}, r.q / 4.0f, f2);
            out << rt::format("(3i4,2f12.2,i4,3f8.2)", r.h, r.k, r.l, f2, 0.02f * f2 + 0.5f, 1, 0.0f, 0.0f, 0.0f) << "\n";
        }
    }
    fs::path dir_;
    std::string screen_;
};

TEST_F(Korvcon_Rigid, AnnealingFindsTheRingFromARandomStart) {
    fs::copy_file(fs::path(TEST_DATA_DIR) / "ring_annealing.pcr", dir_ / "ring.pcr");
    write_intensities(dir_ / "ring.int");
    ASSERT_EQ(run("ring"), 0) << screen_;
    const std::string out = contents(dir_ / "ring.out");
    ASSERT_NE(out.find(" **** SIMULATED ANNEALING SEARCH FOR STARTING CONFIGURATION ****"), std::string::npos) << screen_;
    const auto at = out.find(" Sol#: 1 <R-factor(F2)>: ");
    ASSERT_NE(at, std::string::npos) << out;
    const float best = std::stof(out.substr(at + 25, 8));
    EXPECT_LT(best, 1.0f) << out.substr(at, 400);
    // Seed 2: the search stops on its mean step after 85 temperatures of 30 cycles
    // over 6 slots, 15300 moves.
    const auto moves = out.rfind("Num-RF-Evaluations: ");
    ASSERT_NE(moves, std::string::npos);
    EXPECT_EQ(std::stoi(out.substr(moves + 20, 10)), 15300);
    EXPECT_TRUE(fs::exists(dir_ / "ring.anl"));
    EXPECT_TRUE(fs::exists(dir_ / "ring.cfg"));
    // The best configuration as a phase block, written last.
    const std::string so1 = contents(dir_ / "ring.so1");
    EXPECT_EQ(so1.rfind("!\n!  Data for PHASE number:   1  ==> Current R_Bragg:     0.", 0), 0u) << so1.substr(0, 200);
    EXPECT_TRUE(fs::exists(dir_ / "ring.so3"));
    // The rewritten control file gives the angular limits in degrees, as read.
    const std::string pcr = contents(dir_ / "ring.pcr");
    for (const char* limits : {"   4      0.0000    180.0000", "   5      0.0000    360.0000", "   6      0.0000    360.0000",
                               "   1      0.0000      1.0000"})
        EXPECT_NE(pcr.find(limits), std::string::npos) << limits << "\n" << pcr.substr(pcr.find("! Limits"), 400);
}

// Least squares from a moved start (centre 0.1 A, angles 2 degrees away).
TEST_F(Korvcon_Rigid, RigidBodyRefinementReturnsToTheKnownModel) {
    fs::copy_file(fs::path(TEST_DATA_DIR) / "ring_refinement.pcr", dir_ / "ring.pcr");
    write_intensities(dir_ / "ring.int");
    ASSERT_EQ(run("ring"), 0) << screen_;
    const auto at = screen_.rfind("RF2 -factor :");
    ASSERT_NE(at, std::string::npos) << screen_;
    EXPECT_LT(std::stof(screen_.substr(at + 13, 20)), 0.05f) << screen_.substr(at, 200);
    const std::string out = contents(dir_ / "ring.out");
    struct Expect {
        const char* name;
        float value;
    };
    // Refined values in radians for the angles.
    for (const Expect& e : {Expect{"X_RGB_C1", 0.27f}, Expect{"Y_RGB_C1", 0.18f}, Expect{"Z_RGB_C1", 0.36f},
                            Expect{"ThRGB_C1", 1.1f}, Expect{"PhRGB_C1", 0.6f}, Expect{"ChRGB_C1", 2.3f}}) {
        const auto p = out.rfind(std::string(e.name) + "    ");
        ASSERT_NE(p, std::string::npos) << e.name;
        EXPECT_NEAR(std::stof(out.substr(p + 20, 16)), e.value, 2e-4f) << e.name;
    }
}

// A negative temperature or temperature factor is run as given (three temperatures here).
TEST_F(Korvcon_Rigid, NegativeScheduleValuesAreRunAsGiven) {
    for (const char* schedule : {"  -5.000   0.950    0.001        3", "   5.000  -0.950    0.001        3"}) {
        SCOPED_TRACE(schedule);
        std::string pcr = contents(fs::path(TEST_DATA_DIR) / "ring_annealing.pcr");
        const std::string from = "   5.000   0.950    0.001      150";
        const auto at = pcr.find(from);
        ASSERT_NE(at, std::string::npos);
        pcr.replace(at, from.size(), schedule);
        std::ofstream(dir_ / "neg.pcr") << pcr;
        write_intensities(dir_ / "neg.int");
        EXPECT_EQ(run("neg"), 0) << screen_;
        EXPECT_EQ(screen_.find("Simulated annealing needs"), std::string::npos) << screen_;
        EXPECT_NE(screen_.find(" => NT:   3"), std::string::npos) << screen_;
        EXPECT_EQ(screen_.find(" => NT:   4"), std::string::npos);
        EXPECT_NE(screen_.find("BEST CONFIGURATIONS FOUND BY Simulated Annealing FOR PHASE:"), std::string::npos);
    }
}

TEST_F(Korvcon_Rigid, BadGroupsAndSchedulesStopTheRunWithTheirMessages) {
    struct Case {
        const char* file;
        const char* from;
        const char* to;
        std::vector<const char*> messages;
    };
    const Case cases[] = {
        // The refinement sets the groups up with all their checks.
        {"ring_refinement.pcr", "  1.00000   65.000   33.000", "  7.00000   65.000   33.000",
         {" => Group No 1 unknown option", " abs(P6) must be equal to: 1, 2, 3, 4 OR 5"}},
        // The search path checks the labels of a group.
        {"ring_annealing.pcr", "C5     C ", "N5     C ",
         {" =>PB : Atoms in a group must have the same label i.e \"C \"", "  Atoms in a group must have the same label"}},
        // A group member before the first atom of its group.
        {"ring_annealing.pcr", "C1     C ", "C9     C ", {" Rigid-body atom C9 comes before the first atom of its group"}},
        // A schedule that does not cool.
        {"ring_annealing.pcr", "   5.000   0.950    0.001", "   5.000   0.000    0.001",
         {" Simulated annealing needs T_ini /= 0, Anneal /= 0 and 0 <= NumThCyc < NCyclM"}},
        // Thermalisation longer than the cycles of a temperature.
        {"ring_annealing.pcr", "     30      3     200", "      2      3     200",
         {" Simulated annealing needs T_ini /= 0, Anneal /= 0 and 0 <= NumThCyc < NCyclM"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        std::string pcr = contents(fs::path(TEST_DATA_DIR) / c.file);
        const auto at = pcr.find(c.from);
        ASSERT_NE(at, std::string::npos);
        pcr.replace(at, std::string(c.from).size(), c.to);
        std::ofstream(dir_ / "bad.pcr") << pcr;
        write_intensities(dir_ / "bad.int");
        run("bad");
        for (const char* m : c.messages) EXPECT_NE(screen_.find(m), std::string::npos) << m << "\n" << screen_;
        EXPECT_EQ(screen_.find("Normal end"), std::string::npos);
    }
}

}  // namespace
}  // namespace korvane
