// Atom section of the control-file writer: a phase without atoms writes no atom headers,
// while the lines the reader takes whatever Nat is (mode block, cell transformation) stay.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>

#include "control_file/tests/control_file_fixture.h"
#include "control_file/write_control_file.h"
#include "runtime/channels.h"
#include "state/atom_records.h"
#include "state/phase_records.h"
#include "state/run_flags.h"

namespace korvane::testing {
namespace {

std::vector<std::string> written_lines() {
    constexpr int unit = 42;
    EXPECT_TRUE(rt::open_write(unit, "written.pcr").ok());
    Write_Control_File_To_Unit(unit);
    rt::close(unit);
    return file_lines("written.pcr");
}

// Lines of the first phase block from its flag line to its first pattern block.
std::vector<std::string> first_phase_atom_section(const std::vector<std::string>& lines) {
    const auto from = std::find_if(lines.begin(), lines.end(), [](const std::string& l) { return l.rfind("!Nat", 0) == 0; });
    const auto to = std::find_if(from, lines.end(), [](const std::string& l) { return l.rfind("!------->", 0) == 0; });
    return {from, to};
}

bool starts_any(const std::vector<std::string>& lines, const std::string& head) {
    return std::any_of(lines.begin(), lines.end(), [&](const std::string& l) { return l.rfind(head, 0) == 0; });
}

TEST(WriteAtomLines, PhaseWithoutAtomsWritesNoAtomHeaders) {
    struct Case {
        const char* fixture;
        bool modes;  // a mode block, which the reader takes also without atoms
    };
    for (const Case c : {Case{"cw_xray.pcr", false}, Case{"phase_symmetry_modes.pcr", true}, Case{"phase_multipolar.pcr", false},
                         Case{"phase_rigid_body.pcr", false}}) {
        SCOPED_TRACE(c.fixture);
        ASSERT_EQ(read_pcr_fixture(c.fixture), 0) << messages();
        // With atoms the section has its headers.
        ASSERT_TRUE(starts_any(first_phase_atom_section(written_lines()), "!Atom"));
        Phase_Records[0].Nat = 0;
        const std::vector<std::string> section = first_phase_atom_section(written_lines());
        ASSERT_FALSE(section.empty());
        EXPECT_FALSE(starts_any(section, "!Atom"));
        EXPECT_FALSE(starts_any(section, "!    beta11"));
        EXPECT_FALSE(starts_any(section, "!     dist"));
        EXPECT_FALSE(starts_any(section, "!    r/xc/rho"));
        EXPECT_FALSE(starts_any(section, "!       Rx"));
        EXPECT_FALSE(starts_any(section, "!      beta11"));
        EXPECT_EQ(starts_any(section, "V_MODES "), c.modes);
    }
}

TEST(WriteAtomLines, NuclearPhaseWithoutAtomsIsReadBackWithItsProfileBlock) {
    ASSERT_EQ(read_pcr_fixture("cw_xray.pcr"), 0) << messages();
    Phase_Records[0].Nat = 0;
    const float scale = Phase_Pattern_Parameters[0][0].Value[0];
    written_lines();
    std::ofstream("cw_xray.dat") << "";  // only its presence is tested
    ASSERT_EQ(read_pcr_file("written.pcr", "cw_xray"), 0) << messages();
    EXPECT_EQ(Phase_Records[0].Nat, 0);
    EXPECT_FLOAT_EQ(Phase_Pattern_Parameters[0][0].Value[0], scale);
}

// Every atom type's extra lines (betas, form-factor pairs, moments) come back from the
// rewritten file as they were read: signed types that the reader gives no betas get none
// written, and a modulated phase writes each atom the lines its type is read with.
TEST(WriteAtomLines, AtomsOfEveryTypeAreReadBackFromTheRewrittenFile) {
    ASSERT_EQ(read_pcr_fixture("atom_kinds.pcr"), 0) << messages();
    const int nat = Phase_Records[0].Nat + Phase_Records[1].Nat;
    ASSERT_EQ(nat, 8);
    std::vector<Atom_Record> first(Atom_Records.begin(), Atom_Records.begin() + nat);
    written_lines();
    ASSERT_EQ(read_pcr_file("written.pcr", "atom_kinds"), 0) << messages();
    ASSERT_EQ(Phase_Records[0].Nat + Phase_Records[1].Nat, nat);
    for (int k = 0; k < nat; ++k) {
        const Atom_Record& a = first[static_cast<std::size_t>(k)];
        const Atom_Record& b = Atom_Records[static_cast<std::size_t>(k)];
        SCOPED_TRACE(a.Atom);
        EXPECT_EQ(b.Atom, a.Atom);
        EXPECT_EQ(b.N_t, a.N_t);
        EXPECT_EQ(b.Nki, a.Nki);
        for (std::size_t s = 0; s < 32; ++s) {
            EXPECT_FLOAT_EQ(b.Atom_Parameter_Table[s], a.Atom_Parameter_Table[s]) << "slot " << s + 1;
            EXPECT_FLOAT_EQ(b.Atom_Code_Table[s], a.Atom_Code_Table[s]) << "slot " << s + 1;
        }
    }
    // The betas the file gave are there; a signed type had none to give.
    EXPECT_FLOAT_EQ(Atom_Records[0].Atom_Parameter_Table[12], 0.01f);
    EXPECT_FLOAT_EQ(Atom_Records[2].Atom_Parameter_Table[17], 0.006f);
    EXPECT_FLOAT_EQ(Atom_Records[4].Atom_Parameter_Table[12], 0.01f);
    EXPECT_FLOAT_EQ(Atom_Records[7].Atom_Parameter_Table[31], 0.55f);
    EXPECT_FLOAT_EQ(Atom_Records[7].Atom_Parameter_Table[17], 0.006f);
    // What follows the atoms is still in its place.
    ASSERT_EQ(Phase_Records[1].Propagation_Vectors.size(), 1u);
    EXPECT_FLOAT_EQ(Phase_Records[1].Propagation_Vectors[0].Code[2], 81.0f);
}

// The amplitudes of a symmetry-mode phase are counted by their own number: a count of
// further parameters changed apart from them neither drops amplitudes nor adds nameless ones.
TEST(WriteAtomLines, ModeAmplitudesFollowTheirOwnCountNotTheFurtherParameters) {
    for (const int furth : {0, 3}) {
        SCOPED_TRACE(furth);
        ASSERT_EQ(read_pcr_fixture("phase_symmetry_modes.pcr"), 0) << messages();
        ASSERT_EQ(Phase_Records[0].N_Amplitudes, 2);
        Phase_Records[0].Furth = furth;
        const std::vector<std::string> section = first_phase_atom_section(written_lines());
        const auto modes = std::find_if(section.begin(), section.end(), [](const std::string& l) { return l.rfind("A_MODES ", 0) == 0; });
        ASSERT_NE(modes, section.end());
        EXPECT_EQ(*modes, "A_MODES    2     2");
        const auto names = std::count_if(section.begin(), section.end(), [](const std::string& l) { return l.rfind("      A_GM4-_", 0) == 0; });
        EXPECT_EQ(names, 2);
        EXPECT_EQ(std::count_if(modes, section.end(), [](const std::string& l) { return l.rfind("      ", 0) == 0; }), 2);
    }
}

}  // namespace
}  // namespace korvane::testing
