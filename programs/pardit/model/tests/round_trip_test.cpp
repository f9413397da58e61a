// Every bundled and fixture control file read by the editor's road and written back
// gives the bytes the engine's own reader and writer give; files the engine refuses
// the editor refuses too, and says why.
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
            const bool editor_reads = Load_Control_File(code);
            const std::vector<std::string> editor_lines = Error_Lines;
            bool written = false;
            if (editor_reads) written = Write_Control_Data(code + ".editor");
            const std::string data_code = korvane::CODFIL[1], data_ext = korvane::Data_Extension[0];
            const bool known = Editor.Data_File_Known;
            const bool engine_reads = engine_read_and_write(code, code + ".engine", data_code, data_ext, known);
            ASSERT_EQ(editor_reads, engine_reads) << Error_Text();
            if (!editor_reads) {
                // The reader says why.
                std::string lines;
                for (const std::string& l : editor_lines) lines += l + "\n";
                EXPECT_FALSE(editor_lines.empty());
                std::cout << "refused: " << f.filename().string() << ": " << lines;
                ++refused;
                continue;
            }
            ASSERT_TRUE(written) << Error_Text();
            EXPECT_EQ(contents(code + ".editor"), contents(code + ".engine"));
            // Nothing of the temporary file is left beside the written one.
            EXPECT_FALSE(fs::exists(code + ".editor.part~"));
            // The engine reads the editor's file back into the same model: written again,
            // it gives the same bytes.
            fs::copy_file(code + ".editor", code + ".pcr", fs::copy_options::overwrite_existing);
            ASSERT_TRUE(engine_read_and_write(code, code + ".again", data_code, data_ext, known)) << reader_lines();
            EXPECT_EQ(contents(code + ".again"), contents(code + ".editor"));
            ++compared;
        }
    }
    EXPECT_GE(compared, 50);
    EXPECT_LE(refused, 10);
    std::cout << "control files compared: " << compared << ", refused by both readers: " << refused << "\n";
}

}  // namespace
}  // namespace pardit::testing
