// Absorption listings and scan files beside a P4P file.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "runtime/channels.h"
#include "tavrex/chemistry/tavrex_absorption_files.h"
#include "tavrex/core/tavrex_cif_state.h"
#include "tavrex/core/tavrex_keywords.h"
#include "tavrex/core/tavrex_messages.h"
#include "tavrex/cif_output/tavrex_p4p.h"
#include "tavrex/core/tavrex_state.h"
#include "tavrex_run.h"
#include "test_support/text_files.h"

using namespace tavrex_test;

namespace {

// Gives each test the program defaults, an open log, an empty absorption listing and a P4P name
// from which the readers derive their own file names: abc_0M.P4P leads to abc_0m.abs and to
// abc_01._ls, abc_02._ls and so on.
class AbsorptionFiles : public ::testing::Test {
protected:
    void SetUp() override {
        tavrex::init_program_defaults();
        tavrex::open_log(false);
        tavrex::absorption_listing = tavrex::absorption_listing_type{};
        tavrex::experiment_state.P4P_file_name = "abc_0M.P4P";
    }
    void TearDown() override { rt::close(tavrex::log_unit); }
    std::vector<std::string> log() {
        // The log is still open here, so pending lines are flushed before the file is read back.
        rt::flush(tavrex::log_unit);
        auto lines = odx_test::file_lines("tavrex.log");
        // Drops the first two columns of each log line, so the tests compare the message text
        // alone; a line shorter than that is kept as it is.
        for (auto& l : lines) l = l.size() >= 2 ? l.substr(2) : l;
        return lines;
    }
};

// The values sit in different places around their phrases: mu and the point group between two
// phrases, the reflection count in front of its phrase, and the transmissions in a line that is
// kept whole.
const char* const sadabs =
    "SADABS-2016/2 - Bruker AXS area detector scaling and absorption correction\n"
    "   Linear absorption coefficient set to 1.234 mm-1\n"
    "Equivalent reflections defined by point group 2/m for scaling\n"
    "Estimated minimum and maximum transmission: 0.6543 0.7456\n"
    "   5432 Corrected reflections written to file abc_0m.hkl\n";

TEST_F(AbsorptionFiles, SadabsListingFoundBesideTheP4PFile) {
    write_file("abc_0m.abs", sadabs);
    // No listing name is set, so the file is found from the P4P name, with the m in lower case.
    tavrex::READ_SADABS_FILE();
    const auto& a = tavrex::absorption_listing;
    EXPECT_EQ(a.version, "2016/2");
    // The texts between the two phrases are kept as they stand, blanks included.
    EXPECT_EQ(a.mu, " 1.234 ");
    EXPECT_EQ(a.point_group, " 2/m ");
    EXPECT_EQ(a.corrected_reflections, 5432);
    EXPECT_EQ(a.transmission_line, "Estimated minimum and maximum transmission: 0.6543 0.7456");
    EXPECT_EQ(a.transmission_ratio_line, "?");  // looked for in abcm.abs only
    auto l = log();
    EXPECT_GE(find_line(l, "  . SADABS output file: abc_0m.abs"), 0);
    EXPECT_GE(find_line(l, "     . Point group                   :  2/m"), 0);
    EXPECT_GE(find_line(l, "     . Number of reflections         :     5432"), 0);
}

TEST_F(AbsorptionFiles, ListingAndScansReachTheImportCifState) {
    // Starts from an empty record, so the values checked below can only come from the two readers.
    tavrex::CIF_item = tavrex::CIF_item_record{};
    write_file("abc_0m.abs", sadabs);
    write_file("abc_01._ls", "/NFRAMES=\"150,150,200\"\nShutterless data: yes\n");
    // A scan file without a frame list still counts as a scan, hence the scan_count of 2.
    write_file("abc_02._ls", "nothing\n");
    tavrex::READ_SADABS_FILE();
    tavrex::READ_LS_FILES();
    const auto& r = tavrex::CIF_item;
    EXPECT_EQ(r.absorption_program, "SADABS");
    EXPECT_EQ(r.absorption_program_version, "2016/2");
    EXPECT_EQ(r.merging_point_group, " 2/m ");
    EXPECT_EQ(r.corrected_reflections, 5432);
    EXPECT_EQ(r.SADABS_estimated_transmission_line, "Estimated minimum and maximum transmission: 0.6543 0.7456");
    EXPECT_EQ(r.scan_count, 2);
    // The frame counts 150, 150 and 200 all come from the list in the first scan file, not one
    // from each file.
    EXPECT_EQ(r.scan_frames[0], 150);
    EXPECT_EQ(r.scan_frames[2], 200);
    EXPECT_TRUE(r.shutterless_mode);
}

TEST_F(AbsorptionFiles, TwinabsWithHklf4AndAMissingListing) {
    write_file("twin.abs",
               "TWINABS-2012/1\n"
               "Equivalent reflections defined according to point group -1\n"
               "Rint = 0.0512 for all 20000 observations and\n"
               "Rint = 0.0401 for all 15000 observations with I > 3sigma(I)\n"
               "   3000 Corrected reflections written to file twin_4.hkl\n"
               "   9000 Corrected reflections written to file twin_5.hkl\n");
    auto& a = tavrex::absorption_listing;
    // A listing name given explicitly is read instead of the one derived from the P4P file.
    a.listing_name = "twin.abs";
    a.TWINABS = a.HKLF4 = true;
    tavrex::READ_SADABS_FILE();
    EXPECT_EQ(a.version, "2012/1");
    EXPECT_EQ(a.point_group, " -1");  // the rest of the line
    EXPECT_EQ(a.corrected_reflections, 3000);  // only the _4.hkl line counts
    EXPECT_EQ(a.observations, 20000);
    EXPECT_EQ(a.observations_3s, 15000);
    // Comes from the line with the 3sigma condition, not from the 0.0512 of all observations; the
    // log rounds it to 0.040.
    EXPECT_FLOAT_EQ(a.Rint_3s, 0.0401f);
    EXPECT_GE(find_line(log(), "     . Rint (for I_obs > 3s)         :   0.040"), 0);

    // The reset also drops the explicit name and the twin flags, so the name is derived again:
    // xyz_0M.P4P leads to xyz_0m.abs, which none of these tests writes.
    tavrex::absorption_listing = tavrex::absorption_listing_type{};
    tavrex::experiment_state.P4P_file_name = "xyz_0M.P4P";
    tavrex::READ_SADABS_FILE();
    EXPECT_GE(find_line(log(), " >>> xyz_0m.abs does not exist !"), 0);
    EXPECT_EQ(tavrex::absorption_listing.point_group, "?");
}

TEST_F(AbsorptionFiles, ScanFilesCountedUpToTheFirstGap) {
    write_file("abc_01._ls", "/NFRAMES=\"150,150,200\"\nShutterless data: yes\n");
    write_file("abc_02._ls", "\n");
    // There is no abc_03._ls, so counting ends at 2 and this file is not reached.
    write_file("abc_04._ls", "\n");
    tavrex::READ_LS_FILES();
    const auto& a = tavrex::absorption_listing;
    EXPECT_EQ(a.scans, 2);
    EXPECT_EQ(a.frames[0], 150);
    EXPECT_EQ(a.frames[2], 200);
    EXPECT_TRUE(a.shutterless);
    EXPECT_GE(find_line(log(), "  . Number of scans:  2 (Shutterless data)"), 0);
}

}  // namespace

namespace {

// A scan table left by an earlier import: every scan column filled.
void fill_scan_table() {
    auto& r = tavrex::CIF_item;
    // These values differ from what the cases below expect, so a column that is not cleared shows
    // up.
    r.scan_count = 7;
    r.scan_frames.fill(99);
    r.scan_time.fill(12.5f);
    r.scan_width.fill(0.5f);
    r.shutterless_mode = true;
}

// Values of an earlier import must not survive, whether a scan file is read or the P4P name leads
// to none.
TEST_F(AbsorptionFiles, ScanFilesStartFromAnEmptyScanTable) {
    const struct {
        const char* p4p;
        int scans, frames1;
    } cases[] = {
        {"empty_0M.P4P", 1, 180},  // one scan file with its frame count
        {"empty.txt", 0, 0},       // no scan file can be named
    };
    // The frame count is also read without quotes, with blanks around a single number.
    write_file("empty_01._ls", "/NFRAMES= 180 /\n");
    // A second scan file left in the directory would raise the count to 2.
    std::remove("empty_02._ls");
    for (const auto& c : cases) {
        tavrex::experiment_state.P4P_file_name = c.p4p;
        // Refilled for each case; otherwise the second would start from the table already cleared
        // by the first.
        fill_scan_table();
        tavrex::READ_LS_FILES();
        const auto& r = tavrex::CIF_item;
        EXPECT_EQ(r.scan_count, c.scans) << c.p4p;
        EXPECT_EQ(r.scan_frames[0], c.frames1) << c.p4p;
        EXPECT_FALSE(r.shutterless_mode) << c.p4p;
        // Runs over the full length of the table, beyond the counted scans; only the first frame
        // count, checked above, may differ from zero.
        for (int i = 0; i < tavrex::max_scans; ++i) {
            if (i > 0) {
                EXPECT_EQ(r.scan_frames[std::size_t(i)], 0) << c.p4p << " scan " << i + 1;
            }
            EXPECT_EQ(r.scan_time[std::size_t(i)], 0.0f) << c.p4p << " scan " << i + 1;
            EXPECT_EQ(r.scan_width[std::size_t(i)], 0.0f) << c.p4p << " scan " << i + 1;
        }
    }
}

}  // namespace
