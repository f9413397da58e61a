// korvcon on the bundled garnet counts written as a free-format scan that runs up and as
// the same scan that runs down (Thmin above Thmax, a negative step): both refine to the
// same result and write the same profile file.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "korvcon_run.h"

namespace {

using namespace korvcon_run;

// The counts of the bundled GSAS file (ten fields of eight characters a record: two for
// the counter number, six for the count), after its two header lines.
std::vector<int> garnet_counts() {
    std::vector<int> counts;
    const auto lines = lines_of(contents(examples / "garnet.raw"));
    for (std::size_t k = 2; k < lines.size(); ++k)
        for (std::size_t at = 0; at + 8 <= lines[k].size(); at += 8)
            counts.push_back(std::stoi(lines[k].substr(at + 2, 6)));
    counts.resize(2679);
    return counts;
}

void write_scan(const fs::path& file, const std::string& header, const std::vector<int>& counts) {
    std::ofstream out(file);
    out << header << '\n';
    for (std::size_t i = 0; i < counts.size(); ++i)
        out << ' ' << counts[i] << ((i + 1) % 10 == 0 ? "\n" : "");
    out << '\n';
}

// The run's control file with the free format (Ins 0) for the GSAS one.
std::string free_format_control() {
    std::string pcr = contents(examples / "garnet.pcr");
    replace_once(pcr, "   0   0   1   0   1   0   0   0   0   3  12   0",
                 "   0   0   1   0   1   0   0   0   0   3   0   0");
    return pcr;
}

TEST(DescendingScan, RefinesAsTheSameScanRunningUp) {
    const std::vector<int> counts = garnet_counts();
    ASSERT_EQ(counts.size(), 2679u);
    std::vector<int> reversed(counts.rbegin(), counts.rend());
    const fs::path up = fresh_folder("DescendingScan_up"), down = fresh_folder("DescendingScan_down");
    for (const fs::path& dir : {up, down}) std::ofstream(dir / "garnet.pcr") << free_format_control();
    write_scan(up / "garnet.dat", "24.0000 0.0500 157.9000", counts);
    write_scan(down / "garnet.dat", "157.9000 -0.0500 24.0000", reversed);
    ASSERT_EQ(run_korvcon(up, {"garnet", "garnet.dat"}), 0) << contents(up / "screen.txt");
    ASSERT_EQ(run_korvcon(down, {"garnet", "garnet.dat"}), 0) << contents(down / "screen.txt");
    const std::string prf = contents(up / "garnet.prf");
    ASSERT_FALSE(prf.empty());
    EXPECT_EQ(contents(down / "garnet.prf"), prf);
    // The refined cell and agreement factors of the short listings.
    const auto pick = [](const fs::path& sum) {
        std::string kept;
        for (const std::string& line : lines_of(contents(sum)))
            if (line.find("Rwp") != std::string::npos || line.find("Bragg R-factor") != std::string::npos ||
                line.find("2Thmin") != std::string::npos)
                kept += line + "\n";
        return kept;
    };
    const std::string sum = pick(up / "garnet.sum");
    EXPECT_NE(sum.find("2Thmin:      24.000000"), std::string::npos) << sum;
    EXPECT_EQ(pick(down / "garnet.sum"), sum);
}

}  // namespace
