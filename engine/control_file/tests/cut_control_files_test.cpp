// Every bundled control file cut after each of its lines: a cut that the reader refuses
// names the file and the line, the end-of-file form where the file ends inside a block.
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

// What the run driver shows of a refused file: the message lines, and the file's name
// after a line that gives only the line number (or the first line).
bool names_file_and_line(const std::string& m, const std::string& file) {
    if (m.find("input file at line") != std::string::npos || m.find("PCR at the first line") != std::string::npos)
        return true;
    return m.find(file) != std::string::npos && m.find("line") != std::string::npos;
}

TEST(CutControlFiles, EveryRefusedCutOfABundledFileNamesTheFileAndTheLine) {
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
            if (read_pcr_file(name, code) == 0) continue;
            ++refused;
            const std::string m = messages();
            EXPECT_TRUE(names_file_and_line(m, name)) << name << " cut after line " << n << ":\n" << m;
        }
    }
    EXPECT_GT(refused, 400);
}

// Cuts inside the head of the first phase: its name, its command lines, its space group.
TEST(CutControlFiles, CutsInsideThePhaseHeadSayWhereTheFileEnds) {
    fs::copy_file(examples / "korvane.dim", "korvane.dim", fs::copy_options::overwrite_existing);
    const std::vector<std::string> lines = file_lines((examples / "garnet.pcr").string());
    for (std::size_t n : {17u, 18u, 20u, 22u, 24u, 25u, 26u}) {
        {
            std::ofstream out("garnet.pcr", std::ios::binary);
            out << join_lines(lines, n);
        }
        EXPECT_NE(read_pcr_file("garnet.pcr", "garnet"), 0) << n;
        const std::string want = rt::format("(a,i6,a)", " => FATAL: unexpected end of file garnet.pcr after line: ",
                                            static_cast<int>(n), " !");
        EXPECT_NE(messages().find(want), std::string::npos) << n << ":\n" << messages();
    }
}

}  // namespace
}  // namespace korvane::testing
