// Edits of the model (a phase deleted, a pattern deleted, an atom's codes changed): the
// parameter numbers and names the editor builds for the edited model are those the
// engine gives the file the editor writes (read in process, and listed by korvcon after one
// cycle), and the moves of the deletions themselves.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <array>
#include <cstdlib>
#include <map>

#include "control_file/parameter_names.h"
#include "pardit/model/code_words.h"
#include "pardit/model/model_deletions.h"
#include "pardit/model/pcr_files.h"
#include "pardit/model/tests/pcr_test_support.h"
#include "state/atom_records.h"
#include "state/parameter_numbers.h"
#include "state/refinement_arrays.h"
#include "text/fixed_text.h"

namespace pardit::testing {
namespace {

using namespace korvane;

// Parameter number -> name, for every name the engine gives after reading code.pcr.
std::map<int, std::string> engine_names(const std::string& code, int& largest) {
    std::map<int, std::string> names;
    Init_Pcr_Data();
    CODFIL[0] = code;
    CODFIL[1] = code;
    rt::close(Pcr_Unit);
    EXPECT_TRUE(rt::open_read(Pcr_Unit, code + ".pcr").ok());
    Read_Control_File();
    rt::close(Pcr_Unit);
    EXPECT_EQ(odx::FindFMT_Status, 0) << reader_lines();
    // As the editor: no Chi2 comment that the file did not have.
    if (Run_Flags.Current_Global_Chi2 == Run_Flags_Record{}.Current_Global_Chi2) Run_Flags.Current_Global_Chi2 = 0.0f;
    Decode_Refinement_Codes();
    largest = Maximum_Lcode;
    korvane::Build_Parameter_Names(largest);
    for (int n = 1; n <= largest; ++n) {
        const std::string s(odx::ftext::trim_right(NAMPAR[static_cast<std::size_t>(n - 1)]));
        if (!s.empty()) names[n] = s;
    }
    return names;
}

std::string without_weights(const std::string& text) {
    std::string out;
    std::stringstream s(text);
    for (std::string l; std::getline(s, l);)
        if (l.rfind("W_PAT", 0) != 0) out += l + "\n";
    return out;
}

struct Edit_Case {
    const char* folder;  // below the source root
    const char* code;
    const char* data;    // the data file the user names for a one-pattern file
    void (*edit)();
    int min_names;       // names the edited file still has at least
    bool korvcon = true; // the data file is a real pattern: korvcon lists the parameters
};

void delete_first_phase() {
    Delete_Phase(1);
    --Run_Flags.Nph;
}
void delete_first_pattern() {
    Delete_Pattern(1);
    --Run_Flags.NPATT;
}
// The second atom's x code becomes a new parameter and its B code is freed; the first
// atom's B takes the number of the second's.
void change_atom_codes() {
    Atom_Record& a = Atom_Records[1];
    const float b_code = a.Atom_Code_Table[3];
    a.Atom_Code_Table[0] = 10.0f * static_cast<float>(Maximum_Lcode + 1) + 1.0f;
    a.Atom_Code_Table[3] = 0.0f;
    Atom_Records[0].Atom_Code_Table[3] = b_code;
}

TEST(Edits, NumbersAndNamesOfTheEditedModelAreTheEnginesOfTheWrittenFile) {
    const Edit_Case cases[] = {
        {"examples/korvcon", "lamno3", "LaMnO3_50k.gsas", delete_first_phase, 5},
        {"examples/korvcon", "nac", "PG3_22048.gsa", delete_first_phase, 5},
        {"engine/control_file/tests/data", "phase_several", "xray_a.dat", delete_first_phase, 1, false},
        {"engine/control_file/tests/data", "multi_pattern", nullptr, delete_first_pattern, 3, false},
        {"examples/korvcon", "garnet", "garnet.raw", change_atom_codes, 10},
        {"examples/korvcon", "fap", "FAP.XRA", change_atom_codes, 10},
    };
    const fs::path base = test_folder();
    int n = 0;
    for (const Edit_Case& c : cases) {
        SCOPED_TRACE(c.code);
        const fs::path dir = base / std::to_string(n++);
        fs::create_directories(dir);
        copy_folder_files(source_root / c.folder, dir);
        In_Folder in(dir);
        ASSERT_TRUE(Load_Control_File(c.code)) << Error_Text();
        if (c.data) Set_Data_File(c.data);
        c.edit();
        const int largest = Number_And_Name_Parameters();
        ASSERT_GE(largest, 0) << Error_Text();
        std::vector<std::string> editor(static_cast<std::size_t>(largest));
        for (int k = 1; k <= largest; ++k) editor[static_cast<std::size_t>(k - 1)] = Parameter_Name(k);
        ASSERT_TRUE(Save_Control_File()) << Error_Text();
        const std::string written = contents(std::string(c.code) + ".pcr");

        int engine_largest = 0;
        const std::map<int, std::string> engine = engine_names(c.code, engine_largest);
        EXPECT_EQ(engine_largest, largest);
        EXPECT_GE(static_cast<int>(engine.size()), c.min_names);
        for (const auto& [k, name] : engine) {
            ASSERT_LE(k, largest);
            EXPECT_EQ(editor[static_cast<std::size_t>(k - 1)], name) << "parameter " << k;
        }
        // korvcon's own listing of the parameters to be varied, after one cycle on the file.
        if (c.korvcon) {
            std::string one = written;
            const auto ncy = one.find("!NCY");
            ASSERT_NE(ncy, std::string::npos);
            const auto line = one.find('\n', ncy) + 1;
            one.replace(line, 3, "  1");
            put("one_cycle.pcr", one);
            const std::string command = "KORVANE=. '" KORVCON_PATH "' one_cycle '" + std::string(c.data) +
                                        "' < /dev/null > screen.txt 2>&1";
            // The listing of the parameters comes before the first solution; a run whose
            // matrix has holes (LaMnO3 without its nuclear phase) stops there in error.
            const int status = std::system(command.c_str());
            ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) <= 1) << contents("screen.txt");
            std::stringstream out(contents("one_cycle.out"));
            int listed = 0;
            for (std::string l; std::getline(out, l);) {
                const auto at = l.find("Parameter number ");
                const auto sym = l.find("-> Symbolic Name: ");
                if (at == std::string::npos || sym == std::string::npos) continue;
                const int k = std::stoi(l.substr(at + 17, sym - at - 17));
                std::string name = l.substr(sym + 18, 20);
                name = std::string(odx::ftext::trim_right(odx::ftext::adjustl(name)));  // A20: right-aligned
                ASSERT_GE(k, 1);
                ASSERT_LE(k, largest);
                EXPECT_EQ(editor[static_cast<std::size_t>(k - 1)], name) << "korvcon's parameter " << k;
                ++listed;
            }
            EXPECT_GE(listed, c.min_names);
        }
        // The engine writes the edited file back as the editor wrote it (the weights of
        // the patterns left aside: the reader normalises them again after a pattern went).
        Run_Flags.Pcr = 1;
        ASSERT_TRUE(rt::open_write(Pcr_Unit, "again.pcr").ok());
        Write_Control_File_To_Unit(Pcr_Unit);
        rt::close(Pcr_Unit);
        EXPECT_EQ(without_weights(contents("again.pcr")), without_weights(written));
    }
}

// ---- the moves of the deletions

void set_atoms(std::initializer_list<int> counts) {
    Init_Pcr_Data();
    Run_Flags.Nph = static_cast<int>(counts.size());
    int a = 0, p = 0;
    for (int c : counts) {
        Phase_Records[static_cast<std::size_t>(p)].Nat = c;
        Phase_Records[static_cast<std::size_t>(p)].Phase_Name = "phase " + std::to_string(p + 1);
        Phase_Pattern_Parameters[static_cast<std::size_t>(p)][0].Value[0] = static_cast<float>(p + 1);
        for (int k = 0; k < c; ++k, ++a) {
            Atom_Records[static_cast<std::size_t>(a)].Atom = "A" + std::to_string(p + 1) + std::to_string(k + 1);
            Atom_Numbers[static_cast<std::size_t>(a)][0] = 100 * (p + 1) + k;
        }
        ++p;
    }
}

TEST(DeletePhase, LaterPhasesAndTheirAtomsMoveDown) {
    set_atoms({3, 2, 4});
    Delete_Phase(2);
    EXPECT_EQ(Run_Flags.Nph, 3);  // the caller lowers it
    EXPECT_EQ(Phase_Records[1].Phase_Name, "phase 3");
    EXPECT_EQ(Phase_Records[1].Nat, 4);
    EXPECT_EQ(Phase_Pattern_Parameters[1][0].Value[0], 3.0f);
    EXPECT_EQ(Phase_Records[2].Phase_Name, "phase 3");  // the last slot keeps its content
    const char* labels[] = {"A11", "A12", "A13", "A31", "A32", "A33", "A34"};
    for (int j = 0; j < 7; ++j) EXPECT_EQ(Atom_Records[static_cast<std::size_t>(j)].Atom, labels[j]) << j;
    EXPECT_EQ(Atom_Numbers[3][0], 300);
}

TEST(DeletePhase, SizeConditionsAndTimeReversalSignsMoveWhole) {
    set_atoms({1, 1});
    Phase_Records[1].Size_Conditions.at(9).N = {1, 2, 3};
    Phase_Records[1].Size_Conditions.at(9).R = {0.5f, 1.0f, 0.0f, 2.0f, 1.0f};
    Phase_Records[1].Time_Reversal_Symbols.at(24) = -1;
    Phase_Records[1].Time_Reversal_Symbols.at(384) = -1;
    Delete_Phase(1);
    EXPECT_EQ(Phase_Records[0].Size_Conditions.at(9).N, (std::array<int, 3>{1, 2, 3}));
    EXPECT_EQ(Phase_Records[0].Size_Conditions.at(9).R[3], 2.0f);
    EXPECT_EQ(Phase_Records[0].Time_Reversal_Symbols.at(24), -1);
    EXPECT_EQ(Phase_Records[0].Time_Reversal_Symbols.at(384), -1);
}

TEST(DeletePhase, FirstPhaseAndPhasesWithoutAtoms) {
    set_atoms({2, 1});
    Delete_Phase(1);
    EXPECT_EQ(Atom_Records[0].Atom, "A21");
    EXPECT_EQ(Phase_Records[0].Nat, 1);
    set_atoms({2, 0, 1});
    Delete_Phase(2);
    EXPECT_EQ(Atom_Records[2].Atom, "A31");
    EXPECT_EQ(Phase_Records[1].Phase_Name, "phase 3");
}

TEST(DeletePhase, NoPhaseChangesNothing) {
    set_atoms({2});
    Run_Flags.Nph = 0;
    Delete_Phase(1);
    EXPECT_EQ(Phase_Records[0].Phase_Name, "phase 1");
    EXPECT_EQ(Atom_Records[0].Atom, "A11");
}

TEST(DeletePhase, AtomsOfTheLastSlotsDoNotReadBeyondTheTable) {
    set_atoms({1, 2});
    Phase_Records[1].Nat = NATS - 1;  // the phase removed ends at the last atom slot
    Atom_Records[NATS - 1].Atom = "LAST";
    Delete_Phase(1);
    EXPECT_EQ(Atom_Records[NATS - 2].Atom, "LAST");
}

TEST(DeletePattern, LaterPatternsMoveDownWithTheirPhaseColumns) {
    Init_Pcr_Data();
    Run_Flags.NPATT = 3;
    Run_Flags.Nph = 2;
    CODFIL[0] = "control";
    for (int p = 0; p < 3; ++p) {
        CODFIL[static_cast<std::size_t>(p + 1)] = "data" + std::to_string(p + 1);
        Pattern_Records[static_cast<std::size_t>(p)].Nba = 10 + p;
        Pattern_Records[static_cast<std::size_t>(p)].Background_Sign = p == 1 ? -1 : 1;
        for (int j = 0; j < 2; ++j) {
            Phase_Records[static_cast<std::size_t>(j)].Pattern[static_cast<std::size_t>(p)].Irf = 10 * j + p;
            Phase_Pattern_Parameters[static_cast<std::size_t>(j)][static_cast<std::size_t>(p)].Code[5] =
                static_cast<float>(100 * j + p);
        }
    }
    Delete_Pattern(1);
    EXPECT_EQ(Run_Flags.NPATT, 3);  // the caller lowers it
    EXPECT_EQ(CODFIL[0], "control");
    EXPECT_EQ(CODFIL[1], "data2");
    EXPECT_EQ(CODFIL[2], "data3");
    EXPECT_EQ(CODFIL[3], "data3");  // the last column keeps its content
    EXPECT_EQ(Pattern_Records[0].Nba, 11);
    EXPECT_EQ(Nba_Sign(1), -1);  // the sign goes with its pattern
    EXPECT_EQ(Nba_Sign(2), 1);
    EXPECT_EQ(Phase_Records[1].Pattern[0].Irf, 11);
    EXPECT_EQ(Phase_Pattern_Parameters[1][1].Code[5], 102.0f);
    Delete_Pattern(2);  // the last one: nothing moves
    EXPECT_EQ(CODFIL[2], "data3");
}

}  // namespace
}  // namespace pardit::testing
