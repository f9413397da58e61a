// The experiment-details header of import.cif with frame files of a collection.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <utility>
#include <string>
#include <vector>

#include "runtime/channels.h"
#include "tavrex/cif_output/tavrex_cif_experiment.h"
#include "tavrex/core/tavrex_cif_state.h"
#include "tavrex/cif_output/tavrex_cif_writer.h"
#include "tavrex/core/tavrex_keywords.h"
#include "tavrex/core/tavrex_messages.h"
#include "tavrex/core/tavrex_settings_state.h"
#include "tavrex/core/tavrex_state.h"
#include "tavrex_run.h"
#include "test_support/text_files.h"

namespace {

using namespace tavrex;
namespace fs = std::filesystem;

// One frame header record: 80-character cells of an 8-character key and its value.
std::string header(const std::vector<std::pair<std::string, std::string>>& cells) {
    std::string record;
    for (const auto& [key, value] : cells) {
        std::string cell = key + value;
        cell.resize(80, ' ');
        record += cell;
    }
    return record + "\n";
}

std::string box(const std::string& text) {
    std::string line = "# " + text;
    line.resize(77, ' ');
    return line + "#";
}

TEST(CifImportHeader, FramesScansAndProposerFolders) {
    const fs::path start = fs::current_path();
    // The job folder s1_job of john_doe, of the team zelva (the frames lie in the job folder).
    fs::create_directories("zelva/john_doe/s1_job/work");
    tavrex_test::write_file("zelva/john_doe/s1_job/s1_01_0001.sfrm",
                            header({{"CREATED:", "07/03/17 10:22:33"},
                                    {"LOWTEMP:", "1 -10015 -4500"},
                                    {"TARGET :", "Mo"},
                                    {"SOURCEK:", "50.0"},
                                    {"SOURCEM:", "30.0"},
                                    {"PROGRAM:", "BIS V6.2.10"},
                                    {"DETTYPE:", "CCD-PXL-KAF2"},
                                    {"AXIS   :", "2"},
                                    {"CUMULAT:", "10.0"},
                                    {"RANGE  :", "0.5"},
                                    {"ANGLES :", "-25.0 -30.0 0.0 54.74"},
                                    {"DISTANC:", "4.0 5.0"}}));
    fs::current_path("zelva/john_doe/s1_job/work");
    init_program_defaults();
    init_CIF_item_record();
    open_log(false);
    auto& r = CIF_item;
    r.sample_ID = "s1";
    r.scan_count = 2;
    r.scan_frames = {};
    r.scan_frames[0] = 360;
    r.diffrn_measurement_device_type = "'APEX II'";
    r.P4P_file_name = "s1.p4p";
    r.SAINT_version = "V8.34A";
    write_CIF_file("IMPORT");
    rt::close(CIF_output_unit);
    rt::close(log_unit);
    auto l = odx_test::file_lines("import.cif");
    auto log = odx_test::file_lines("tavrex.log");
    fs::current_path(start);
    ASSERT_GT(l.size(), 30u);
    EXPECT_EQ(l[0], "");
    EXPECT_EQ(l[2], "#" + std::string(18, ' ') + "CIF file created by TAVREX (March 2017)" + std::string(19, ' ') + "#");
    EXPECT_EQ(l[3], l[1]);
    EXPECT_EQ(l[4], "");  // the title box stands apart from the details that follow
    EXPECT_EQ(l[5], box("Instrument             : APEX II"));
    EXPECT_EQ(l[7], box("Date of experiment     : 03/07/2017"));
    EXPECT_EQ(l[8], box("Proposer               : john. doe [zelva/PWNQ]"));
    EXPECT_EQ(l[11], box("Sample ID              : s1"));
    EXPECT_EQ(l[12], box("Sample mosaic          :   0.00  0.00"));
    EXPECT_EQ(l[14], box("X-ray target           : Mo"));
    EXPECT_EQ(l[15], box("X-ray voltage          : 50.00 KV"));
    EXPECT_EQ(l[18], box("Detector temperature   : -45.00 C"));
    EXPECT_EQ(l[19], box("Experiment temperature : 173.00 K"));
    EXPECT_EQ(r.diffrn_ambient_temperature, "  173.00");
    // The table: scan 1 found, scan 2's first frame missing ends the reading.
    EXPECT_EQ(l[25], box("Software        : BIS V6.2.10"));
    EXPECT_EQ(l[26], box("Number of scans :  2"));
    EXPECT_EQ(l[28], box("    Scan  Time(s)  Width  DX (mm)  Frames   Theta   Omega     Phi     Chi"));
    EXPECT_EQ(l[29], box(" 1 Omega     10.0   0.50     50.0     360  -25.00  -30.00    0.00   54.74"));
    bool missing = false;
    for (const auto& x : log) missing = missing || x == "   > ../s1_02_0001.sfrm does not exist! Scan features can not be extracted.";
    EXPECT_TRUE(missing);
    EXPECT_EQ(l[l.size() - 2], "data_collect");
    bool hkl = false;
    for (const auto& x : l) hkl = hkl || x == box(" . HKL file (SADABS)" + std::string(18, ' ') + " : s1.HKL");
    EXPECT_TRUE(hkl);
}

TEST(CifImportHeader, WithoutFramesEveryFrameValueIsUnknown) {
    init_program_defaults();
    init_CIF_item_record();
    open_log(false);
    write_CIF_file("IMPORT");
    rt::close(CIF_output_unit);
    rt::close(log_unit);
    auto l = odx_test::file_lines("import.cif");
    ASSERT_GT(l.size(), 20u);
    EXPECT_EQ(l[7], box("Date of experiment     : ?"));
    bool scans = false, target = false;
    for (const auto& x : l) {
        scans = scans || x == box("Number of scans        : ?");
        target = target || x == box("X-ray target           : ?");
    }
    EXPECT_TRUE(scans);
    EXPECT_TRUE(target);
}

// Without a reflection file name the header takes the P4P name up to and including its
// first "." followed by HKL; a name without a "." leaves HKL alone.
TEST(CifImportHeader, ReflectionFileNameFromTheP4pName) {
    const std::pair<const char*, const char*> cases[] = {
        {"s1.p4p", "s1.HKL"}, {"run.2.p4p", "run.HKL"}, {"s1", "HKL"}, {"", "HKL"}};
    for (const auto& [p4p, hkl] : cases) {
        SCOPED_TRACE(p4p);
        init_program_defaults();
        init_CIF_item_record();
        open_log(false);
        CIF_item.P4P_file_name = p4p;
        write_CIF_file("IMPORT");
        rt::close(CIF_output_unit);
        rt::close(log_unit);
        const auto l = odx_test::file_lines("import.cif");
        const std::string line = box(" . HKL file (SADABS)" + std::string(18, ' ') + " : " + hkl);
        EXPECT_NE(std::find(l.begin(), l.end(), line), l.end()) << line;
    }
}

// The merging line is left out only for a point group that begins with "?"; a blank one,
// as a listing may give, still has its line.
TEST(CifImportHeader, MergingPointGroupLine) {
    struct Case {
        const char* group;
        bool twinabs;
        const char* line;  // nullptr: no merging line
    } cases[] = {
        {"?", false, nullptr},
        {"P -1", false, "SADABS point group for merging  :P -1"},
        {"", false, "SADABS point group for merging  :"},
        {"2/m", true, "Equivalent reflections defined according to point group  :2/m"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.group);
        init_program_defaults();
        init_CIF_item_record();
        CIF_item.merging_point_group = c.group;
        CIF_item.TWINABS_mode = c.twinabs;
        open_log(false);
        write_CIF_file("IMPORT");
        rt::close(CIF_output_unit);
        rt::close(log_unit);
        int found = -1;
        const auto l = odx_test::file_lines("import.cif");
        for (int i = 0; i < static_cast<int>(l.size()); ++i)
            if (l[i].find("point group") != std::string::npos) found = i;
        if (c.line == nullptr) {
            EXPECT_LT(found, 0);
        } else {
            ASSERT_GE(found, 0);
            EXPECT_EQ(l[found], box(c.line));
        }
    }
}

// The guest folder names no proposer: Unknown as the name and as the team.
TEST(CifImportHeader, GuestFolderGivesAnUnknownProposer) {
    const fs::path start = fs::current_path();
    fs::create_directories("lab_g/guest/job_g");
    fs::current_path("lab_g/guest/job_g");
    init_program_defaults();
    init_CIF_item_record();
    open_log(false);
    write_CIF_file("IMPORT");
    rt::close(CIF_output_unit);
    rt::close(log_unit);
    auto l = odx_test::file_lines("import.cif");
    fs::current_path(start);
    ASSERT_GT(l.size(), 9u);
    EXPECT_EQ(l[8], box("Proposer               : Unknown [Unknown]"));
    EXPECT_EQ(CIF_item.proposer_team, "Unknown");
    EXPECT_FALSE(CIF_item.proposer_team_known);
}

TEST(CifImportHeader, OperatorFromFolder) {
    struct Case {
        const char* path;
        const char* name1;
        const char* name2;
    } cases[] = {// The folder that holds the job folder, then the one above it.
                 {"/lab/zelva/jdoe/job_1", "jdoe", "zelva"},
                 {"/lab/zelva/jdoe/job_1/work", "jdoe", "zelva"},
                 {"D:\\lab\\team\\person\\job_1", "person", "team"},
                 // A trailing separator leaves an empty last folder: the folder before it is name1.
                 {"/lab/zelva/jdoe/job_1/", "job_1", "jdoe"},
                 {"/lab/zelva/jdoe/job_1/run/", "run", "job_1"},
                 {"C:\\team\\job_1\\", "job_1", "team"},
                 {"/zelva/job_1", "zelva", "?"},
                 {"/job_1", "?", "?"},
                 {"job_1", "?", "?"},
                 {"", "?", "?"},
                 {"/work", "?", "?"}};
    for (const auto& c : cases) {
        std::string a, b;
        get_operator_from_folder(c.path, a, b);
        EXPECT_EQ(a, c.name1) << c.path;
        EXPECT_EQ(b, c.name2) << c.path;
    }
}

}  // namespace

#include <cstdlib>

namespace {

TEST(CifStaffList, TeamsOfThePersonsOfTheInstitute) {
    fs::create_directories("prog");
    tavrex_test::write_file("prog/PWNQ_effectif.txt",
                            "# staff of the institute\n\n"
                            "  Dupont                                 ZELVA\n"
                            "! former member\n"
                            "Martin                                 HEXLOB\n"
                            "Leroy                                    KRAMB\n");
    init_CIF_item_record();
    const std::string folder = "\"" + (fs::current_path() / "prog").string() + "\\\"";
    ::setenv("TAVREX", folder.c_str(), 1);
    std::string team = "none";
    get_team_from_staff_list("dupont", team);
    EXPECT_EQ(team, "ZELVA");
    EXPECT_EQ(CIF_item.staff_count, 3);
    EXPECT_EQ(CIF_item.staff_names[1], "Martin");
    // the team is the text of columns 40 to 50 without its trailing blanks only
    team = "none";
    get_team_from_staff_list("leroy", team);
    EXPECT_EQ(team, "  KRAMB");
    team = "none";
    get_team_from_staff_list("Durand", team);
    EXPECT_EQ(team, "none");
    // The team name upper-cased and trimmed of its trailing blanks, tested against the codes
    // of its length.
    struct Case {
        const char* team;
        bool known;
    } teams[] = {{"zelva", true}, {"ZELV", false}, {"HexLob  ", true}, {" QEV", false}, {"  zubr", false}, {"", false}};
    for (const auto& c : teams) {
        bool known = !c.known;
        check_institute_team(c.team, known);
        EXPECT_EQ(known, c.known) << "'" << c.team << "'";
    }
    // Without the program folder nothing is loaded.
    init_CIF_item_record();
    ::unsetenv("TAVREX");
    read_staff_list();
    EXPECT_EQ(CIF_item.staff_count, 0);
}

// The program folder is kept as TAVREX gives it, without its quotes and final separator;
// without TAVREX it is blank.
TEST(CifStaffList, ProgramFolderFromTheEnvironment) {
    init_CIF_item_record();
    ::setenv("TAVREX", "\"/no/such/folder\\\"", 1);
    read_staff_list();
    EXPECT_EQ(settings_paths.program_folder, "/no/such/folder");
    EXPECT_EQ(CIF_item.staff_count, 0);
    ::unsetenv("TAVREX");
    std::string team = "none";
    get_team_from_staff_list("nobody", team);
    EXPECT_EQ(settings_paths.program_folder, "");
    EXPECT_EQ(team, "none");
}

TEST(CifStaffList, TheStaffRoutinesTraceTheirNamesAtDebugLevel2) {
    rt::open_write(debug.debug_unit, "staff_debug.txt");
    debug.debug_on = debug.debug_level_2 = true;
    bool known = false;
    check_institute_team("QEV", known);
    read_staff_list();
    std::string team;
    get_team_from_staff_list("nobody", team);
    debug.debug_on = debug.debug_level_2 = false;
    rt::close(debug.debug_unit);
    EXPECT_EQ(odx_test::file_lines("staff_debug.txt"),
              (std::vector<std::string>{" . debug_level 2 :  routine = CHECK_INSTITUTE_TEAM",
                                        " . debug_level 2 :  routine = READ_STAFF_LIST",
                                        " . debug_level 2 :  routine = GET_TEAM_FROM_STAFF_LIST"}));
}

}  // namespace

namespace {

// A D8 VENTURE collection of 12 scans: the frame names carry the anode, the date its month
// abbreviation, and scans from 10 on two-digit run numbers.
TEST(CifImportHeader, D8VentureDatesTemperaturesAndTwelveScans) {
    const fs::path start = fs::current_path();
    fs::create_directories("d8v/job/work");
    for (int n = 1; n <= 12; ++n) {
        std::vector<std::pair<std::string, std::string>> cells;
        if (n == 1)
            cells = {{"CREATED:", "12-Mar-2017 10:22:33"}, {"LOWTEMP:", "1 -27315 -4500"}, {"DETTYPE:", "PHOTON-100"}};
        cells.push_back({"AXIS   :", n == 10 ? "3" : "2"});
        cells.push_back({"CUMULAT:", "10.0"});
        cells.push_back({"RANGE  :", "0.5"});
        cells.push_back({"ANGLES :", n == 10 ? "0.0 -30.0 0.0 54.74" : "-25.0 -30.0 0.0 54.74"});
        cells.push_back({"DISTANC:", "4.0 5.0"});
        const std::string run = n < 10 ? "_0" + std::to_string(n) : "_" + std::to_string(n);
        tavrex_test::write_file("d8v/job/Mo_s1" + run + "_0001.sfrm", header(cells));
    }
    fs::current_path("d8v/job/work");
    init_program_defaults();
    init_CIF_item_record();
    open_log(false);
    experiment_settings.device_D8_VENTURE = true;
    auto& r = CIF_item;
    r.sample_ID = "s1";
    r.source_anode = "Mo";
    r.scan_count = 12;
    r.scan_frames = {};
    for (int i = 0; i < 12; ++i) r.scan_frames[i] = i == 9 ? 180 : 360;
    write_CIF_file("IMPORT");
    rt::close(CIF_output_unit);
    rt::close(log_unit);
    experiment_settings.device_D8_VENTURE = false;
    auto l = odx_test::file_lines("import.cif");
    fs::current_path(start);
    auto has = [&](const std::string& line) { return tavrex_test::find_line(l, line) >= 0; };
    EXPECT_TRUE(has(box("Date of experiment     : 12/03/2017 10:2")));
    EXPECT_TRUE(has(box("Experiment temperature : 295.00")));
    EXPECT_EQ(r.diffrn_ambient_temperature, "    0.00");
    EXPECT_TRUE(has(box(" 9 Omega     10.0   0.50     50.0     360  -25.00  -30.00    0.00   54.74")));
    // Scan 10: 180 frames with the first and third angles 0 is a fast scan.
    EXPECT_TRUE(has(box(" 10 Fast      10.0   0.50     50.0     180    0.00  -30.00    0.00   54.74")));
    EXPECT_TRUE(has(box(" 12 Omega     10.0   0.50     50.0     360  -25.00  -30.00    0.00   54.74")));
    EXPECT_EQ(r.scan_axis[9], "Fast");
}

// The creation date is the first 16 characters of the value as they stand after the key:
// blanks before the date are kept and take the place of the end of the time.
TEST(CifImportHeader, CreationDateIsTheFirstSixteenCharactersOfTheValue) {
    struct Case {
        bool d8v;
        std::string value, date;
    };
    const Case cases[] = {
        {true, "12-Mar-2017 10:22:33", "12/03/2017 10:2"},
        {true, "  12-Dec-2017 10:22:33", "  12/12/2017 10"},
        {true, "12/03/2017 10:22:33", "12/03/2017 10:22"},
        {false, "07/03/17 10:22:33", "03/07/2017"},
    };
    const fs::path start = fs::current_path();
    int k = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        const std::string folder = "created" + std::to_string(++k);
        fs::create_directories(folder + "/work");
        tavrex_test::write_file(folder + (c.d8v ? "/Mo_s1_01_0001.sfrm" : "/s1_01_0001.sfrm"),
                                header({{"CREATED:", c.value}, {"DETTYPE:", "PHOTON-100"}}));
        fs::current_path(folder + "/work");
        init_program_defaults();
        init_CIF_item_record();
        experiment_settings.device_D8_VENTURE = c.d8v;
        CIF_item.sample_ID = "s1";
        CIF_item.source_anode = "Mo";
        READ_SFRM_FILES();
        experiment_settings.device_D8_VENTURE = false;
        fs::current_path(start);
        std::string date = CIF_item.experiment_date;
        date.erase(date.find_last_not_of(" ") + 1);
        EXPECT_EQ(date, c.date);
    }
}

}  // namespace
