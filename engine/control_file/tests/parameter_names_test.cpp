// Symbolic names of refined parameters: the name of each kind of slot, the builder's
// choice among tied codes, and names parsed back to the slot they were made from.
#include "control_file/parameter_names.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

#include "control_file/refinement_codes.h"
#include "control_file_fixture.h"
#include "one_phase_model.h"
#include "state/atom_records.h"
#include "state/parameter_numbers.h"
#include "state/pattern_records.h"
#include "state/phase_records.h"
#include "state/refinement_arrays.h"
#include "state/run_flags.h"

namespace korvane {
namespace {

// Fixture that puts the global records back to one pattern and one phase before each test and
// gives NAMPAR 500 blank entries. The static helpers wrap the naming calls, which write into an
// output string, so that a test can compare a returned value directly. Phase, pattern, atom and
// slot numbers count from 1, while the record arrays they refer to count from 0.
class ParameterNames : public ::testing::Test {
protected:
    void SetUp() override {
        testing::reset_one_phase_model();
        Codes_Decoded = false;
        // NAMPAR is prepared by hand: the allocated flag, the extent n1 and the size of data have
        // to agree. Entry n - 1 holds the name of parameter number n.
        NAMPAR.release();
        NAMPAR.allocated = true;
        NAMPAR.n1 = 500;
        NAMPAR.data.assign(500, std::string());
    }
    // The atom number is a position in Atom_Records over all phases, not within the phase: atom 1
    // is Atom_Records[0]. The phase supplies the suffix and, through its Jbt and Hel, the meaning
    // of some slots.
    static std::string atom_name(int atom, int slot, int phase) {
        std::string s;
        Atom_Parameter_Name(atom, slot, phase, s);
        return s;
    }
    static std::string profile_name(int phase, int slot, int pattern = 1) {
        std::string s;
        Profile_Parameter_Name(phase, slot, pattern, s);
        return s;
    }
    static std::string global_name(int slot, int pattern = 1) {
        std::string s;
        Global_Parameter_Name(slot, pattern, s);
        return s;
    }
};

TEST_F(ParameterNames, AtomVectorAndDomainNames) {
    Atom_Records[0].Atom = "Fe1";
    Atom_Records[1].Atom = "O2";
    Atom_Records[2].Atom = "C1";
    EXPECT_EQ(atom_name(1, 1, 1), "X_Fe1_ph1");
    EXPECT_EQ(atom_name(1, 4, 12), "Biso_Fe1_ph12");
    // Form-factor slots are numbered from 19, so the index is slot - 18: slot 19 gives FF1 and
    // slot 64 gives FF46.
    EXPECT_EQ(atom_name(2, 19, 1), "FF1_O2_ph1");
    EXPECT_EQ(atom_name(2, 64, 1), "FF46_O2_ph1");
    // The same slot 13 changes its name with the Jbt of the phase passed in, here the second
    // record.
    Phase_Records[1].Jbt = 4;
    EXPECT_EQ(atom_name(3, 13, 2), "Y_RGB_C1_ph2");
    Phase_Records[1].Jbt = 0;
    EXPECT_EQ(atom_name(3, 13, 2), "bet11_C1_ph2");
    Phase_Records[0].Jbt = -6;
    // With Jbt -6 the name of slot 6 also depends on a value in the atom's own table: 1.5 gives
    // Rmom, 1.0 gives Rx.
    Atom_Records[0].Atom_Parameter_Table[3] = 1.5f;
    EXPECT_EQ(atom_name(1, 6, 1), "Rmom_Fe1_ph1");
    Atom_Records[0].Atom_Parameter_Table[3] = 1.0f;
    EXPECT_EQ(atom_name(1, 6, 1), "Rx_Fe1_ph1");
    Phase_Records[0].Jbt = 1;
    Phase_Records[0].Hel = 2;
    EXPECT_EQ(atom_name(1, 8, 1), "HChi_Fe1_ph1");
    EXPECT_EQ(atom_name(1, 11, 1), "Iz_Fe1_ph1");
    EXPECT_EQ(atom_name(1, 0, 1), "");

    std::string s;
    // The arguments are phase, vector and slot. An unknown slot still gives a name, and the number
    // shown in it is the vector's: slot 4 of vector 2 becomes PVK_unknown2.
    Kvector_Parameter_Name(3, 12, 3, s);
    EXPECT_EQ(s, "Kz_12_ph3");
    Kvector_Parameter_Name(1, 2, 4, s);
    EXPECT_EQ(s, "PVK_unknown2_ph1");
    Domain_Parameter_Name(1, 2, 2, s);
    EXPECT_EQ(s, "Pop_Chir_MagD_2_ph1");
    Domain_Parameter_Name(2, 3, 5, s);
    EXPECT_EQ(s, "PMagD_unknown5_ph2");
    // Pop_Chir_MagD_10_ph10 is one character over the limit of 20, so the result keeps 20
    // characters and ends in the marker " ..?".
    Domain_Parameter_Name(10, 2, 10, s);  // 21 characters composed
    EXPECT_EQ(s.size(), 20u);
    EXPECT_EQ(s.substr(16), " ..?");
}

TEST_F(ParameterNames, PhaseAndPatternNames) {
    struct Case {
        int irf, uni, npr, domains, mods, slot;
        const char* name;
    };
    // Pairs of rows with the same slot show what selects the name. Slot 23 with Irf 4 is Dom_x9
    // when the phase has a domain and Scale10 when it has none; slot 17 is blank for Npr 7 and
    // EtaPV for Npr 12; slot 64 is D2_Shf1 for ModS -102 and Shf1 for -3.
    const Case cases[] = {
        {0, 0, 7, 0, 0, 1, "Scale_ph1_pat1"},       {0, 0, 7, 0, 0, 6, "Cell_A_ph1_pat1"},
        {4, 0, 7, 1, 0, 23, "Dom_x9_ph1_pat1"},     {4, 0, 7, 1, 0, 24, "Dom_x10_ph1_pat1"},
        {4, 0, 7, 0, 0, 23, "Scale10_ph1_pat1"},    {4, 1, 7, 0, 0, 35, "Beta0_ph1_pat1"},
        {4, 0, 7, 0, 0, 35, "x-Lamb1_2_ph1_pat1"},  {0, 0, 7, 0, 0, 17, ""},
        {0, 0, 12, 0, 0, 17, "EtaPV_ph1_pat1"},     {0, 2, 7, 0, 0, 3, ""},
        {0, 2, 7, 0, 0, 14, "Asym1_ph1_pat1"},      {0, 0, 7, 0, -102, 64, "D2_Shf1_ph1_pat1"},
        {0, 0, 7, 0, -102, 70, "D4_Shf1_ph1_pat1"}, {0, 0, 7, 0, -3, 64, "Shf1_ph1_pat1"},
        {0, 0, 7, 0, 0, 85, "PO_MDol_1_ph1_pat1"},  {0, 0, 7, 0, 0, 86, "PO_Frac_1_ph1_pat1"},
        {0, 1, 7, 0, 0, 3, "Sig-2_ph1_pat1"},       {0, 0, 11, 0, 0, 15, "X-left_ph1_pat1"},
        {0, 0, 7, 0, 0, 0, "PAR_unknown_ph1_pat1"}, {0, 0, 7, 0, 0, 95, "phZero_ph1_pat1"},
    };
    for (const Case& c : cases) {
        // Each row starts from a fresh model, otherwise settings of the row before could decide
        // the name.
        SetUp();
        Phase_Records[0].Pattern[0].Irf = c.irf;
        Phase_Records[0].Pattern[0].Npr = c.npr;
        Phase_Records[0].N_Domains = c.domains;
        Phase_Records[0].ModS = c.mods;
        Pattern_Records[0].Uni = c.uni;
        EXPECT_EQ(profile_name(1, c.slot), c.name) << c.slot;
    }
    EXPECT_EQ(profile_name(12, 6, 3), "Cell_A_ph12_pat3");
    // Phase 10 is needed for the cut: PAR_unknown_ph1_pat1 has exactly 20 characters and stays
    // whole, as the table above shows, while ph10 makes it 21.
    const std::string cut = profile_name(10, 0);
    EXPECT_EQ(cut.size(), 20u);
    EXPECT_EQ(cut.substr(16), " ..?");
}

// Each special reflection takes five slots, the first starting at 98 when no labels are in use: 98
// to 102 belong to ref1 and 103 opens ref2.
TEST_F(ParameterNames, LabelledAndSpecialReflectionSlots) {
    Phase_Records[0].Pattern[0].Nsp_Ref = 1;
    EXPECT_EQ(profile_name(1, 98), "DHG2_ref1_ph1_pat1");
    EXPECT_EQ(profile_name(1, 102), "DYG2_ref1_ph1_pat1");
    EXPECT_EQ(profile_name(1, 103), "DHG2_ref2_ph1_pat1");
    Phase_Records[0].Furth = 2;
    // Labelled slots come first and push the special reflections up: with the last label at 99,
    // ref1 starts at 100 instead of 98. Label index 98 belongs to slot 99.
    Phase_Records[0].Last_Labelled_Slot = 99;
    Phase_Records[0].Parameter_Labels.assign(N_Phase_Slots, "");
    Phase_Records[0].Parameter_Labels[97] = "A_GM4-_1";
    Phase_Records[0].Parameter_Labels[98] = "A_GM4-_2";
    EXPECT_EQ(profile_name(1, 99), "A_GM4-_2_ph1_pat1");
    EXPECT_EQ(profile_name(1, 100), "DHG2_ref1_ph1_pat1");
    // With neither labels nor special reflections, slot 98 has no meaning and its name is blank.
    Phase_Records[0].Pattern[0].Nsp_Ref = 0;
    Phase_Records[0].Furth = 0;
    Phase_Records[0].Last_Labelled_Slot = 97;
    EXPECT_EQ(profile_name(1, 98), "");
}

TEST_F(ParameterNames, GlobalNamesAndIndexedFormats) {
    EXPECT_EQ(global_name(2), "SyCos_pat1");
    // The background index is slot - 14, so slot 300 gives Bck_286.
    EXPECT_EQ(global_name(14), "Bck_0_pat1");
    EXPECT_EQ(global_name(24), "Bck_10_pat1");
    EXPECT_EQ(global_name(300), "Bck_286_pat1");
    EXPECT_EQ(global_name(1, 10), "Zero_pat10");
    EXPECT_EQ(global_name(0), "GLB_unknown_pat1");
    Pattern_Records[0].Uni = 2;
    EXPECT_EQ(global_name(2), "Dtt1_pat1");
    EXPECT_EQ(global_name(9), "TOF_2Theta_pat1");
    // Uni 10 gives the same slots other meanings: absorption counts from slot 12 (39 - 12 = 27)
    // and flux from slot 40 (140 - 40 = 100). Slot 0 is now blank instead of GLB_unknown.
    Pattern_Records[0].Uni = 10;
    EXPECT_EQ(global_name(11), "Laue_DEff_11_pat1");
    EXPECT_EQ(global_name(12), "Laue_Abs_0_pat1");
    EXPECT_EQ(global_name(39), "Laue_Abs_27_pat1");
    EXPECT_EQ(global_name(140), "Laue_flux_100_pat1");
    EXPECT_EQ(global_name(0), "");

    std::string f = "unchanged";
    Indexed_Name(7, 12, f);
    EXPECT_EQ(f, "(a,i1,a,i2)");
    Indexed_Name(12, 3, f);
    EXPECT_EQ(f, "(a,i2,a,i1)");
    Indexed_Name(150, 80, f);
    EXPECT_EQ(f, "(a,i3,a,i2)");
    // Zero still needs one digit, and -1 gets the same width, so the sign is not counted.
    Indexed_Name(0, 5, f);
    EXPECT_EQ(f, "(a,i1,a,i1)");
    Indexed_Name(-1, 5, f);
    EXPECT_EQ(f, "(a,i1,a,i1)");
}

// A code carries its parameter number in the tens and above, with the sign ignored: 51.0 belongs
// to number 5 and -21.5 to number 2. When several codes share a number, the first atom's name wins
// here over the second atom and the scale.
TEST_F(ParameterNames, BuilderNamesEachNumberFromItsFirstCode) {
    Phase_Records[0].Nat = 2;
    Atom_Records[0].Atom = "Fe1";
    Atom_Records[1].Atom = "Al1";
    Atom_Records[0].Atom_Code_Table[0] = 51.0f;
    Atom_Records[1].Atom_Code_Table[0] = 51.0f;
    Phase_Pattern_Parameters[0][0].Code[0] = 51.0f;  // the scale shares 5: passed over
    Phase_Pattern_Parameters[0][0].Code[1] = -21.5f;
    // 6001 means number 600, beyond the count of 10 and also beyond the 500 entries of NAMPAR, so
    // it must be skipped.
    Pattern_Records[0].Global_Codes[0] = 6001.0f;    // above the count
    Build_Parameter_Names(10);
    EXPECT_EQ(NAMPAR[4], "X_Fe1_ph1");
    EXPECT_EQ(NAMPAR[1], "Bover_ph1_pat1");
    EXPECT_EQ(NAMPAR[0], "");
}

TEST_F(ParameterNames, ParserExamples) {
    Run_Flags.Nph = 2;
    Run_Flags.NPATT = 3;
    Phase_Records[0].Nat = 6;
    Phase_Records[1].Nat = 1;
    // Phase 1 owns the first six records, so the first atom of phase 2 is number 7, the atom
    // expected for FF12_Fe1_ph2.
    Atom_Records[6].Atom = "Fe1";
    Parameter_Reference r;
    // Starts at a value no case expects, so a 0 has to come from the parser.
    int status = -1;
    struct Case {
        const char* name;
        Parameter_Reference ref;
        int status;
    };
    Phase_Records[0].Nat = 6;
    Atom_Records[0].Atom = "O1";
    const Case cases[] = {
        {"Scale_ph2_pat1", {3, 1, 0, 0, 2, 1}, 0},
        {"Zero_pat3", {1, 1, 0, 0, 0, 3}, 0},
        {"Bck_4_pat1", {1, 18, 0, 0, 0, 1}, 0},
        {"Kz_2_ph1", {4, 3, 0, 2, 1, 0}, 0},
        {"FF12_Fe1_ph2", {2, 30, 7, 0, 2, 0}, 0},
        {"Occ_Xx9_ph1", {0, 0, 0, 0, 0, 0}, 1},
        {"Scale_ph9_pat1", {0, 0, 0, 0, 0, 0}, 1},
    };
    for (const Case& c : cases) {
        // The same r serves all rows, so a field the parser failed to clear would show up in the
        // next row.
        Parse_Parameter_Name(c.name, r, status);
        EXPECT_EQ(status, c.status) << c.name;
        EXPECT_EQ(r.kind, c.ref.kind) << c.name;
        EXPECT_EQ(r.slot, c.ref.slot) << c.name;
        EXPECT_EQ(r.atom, c.ref.atom) << c.name;
        EXPECT_EQ(r.vector, c.ref.vector) << c.name;
        EXPECT_EQ(r.phase, c.ref.phase) << c.name;
        EXPECT_EQ(r.pattern, c.ref.pattern) << c.name;
    }
    // A number field that does not read leaves its target 0 and its failure in status; the
    // fields read so far are kept.
    const Case failed_reads[] = {
        {"FFx_Fe1_ph2", {2, 0, 7, 0, 2, 0}, 0},
        {"FF_Fe1_ph2", {2, 0, 7, 0, 2, 0}, 0},
        {"Bck_x_pat1", {1, 0, 0, 0, 0, 1}, 0},
    };
    for (const Case& c : failed_reads) {
        Parse_Parameter_Name(c.name, r, status);
        EXPECT_NE(status, 0) << c.name;
        EXPECT_EQ(r.kind, c.ref.kind) << c.name;
        EXPECT_EQ(r.slot, c.ref.slot) << c.name;
        EXPECT_EQ(r.atom, c.ref.atom) << c.name;
        EXPECT_EQ(r.phase, c.ref.phase) << c.name;
        EXPECT_EQ(r.pattern, c.ref.pattern) << c.name;
    }
    Phase_Records[0].Pattern[0].Nsp_Ref = 1;
    Parse_Parameter_Name("DHLo_ref2_ph1_pat1", r, status);
    EXPECT_EQ(status, 0);
    // Ref2 starts at 98 + 5 = 103 and DHLo is its second slot, hence 104.
    EXPECT_EQ(r.slot, 104);
}

// Every code of each hand-written control file: its name, parsed back, points at a slot
// that carries the same parameter number (magnetic-domain populations aside: a parsed
// reference has no kind for them).
TEST_F(ParameterNames, NamesOfEveryControlFileParseBackToTheirParameter) {
    int checked = 0;
    for (const auto& entry : std::filesystem::directory_iterator(TEST_DATA_DIR)) {
        if (entry.path().extension() != ".pcr") continue;
        const std::string file = entry.path().filename().string();
        SCOPED_TRACE(file);
        if (testing::read_pcr_fixture(file) != 0) continue;  // files of the error tests
        Codes_Decoded = false;
        int count = 0;
        Largest_Code_Number(count);
        // At least one entry is kept even when a file refines nothing and the count is 0.
        NAMPAR.data.assign(static_cast<std::size_t>(std::max(count, 1)), std::string());
        Build_Parameter_Names(count);
        for (int n = 1; n <= count; ++n) {
            const std::string& name = NAMPAR[static_cast<std::size_t>(n - 1)];
            // Numbers without a name are passed over, and so are cut names, whose lost tail held
            // the phase or pattern needed to parse them.
            if (name.empty() || name.find("..?") != std::string::npos) continue;
            if (name.rfind("Pop_", 0) == 0) continue;  // domain populations have no kind in a reference
            Parameter_Reference r;
            int status = 0;
            Parse_Parameter_Name(name, r, status);
            // Stops here on failure, because a reference left at 0 would index the tables below at
            // -1.
            ASSERT_EQ(status, 0) << name;
            float code = 0.0f;
            // The kind tells which table holds the code: 1 global, 2 atom, 3 phase and pattern, 4
            // propagation vector.
            switch (r.kind) {
                case 1: code = Pattern_Records[r.pattern - 1].Global_Codes[r.slot - 1]; break;
                case 2: code = Atom_Records[r.atom - 1].Atom_Code_Table[r.slot - 1]; break;
                case 3: code = Phase_Pattern_Parameters[r.phase - 1][r.pattern - 1].Code[r.slot - 1]; break;
                case 4: code = Phase_Records[r.phase - 1].Propagation_Vectors[r.vector - 1].Code[r.slot - 1]; break;
                default: FAIL() << name;
            }
            // Compares parameter numbers, not slots, since tied codes let one name stand for
            // several slots.
            EXPECT_EQ(static_cast<int>(std::fabs(code) / 10.0f), n) << name;
            ++checked;
        }
    }
    // Keeps the test from passing when files are missing or nearly all names were skipped.
    EXPECT_GT(checked, 50);
}

}  // namespace
}  // namespace korvane
