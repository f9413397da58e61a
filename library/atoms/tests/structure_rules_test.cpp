// The rules of the structure readers: keyword-file phases and operators, CIF blocks,
// symbols, loops and occupancies, SHELX lattices and free variables, control-file
// phases, and the dispatcher's line handling.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "atoms/cfl_structure.h"
#include "atoms/cif_structure.h"
#include "atoms/pcr_phase_reader.h"
#include "atoms/shelx_reader.h"
#include "atoms/structure_input.h"
#include "structure_test_support.h"
#include "text/fixed_text.h"

namespace odx {
namespace {

using test_support::from_lines;
using test_support::Lines;
using test_support::Structure;

// ---------------------------------------------------------------- keyword files

TEST(KeywordStructure, PhasesRunBetweenMarkers) {
    // The first marker is in mixed case and the second is indented and in capitals, so neither
    // case nor leading blanks may matter. The title stands before the first marker and belongs to
    // neither phase.
    const Lines lines = {"title two phases", "Phase_1 first", "cell 4 4 4 90 90 90", "spgr P m -3 m",
                         "atom Na1 Na 0 0 0", "  PHASE_2 second", "cell 5 5 5 90 90 90", "spgr F m -3 m",
                         "atom Cl1 Cl 0.5 0.5 0.5", "atom Na1 Na 0 0 0"};
    // The third argument of from_lines picks the phase. Both phases come from the same lines, so
    // one atom here and two below show that neither phase takes lines from the other.
    Structure a = from_lines(lines, nullptr, 1);
    ASSERT_FALSE(File_Input_Error_Flag) << File_Input_Error_Message;
    EXPECT_FLOAT_EQ(a.cell.lengths[0], 4.0f);
    EXPECT_EQ(a.spg.NumSpg, 221);
    EXPECT_EQ(a.atoms.N_Atoms, 1);
    Structure b = from_lines(lines, nullptr, 2);
    ASSERT_FALSE(File_Input_Error_Flag) << File_Input_Error_Message;
    EXPECT_FLOAT_EQ(b.cell.lengths[0], 5.0f);
    EXPECT_EQ(b.spg.NumSpg, 225);
    ASSERT_EQ(b.atoms.N_Atoms, 2);
    // The body centre of the F cell is one position repeated by the four centring translations, so
    // Mult is 4 out of 192 operators.
    EXPECT_EQ(b.atoms.Atoms[0].Mult, 4);
    // Occupancy zero means a full site: Mult / general multiplicity.
    EXPECT_FLOAT_EQ(b.atoms.Atoms[0].Occ, 4.0f / 192.0f);
    // Without markers phase 2 is the last line alone.
    from_lines({"cell 4 4 4 90 90 90", "spgr P 1", "atom A1 C 0 0 0"}, nullptr, 2);
    // The one line left is an atom line. It has no cell, and the missing cell is what gets
    // reported, not the missing group.
    EXPECT_EQ(File_Input_Error_Message, " Bad Cell Parameters...");
}

// The twofold axis and the C translation generate 2 x 2 = 4 operators. Had the SYMM line won, the
// identity alone would give Multip 1. The letter C has to be worked out from the pure translation,
// since no symbol is given.
TEST(KeywordStructure, GeneratorsWinOverSymmetryLines) {
    const Lines lines = {"cell 5 6 7 90 90 90", "GEN -x,-y,z", "GEN x+1/2,y+1/2,z", "SYMM x,y,z",
                         "atom C1 C 0.1 0.2 0.3"};
    Structure s = from_lines(lines, nullptr);
    ASSERT_FALSE(File_Input_Error_Flag) << File_Input_Error_Message;
    EXPECT_EQ(s.spg.Multip, 4);
    EXPECT_EQ(s.spg.SPG_lat, "C");
    // Without GEN lines the SYMM lines are the operators, here in lower case: the identity and the
    // inversion, hence Multip 2.
    const Lines symm = {"cell 5 6 7 90 90 90", "symm x,y,z", "symm -x,-y,-z", "atom C1 C 0.1 0.2 0.3"};
    Structure t = from_lines(symm, nullptr);
    ASSERT_FALSE(File_Input_Error_Flag) << File_Input_Error_Message;
    EXPECT_EQ(t.spg.Multip, 2);
    // Operators without any atom line leave the missing-symbol report set.
    from_lines({"cell 5 6 7 90 90 90", "symm x,y,z"}, nullptr);
    EXPECT_EQ(File_Input_Error_Message, " Problems reading the Space Group symbol/number");
}

// Indentation is judged by keyword: an indented atom line is passed over, while an indented u_ij
// line is read and belongs to the atom line before it. Reading X1 as well would make N_Atoms 2.
TEST(KeywordStructure, IndentedAtomIsNotReadAndUijBecomesBeta) {
    const Lines lines = {"cell 5 5 5 90 90 90", "spgr P 1", "  atom X1 C 0 0 0", "atom C1 C 0.1 0.2 0.3 0.7",
                         "  u_ij 0.01 0.01 0.01 0 0 0"};
    Structure s = from_lines(lines, nullptr);
    ASSERT_FALSE(File_Input_Error_Flag) << File_Input_Error_Message;
    ASSERT_EQ(s.atoms.N_Atoms, 1);
    const Atom_Type& a = s.atoms.Atoms[0];
    // The kind changes along with the values. Code that reads U must look at Aniso_Kind, because
    // after reading the array holds betas although the file gave U terms.
    EXPECT_EQ(a.Aniso_Kind, "beta");
    // beta11 = 2 pi^2 a*^2 U11 = 2 pi^2 0.01 / 25
    EXPECT_NEAR(a.U[0], 2.0f * 9.8696044f * 0.01f / 25.0f, 1e-7f);
    // The ATOM line's Biso stays as written beside the terms.
    EXPECT_FLOAT_EQ(a.Biso, 0.7f);
}

// The deviations of U and B terms become beta deviations with the values, so that a
// writer that reads them as betas gives back the deviations of the file.
TEST(KeywordStructure, AnisotropicDeviationsBecomeBetasWithTheValues) {
    // The factor turns a written term into a beta before the multiplication by the squared
    // reciprocal axis: 2 pi^2 (about 19.74) for U and 1/4 for B.
    struct Case { const char* line; float factor; };
    // beta_ii = 2 pi^2 a*^2 U_ii = a*^2 B_ii / 4, a* = 1/5, c* = 1/8
    const Case cases[] = {{"  u_ij 0.010(2) 0.010(2) 0.020(4) 0 0 0", 2.0f * 9.8696044f},
                          {"  B_IJ 0.80(16) 0.80(16) 1.60(32) 0 0 0", 0.25f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        Structure s = from_lines({"cell 5 5 8 90 90 90", "spgr P 1", "atom C1 C 0.1 0.2 0.3", c.line}, nullptr);
        ASSERT_FALSE(File_Input_Error_Flag) << File_Input_Error_Message;
        ASSERT_EQ(s.atoms.N_Atoms, 1);
        const Atom_Type& a = s.atoms.Atoms[0];
        EXPECT_EQ(a.Aniso_Kind, "beta");
        // A factor above 1 marks the U line. The deviation in brackets counts in the last
        // decimals, so 0.010(2) means 0.002 and 0.80(16) means 0.16. As an example, the B line
        // gives 0.25 * 0.16 / 25 = 0.0016 for the first term.
        const float u = c.factor > 1.0f ? 0.002f : 0.16f;
        EXPECT_NEAR(a.U_Sigma[0], c.factor * u / 25.0f, 1e-7f);
        // The third term is written with twice the deviation of the first, 0.004 or 0.32, and c =
        // 8 gives the 64.
        EXPECT_NEAR(a.U_Sigma[2], c.factor * 2.0f * u / 64.0f, 1e-7f);
        // Value and deviation are scaled by the same factor, so their ratio stays as written:
        // 0.002 / 0.010 and 0.16 / 0.80 are both 0.2. This fails if just one of the two is
        // converted.
        EXPECT_NEAR(a.U_Sigma[0] / a.U[0], 0.2f, 1e-5f);
    }
}

TEST(KeywordStructure, SpecialPositionOccupancyZero) {
    // Site 2a of P 4/m m m is 1 of 16; the site x,0,0 (4j? no: 6 of the 16 ops) — use I 4/m m m:
    const Lines lines = {"cell 4 4 6 90 90 90", "spgr I 4/m m m", "atom Cu1 Cu 0 0 0 0.5 0"};
    Structure s = from_lines(lines, nullptr);
    ASSERT_FALSE(File_Input_Error_Flag) << File_Input_Error_Message;
    EXPECT_EQ(s.atoms.Atoms[0].Mult, 2);
    EXPECT_FLOAT_EQ(s.atoms.Atoms[0].Occ, 2.0f / 32.0f);
}

// Coordinates rounded to four decimals on a threefold axis are the special position (2d of
// P -3 m 1, 2 of 12); a site 0.05 of an axis off it stays general.
TEST(KeywordStructure, RoundedCoordinatesOnASpecialPosition) {
    // In the first case the threefold axis takes (0.3333, 0.6667) to (-y, x-y) = (0.3333, 0.6666)
    // modulo 1. That is 0.0001 away from the start and must count as the same site. For 0.3833 the
    // image lies at x = 0.3333, which is 0.05 away, so all 12 operators give separate positions.
    const struct {
        const char* xyz;
        int mult;
    } cases[] = {{"0.3333 0.6667 0.2", 2}, {"0.33333 0.66667 0.2", 2}, {"0.3833 0.6667 0.2", 12}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.xyz);
        const Lines lines = {"cell 3 3 5 90 90 120", "spgr P -3 m 1", std::string("atom Zn1 Zn ") + c.xyz + " 0.5 0"};
        Structure s = from_lines(lines, nullptr);
        ASSERT_FALSE(File_Input_Error_Flag) << File_Input_Error_Message;
        ASSERT_EQ(s.atoms.N_Atoms, 1);
        EXPECT_EQ(s.atoms.Atoms[0].Mult, c.mult);
        EXPECT_FLOAT_EQ(s.atoms.Atoms[0].Occ, static_cast<float>(c.mult) / 12.0f);
    }
}

// ---------------------------------------------------------------- CIF

TEST(CifStructure, HermannMauguinSuffixes) {
    // A setting that is the default one (H, S) is dropped, while origin 1 and rhombohedral axes
    // are kept in the colon form. "P 1" and "P 21/c" guard the other side: an ending that belongs
    // to the symbol itself must not be taken for a suffix.
    const std::pair<const char*, const char*> cases[] = {
        {"F d -3 m Z1", "F d -3 m :1"}, {"R -3 c H", "R -3 c"}, {"R -3 m :H", "R -3 m"}, {"R -3 m :R", "R -3 m :R"},
        {"R -3 m R", "R -3 m :R"},      {"P 21/c", "P 21/c"},   {"I 41/a m d S", "I 41/a m d"}, {"P 1", "P 1"}};
    for (auto [in, out] : cases) EXPECT_EQ(cif_detail::Normalise_HM_Suffix(in), out) << in;
}

TEST(CifStructure, BlocksSkipDataGlobal) {
    // If data_global counted as a block, phase 1 would have no cell and phase 2 would be data_a
    // with its single atom. The checks on the cell and on the number of atoms below would then
    // fail.
    const Lines lines = {"data_global", "_journal_year 2020", "data_a", "_cell_length_a 4", "_cell_length_b 4",
                         "_cell_length_c 4", "_symmetry_space_group_name_H-M 'P m -3 m'", "loop_",
                         "_atom_site_label", "_atom_site_fract_x", "_atom_site_fract_y", "_atom_site_fract_z",
                         "Na1 0 0 0", "", "data_b", "_cell_length_a 5.4321(3)", "_cell_length_b 5",
                         "_cell_length_c 5", "_symmetry_space_group_name_H-M 'F m -3 m'", "loop_",
                         "_atom_site_label", "_atom_site_fract_x", "_atom_site_fract_y", "_atom_site_fract_z",
                         "_atom_site_occupancy", "Cl1 0.5 0.5 0.5 0.5", "Na1 0 0 0 ?"};
    Structure a = from_lines(lines, "cif", 1);
    ASSERT_FALSE(File_Input_Error_Flag) << File_Input_Error_Message;
    EXPECT_FLOAT_EQ(a.cell.lengths[0], 4.0f);
    EXPECT_EQ(a.atoms.N_Atoms, 1);
    // The mode is spelled differently from the first call but starts with the same three letters,
    // so it chooses the same reader.
    Structure b = from_lines(lines, "Cif_file", 2);
    ASSERT_FALSE(File_Input_Error_Flag) << File_Input_Error_Message;
    // The digit in brackets applies to the last decimal written: 5.4321(3) has the deviation
    // 0.0003.
    EXPECT_NEAR(b.cell.lengths_sigma[0], 0.0003f, 1e-9f);
    EXPECT_EQ(b.spg.NumSpg, 225);
    ASSERT_EQ(b.atoms.N_Atoms, 2);
    // The loop has no type symbol column, so the element has to come from the label Cl1, with its
    // number removed.
    EXPECT_EQ(b.atoms.Atoms[0].Chem_Symbol, "Cl");
    // CIF occupancy is per site: 0.5 * 4 / 192; "?" reads as zero, a full site.
    EXPECT_FLOAT_EQ(b.atoms.Atoms[0].Occ, 0.5f * 4.0f / 192.0f);
    // Na1 also has multiplicity 4 in this group, so its "?" gives the full 4 / 192, twice the
    // value of the half-occupied Cl1.
    EXPECT_FLOAT_EQ(b.atoms.Atoms[1].Occ, 4.0f / 192.0f);
}

// Builds one CIF block with a fixed cell, then the symmetry lines, then the atom lines. A symmetry
// part may end inside a loop, so the atom part should start with its own loop_ to close it. The
// angles cover two ways of writing a deviation, which NumbersUncertaintiesAndIsotropicU checks.
Lines cif_with(const Lines& symmetry, const Lines& atoms_part) {
    Lines l = {"data_x", "_cell_length_a 5.0", "_cell_length_b 6.0", "_cell_length_c 7.0",
               "_cell_angle_alpha 90.(0)", "_cell_angle_beta 100.5(12)", "_cell_angle_gamma 90"};
    l.insert(l.end(), symmetry.begin(), symmetry.end());
    l.insert(l.end(), atoms_part.begin(), atoms_part.end());
    return l;
}

// The x coordinate has no leading zero on purpose. There is no occupancy and no type symbol
// column, so tests that use these lines also depend on the values the reader supplies for them.
const Lines simple_atoms = {"loop_", "_atom_site_label", "_atom_site_fract_x", "_atom_site_fract_y",
                            "_atom_site_fract_z", "_atom_site_U_iso_or_equiv", "C1 .778 0.1 0.2 0.01"};

TEST(CifStructure, GroupPrecedenceAndFallThrough) {
    // Where the sources disagree, the number tells which one was used: P21/c is 14, while the Hall
    // symbol '-P 1' and the pair x,y,z and -x,-y,-z are 2.
    struct Case {
        Lines symmetry;
        int number;
    } cases[] = {
        {{"_symmetry_space_group_name_H-M 'P 21/c'", "_symmetry_space_group_name_Hall '-P 2yn'"}, 14},
        // An unquoted symbol is passed over: the Hall symbol, then the operators decide.
        {{"_symmetry_space_group_name_H-M P21/c", "_symmetry_space_group_name_Hall '-P 1'"}, 2},
        {{"_symmetry_space_group_name_H-M P21/c", "_symmetry_space_group_name_Hall -P 2ybc", "loop_",
          "_symmetry_equiv_pos_as_xyz", "'x, y, z'", "'-x, -y, -z'"},
         2},
        {{"_space_group_name_H-M_alt", "'P 1 21/c 1'"}, 14},
        // A symbol the constructor cannot build gives way to the operators, bare or quoted.
        {{"_space_group_name_H-M_alt 'P 21/c (unusual setting)'", "loop_", "_space_group_symop_operation_xyz",
          "x,y,z", "'-x,y+1/2,-z+1/2'", "\"-x,-y,-z\"", "x,-y+1/2,z+1/2"},
         14},
        // Operator column after an id column, unquoted and quoted.
        {{"loop_", "_symmetry_equiv_pos_site_id", "_symmetry_equiv_pos_as_xyz", "1 +x,+y,+z", "2 '-x, -y, -z'"},
         2},
        {{"loop_", "_symmetry_equiv_pos_site_id", "_symmetry_equiv_pos_as_xyz", "1 'x, y, z'", "2 -x,-y,-z"}, 2},
    };
    for (const Case& c : cases) {
        Structure s = from_lines(cif_with(c.symmetry, simple_atoms), "cif");
        // These are EXPECT checks, so one failing case does not hide the ones after it. The
        // message uses the first symmetry line, so each case in this table needs at least one.
        EXPECT_FALSE(File_Input_Error_Flag) << File_Input_Error_Message << " / " << c.symmetry[0];
        EXPECT_EQ(s.spg.NumSpg, c.number) << c.symmetry[0];
    }
    // No quoted symbol and no operator: no symmetry.
    for (const Lines& symmetry :
         {Lines{}, Lines{"_symmetry_space_group_name_H-M P21/c"}, Lines{"_space_group_name_Hall -P 2ybc"}}) {
        from_lines(cif_with(symmetry, simple_atoms), "cif");
        // One of the three symmetry parts is empty, and back() on an empty vector is undefined,
        // hence the test before it.
        EXPECT_EQ(File_Input_Error_Message, " => No Space Group/No Symmetry information in this file")
            << (symmetry.empty() ? "" : symmetry.back());
    }
}

TEST(CifStructure, NumbersUncertaintiesAndIsotropicU) {
    Structure s = from_lines(cif_with({"_symmetry_space_group_name_H-M 'P 1'"}, simple_atoms), "cif");
    ASSERT_FALSE(File_Input_Error_Flag) << File_Input_Error_Message;
    EXPECT_FLOAT_EQ(s.cell.angles[1], 100.5f);
    // 100.5(12) has two digits in brackets and one decimal, so the deviation is 12 tenths, 1.2.
    // The angle written 90.(0) reads as 90 with deviation 0.
    EXPECT_NEAR(s.cell.angles_sigma[1], 1.2f, 1e-6f);
    EXPECT_FLOAT_EQ(s.cell.angles_sigma[0], 0.0f);
    const Atom_Type& a = s.atoms.Atoms[0];
    EXPECT_FLOAT_EQ(a.Coords[0], 0.778f);
    // B = 8 pi^2 U, so U = 0.01 gives 78.95683 * 0.01 = 0.7895683.
    EXPECT_NEAR(a.Biso, 0.7895683f, 1e-6f);
    EXPECT_EQ(a.Chem_Symbol, "C");
    // A missing occupancy column means a full site, and in P 1 the factor Mult / Multip is 1 / 1.
    EXPECT_FLOAT_EQ(a.Occ, 1.0f);
}

TEST(CifStructure, RowsOverLinesExtraColumnsAndAnisotropicLabels) {
    // The anisotropic loop comes before the atoms it refers to, so its rows have to be matched
    // later. Its label C101 is also the beginning of C1011, the first atom listed, so matching by
    // prefix or by row order would give the terms to the wrong atom.
    Lines atoms = {"loop_", "_atom_site_aniso_label", "_atom_site_aniso_U_11", "_atom_site_aniso_U_22",
                   "_atom_site_aniso_U_33", "_atom_site_aniso_U_12", "_atom_site_aniso_U_13",
                   "_atom_site_aniso_U_23", "C101 0.02 0.02 0.02 0 0 0", "loop_", "_atom_site_label",
                   "_atom_site_type_symbol"};
    // Fourteen columns the reader has no use for push the coordinates to columns 17 to 19, so
    // values must be found by the order of the header names and not by fixed places.
    for (int k = 0; k < 14; ++k) atoms.push_back("_atom_site_extra_" + std::to_string(k));
    atoms.insert(atoms.end(), {"_atom_site_fract_x", "_atom_site_fract_y", "_atom_site_fract_z"});
    std::string extra;
    for (int k = 0; k < 14; ++k) extra += " x" + std::to_string(k);
    // A row ends when it has a value for each of the 19 columns, not at the end of a line: this
    // line gives 16 values and the next one the other three.
    atoms.push_back("C1011 C" + extra);
    atoms.push_back("0.1 0.2 0.3");
    // The second atom has all 19 values on one line. Its x of 0.4 is checked below to show that
    // the reader is back in step after the split row.
    atoms.push_back("C101 C" + extra + " 0.4 0.5 0.6");
    Structure s = from_lines(cif_with({"_symmetry_space_group_name_H-M 'P 1'"}, atoms), "cif");
    ASSERT_FALSE(File_Input_Error_Flag) << File_Input_Error_Message;
    ASSERT_EQ(s.atoms.N_Atoms, 2);
    EXPECT_FLOAT_EQ(s.atoms.Atoms[0].Coords[2], 0.3f);
    EXPECT_FLOAT_EQ(s.atoms.Atoms[1].Coords[0], 0.4f);
    // The anisotropic row goes to the atom of its own label.
    EXPECT_EQ(s.atoms.Atoms[0].Thermal_Kind, "isotr");
    EXPECT_EQ(s.atoms.Atoms[1].Thermal_Kind, "aniso");
}

// Atom-site loops that hold no atom, a header without rows or dummy sites only, are read
// without an error.
TEST(CifStructure, AtomSiteLoopsWithoutAtoms) {
    const Lines cases[] = {
        // The names run to the end of the block: no atom, the group is still read.
        {"loop_", "_atom_site_label", "_atom_site_fract_x", "_atom_site_fract_y", "_atom_site_fract_z",
         "_atom_site_B_iso_or_equiv"},
        // A dummy site holds no atom.
        {"loop_", "_atom_site_label", "_atom_site_fract_x", "_atom_site_fract_y", "_atom_site_fract_z",
         "_atom_site_calc_flag", "Cg1 0.1 0.2 0.3 dum"},
    };
    for (const Lines& atoms : cases) {
        Structure s = from_lines(cif_with({"_symmetry_space_group_name_H-M 'P -1'"}, atoms), "cif");
        EXPECT_FALSE(File_Input_Error_Flag) << File_Input_Error_Message << " / " << atoms.back();
        EXPECT_EQ(s.atoms.N_Atoms, 0) << atoms.back();
        // The group must still be P -1, number 2, whatever the atom loop holds: finding no atoms
        // may not cost the result its symmetry.
        EXPECT_EQ(s.spg.NumSpg, 2) << atoms.back();
    }
}

// The atom-site reader returns the line after the anisotropic loop that it read after the
// atom sites, else the line after the atom sites.
TEST(CifStructure, AtomSitesReturnTheLineWhereTheReadingStopped) {
    // Line numbers count from 1. These eight lines end the block, so the reading stops at 9, one
    // past the end. With the nine anisotropic lines added it stops at 18, the _refine line.
    const Lines sites = {"data_a", "loop_", "_atom_site_label", "_atom_site_fract_x", "_atom_site_fract_y",
                         "_atom_site_fract_z", "C1 0.1 0.2 0.3", "O1 0.3 0.2 0.1"};
    const Lines aniso = {"loop_", "_atom_site_aniso_label", "_atom_site_aniso_U_11", "_atom_site_aniso_U_22",
                         "_atom_site_aniso_U_33", "_atom_site_aniso_U_12", "_atom_site_aniso_U_13",
                         "_atom_site_aniso_U_23", "O1 0.01 0.02 0.03 0 0 0"};
    Lines both = sites;
    both.insert(both.end(), aniso.begin(), aniso.end());
    both.push_back("_refine_ls_R_factor_all 0.05");
    struct Case {
        Lines lines;
        int start;
    } cases[] = {{sites, 9}, {both, 18}};
    for (const Case& c : cases) {
        // start goes in as the first line to read and comes back as the line where reading
        // stopped, so it is set again for each case. The reader is called directly here, without a
        // cell or a group.
        int start = 1, n = 0;
        Atom_List_Type atoms;
        Read_CIF_Atom_Sites(c.lines, start, static_cast<int>(c.lines.size()), n, atoms);
        EXPECT_EQ(n, 2);
        EXPECT_EQ(start, c.start) << c.lines.size();
    }
}

// ---------------------------------------------------------------- SHELX

Lines shelx(const char* latt, const Lines& atoms, const char* fvar = "FVAR 1.0 0.3") {
    // Remarks that mention instructions do not stand for them.
    Lines l = {"TITL test of the cell", "REM SYMM -x,y,z and cell 1 1 1", "CELL 0.71073 5 6 7 90 100 90",
               "ZERR 4 0.001 0.001 0.001 0 0.01 0"};
    // A null latt leaves the instruction out, which lets LatticeNumbers check the default: the
    // same result as LATT 1.
    if (latt) l.push_back(latt);
    // Atom lines name their element by its place in this list: 1 is C, 2 is H and 3 is O. Changing
    // the order changes the elements in the tests that use this helper.
    l.push_back("SFAC C H O");
    l.push_back("UNIT 4 8 2");
    // The first FVAR value is the overall scale, so the 0.3 is free variable number 2, the one
    // that the codes 21 and -21 refer to.
    l.push_back(fvar);
    l.insert(l.end(), atoms.begin(), atoms.end());
    l.push_back("HKLF 4");
    l.push_back("END");
    return l;
}

// The size of the number gives the lattice and a positive sign adds an inversion centre. There is
// no SYMM line, so Multip is the number of lattice points times 2 if centred: LATT 4 gives 4 x 2 =
// 8 and LATT -5 gives 2 x 1 = 2. In Centred, 1 stands for no inversion and 2 for one.
TEST(ShelxStructure, LatticeNumbers) {
    struct Case {
        const char* latt;
        int multip;
        const char* letter;
        int centred;
    } cases[] = {{"LATT -1", 1, "P", 1}, {"LATT 1", 2, "P", 2}, {nullptr, 2, "P", 2},
                 {"LATT 4", 8, "F", 2},  {"LATT -5", 2, "A", 1}, {"LATT -2", 2, "I", 1}};
    for (const Case& c : cases) {
        Structure s = from_lines(shelx(c.latt, {"C1 1 0.1 0.2 0.3 11.0 0.05"}), "shx");
        ASSERT_FALSE(File_Input_Error_Flag) << File_Input_Error_Message;
        EXPECT_EQ(s.spg.Multip, c.multip) << (c.latt ? c.latt : "none");
        EXPECT_EQ(s.spg.SPG_lat, c.letter);
        EXPECT_EQ(s.spg.Centred, c.centred);
        // ZERR starts with the number of formula units, then three length deviations and three
        // angle deviations, so the 0.01 belongs to beta. Reading from the first number would shift
        // every deviation by one.
        EXPECT_NEAR(s.cell.angles_sigma[1], 0.01f, 1e-8f);
    }
}

TEST(ShelxStructure, FixedValuesFreeVariablesAndRidingHydrogens) {
    // Adding 10 to a value holds it fixed: 10.5 is the coordinate 0.5 and 11.0 the occupancy 1.
    // The code 21.0 means 1 times free variable 2, so C2 gets 0.3. The "=" joins the C3 line to
    // the next one, so seven lines give six atoms.
    Structure s = from_lines(shelx("LATT -1", {"C1 1 0.1 0.2 0.3 11.00000 0.05", "C2 1 10.5 0.2 0.3 21.0 0.02",
                                               "O1 3 0.1 0.4 0.3 -21.0 0.02", "H1 2 0.1 0.2 0.4 11.0 -1.2",
                                               "C3 1 0.3 0.3 0.3 11.0 0.03 0.035 =", "  0.04 0.001 0.002 0.003",
                                               "H3 2 0.3 0.3 0.4 11.0 -1.5"}),
                             "shx");
    ASSERT_FALSE(File_Input_Error_Flag) << File_Input_Error_Message;
    ASSERT_EQ(s.atoms.N_Atoms, 6);
    const auto& a = s.atoms.Atoms;
    EXPECT_FLOAT_EQ(a[0].Occ, 1.0f);
    // 8 pi^2 * 0.05 = 3.9478416.
    EXPECT_NEAR(a[0].Biso, 3.9478416f, 1e-5f);
    EXPECT_FLOAT_EQ(a[1].Coords[0], 0.5f);
    EXPECT_NEAR(a[1].Occ, 0.3f, 1e-6f);
    // -21 with free variable 2 = 0.3: the complementary occupancy 0.7.
    EXPECT_NEAR(a[2].Occ, 0.7f, 1e-6f);
    // A negative U on a hydrogen is a multiple of the equivalent U of the last atom before it that
    // is not hydrogen. For H1 that is O1 with 0.02, giving 0.024.
    EXPECT_NEAR(a[3].U_Equiv, 1.2f * 0.02f, 1e-7f);
    EXPECT_EQ(a[4].Thermal_Kind, "aniso");
    EXPECT_EQ(a[4].Aniso_Kind, "beta");
    // H3 rides on the anisotropic C3, which has no single U in the file. Its U_Equiv must
    // therefore be worked out from its terms before the hydrogen is handled.
    EXPECT_NEAR(a[5].U_Equiv, 1.5f * a[4].U_Equiv, 1e-7f);
}

TEST(ShelxStructure, RealResultFile) {
    Structure s;
    Structure_From_Lines(std::string(TEST_DATA_DIR) + "/coc-115925-9326-14.res", s.cell, s.spg, s.atoms, "SHX");
    ASSERT_FALSE(File_Input_Error_Flag) << File_Input_Error_Message;
    EXPECT_NEAR(s.cell.lengths[2], 3.89024f, 1e-5f);
    EXPECT_EQ(s.spg.Multip, 1);
    // This is an ASSERT because the lines below index the fifth atom, which would run past the
    // list if fewer were read.
    ASSERT_EQ(s.atoms.N_Atoms, 7);
    EXPECT_EQ(s.atoms.Atoms[4].Chem_Symbol, "Co");
    EXPECT_FLOAT_EQ(s.atoms.Atoms[4].Occ, 1.0f);
}

// ---------------------------------------------------------------- control-file phase

const Lines pcr = {"COMM test",
                   "! Job Npr Nph Nba Nex Nsc Nor Dum Iwg Ilo Ias Res Ste Nre Cry Uni Cor Opt Aut",
                   "   0   5   1   0   0   0   0   0   0   0   0   0   0   0   0   0   0   0   1",
                   "!-------------------------------------------------------------------------------",
                   "!  Data for PHASE number:   1  ==> Current R_Bragg for Pattern#  1:     0.00",
                   "!-------------------------------------------------------------------------------",
                   "Perovskite",
                   "!",
                   "!Nat Dis Ang Pr1 Pr2 Pr3 Jbt Irf Isy Str Furth       ATZ    Nvk Npr More",
                   "   2   0   0 0.0 0.0 1.0   0   0   0   0   0         0.000   0   5   0",
                   "!",
                   "P m -3 m                 <--Space group symbol",
                   "!Atom   Typ       X        Y        Z     Biso       Occ     In Fin N_t Spc /Codes",
                   "Sr     SR2+   0.00000  0.00000  0.00000  0.50000  0.02083   0   0   0    0",
                   "                  0.00     0.00     0.00     0.00      0.00",
                   "Ti     TI4+   0.50000  0.50000  0.50000  0.00000  0.02083   0   0   2    0 # beta",
                   "                  0.00     0.00     0.00     0.00      0.00",
                   "  0.00500  0.00500  0.00500  0.00000  0.00000  0.00000",
                   "                  0.00     0.00     0.00     0.00      0.00     0.00",
                   "!     a          b         c        alpha      beta       gamma      #Cell Info",
                   "     3.905000   3.905000   3.905000  90.000000  90.000000  90.000000   #box   -0.2000   0.2000"};

TEST(PcrPhase, CellGroupAndAtoms) {
    Structure s = from_lines(pcr, "pcr");
    ASSERT_FALSE(File_Input_Error_Flag) << File_Input_Error_Message;
    EXPECT_FLOAT_EQ(s.cell.lengths[0], 3.905f);
    EXPECT_EQ(s.spg.NumSpg, 221);
    ASSERT_EQ(s.atoms.N_Atoms, 2);
    EXPECT_EQ(s.atoms.Atoms[0].Label, "Sr");
    // The type column has SR2+, in capitals and with a charge, but the chemical symbol must come
    // out as plain Sr.
    EXPECT_EQ(s.atoms.Atoms[0].Chem_Symbol, "Sr");
    EXPECT_EQ(s.atoms.Atoms[0].Thermal_Kind, "isotr");
    // The kind is "beta" even for the isotropic atom, so Thermal_Kind is what tells the two atoms
    // apart. Ti is anisotropic because its N_t is 2, and its six terms stand on the extra line
    // after its codes.
    EXPECT_EQ(s.atoms.Atoms[0].Aniso_Kind, "beta");
    EXPECT_EQ(s.atoms.Atoms[1].Thermal_Kind, "aniso");
    EXPECT_FLOAT_EQ(s.atoms.Atoms[1].U[0], 0.005f);
    EXPECT_EQ(s.atoms.Atoms[1].Mult, 1);
    // The phase table: the title line of the one phase, then the last line.
    ASSERT_EQ(Phase_Start_Table.size(), 21u);
    EXPECT_EQ(Phase_Start_Table[0], 7);
    EXPECT_EQ(Phase_Start_Table[1], static_cast<int>(pcr.size()));
    EXPECT_EQ(Phase_Start_Table[20], static_cast<int>(pcr.size()));
}

// The multiplicity counts the images of the coordinates as written: images a few
// thousandths of the axis apart are distinct positions.
TEST(PcrPhase, MultiplicityOfTheCoordinatesAsWritten) {
    const struct {
        const char* xyz;
        // A point 0.001 along one axis has six images, plus and minus on each of three axes, and
        // opposite ones are just 0.002 apart. Merging them would give 1, as for the origin. The
        // same holds around the body centre for 0.499, and 0.001 on the diagonal gives eight
        // images.
        int mult;
    } cases[] = {{"0.00000  0.00000  0.00000", 1}, {"0.25000  0.00000  0.00000", 6},
                 {"0.00100  0.00000  0.00000", 6}, {"0.49900  0.50000  0.50000", 6},
                 {"0.12000  0.12000  0.12000", 8}, {"0.00100  0.00100  0.00100", 8}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.xyz);
        Lines l = pcr;
        // Index 13 is the Sr atom line, the fourteenth of pcr. It has to follow if lines are added
        // or removed above it there.
        l[13] = std::string("Sr     SR2+   ") + c.xyz + "  0.50000  0.02083   0   0   0    0";
        Structure s = from_lines(l, "pcr");
        ASSERT_FALSE(File_Input_Error_Flag) << File_Input_Error_Message;
        EXPECT_EQ(s.atoms.Atoms[0].Mult, c.mult);
    }
}

TEST(PcrPhase, Failures) {
    // The expected texts are trimmed on the right because the message constants may end in blanks
    // that the reported message does not have.
    from_lines({"COMM only"}, "pcr");
    EXPECT_EQ(File_Input_Error_Message, ftext::trim_right(pcr_detail::No_Phase_Message));
    Lines two = pcr;
    // The third number is the number of phases. Here it claims two while the lines hold one, so
    // the search for the second phase has to fail.
    two[2] = "   0   5   2   0   0   0   0   0   0   0   0   0   0   0   0   0   0   0   1";
    from_lines(two, "pcr");
    EXPECT_EQ(File_Input_Error_Message, ftext::trim_right(pcr_detail::Locating_Message));
    Lines bad_cell = pcr;
    // The cell is the last line of pcr, so back() replaces it. A seventh number stands between
    // gamma and #box; in the good line the extra numbers come after #box.
    bad_cell.back() = "     3.905000   3.905000   3.905000  90.000000  90.000000  90.000000 1.0  #box";
    from_lines(bad_cell, "pcr");
    EXPECT_EQ(File_Input_Error_Message, " => Problems reading Cell Parameters on PCR file");
}

// ---------------------------------------------------------------- dispatcher

TEST(StructureInput, ModeChoosesTheReader) {
    const Lines cfl = {"cell 4 4 4 90 90 90", "spgr P m -3 m", "atom Na1 Na 0 0 0"};
    // Only the first three characters count, in any case; the keyword reader reads the
    // lines for every other mode ("ins", "res", " cif" and none among them). The lines
    // come from a buffer: the file named is never opened.
    const struct {
        const char* mode;
        bool keyword_reader;
    } cases[] = {{"ins", true},  {"res", true},      {" cif", true}, {nullptr, true}, {"cfl", true},
                 {"CIF", false}, {"Cif", false},     {"cif_file", false}, {"SHX", false}, {"shxfile", false},
                 {"Pcr", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode ? c.mode : "no mode");
        Structure s = from_lines(cfl, c.mode);
        // The keyword lines mean nothing to the CIF, SHELX and control-file readers, so an error
        // together with zero atoms shows that another reader was chosen.
        EXPECT_EQ(!File_Input_Error_Flag, c.keyword_reader) << File_Input_Error_Message;
        EXPECT_EQ(s.atoms.N_Atoms, c.keyword_reader ? 1 : 0);
    }
}

TEST(StructureInput, AFailedCellLeavesTheCallersCell) {
    File_Lines_Type buffer;
    // A buffer that already holds lines is itself the input, so the file name is not used. N_Lines
    // is set by hand and must agree with the number of lines stored.
    buffer.Line = {"spgr P 1", "atom C1 C 0 0 0"};
    buffer.N_Lines = 2;
    Structure s;
    // A valid cell is put in first, so that a reader that clears or partly overwrites it before
    // failing is noticed: b must still be 4 afterwards.
    Define_Cell({3, 4, 5}, {90, 90, 90}, s.cell);
    Structure_From_Lines("no-such-file", s.cell, s.spg, s.atoms, std::nullopt, std::nullopt, nullptr, &buffer);
    EXPECT_EQ(File_Input_Error_Message, " Bad Cell Parameters...");
    EXPECT_FLOAT_EQ(s.cell.lengths[1], 4.0f);
    EXPECT_EQ(s.atoms.N_Atoms, 0);
}

TEST(StructureInput, EmptyFileAndBufferFilling) {
    Structure s;
    const std::string empty = std::string(TEST_DATA_DIR) + "/empty.cfl";
    // The name is passed with trailing blanks, but the message is expected without them, so the
    // name has to be trimmed before it is used.
    Structure_From_Lines(empty + "   ", s.cell, s.spg, s.atoms);
    EXPECT_TRUE(File_Input_Error_Flag);
    // The message is held in 150 characters: a long folder cuts it.
    EXPECT_EQ(File_Input_Error_Message, ("The file " + empty + " contains nothing").substr(0, 150));
    // This buffer starts empty, so it works the other way round from the test above: the file is
    // read and its nine lines are left in the buffer for the caller.
    File_Lines_Type buffer;
    Structure_From_Lines(std::string(TEST_DATA_DIR) + "/catio3.cfl", s.cell, s.spg, s.atoms, std::nullopt,
                         std::nullopt, nullptr, &buffer);
    EXPECT_FALSE(File_Input_Error_Flag);
    EXPECT_EQ(buffer.N_Lines, 9);
    EXPECT_EQ(s.atoms.N_Atoms, 4);
}

}  // namespace
}  // namespace odx
