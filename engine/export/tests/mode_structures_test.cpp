// Structures of a phase described by symmetry modes: the final positions with their
// standard deviations in the keyword file and the listings, the atom table updated,
// and the single-mode and single-representation viewer files.
#include "export/mode_structures.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "cell/cell_type.h"
#include "runtime/channels.h"
#include "runtime/system.h"
#include "spacegroups/set_spacegroup.h"
#include "state/atom_records.h"
#include "state/parameter_numbers.h"
#include "state/pattern_records.h"
#include "state/phase_records.h"
#include "state/refinement_arrays.h"
#include "state/run_log.h"

namespace korvane {
namespace {

namespace fs = std::filesystem;

// Thrown by the stop handler that UncreatableViewerFileStopsTheRun installs, so that a fatal stop
// comes back to the test as an exception it can expect.
struct Stopped {};

// A file that cannot be opened gives an empty vector, so a missing output shows up as a failed
// size or content check in the caller.
std::vector<std::string> lines_of(const std::string& name) {
    std::ifstream in(name);
    std::vector<std::string> v;
    for (std::string l; std::getline(in, l);) v.push_back(l);
    return v;
}

Mode_Vector vector(int nm, const char* atom, const char* irrep, float coeff, odx::Vec3 v) {
    Mode_Vector m;
    m.Nm = nm;
    m.Atm = atom;
    m.Irrep = irrep;
    m.Coeff = coeff;
    m.Components = v;
    return m;
}

// Sets up a phase in a 5 A cubic cell with two atoms and two modes, both of which move Mn1 and
// leave O2 where it is. Each test changes the global records it cares about, calls run(), and then
// reads the written files back as lines. The records are shared by the whole program, so SetUp
// fills them again before each test.
class Mode_Structures : public ::testing::Test {
protected:
    void SetUp() override {
        CODFIL[0] = "lmo";
        Phase_Records[0] = Phase_Record{};
        Phase_Record& r = Phase_Records[0];
        r.Phase_Name = "distorted";
        r.Jbt = 6;
        r.Jdi = 0;
        r.Space_Group_Symbol = "P 1";
        odx::Set_SpaceGroup("P 1", r.Space_Group);
        odx::Define_Cell({5.0f, 5.0f, 5.0f}, {90.0f, 90.0f, 90.0f}, r.Cell);
        r.Max_dst = 3.0f;
        r.Max_dst_Angles = 2.5f;
        r.Tolerance = 20.0f;
        r.Nat = 2;
        r.N_vector_modes = 2;
        r.N_Amplitudes = 2;
        r.Amplitude_Flags.fill(0);
        r.Parameter_Labels.assign(N_Phase_Slots, "");
        r.Parameter_Labels[Last_Fixed_Slot] = "A1";
        r.Parameter_Labels[Last_Fixed_Slot + 1] = "A2";
        // These values equal the refined ones in VALX below, so a test that needs to tell the two
        // sources apart has to change one of them.
        auto& slots = Phase_Pattern_Parameters[0][0];
        slots.Value[Last_Fixed_Slot] = 0.1f;
        slots.Value[Last_Fixed_Slot + 1] = 0.3f;
        // A parameter number of 0 marks a value that is not refined. Only the two amplitudes get
        // numbers here, and these are their positions in VALX and SVALX.
        for (auto& p : Phase_Pattern_Numbers[0]) p.fill(0);
        Phase_Pattern_Numbers[0][0][Last_Fixed_Slot] = 1;
        Phase_Pattern_Numbers[0][0][Last_Fixed_Slot + 1] = 2;
        // Entry 0 is a filler, because parameter numbers start at 1: amplitude A1 is 0.1 with
        // deviation 0.01, and A2 is 0.3 with deviation 0.02.
        VALX.data = {0.0f, 0.1f, 0.3f};
        SVALX.data = {0.0f, 0.01f, 0.02f};
        // With no atom parameter refined, the deviations printed for the coordinates can come from
        // the amplitudes alone.
        for (auto& n : Atom_Numbers) n.fill(0);
        Polarisation_Vectors.assign(1, {vector(1, "Mn1", "GM1+", 0.5f, {1.0f, 0.0f, 0.0f}),
                                        vector(2, "Mn1", "GM4-", 1.0f, {0.0f, 0.2f, 0.0f})});
        for (int i = 0; i < 2; ++i) {
            Atom_Record& a = Atom_Records[static_cast<std::size_t>(i)];
            a = Atom_Record{};
            a.Atom = i == 0 ? "Mn1" : "O2";
            a.Typ = i == 0 ? "MN" : "O";
            // The table holds x, y, z, Biso and occupancy in entries 0 to 4, and these are the
            // reference positions to which the mode shifts are added.
            a.Atom_Parameter_Table[0] = i == 0 ? 0.1f : 0.5f;
            a.Atom_Parameter_Table[3] = 0.5f;
            a.Atom_Parameter_Table[4] = 1.0f;
        }
        // The viewer file takes both its atom colour and its bond line from this text: BLUE
        // becomes 0.00 0.00 1.00 1.00, and the BOND part is copied with its limits.
        Atom_Records[0].Atom_Comment = "# COLOR BLUE BOND Mn1 O2 0.0 2.2";
        // Units 7 and 8 are the two listings. They must be open before run(), and each test starts
        // them anew so that no lines of an earlier test are counted.
        ASSERT_TRUE(rt::open_write(7, "lmo.out").ok());
        ASSERT_TRUE(rt::open_write(8, "lmo.sum").ok());
    }
    void TearDown() override {
        rt::close(7);
        rt::close(8);
    }
    // The listings stay open until TearDown, so they are flushed here; otherwise the tests could
    // read them before the last lines reach the disk.
    void run() {
        Write_Mode_Structures(1, 2);
        rt::flush(7);
        rt::flush(8);
    }
};

TEST_F(Mode_Structures, FinalStructureWithStandardDeviationsReplacesTheReference) {
    run();
    const std::vector<std::string> want{
        "!",
        "Title  CFL-file generated from Korvane for phase: distorted",
        "CELL  5.00000  5.00000  5.00000  90.0000  90.0000  90.0000",
        "!",
        "SpGR  P 1",
        "!",
        "!  Atom-strings in the order: Label, Species, x, y, z, Biso, Occ [,2*Spin, charge]",
        // x moves by 0.5 x 0.1, y by 0.2 x 0.3; su 0.5 x 0.01 and 0.2 x 0.02.
        "Atom Mn1    MN     0.150(5)      0.060(4)      0.00000       0.50000       1.00000",
        "Atom O2     O      0.50000       0.00000       0.00000       0.50000       1.00000",
        "!",
        "!   Valsum instructions ",
        "DISTANCE ",
        "RESTRAINTS ",
        "DMAX   3.0000  2.5000",
        "TOL   20.0000",
    };
    EXPECT_EQ(lines_of("lmo_1.cfl"), want);
    // The run also changes the atom table in memory: 0.1 + 0.05 = 0.15 and 0 + 0.06 = 0.06. A
    // second run without a new SetUp would therefore start from the moved positions.
    EXPECT_FLOAT_EQ(Atom_Records[0].Atom_Parameter_Table[0], 0.15f);
    EXPECT_FLOAT_EQ(Atom_Records[0].Atom_Parameter_Table[1], 0.06f);
    EXPECT_FLOAT_EQ(Atom_Records[1].Atom_Parameter_Table[0], 0.5f);
    // The .out line carries the shift and its length: sqrt(0.05^2 + 0.06^2) x 5 A.
    bool found = false;
    // rfind with position 0 matches only at the start of the line, so it works as a prefix test.
    for (const auto& l : lines_of("lmo.out"))
        if (l.rfind("     Atom Mn1    MN     0.150(5)", 0) == 0) {
            found = true;
            EXPECT_EQ(l.substr(92), "   0.05000   0.06000   0.00000     0.39051");  // from column 88
        }
    EXPECT_TRUE(found);
}

TEST_F(Mode_Structures, BondValenceSpeciesAndNoRestraintsForJdi4) {
    Phase_Record& r = Phase_Records[0];
    r.Jdi = 4;
    r.BVS_Switch = "BVS";
    // With two cations declared, species numbers 1 and 2 point to cations and 3 is anion 3 - 2 =
    // 1. LA+3 belongs to no atom; it is there to make this offset differ from 1.
    r.N_cations = 2;
    r.Cation_Names[0] = "MN+3";
    r.Cation_Names[1] = "LA+3";
    r.Anion_Names[0] = "O-2";
    Atom_Records[0].Spc = 1;
    Atom_Records[1].Spc = 3;  // beyond the cations: the first anion
    run();
    const auto got = lines_of("lmo_1.cfl");
    // Two lines fewer than the 15 of the default file, since DISTANCE and RESTRAINTS are left out
    // and DMAX follows the Valsum line directly.
    ASSERT_EQ(got.size(), 13u);
    EXPECT_EQ(got[7].substr(0, 17), "Atom Mn1    MN+3 ");
    EXPECT_EQ(got[8].substr(0, 17), "Atom O2     O-2  ");
    EXPECT_EQ(got[10], "!   Valsum instructions ");
    EXPECT_EQ(got[11], "DMAX   3.0000  2.5000");
}

TEST_F(Mode_Structures, SingleModeFilesByTheirCodes) {
    Phase_Records[0].Amplitude_Flags[0] = 1;   // reference positions and arrows
    Phase_Records[0].Amplitude_Flags[1] = -1;  // table only
    // Files left by an earlier run would spoil the check below that mode 2 writes none, and could
    // hide a failure to write mode 1.
    for (const char* f : {"lmo_1_mode_1.kvs", "lmo_1_mode_2.kvs"}) fs::remove(f);
    run();
    EXPECT_FALSE(fs::exists("lmo_1_mode_2.kvs"));
    const auto got = lines_of("lmo_1_mode_1.kvs");
    ASSERT_GE(got.size(), 16u);
    EXPECT_EQ(got[0], "!Title: Structure corresponding to the single mode #  1 with amplitude A1 :   0.10000");
    EXPECT_EQ(got[1].substr(0, 12), "SPACEG P 1  ");
    // The box is widened along y too, although mode 1 moves the atom only along x; z, which
    // neither mode touches, keeps -0.25 to 1.25.
    EXPECT_EQ(got[3], "box -0.29 1.29  -0.31 1.31 -0.25 1.25");
    // Code 1 draws the atom at its reference x of 0.1, not at the moved 0.15, because the arrow
    // shows the shift.
    EXPECT_EQ(got[4], "Atom Mn1    MN   0.10000     0.00000     0.00000   COLOR  0.00 0.00 1.00 1.00");
    EXPECT_EQ(got[6].substr(0, 19), "BOND Mn1 O2 0.0 2.2");
    EXPECT_EQ(got[7], "arrow_disp");
    // Arrow 10 x 0.05 x 5 = 2.5, scaled to 1.2.
    EXPECT_EQ(got[13], "MATOM Mn1    MN     0.10000   0.00000   0.00000   Scale   0.4800");
    // The SKP line keeps the full arrow length of 2.5; the shortening is left to the Scale value
    // above, 1.2 / 2.5 = 0.48.
    EXPECT_EQ(got[14], "SKP    1   1        2.50000   0.00000   0.00000  0.00000  0.00000  0.00000    0.00000");
    EXPECT_EQ(got.back(), "}");
    // Both modes have their .out tables.
    int tables = 0;
    // The comparison adds 1 for each line that holds the heading. Mode 2 has code -1 and no viewer
    // file, yet its table must be counted.
    for (const auto& l : lines_of("lmo.out")) tables += l.find("Structure corresponding to the single mode #") != std::string::npos;
    EXPECT_EQ(tables, 2);
}

// A viewer file that cannot be created ends the run, naming the file, in both forms.
TEST_F(Mode_Structures, UncreatableViewerFileStopsTheRun) {
    struct Case {
        int code;
        const char* file;
    };
    // Code 0 leads to a file for each single mode and code 2 to a file for each representation, so
    // the two cases reach both places where a viewer file is opened.
    for (const Case& c : {Case{0, "lmo_1_mode_1.kvs"}, Case{2, "lmo_1_Irrep_GM1+.kvs"}}) {
        SCOPED_TRACE(c.file);
        SetUp();   // a stop closes the listings
        Phase_Records[0].Amplitude_Flags[0] = c.code;
        ASSERT_TRUE(rt::open_write(34, "lmo.log").ok());
        // Messages are sent to a log file of their own so that the error line can be read back.
        Output_Unit = 34;
        rt::set_stop_handler([](int, std::string_view) { throw Stopped{}; });
        fs::remove_all(c.file);
        fs::create_directory(c.file);   // a folder where the file should go
        // EXPECT rather than ASSERT, because the lines below must run even on failure: they put
        // back the global handler and output unit and remove the folder.
        EXPECT_THROW(run(), Stopped);
        rt::set_stop_handler({});
        Output_Unit = 6;
        rt::close(34);
        fs::remove_all(c.file);
        const auto log = lines_of("lmo.log");
        ASSERT_FALSE(log.empty());
        // Only the start of the message is compared; the text after the bracket is left open.
        EXPECT_EQ(log.back().rfind(std::string(" => Error opening file: ") + c.file + " (", 0), 0u) << log.back();
    }
}

TEST_F(Mode_Structures, AFourCharacterSpeciesStaysApartFromItsCoordinate) {
    Atom_Records[0].Typ = "FE3+";
    // The species fills its four characters and the minus sign takes the place of a blank, the
    // tightest case for the gap between the two fields. The sign costs one decimal: -0.1000 is as
    // wide as 0.10000.
    Atom_Records[0].Atom_Parameter_Table[0] = -0.1f;
    Phase_Records[0].Amplitude_Flags[0] = 1;
    fs::remove("lmo_1_mode_1.kvs");
    run();
    const auto got = lines_of("lmo_1_mode_1.kvs");
    ASSERT_GE(got.size(), 5u);
    // A negative x one column on; y and z in their columns.
    EXPECT_EQ(got[4].substr(0, 48), "Atom Mn1    FE3+ -0.1000     0.00000     0.00000");
}

TEST_F(Mode_Structures, ArrowBlockTakesTheLatticeLetterOfTheGroup) {
    // A group given by its Hall symbol: the stored symbol starts with the minus sign.
    struct Case {
        const char* symbol;
        const char* kind;
        const char* lattice;
    };
    // Taking the first character of the symbol would give a minus sign for the two Hall symbols;
    // the letter after it is wanted. The third symbol begins with its letter.
    for (const Case& c : {Case{"-P 2ac 2n", "HAL", "LATTICE P"}, Case{"-I 4 2", "HAL", "LATTICE I"},
                          Case{"C 1 2/c 1", "", "LATTICE C"}}) {
        Phase_Record& r = Phase_Records[0];
        r.Space_Group_Symbol = c.symbol;
        if (*c.kind) odx::Set_SpaceGroup(c.symbol, r.Space_Group, c.kind);
        else odx::Set_SpaceGroup(c.symbol, r.Space_Group);
        r.Amplitude_Flags[0] = 1;
        fs::remove("lmo_1_mode_1.kvs");
        // The atom table is not put back between the cases, so Mn1 moves on with each run. That
        // does no harm here, as only the LATTICE line is compared.
        run();
        std::string lattice;
        for (const auto& l : lines_of("lmo_1_mode_1.kvs"))
            if (l.rfind("LATTICE", 0) == 0) lattice = l;
        EXPECT_EQ(lattice, c.lattice) << c.symbol;
    }
}

TEST_F(Mode_Structures, RepresentationFilesWithTheirGlobalAmplitude) {
    Phase_Record& r = Phase_Records[0];
    r.Amplitude_Flags[0] = 2;
    // Both modes now belong to one representation, so their amplitudes are combined into a single
    // global value, the root of the sum of squares.
    Polarisation_Vectors[0][1].Irrep = "GM1+";
    Polarisation_Vectors[0][1].Components = {0.0f, 0.2f, 0.0f};
    // Amplitudes 0.3(3) and 0.4(4): global 0.5 with su sqrt(0.3^2 0.03^2 + 0.4^2 0.04^2)/0.5.
    VALX.data = {0.0f, 0.3f, 0.4f};
    SVALX.data = {0.0f, 0.03f, 0.04f};
    fs::remove("lmo_1_Irrep_GM1+.kvs");
    run();
    ASSERT_TRUE(fs::exists("lmo_1_Irrep_GM1+.kvs"));
    bool found = false;
    for (const auto& l : lines_of("lmo.sum"))
        if (l.find("Global Amplitude") != std::string::npos) {
            found = true;
            EXPECT_EQ(l, "   => Global Amplitude of Representation GM1+         :  0.50(4)");
        }
    EXPECT_TRUE(found);
}

}  // namespace
}  // namespace korvane

namespace korvane {
namespace {

// Every representation of the phase gets its file and its global amplitude, the 49th too.
TEST_F(Mode_Structures, EveryRepresentationHasItsFile) {
    Phase_Record& r = Phase_Records[0];
    r.Amplitude_Flags[0] = -2;
    auto& v = Polarisation_Vectors[0];
    v.clear();
    auto file = [](int k) { return "lmo_1_Irrep_R" + std::to_string(k) + ".kvs"; };
    for (int k = 1; k <= 49; ++k) {
        // The last representation alone uses amplitude 2, so its line reads 0.300(20) and cannot
        // be mistaken for one of the others, whose amplitude is 0.1.
        v.push_back(vector(k == 49 ? 2 : 1, "Mn1", ("R" + std::to_string(k)).c_str(), 1.0f, {0.1f, 0.0f, 0.0f}));
        fs::remove(file(k));
    }
    r.N_vector_modes = 49;
    run();
    EXPECT_TRUE(fs::exists("lmo_1_Irrep_R49.kvs"));
    std::string last;
    for (const auto& l : lines_of("lmo.sum"))
        if (l.find("Global Amplitude") != std::string::npos) last = l;
    EXPECT_EQ(last, "   => Global Amplitude of Representation R49" + std::string(9, ' ') + " :  0.300(20)");
    for (int k = 1; k <= 49; ++k) fs::remove(file(k));
}

TEST_F(Mode_Structures, FixedAmplitudesCountInTheGlobalAmplitudeWithTheirValues) {
    Phase_Record& r = Phase_Records[0];
    r.Amplitude_Flags[0] = 2;
    Polarisation_Vectors[0][1].Irrep = "GM1+";
    // Amplitudes 0.3 and 0.4, neither refined: the global amplitude is 0.5 without deviation.
    auto& slots = Phase_Pattern_Parameters[0][0];
    // VALX keeps 0.1 and 0.3, which would combine to 0.316. Only the slot values give sqrt(0.09 +
    // 0.16) = 0.5, so the source of a fixed amplitude is checked as well.
    slots.Value[Last_Fixed_Slot] = 0.3f;
    slots.Value[Last_Fixed_Slot + 1] = 0.4f;
    Phase_Pattern_Numbers[0][0][Last_Fixed_Slot] = 0;
    Phase_Pattern_Numbers[0][0][Last_Fixed_Slot + 1] = 0;
    run();
    std::string global;
    for (const auto& l : lines_of("lmo.sum"))
        if (l.find("Global Amplitude") != std::string::npos) global = l;
    EXPECT_EQ(global.rfind("   => Global Amplitude of Representation GM1+         :  0.5", 0), 0u) << global;
    // An opening bracket would mean that a standard deviation was printed for a value that has
    // none.
    EXPECT_EQ(global.find('('), std::string::npos) << global;
}

}  // namespace
}  // namespace korvane
