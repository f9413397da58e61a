// korvcon on damaged copies of the bundled data, each after a run that finished on the
// good copy in the same folder: a field beyond its columns, a record cut between its
// fields, a header step that is not a step. Each is refused with its file and line and
// status 1, and every file of the folder but the damaged one stays byte for byte (the
// control file is not rewritten; the listings are those of the failed run).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "korvcon_run.h"

namespace {

using namespace korvcon_run;

using Edit = std::function<void(std::string&)>;

// Line n (1-based) of a text edited in place; the line ends are kept.
Edit on_line(int n, std::function<void(std::string&)> edit) {
    return [n, edit](std::string& text) {
        std::size_t at = 0;
        for (int k = 1; k < n; ++k) at = text.find('\n', at) + 1;
        ASSERT_LT(at, text.size()) << "line " << n;
        std::size_t end = text.find('\n', at);
        if (end == std::string::npos) end = text.size();
        std::size_t body = end;
        if (body > at && text[body - 1] == '\r') --body;  // the carriage return stays
        std::string line = text.substr(at, body - at);
        edit(line);
        text.replace(at, body - at, line);
    };
}

// The columns [from, from + width) of line n (0-based offsets) replaced by what.
Edit columns(int n, std::size_t from, std::size_t width, std::string what) {
    return on_line(n, [from, width, what](std::string& l) { l.replace(from, width, what); });
}

// Line n cut to its first length columns.
Edit cut_line(int n, std::size_t length) {
    return on_line(n, [length](std::string& l) { l.resize(length); });
}

Edit appended(int n, std::string what) {
    return on_line(n, [what](std::string& l) { l += what; });
}

Edit replaced(std::string from, std::string to) {
    return [from, to](std::string& text) { replace_once(text, from, to); };
}

// The counts of the garnet bank (counter and count pairs of 8 columns after two header
// lines), 2679 points from 24 degrees by 0.05.
std::vector<int> garnet_counts() {
    const auto lines = lines_of(contents(examples / "garnet.raw"));
    std::vector<int> counts;
    for (std::size_t i = 2; i < lines.size(); ++i)
        for (std::size_t k = 0; k + 8 <= lines[i].size() && k < 80; k += 8)
            if (lines[i].substr(k, 8).find_first_not_of(' ') != std::string::npos)
                counts.push_back(std::stoi(lines[i].substr(k + 2, 6)));
    counts.resize(2679);
    return counts;
}

// The garnet records under a free header Thmin Step Thmax: the counter format.
std::string garnet_counter_pairs() {
    const std::string raw = contents(examples / "garnet.raw");
    std::size_t at = 0;
    for (int k = 0; k < 2; ++k) at = raw.find('\n', at) + 1;
    return "  24.0000  0.0500 157.9000\n" + raw.substr(at);
}

// The garnet counts as a PANalytical UDF file: eight counts of eight columns a line, each
// followed by a comma, a slash after the last count.
std::string garnet_udf() {
    std::string t = "SampleIdent,Garnet ,/\nDataAngleRange, 24.0000, 157.9000,/\nScanStepSize, 0.050,/\nRawScan\n";
    const auto counts = garnet_counts();
    char field[16];
    for (std::size_t i = 0; i < counts.size(); ++i) {
        std::snprintf(field, sizeof field, "%8d", counts[i]);
        t += field;
        t += i + 1 == counts.size() ? "/\n" : (i % 8 == 7 ? ",\n" : ",");
    }
    return t;
}

// The garnet counts as an Xcelerator CSV file.
std::string garnet_csv() {
    std::string t =
        "[Measurement conditions]\nData angle range,24.0000,157.9000\nScan step size,0.0500\n"
        "No. of points,2679\n[Scan points]\nAngle,Intensity\n";
    const auto counts = garnet_counts();
    char record[48];
    for (std::size_t i = 0; i < counts.size(); ++i) {
        std::snprintf(record, sizeof record, "%.4f,%d\n", 24.0 + 0.05 * static_cast<double>(i), counts[i]);
        t += record;
    }
    return t;
}

class DamagedDataRun : public Fixture {
protected:
    std::map<std::string, std::string> snapshot() const {
        std::map<std::string, std::string> m;
        for (const auto& e : fs::directory_iterator(dir_))
            if (e.path().filename() != "screen.txt") m[e.path().filename().string()] = contents(e.path());
        return m;
    }
};

struct Damage {
    const char* name;
    Edit edit;
    std::vector<std::string> expected;  // lines of the screen
    std::vector<std::string> absent{};  // lines the screen must not hold
};

// One reader: the bundled files, the data file (written from text when it is given), the
// control-file edit that chooses the reader, and its damages.
struct Reader_Cases {
    const char* reader;
    std::vector<std::string> bundled;
    std::string code, data;
    std::string data_text;  // empty: the bundled file
    Edit control_edit;
    std::vector<Damage> damages;
};

TEST_F(DamagedDataRun, EachDamageIsRefusedAtItsLineAndTheGoodRunsOutputsStay) {
    const std::string gsas = " => Error in the input GSAS-file: ";
    const std::string udf = " => Error in the UDF file: ";
    const std::string csv = " => Error in the CSV file: ";
    const std::string data = " => Error in the data file: ";
    const std::string overrun = "a field runs beyond its columns!";
    auto at_line = [](const std::string& file, int line) {
        char l[16];
        std::snprintf(l, sizeof l, "%6d", line);
        return " => Please check the file " + file + " at line: " + l + " !";
    };
    const std::string int_head = " =>  Error in the integrated intensity file dipyridyl.int, line ";
    const std::string int_cut = ": a data record cannot be read!";
    const Edit ins_13 = replaced("   0   0   1   0   1   0   0   0   0   3  12", "   0   0   1   0   1   0   0   0   0   3  13");
    const std::string dipyridyl = contents(examples / "dipyridyl.int");
    const Reader_Cases readers[] = {
        {"GSAS STD with counters",
         {"garnet.pcr", "garnet.raw", "korvane.dim"},
         "garnet",
         "garnet.raw",
         "",
         {},
         {
             {"count of 11 digits", columns(10, 2, 6, "99999999999"), {at_line("garnet.raw", 10), gsas + overrun}},
             {"text beyond the 80 columns", appended(50, "   17"), {at_line("garnet.raw", 50), gsas + overrun}},
             // The grid of the BANK line, refused at that line and not at the bank's end.
             {"start not a number", replaced("CONST 2400 5 0 0", "CONST NaN 5 0 0"),
              {at_line("garnet.raw", 2), gsas + "a value is not a number, infinite or too large!"}},
             {"step too small for the range", replaced("CONST 2400 5 0 0", "CONST 2400 1e-30 0 0"),
              {at_line("garnet.raw", 2), gsas + "the step is so small that points fall on one another!"}},
         }},
        {"GSAS STD with blank counters",
         {"fap.pcr", "FAP.XRA", "korvane.dim"},
         "fap",
         "FAP.XRA",
         "",
         {},
         {
             {"count of 1e39 wider than its field", columns(3, 5, 3, "1e39"), {at_line("FAP.XRA", 3), gsas + overrun}},
         }},
        {"GSAS ESD",
         {"lamno3.pcr", "LaMnO3_50k.gsas", "korvane.dim"},
         "lamno3",
         "LaMnO3_50k.gsas",
         "",
         {},
         {
             {"intensity of 200000 digits", columns(10, 0, 8, std::string(200000, '9')),
              {at_line("LaMnO3_50k.gsas", 10), gsas + overrun}},
             {"esd of 10 digits", columns(20, 8, 8, "1234567890."), {at_line("LaMnO3_50k.gsas", 20), gsas + overrun}},
             // The intensity runs into its esd's columns, the record as wide as before.
             {"intensity run into its esd", columns(30, 0, 16, "  52300000048.00"),
              {at_line("LaMnO3_50k.gsas", 30), gsas + overrun}},
             {"esd not a number", columns(40, 8, 8, "     NaN"),
              {at_line("LaMnO3_50k.gsas", 40), gsas + "a value is not a number, infinite or too large!"}},
         }},
        {"counter pairs",
         {"garnet.pcr", "korvane.dim"},
         "garnet",
         "garnet.dat",
         garnet_counter_pairs(),
         replaced("   0   0   1   0   1   0   0   0   0   3  12", "   0   0   1   0   1   0   0   0   0   3   1"),
         {
             {"count of 11 digits", columns(9, 2, 6, "99999999999"), {at_line("garnet.dat", 9), data + overrun}},
             {"count not a number", columns(20, 2, 6, "   NaN"),
              {at_line("garnet.dat", 20), data + "a value is not a number, infinite or too large!"}},
         }},
        {"PANalytical UDF",
         {"garnet.pcr", "korvane.dim"},
         "garnet",
         "garnet.udf",
         garnet_udf(),
         ins_13,
         {
             {"count of 11 digits", columns(10, 0, 8, "99999999999"), {at_line("garnet.udf", 10), udf + overrun}},
             {"count of 62 digits", columns(11, 0, 8, std::string(62, '9')), {at_line("garnet.udf", 11), udf + overrun}},
             {"count of 200 digits", columns(12, 0, 8, std::string(200, '9')), {at_line("garnet.udf", 12), udf + overrun}},
             {"a ninth count on the line", appended(20, "     121,"), {at_line("garnet.udf", 20), udf + overrun}},
         }},
        {"Xcelerator CSV",
         {"garnet.pcr", "korvane.dim"},
         "garnet",
         "garnet.csv",
         garnet_csv(),
         ins_13,
         {
             {"step NaN", replaced("Scan step size,0.0500", "Scan step size,NaN"),
              {at_line("garnet.csv", 3), csv + "the step must be a positive number!"}},
             {"step 0", replaced("Scan step size,0.0500", "Scan step size,0"),
              {at_line("garnet.csv", 3), csv + "the step must be a positive number!"}},
             {"step negative", replaced("Scan step size,0.0500", "Scan step size,-0.05"),
              {at_line("garnet.csv", 3), csv + "the step must be a positive number!"}},
             {"range that ends before its start", replaced("24.0000,157.9000", "157.9000,24.0000"),
              {at_line("garnet.csv", 2), csv + "the end of the range must lie beyond its start!"}},
             {"no points announced", replaced("No. of points,2679", "No. of points,0"),
              {at_line("garnet.csv", 5), csv + "the number of points must be a positive number!"}},
             // The count straddles the 132 columns to which lines are cut.
             {"count cut by the line's width", columns(20, 8, 0, std::string(122, ' ')),
              {at_line("garnet.csv", 20), csv + overrun}},
             // A file cut inside its header is refused after the line that names the file,
             // with no line of its own.
             {"cut before its points", [](std::string& t) { t.resize(t.find("[Scan points]")); },
              {" => Reading intensity file of pattern 1  garnet.csv",
               " =>  Error reading a profile CSV-DATA file: end of file!", " =>  Program interrupted"},
              {at_line("garnet.csv", 4)}},
         }},
        {"integrated intensities",
         {"dipyridyl.pcr", "korvane.dim"},
         "dipyridyl",
         "",
         dipyridyl,
         {},
         {
             {"record cut after its esd", cut_line(100, 36), {int_head + "100" + int_cut}},
             {"record cut after its indices", cut_line(300, 12), {int_head + "300" + int_cut}},
             {"record cut after its intensity", cut_line(2000, 24), {int_head + "2000" + int_cut}},
             // The last record cut between fields, without its line end.
             {"last record cut", [](std::string& t) { t.resize(t.size() - 29); }, {int_head + "4511" + int_cut}},
         }},
    };
    for (const Reader_Cases& r : readers) {
        const std::string data_file = r.data.empty() ? r.code + ".int" : r.data;
        for (const Damage& d : r.damages) {
            SCOPED_TRACE(std::string(r.reader) + ": " + d.name);
            dir_ = fresh_folder(std::string("damaged_run_") + r.code + "_" +
                                std::to_string(&d - r.damages.data()) + "_" + std::to_string(&r - readers));
            for (const std::string& f : r.bundled) copy(f);
            if (!r.data_text.empty()) write(data_file, r.data_text);
            if (r.control_edit) {
                std::string pcr = file(r.code + ".pcr");
                r.control_edit(pcr);
                write(r.code + ".pcr", pcr);
            }
            std::vector<std::string> arguments = {r.code};
            if (!r.data.empty()) arguments.push_back(r.data);
            ASSERT_EQ(run(arguments), 0) << screen_;
            ASSERT_NE(screen_.find(" => END"), std::string::npos) << screen_;
            const auto good = snapshot();
            std::string text = good.at(data_file);
            d.edit(text);
            ASSERT_NE(text, good.at(data_file));
            {
                std::ofstream out(dir_ / data_file, std::ios::binary);
                out << text;
            }
            EXPECT_EQ(run(arguments), 1) << screen_;
            const auto lines = lines_of(screen_);
            for (const std::string& e : d.expected)
                EXPECT_NE(std::find(lines.begin(), lines.end(), e), lines.end()) << e << "\n" << screen_;
            for (const std::string& e : d.absent)
                EXPECT_EQ(std::find(lines.begin(), lines.end(), e), lines.end()) << e << "\n" << screen_;
            EXPECT_EQ(screen_.find(" => END"), std::string::npos);
            auto after = snapshot();
            ASSERT_EQ(after.count(data_file), 1u);
            after.erase(data_file);
            auto kept = good;
            kept.erase(data_file);
            for (const auto& [name, content] : kept) {
                ASSERT_TRUE(after.count(name)) << name;
                // The listings are the failed run's own.
                if (name == r.code + ".out" || name == r.code + ".sum") continue;
                EXPECT_TRUE(after.at(name) == content) << name << " changed";
            }
            for (const auto& [name, content] : after) EXPECT_TRUE(kept.count(name)) << name << " left";
        }
    }
}

// An empty line after the last reflection is the end of the list, not a damaged record.
TEST_F(DamagedDataRun, AnEmptyLineAfterTheLastReflectionIsNoDamage) {
    copy("dipyridyl.pcr");
    copy("korvane.dim");
    write("dipyridyl.int", example("dipyridyl.int") + "\n");
    ASSERT_EQ(run({"dipyridyl"}), 0) << screen_;
    EXPECT_NE(screen_.find(" => END"), std::string::npos);
}

}  // namespace
