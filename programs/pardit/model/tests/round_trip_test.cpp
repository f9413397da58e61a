// Every bundled and fixture control file read by the editor's road and written back
// gives the bytes the engine's own reader and writer give; files the engine refuses
// the editor refuses too, with the reader's lines.
#include <gtest/gtest.h>

#include <map>

#include "pardit/model/pcr_files.h"
#include "pardit/model/tests/pcr_test_support.h"

namespace pardit::testing {
namespace {

TEST(RoundTrip, EveryShippedControlFileIsWrittenBackAsTheEngineWritesIt) {
    const fs::path base = test_folder();
    std::map<fs::path, std::vector<fs::path>> by_folder;
    for (const fs::path& f : all_control_files()) by_folder[f.parent_path()].push_back(f);
    ASSERT_GE(by_folder.size(), 8u);
    int compared = 0, refused = 0, n = 0;
    for (const auto& [folder, files] : by_folder) {
        const fs::path dir = base / std::to_string(n++);
        fs::create_directories(dir);
        copy_folder_files(folder, dir);
        In_Folder in(dir);
        for (const fs::path& f : files) {
            const std::string code = f.stem().string();
            SCOPED_TRACE(f.string());
            const bool engine_reads = engine_read_and_write(code, code + ".engine");
            const std::string engine_lines = reader_lines();
            const bool editor_reads = Load_Control_File(code);
            ASSERT_EQ(editor_reads, engine_reads) << Error_Text();
            if (!editor_reads) {
                // The reader's own lines, as the engine gives them.
                std::string lines;
                for (const std::string& l : Error_Lines) lines += l + "\n";
                EXPECT_EQ(lines, engine_lines);
                std::cout << "refused: " << f.filename().string() << ": " << Error_Text() << "\n";
                ++refused;
                continue;
            }
            ASSERT_TRUE(Write_Control_Data(code + ".editor")) << Error_Text();
            const std::string want = contents(code + ".engine"), got = contents(code + ".editor");
            EXPECT_EQ(got, want);
            // Nothing of the temporary file is left beside the written one.
            EXPECT_FALSE(fs::exists(code + ".editor.part~"));
            ++compared;
        }
    }
    EXPECT_GE(compared, 50);
    EXPECT_LE(refused, 10);
    std::cout << "control files compared: " << compared << ", refused by both readers: " << refused << "\n";
}

}  // namespace
}  // namespace pardit::testing
