// Every bundled control file cut after each of its lines: a cut that the reader refuses
// shows the number reader's end-of-file line where a template record is missing, its
// placed error where a record is damaged, and the section's own line otherwise.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "control_file/tests/control_file_fixture.h"
#include "state/run_flags.h"

namespace korvane::testing {
namespace {

namespace fs = std::filesystem;

const fs::path examples = fs::path(TEST_DATA_DIR) / ".." / ".." / ".." / ".." / "examples" / "korvcon";

const std::string end_of_file = " => Non FATAL End of file !,  logical unit:    1\n";

// What the run driver shows of a refused file: a status and its lines.
bool says_why(int status, const std::string& m) {
    if (status == -1) return m == end_of_file || m.find("FATAL: unexpected end of file") != std::string::npos;
    if (m.find("input file at line") != std::string::npos || m.find("PCR at the first line") != std::string::npos)
        return true;
    return status == 100 && m.find("Error reading") != std::string::npos;
}

TEST(CutControlFiles, EveryRefusedCutOfABundledFileSaysWhyItStops) {
    fs::copy_file(examples / "korvane.dim", "korvane.dim", fs::copy_options::overwrite_existing);
    int refused = 0;
    for (const char* code : {"garnet", "fap", "fap_lebail", "lamno3", "nac", "dipyridyl"}) {
        const std::string name = std::string(code) + ".pcr";
        const std::vector<std::string> lines = file_lines((examples / name).string());
        ASSERT_GT(lines.size(), 30u) << name;
        for (std::size_t n = 0; n < lines.size(); ++n) {
            {
                std::ofstream out(name, std::ios::binary);
                out << join_lines(lines, n);
            }
            const int status = read_pcr_file(name, code);
            if (status == 0) continue;
            ++refused;
            const std::string m = messages();
            EXPECT_TRUE(says_why(status, m)) << name << " cut after line " << n << ": " << status << "\n" << m;
        }
    }
    EXPECT_GT(refused, 400);
}

// Cuts inside the head of the first phase: its name, its command lines, its space group.
TEST(CutControlFiles, CutsInsideThePhaseHeadStopWithTheLineOfTheRecordMissing) {
    fs::copy_file(examples / "korvane.dim", "korvane.dim", fs::copy_options::overwrite_existing);
    const std::vector<std::string> lines = file_lines((examples / "garnet.pcr").string());
    const struct {
        std::size_t n;
        int status;
        std::string shown;
    } cases[] = {
        {17, -1, end_of_file},
        {18, 100, " Error reading the phase name in PCR file. Phase:   1\n"},
        {22, 100, " Error reading the command lines of Phase:   1\n"},
        {25, 100, "  Error reading the space group symbol of phase  1\n"},
    };
    for (const auto& c : cases) {
        {
            std::ofstream out("garnet.pcr", std::ios::binary);
            out << join_lines(lines, c.n);
        }
        EXPECT_EQ(read_pcr_file("garnet.pcr", "garnet"), c.status) << c.n;
        EXPECT_EQ(messages(), c.shown) << c.n;
    }
}

}  // namespace
}  // namespace korvane::testing
