// Readers on files they cannot use: a directory, an empty file, binary noise, marker
// lines only, and every truncation of a valid file. Each must report through the
// numor module's error state or read what is there, and never read out of bounds.
#include <filesystem>
#include <fstream>
#include <functional>

#include <gtest/gtest.h>

#include "numor_fixture.h"
#include "numors/calibration_files.h"
#include "numors/current_instrument.h"
#include "numors/full_numor.h"
#include "numors/numor_directories.h"
#include "numors/powder_numor_readers.h"
#include "numors/sxtal_numor_readers.h"

using namespace odx;
using numor_test::Numor_Writer;

namespace {

using Reader = std::function<void(const std::string&)>;

std::vector<std::pair<std::string, Reader>> readers() {
    std::vector<std::pair<std::string, Reader>> r;
    for (const char* code : {"PWA", "PWB", "PWC", "LQA", "PWD"})
        r.emplace_back(code, [code](const std::string& f) {
            Powder_Numor_Type n;
            Read_Powder_Numor(f, code, n);
        });
    for (const char* code : {"SCK", "SCB", "SCA", "SCD"})
        r.emplace_back(code, [code](const std::string& f) {
            SXTAL_Numor_Type n;
            Read_SXTAL_Numor(f, code, n);
        });
    r.emplace_back("PWD full", [](const std::string& f) {
        Full_Numor_Type n;
        Read_Numor_PWD_Full(f, n);
    });
    for (const char* code : {"PWA", "PWC", "LQA", "PWD"})
        r.emplace_back(std::string("calibration ") + code, [code](const std::string& f) {
            Detector_Calibration_Type c;
            Read_Calibration_File(f, code, c);
        });
    r.emplace_back("instrument", [](const std::string& f) { Read_Current_Instrm(f); });
    return r;
}

// A run of every block kind, enough for any reader to get some way into it.
Numor_Writer full_run() {
    Numor_Writer w;
    w.r_block(123, {"text"});
    w.a_block("PWD jdoe      01-Jan-20 10:00:00");
    w.a_block("Title :x Local SAMPLE             :y Experimentalist");
    w.s_block({1, 2, 3, 4, 0, 6});
    for (int k = 0; k < 6; ++k) w.f_block(numor_test::ramp(52));
    w.i_block(std::vector<int>(31, 2));
    w.j_block(std::vector<int>(20, 7));
    w.s_block({1});
    w.f_block({1, 2, 3, 4});
    w.i_block({1, 2});
    return w;
}

}  // namespace

TEST(NumorBadInput, UnusableFilesSetTheErrorState) {
    std::filesystem::create_directory("a_directory");
    std::ofstream("empty");
    {
        std::ofstream noise("noise", std::ios::binary);
        for (int i = 0; i < 4000; ++i) noise.put(static_cast<char>((i * 7919) % 256));
    }
    std::ofstream("markers") << std::string(80, 'R') << '\n' << std::string(80, 'A') << '\n' << std::string(80, 'J') << '\n';
    for (const auto& [name, read] : readers())
        for (const char* file : {"a_directory", "empty", "missing", "noise", "markers"}) {
            // An instrument file without keyword lines is a valid (empty) definition.
            if (name == "instrument" && std::string(file) != "a_directory" && std::string(file) != "missing") continue;
            Reset_Numor_Error();
            read(file);
            EXPECT_TRUE(Numor_Error_Flag) << name << " on " << file;
            EXPECT_FALSE(Numor_Error_Message.empty()) << name << " on " << file;
        }
    int h = 0, f = 0;
    Numor_Line_Counts("a_directory", h, f);
    EXPECT_TRUE(Numor_Error_Flag);
}

TEST(NumorBadInput, EveryTruncationIsReadSafely) {
    const Numor_Writer w = full_run();
    for (std::size_t n = 0; n <= w.lines.size(); ++n) {
        Numor_Writer cut = w;
        cut.lines.resize(n);
        cut.save("cut");
        for (const auto& [name, read] : readers()) {
            Reset_Numor_Error();
            read("cut");  // the sanitizers watch the reads; the outcome may be any message
        }
    }
    // Lines cut in the middle of their fields.
    Numor_Writer half = w;
    for (auto& l : half.lines) l.resize(l.size() / 2);
    half.save("half");
    for (const auto& [name, read] : readers()) read("half");
    SUCCEED();
}
