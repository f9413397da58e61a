// Whole control files with magnetic, basis-function, rigid-body, symmetry-mode,
// restrained, multipolar and several phases: each reads; cut inside its phases, or
// with a letter where a number stands, it stops with the reader's messages and the
// right line number.
#include <cctype>
#include <functional>

#include "control_file_fixture.h"
#include "runtime/format.h"
#include "state/atom_records.h"
#include "state/phase_records.h"

namespace korvane::testing {
namespace {

// Phase numbers are 1-based, as in the control file, while the table is 0-based: phase(1) reads
// Phase_Records[0]. A p of 0 would turn into a huge std::size_t index, so callers start at 1.
const Phase_Record& phase(int p) { return Phase_Records[static_cast<std::size_t>(p - 1)]; }
// n counts through the one atom table and takes no phase number, so a check on a later phase has
// to give the atom's place in the whole table.
const Atom_Record& atom(int n) { return Atom_Records[static_cast<std::size_t>(n - 1)]; }
// Reads the first pattern's entry only. Slots are 1-based too: value(1, 39) is Value[38] of phase
// 1.
float value(int p, int slot) { return Phase_Pattern_Parameters[static_cast<std::size_t>(p - 1)][0].Value[static_cast<std::size_t>(slot - 1)]; }

// Pairs a fixture file with the expectations on the global records it fills. check takes no
// arguments and looks at whatever was read last, so it must run straight after its own file is
// read.
struct Control_File {
    std::string name;
    std::function<void()> check;
};

const std::vector<Control_File>& control_files() {
    // Built on the first call and then shared by the tests that loop over the files. The lambdas
    // capture nothing and look at the records only when called.
    static const std::vector<Control_File> files = {
        {"phase_magnetic_matrices.pcr",
         [] {
             EXPECT_EQ(phase(1).Nsym, 24);
             EXPECT_EQ(phase(2).Nsym, 2);
             // Direct member indexing stays 0-based, unlike the helpers' arguments:
             // Operator_Table[1] is the second entry.
             EXPECT_EQ(phase(2).Operator_Table[1].Rotation_Index, -1);
             EXPECT_EQ(phase(2).Magnetic_Matrix_Index[0][1], 1);
             EXPECT_FLOAT_EQ(phase(2).Magnetic_Matrix_Phase[0][1], 0.5f);
             EXPECT_EQ(atom(3).Atom, "Mn");
             EXPECT_FLOAT_EQ(atom(3).Atom_Code_Table[5], 41.0f);
             EXPECT_FALSE(phase(2).Chiral_Flag);
             EXPECT_EQ(phase(2).Pattern[0].Irf, -1);
         }},
        {"phase_basis_functions.pcr",
         [] {
             EXPECT_EQ(phase(1).Jbt, 1);
             EXPECT_EQ(phase(1).Laue, 12);
             // The parentheses around the Vec3 are needed: the preprocessor would otherwise split
             // the macro's arguments at the commas inside the braces.
             EXPECT_EQ(BASR[0][1][1], (odx::Vec3{-1, -1, 0}));
             EXPECT_EQ(BASI[0][0][1], (odx::Vec3{-1, 0, 0}));
             EXPECT_GE(phase(1).Operator_Table[1].Rotation_Index, 25);
             EXPECT_TRUE(phase(1).Chiral_Flag);
             EXPECT_FLOAT_EQ(value(1, 39), 0.5f);
             EXPECT_EQ(phase(1).Minus_K_Flag, "Y");
         }},
        {"phase_rigid_body.pcr",
         [] {
             EXPECT_EQ(atom(1).Mag[0], 0);   // converted to spherical
             // The tolerance is looser than EXPECT_FLOAT_EQ, which allows 4 units in the last
             // place, about 5e-7 at 1.95; the spherical values come out of a conversion and carry
             // its rounding.
             EXPECT_NEAR(atom(2).Atom_Parameter_Table[8], 1.95f, 1e-5f);
             EXPECT_NEAR(atom(2).Atom_Parameter_Table[9], 90.0f, 1e-3f);
             EXPECT_NEAR(atom(3).Atom_Parameter_Table[10], 90.0f, 1e-3f);
             EXPECT_FLOAT_EQ(atom(2).Atom_Code_Table[3], 71.0f);
             EXPECT_EQ(atom(4).Vek[0], 0);
             EXPECT_FLOAT_EQ(atom(4).Atom_Code_Table[3], 81.0f);
         }},
        {"phase_symmetry_modes.pcr",
         [] {
             // Compares everything from the 32nd character to the end, so trailing blanks would
             // fail too. A name shorter than 31 characters makes substr throw.
             EXPECT_EQ(phase(1).Phase_Name.substr(31), "FIX xyz");
             EXPECT_EQ(phase(1).Furth, 2);
             EXPECT_EQ(phase(1).Last_Labelled_Slot, 99);
             // Index 98 is slot 99, the last labelled slot expected above.
             EXPECT_EQ(phase(1).Parameter_Labels[98], "A_GM4-_2");
             EXPECT_FLOAT_EQ(phase(1).Max_Amplitude, 1.5f);
             EXPECT_EQ(phase(1).Amplitude_Flags[0], 2);   // |t| <= 2: kept as written
             EXPECT_EQ(Polarisation_Vectors[0][1].Atm, "O1");
         }},
        {"phase_restraints.pcr",
         [] {
             // ASSERT, because the next lines index element 1. On failure it leaves only this
             // lambda; the calling test goes on to the next file.
             ASSERT_EQ(phase(1).Distance_Restraints.size(), 2u);
             EXPECT_EQ(phase(1).Distance_Restraints[1].Atom_2, 2);
             EXPECT_FLOAT_EQ(phase(1).Distance_Restraints[1].Sigma, 1.0e-5f);
             EXPECT_EQ(phase(1).Angle_Restraints[0].Atom_3, 2);
             EXPECT_TRUE(Restraints_Present);
             EXPECT_FLOAT_EQ(atom(2).Atom_Parameter_Table[12], 0.005f);
         }},
        {"phase_several.pcr",
         [] {
             EXPECT_EQ(phase(1).Laue, 9);   // -3m1 on hexagonal axes
             EXPECT_EQ(phase(2).Nat, 0);
             EXPECT_EQ(Run_Flags.Ias, 1);
             EXPECT_EQ(phase(3).Domain_Set_Number, 1);
             EXPECT_EQ(Magnetic_Domain_Sets[0].Domain_Count, 2);
             EXPECT_FLOAT_EQ(Magnetic_Domain_Sets[0].Code[1][0], -71.0f);
             EXPECT_EQ(atom(3).Atom, "Fe");
             EXPECT_FLOAT_EQ(atom(3).Atom_Parameter_Table[5], 4.5f);
         }},
        {"phase_multipolar.pcr",
         [] {
             EXPECT_EQ(phase(1).MagMat, 1);
             EXPECT_EQ(phase(1).Time_Reversal_Symbols[1], -1);
             EXPECT_EQ(atom(2).Spc, 1);
             EXPECT_EQ(Multipole_Count, 1);
             EXPECT_FLOAT_EQ(Multipole_Records[0].Rotation_Angle, 30.0f);
             EXPECT_EQ(Multipole_Records[0].Rotation_Axis, (odx::Vec3{0, 0, 1}));
             EXPECT_FLOAT_EQ(atom(2).Atom_Parameter_Table[19], 4.0f);   // Zed(s1)
             EXPECT_FLOAT_EQ(atom(2).Atom_Parameter_Table[12], 0.001f);
             EXPECT_FLOAT_EQ(atom(1).Atom_Code_Table[6], 91.0f);
         }},
    };
    return files;
}

// 0-based index of the first line holding text, from `from` on.
std::size_t find_line(const std::vector<std::string>& lines, const std::string& text, std::size_t from = 0) {
    // When nothing matches, the result is lines.size(), which callers compare against before using
    // it as an index.
    for (std::size_t k = from; k < lines.size(); ++k)
        if (lines[k].find(text) != std::string::npos) return k;
    return lines.size();
}

TEST(Phase_Control_Files, EachFileReadsWithoutError) {
    for (const Control_File& f : control_files()) {
        // The checks don't know which file they belong to; the trace adds its name to their
        // failures.
        SCOPED_TRACE(f.name);
        // A failed read ends the whole test here, since the check would otherwise judge records
        // that were not completely filled.
        ASSERT_EQ(read_pcr_fixture(f.name), 0) << messages();
        f.check();
    }
}

TEST(Phase_Control_Files, CutInsideThePhasesStopsWithAMessage) {
    for (const Control_File& f : control_files()) {
        const auto lines = file_lines(data_path(f.name));
        const std::size_t first = find_line(lines, "Data for PHASE number:   1");
        const std::size_t plot = find_line(lines, "Pattern to plot");
        // Without the plot heading the loop below would have no proper end and would cut beyond
        // the phases.
        ASSERT_LT(plot, lines.size()) << f.name;
        // A file may end where the optional chiral-fraction lines would stand.
        const std::size_t chiral = find_line(lines, "! Chiral fraction");
        // Keep the lines before line k; the last phase ends just before the plot lines.
        for (std::size_t k = first; k + 1 < plot; ++k) {
            // If the file has no such heading, chiral equals lines.size(), which k never reaches,
            // so nothing is skipped.
            if (k == chiral) continue;
            const int status = read_pcr_text(join_lines(lines, k));
            // k is the 0-based index of the first line dropped, which is also the 1-based number
            // of the last line kept.
            EXPECT_NE(status, 0) << f.name << " cut after line " << k;
            EXPECT_GE(odx::FindFMT_Message_Lines.nlines, 1) << f.name << " cut after line " << k;
        }
    }
}

TEST(Phase_Control_Files, LetterInANumberFieldNamesItsLine) {
    for (const Control_File& f : control_files()) {
        const auto lines = file_lines(data_path(f.name));
        const std::size_t first = find_line(lines, "Data for PHASE number:   1");
        const std::size_t plot = find_line(lines, "Pattern to plot");
        for (std::size_t k = first; k < plot; ++k) {
            const std::string& l = lines[k];
            const auto b = l.find_first_not_of(' ');
            // Picks lines whose first visible character can begin a number; headings and names are
            // passed over. The cast matters because std::isdigit is undefined for negative char
            // values.
            if (b == std::string::npos || !(std::isdigit(static_cast<unsigned char>(l[b])) || l[b] == '-' || l[b] == '.'))
                continue;
            // A fresh copy for each k keeps the damage to one line, so the reported number can
            // only be meant for that line.
            auto broken = lines;
            const auto e = l.find(' ', b);
            // Swaps the whole first word for Q: "   12 0.5" becomes "   Q 0.5". When the word runs
            // to the end of the line, e is npos and nothing follows the Q.
            broken[k] = l.substr(0, b) + "Q" + (e == std::string::npos ? "" : l.substr(e));
            const int status = read_pcr_text(join_lines(broken, broken.size()));
            EXPECT_NE(status, 0) << f.name << " line " << k + 1;
            // Messages count lines from 1, hence k + 1, right-aligned in six columns: k = 41 gives
            // "    42".
            const std::string where = rt::format("(a,i6,a)", " => Please check your input file at line: ", static_cast<int>(k + 1), " !");
            EXPECT_NE(messages().find(where), std::string::npos) << f.name << " line " << k + 1 << "\n" << messages();
        }
    }
}

TEST(Phase_Control_Files, AtomsBeyondTheTableAreRefused) {
    auto lines = file_lines(data_path("phase_restraints.pcr"));
    const std::size_t k = find_line(lines, "   2   2   1 0.0 0.0 0.0   0");
    ASSERT_LT(k, lines.size());
    // Overwrites just the first four-character field, giving " 831   2   1 ...", so the other
    // fields stay in their columns. 831 is one above the maximum of 830.
    lines[k].replace(0, 4, " 831");
    EXPECT_EQ(read_pcr_text(join_lines(lines, lines.size())), 100);
    EXPECT_EQ(messages(), " Too many atoms! Number of atoms up to this phase:  831  Maximum:  830\n");
}

TEST(Phase_Control_Files, PhasesBeyondSixteenAreRefused) {
    auto lines = file_lines(data_path("phase_restraints.pcr"));
    // The values stand on the line after their heading, hence the + 1.
    const std::size_t k = find_line(lines, "!Job Npr Nph") + 1;
    // Offset 8, length 4 is the third four-character field, below Nph in the heading; 17 is the
    // first count above the limit of sixteen.
    lines[k].replace(8, 4, "  17");
    EXPECT_EQ(read_pcr_text(join_lines(lines, lines.size())), 100) << messages();
}

}  // namespace
}  // namespace korvane::testing
