// The head of a control file as the editor writes it: the layout by NPATT and title,
// the global, weighting, file-name and output lines.
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "pardit/model/pcr_data_model.h"
#include "pardit/model/pcr_files.h"
#include "pardit/model/tests/pcr_test_support.h"
#include "state/phase_records.h"

namespace pardit::testing {
namespace {

using namespace korvane;

std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> v;
    std::istringstream in(text);
    for (std::string l; std::getline(in, l);) v.push_back(l);
    return v;
}

class WriterHead : public Control_File_Fixture_Test {};

TEST_F(WriterHead, OnePatternLayoutByTitle) {
    // A one-pattern file whose title begins with COMM keeps the single-pattern layout.
    std::string text = contents("cw_xray.pcr");
    text.replace(0, text.find('\n'), "COMM Corundum");
    put("comm.pcr", text);
    ASSERT_TRUE(Load_Control_File("comm")) << Error_Text();
    Set_Data_File("xray_a.dat");
    ASSERT_TRUE(Write_Control_Data("comm_saved.pcr")) << Error_Text();
    std::vector<std::string> l = lines_of(contents("comm_saved.pcr"));
    ASSERT_GE(l.size(), 4u);
    EXPECT_EQ(l[0], "COMM Corundum");
    EXPECT_EQ(l[1], "! Files => DAT-file: xray_a.dat,  PCR-file: comm");
    EXPECT_EQ(l[2], "!Job Npr Nph Nba Nex Nsc Nor Dum Iwg Ilo Ias Res Ste Nre Cry Uni Cor Opt Aut");
    // Any other title: the NPATT line second, then the weights and the file names.
    ASSERT_TRUE(Load_Control_File("cw_xray")) << Error_Text();
    Set_Data_File("xray_a.dat");
    ASSERT_TRUE(Write_Control_Data("saved.pcr")) << Error_Text();
    l = lines_of(contents("saved.pcr"));
    ASSERT_GE(l.size(), 10u);
    EXPECT_EQ(l[0], "Corundum, constant-wavelength X-rays");
    EXPECT_EQ(l[1], "NPATT      1       1 <- Flags for patterns (1:refined, 0: excluded)");
    EXPECT_EQ(l[2], "W_PAT   1.000");
    EXPECT_EQ(l[3], "!Nph Dum Ias Nre Cry Opt Aut");
    EXPECT_EQ(l[4], "   1   0   0   0   0   0   0");
    EXPECT_EQ(l[5], "!Job Npr Nba Nex Nsc Nor Iwg Ilo Res Ste Uni Cor Anm Int");
    EXPECT_EQ(l[6], "   0   7   0   1   0   0   0   0   0   0   0   0   0   0  !-> Patt#: 1");
    EXPECT_EQ(l[7], "!");
    EXPECT_EQ(l[8], "!File names of data(patterns) files");
    EXPECT_EQ(l[9], "xray_a.dat");
}

// Rpa is written as the file gave it.
TEST_F(WriterHead, OutputFlagsAsRead) {
    std::string text = contents("cw_xray.pcr");
    const std::string flags = "   0   0   1   0   1   0   0   0   0   1  10   0   0   0   0   0   0";
    text.replace(text.find(flags), flags.size(), "   0   0   1   0   1   0   0   0   0   1  10  -3   0   0   0   0   0");
    put("rpa.pcr", text);
    ASSERT_TRUE(Load_Control_File("rpa")) << Error_Text();
    ASSERT_TRUE(Write_Control_Data("rpa_saved.pcr")) << Error_Text();
    const std::string saved = contents("rpa_saved.pcr");
    // No data file beside it: the single-pattern layout stays.
    EXPECT_NE(saved.find("\n   0   0   1   0   1   0   4   0   0   1  10  -3   0   0   0   0   0\n"), std::string::npos) << saved;
}

// The engine's Chi2 comment of a refined file is written back; a file without one gets
// none.
TEST_F(WriterHead, ChiSquareCommentOnlyWhenTheFileHadOne) {
    std::string text = contents("cw_xray.pcr");
    text.insert(text.find('\n') + 1, "! Current global Chi2 (Bragg contrib.) =      5.234\n");
    put("refined.pcr", text);
    ASSERT_TRUE(Load_Control_File("refined")) << Error_Text();
    ASSERT_TRUE(Write_Control_Data("refined_saved.pcr")) << Error_Text();
    EXPECT_EQ(lines_of(contents("refined_saved.pcr"))[1], "! Current global Chi2 (Bragg contrib.) =      5.234    ");
    ASSERT_TRUE(Load_Control_File("refined_saved")) << Error_Text();
    EXPECT_FLOAT_EQ(Run_Flags.Current_Global_Chi2, 5.234f);
    ASSERT_TRUE(Load_Control_File("cw_xray")) << Error_Text();
    ASSERT_TRUE(Write_Control_Data("plain_saved.pcr")) << Error_Text();
    EXPECT_EQ(contents("plain_saved.pcr").find("Current global Chi2"), std::string::npos);
}

// The phase head of a bond-valence phase: the ion names in (16(A,1X)), each in its four
// columns ("O-2 "), the blank after the last not written.
TEST_F(WriterHead, BondValenceNamesEndWithTheLastName) {
    ASSERT_TRUE(Load_Control_File("phase_models")) << Error_Text();
    ASSERT_TRUE(Write_Control_Data("models_saved.pcr")) << Error_Text();
    const std::string saved = contents("models_saved.pcr");
    EXPECT_NE(saved.find("\n       2           1               20.00\nFE+3 MN+2\nO-2 \n!\n"), std::string::npos) << saved;
}

// A multipolar species writes as many values in its last group as the header names.
TEST_F(WriterHead, MultipoleGroupsHoldTheNamedValues) {
    ASSERT_TRUE(Load_Control_File("phase_multipolar")) << Error_Text();
    ASSERT_TRUE(Write_Control_Data("multipolar_saved.pcr")) << Error_Text();
    const std::vector<std::string> l = lines_of(contents("multipolar_saved.pcr"));
    const auto head = std::find(l.begin(), l.end(), "!   A(42+)    A(43+)    A(44+)    Zed(4)");
    ASSERT_NE(head, l.end());
    ASSERT_LT(head + 2, l.end());
    EXPECT_EQ(head[1], "   0.00000   0.00000   0.00000   0.00000");
    EXPECT_EQ(head[2], "      0.00      0.00      0.00      0.00");
    // The file reads back to the same lines (the file-name comment aside).
    ASSERT_TRUE(Load_Control_File("multipolar_saved")) << Error_Text();
    ASSERT_TRUE(Write_Control_Data("multipolar_again.pcr")) << Error_Text();
    std::vector<std::string> again = lines_of(contents("multipolar_again.pcr")), saved = l;
    ASSERT_GE(again.size(), 2u);
    again.erase(again.begin() + 1);
    saved.erase(saved.begin() + 1);
    EXPECT_EQ(again, saved);
}

// Nba carries the file's sign in the editor's data, from the read through every write;
// a kind set afterwards is written as it stands, whatever sign the file gave.
TEST_F(WriterHead, BackgroundKindsKeepTheirSignsInTheData) {
    auto kinds = [] {
        std::vector<int> k;
        for (int p = 0; p < 3; ++p) k.push_back(Pattern_Records[static_cast<std::size_t>(p)].Nba);
        return k;
    };
    auto written = [](const std::string& file) {
        const std::vector<std::string> l = lines_of(contents(file));
        std::vector<int> k;
        const auto head = std::find(l.begin(), l.end(), "!Job Npr Nba Nex Nsc Nor Iwg Ilo Res Ste Uni Cor Anm Int");
        for (auto it = head + (head == l.end() ? 0 : 1); it != l.end() && k.size() < 3; ++it) {
            std::istringstream in(*it);
            int job = 0, npr = 0, nba = 0;
            in >> job >> npr >> nba;
            k.push_back(nba);
        }
        return k;
    };
    ASSERT_TRUE(Load_Control_File("tof_energy_patterns")) << Error_Text();
    EXPECT_EQ(kinds(), (std::vector<int>{-4, 1, -6}));
    ASSERT_TRUE(Write_Control_Data("saved.pcr")) << Error_Text();
    EXPECT_EQ(written("saved.pcr"), (std::vector<int>{-4, 1, -6}));
    EXPECT_EQ(kinds(), (std::vector<int>{-4, 1, -6}));
    // Kinds chosen after the read: another polynomial for a pattern the file gave
    // negative, and a negative kind for a pattern of no sign yet.
    Pattern_Records[0].Nba = -3;
    Nba_Sign(2) = 0;
    Pattern_Records[1].Nba = -1;
    ASSERT_TRUE(Write_Control_Data("edited.pcr")) << Error_Text();
    EXPECT_EQ(written("edited.pcr"), (std::vector<int>{-3, -1, -6}));
    ASSERT_TRUE(Load_Control_File("edited")) << Error_Text();
    EXPECT_EQ(kinds(), (std::vector<int>{-3, -1, -6}));
}

}  // namespace
}  // namespace pardit::testing
