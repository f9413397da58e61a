#pragma once
// Control files of the source tree for the editor's tests: every bundled and fixture
// file, a folder of the test's own holding a copy of a file's folder (the data files a
// control file names are looked for beside it), and the engine's own read and write of
// a file as the reference the editor is held to.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "control_file/pcr_lines.h"
#include "control_file/read_control_file.h"
#include "control_file/refinement_codes.h"
#include "control_file/write_control_file.h"
#include "files/run_files.h"
#include "pardit/model/pcr_data_model.h"
#include "runtime/channels.h"
#include "state/pattern_records.h"
#include "text/findfmt.h"

namespace pardit::testing {

namespace fs = std::filesystem;

inline const fs::path source_root = fs::path(SOURCE_ROOT);

inline std::string contents(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

inline void put(const fs::path& p, const std::string& text) { std::ofstream(p, std::ios::binary) << text; }

// The run-log lines that the engine's routines write while one of these lives (the
// editor itself drops them).
class Run_Log_Lines {
public:
    Run_Log_Lines() {
        seen().clear();
        Run_Log_Observer = [](std::string_view line) { seen().emplace_back(line); };
    }
    ~Run_Log_Lines() { Run_Log_Observer = nullptr; }
    Run_Log_Lines(const Run_Log_Lines&) = delete;
    Run_Log_Lines& operator=(const Run_Log_Lines&) = delete;
    const std::vector<std::string>& lines() const { return seen(); }

private:
    static std::vector<std::string>& seen() {
        static std::vector<std::string> v;
        return v;
    }
};

// Every control file that the suite ships or tests with, in a fixed order.
inline std::vector<fs::path> all_control_files() {
    std::vector<fs::path> found;
    for (const char* top : {"examples", "engine", "library", "programs"}) {
        for (auto it = fs::recursive_directory_iterator(source_root / top); it != fs::recursive_directory_iterator(); ++it) {
            if (it->is_directory() && (it->path().filename() == "build" || it->path().filename().string()[0] == '.')) {
                it.disable_recursion_pending();
                continue;
            }
            if (it->is_regular_file() && it->path().extension() == ".pcr") found.push_back(it->path());
        }
    }
    std::sort(found.begin(), found.end());
    return found;
}

// A fresh folder of the running test, named after it.
inline fs::path test_folder(const std::string& tail = "") {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    const fs::path dir = fs::current_path() / (std::string(info->test_suite_name()) + "_" + info->name() + tail);
    fs::remove_all(dir);
    fs::create_directories(dir);
    return dir;
}

// The plain files of a source folder copied into dir.
inline void copy_folder_files(const fs::path& from, const fs::path& dir) {
    for (const auto& e : fs::directory_iterator(from))
        if (e.is_regular_file()) fs::copy_file(e.path(), dir / e.path().filename(), fs::copy_options::overwrite_existing);
}

// Works in a folder and goes back to the one it came from.
struct In_Folder {
    fs::path old = fs::current_path();
    explicit In_Folder(const fs::path& p) { fs::current_path(p); }
    ~In_Folder() { fs::current_path(old); }
};

// A test in a folder of its own holding the engine's control-file fixtures, and working there.
class Control_File_Fixture_Test : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = test_folder();
        copy_folder_files(source_root / "engine" / "control_file" / "tests" / "data", dir_);
        in_ = std::make_unique<In_Folder>(dir_);
    }
    fs::path dir_;
    std::unique_ptr<In_Folder> in_;
};

// The text with the first occurrence of `from` replaced by `to`; the test fails when there is none.
inline std::string replaced(std::string text, const std::string& from, const std::string& to) {
    const auto at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos) text.replace(at, from.size(), to);
    return text;
}

// What the reader or the resolution-file reader said of the last failure, one line each.
inline std::string reader_lines() {
    if (korvane::Engine_Error_Flag) return korvane::Engine_Error_Text + "\n";
    std::string s;
    const auto& m = odx::FindFMT_Message_Lines;
    for (int k = 0; k < m.nlines && k < static_cast<int>(m.line.size()); ++k) s += m.line[static_cast<std::size_t>(k)] + "\n";
    return s;
}

// The engine's own road for a file in the working folder: the reader on a reset model,
// the code words split (as every run does before it writes), and the writer to out.
// The data file of pattern 1 and Pcr are as the editor holds them: Pcr is 1 in every
// file the editor writes (the engine then rewrites the file after a run, and the
// editor reloads it), and a one-pattern file whose data file is not known keeps its
// layout. False when the engine does not read the file.
inline bool engine_read_and_write(const std::string& code, const std::string& out, const std::string& data_code = "",
                                  const std::string& data_extension = "", bool data_known = true) {
    using namespace korvane;
    Init_Pcr_Data();
    CODFIL[0] = code;
    CODFIL[1] = data_code;
    Data_Extension[0] = data_extension;
    Engine_Error_Flag = false;
    rt::close(Pcr_Unit);
    if (!rt::open_read(Pcr_Unit, code + ".pcr").ok()) return false;
    Read_Control_File();
    rt::close(Pcr_Unit);
    if (Engine_Error_Flag || odx::FindFMT_Status != 0) return false;
    // As the editor: no Chi2 comment that the file did not have.
    if (Run_Flags.Current_Global_Chi2 == Run_Flags_Record{}.Current_Global_Chi2) Run_Flags.Current_Global_Chi2 = 0.0f;
    Decode_Refinement_Codes();
    if (odx::FindFMT_Status != 0) return false;
    Run_Flags.Pcr = 1;
    if (!rt::open_write(Pcr_Unit, out).ok()) return false;
    Keep_Single_Pattern_Layout = !data_known;
    Write_Control_File_To_Unit(Pcr_Unit);
    Keep_Single_Pattern_Layout = false;
    rt::close(Pcr_Unit);
    return true;
}

}  // namespace pardit::testing
