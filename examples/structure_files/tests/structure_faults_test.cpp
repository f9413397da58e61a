// Small structure files of the kinds that real files showed the readers getting wrong
// (tests/data/faults): each reads with the group, the atoms and the |F|^2 that cctbx and
// gemmi give it. hkl5.txt lists the reflections; the X-ray values are direct sums with the
// centring translations counted as a factor (the F-centred absences 1 0 0, 0 2 1, 2 1 3
// and 3 2 1 are not zeroed), as the library's reflection-list sums and cctbx's make them.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "atoms/atoms_in_cell.h"
#include "atoms/cell_group_check.h"
#include "atoms/cfl_items.h"
#include "atoms/cif_structure.h"
#include "text/fixed_text.h"
#include "atoms/site_images.h"
#include "atoms/structure_input.h"
#include "cell/cell_conversions.h"
#include "magnetic/magnetic_cif.h"
#include "scattering/xray_form_table.h"
#include "spacegroups/set_spacegroup.h"
#include "structure_factors/reflection_list_sf.h"
#include "structure_factors/structure_factor_data.h"

namespace odx {
namespace {

const std::string faults = std::string(TEST_DATA_DIR) + "/faults/";

struct Structure {
    Cell_Type cell;
    Space_Group_Type spg;
    Atom_List_Type atoms;
};

Structure read(const std::string& path, const char* mode = "cif") {
    Structure s;
    Structure_From_Lines(path, s.cell, s.spg, s.atoms, mode);
    return s;
}

std::string write_temporary(const std::string& name, const std::string& text) {
    const std::string path = (std::filesystem::temp_directory_path() / ("odx_faults_" + name)).string();
    std::ofstream(path) << text;
    return path;
}

std::vector<Vec3i> hkl5() {
    std::vector<Vec3i> out;
    std::ifstream in(faults + "hkl5.txt");
    Vec3i h{};
    while (in >> h[0] >> h[1] >> h[2]) out.push_back(h);
    return out;
}

std::vector<double> f2_of(Structure& s, const char* radiation) {
    const std::vector<Vec3i> hkl = hkl5();
    Reflection_List_Type refl;
    refl.Num_Reflections = static_cast<int>(hkl.size());
    refl.Reflections.resize(hkl.size());
    for (std::size_t i = 0; i < hkl.size(); ++i) {
        double q = 0.0;
        for (std::size_t a = 0; a < 3; ++a)
            for (std::size_t b = 0; b < 3; ++b) q += static_cast<double>(hkl[i][a]) * s.cell.GR[a][b] * hkl[i][b];
        refl.Reflections[i].Hkl = hkl[i];
        refl.Reflections[i].S = static_cast<float>(0.5 * std::sqrt(q));
        refl.Reflections[i].Mult = 1;
    }
    Structure_Factor_Error_Flag = false;
    Set_Structure_Factor_Tables(refl, s.atoms, s.spg, radiation);
    EXPECT_FALSE(Structure_Factor_Error_Flag) << Structure_Factor_Error_Message;
    Reflection_List_Structure_Factors(s.atoms, s.spg, refl, radiation);
    std::vector<double> f2;
    for (const auto& r : refl.Reflections)
        f2.push_back(static_cast<double>(r.F_Real) * r.F_Real + static_cast<double>(r.F_Imag) * r.F_Imag);
    return f2;
}

// Values as the README of the fixtures gives them, to their four digits.
void expect_f2(const std::vector<double>& ours, const std::vector<double>& expected) {
    ASSERT_EQ(ours.size(), expected.size());
    for (std::size_t i = 0; i < ours.size(); ++i) {
        if (expected[i] < 0.0) continue;  // not given
        EXPECT_NEAR(ours[i], expected[i], 6e-4 * expected[i]) << "reflection " << i + 1;
    }
}

int atoms_in_cell(const Structure& s) {
    Atom_List_Type cell_atoms;
    Atoms_In_Unit_Cell(s.spg, s.cell, s.atoms, cell_atoms, true);
    return cell_atoms.N_Atoms;
}

const Atom_Type& atom(const Structure& s, const std::string& label) {
    for (const Atom_Type& a : s.atoms.Atoms)
        if (a.Label == label) return a;
    ADD_FAILURE() << "no atom " << label;
    static const Atom_Type none;
    return none;
}

TEST(StructureFaults, LoneDataGlobalBlockHoldsTheStructure) {
    Structure s = read(faults + "data_global.cif");
    ASSERT_FALSE(File_Input_Error_Flag) << File_Input_Error_Message;
    EXPECT_EQ(s.spg.NumSpg, 225);
    ASSERT_EQ(s.atoms.N_Atoms, 1);
    EXPECT_EQ(s.atoms.Atoms[0].Chem_Symbol, "Cu");
    EXPECT_EQ(atoms_in_cell(s), 4);
    expect_f2(f2_of(s, "XRA"), {1.063e4, 7798, 6116, 2819, 2819});
}

TEST(StructureFaults, DataGlobalWithoutAtomsBeforeAPhaseIsPassedOver) {
    const std::string path = write_temporary("global_first.cif",
                                             "data_global\n_journal_year 1999\n"
                                             "data_phase\n_cell_length_a 4\n_cell_length_b 4\n_cell_length_c 4\n"
                                             "_symmetry_space_group_name_H-M 'P m -3 m'\n"
                                             "loop_\n_atom_site_label\n_atom_site_fract_x\n_atom_site_fract_y\n"
                                             "_atom_site_fract_z\nNa1 0 0 0\n");
    Structure s = read(path);
    ASSERT_FALSE(File_Input_Error_Flag) << File_Input_Error_Message;
    EXPECT_EQ(s.spg.NumSpg, 221);
    ASSERT_EQ(s.atoms.N_Atoms, 1);
    EXPECT_EQ(s.atoms.Atoms[0].Label, "Na1");
}

TEST(StructureFaults, CompactHermannMauguinSymbolBuildsTheGroup) {
    Structure s = read(faults + "compact_hm.cif");
    ASSERT_FALSE(File_Input_Error_Flag) << File_Input_Error_Message;
    EXPECT_EQ(s.spg.NumSpg, 61);
    EXPECT_EQ(s.spg.SPG_Symb, "P b c a");
    EXPECT_EQ(atoms_in_cell(s), 8);
}

// A compact symbol builds the record that its spaced form builds: same number, symbol,
// Hall symbol (so the same setting) and operators.
TEST(StructureFaults, CompactSymbolsNameTheSettingOfTheirSpacedForms) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"Pbca", "P b c a"},       {"P-1", "P -1"},           {"P21/c", "P 21/c"},       {"p121/c1", "P 1 21/c 1"},
        {"Fd-3m", "F d -3 m"},     {"Fd-3m:1", "F d -3 m:1"}, {"P63/mmc", "P 63/m m c"}, {"I41/amd", "I 41/a m d"},
        {"R-3c:H", "R -3 c"},      {"R-3c:R", "R -3 c:R"},    {"P4212", "P 4 21 2"},     {"P42212", "P 42 21 2"},
        {"P4_2/mnm", "P 42/m n m"}, {"P6(3)/mmc", "P 63/m m c"}, {"Pnma", "P n m a"},    {"P-421m", "P -4 21 m"},
        {"Ia-3d", "I a -3 d"},     {"P2/m", "P 2/m"},         {"C2/c", "C 2/c"},     {"P6122", "P 61 2 2"}};
    for (const auto& [compact, spaced] : cases) {
        SCOPED_TRACE(compact);
        Space_Group_Type a, b;
        Set_SpaceGroup(spaced, b);
        ASSERT_FALSE(Symmetry_Error_Flag) << spaced;
        Set_SpaceGroup(compact, a);
        ASSERT_FALSE(Symmetry_Error_Flag) << Symmetry_Error_Message;
        EXPECT_EQ(a.NumSpg, b.NumSpg);
        EXPECT_EQ(a.SPG_Symb, b.SPG_Symb);
        EXPECT_EQ(a.Hall, b.Hall);
        EXPECT_EQ(a.Multip, b.Multip);
    }
    // Texts that are no symbol still fail.
    for (const char* bad : {"Pxyz", "P7", "Q21/c"}) {
        Space_Group_Type g;
        Set_SpaceGroup(bad, g);
        EXPECT_TRUE(Symmetry_Error_Flag) << bad;
    }
}

TEST(StructureFaults, ShelxCommentWordsAreNoInstructions) {
    Structure s = read(faults + "shelx_comment.ins", "shx");
    ASSERT_FALSE(File_Input_Error_Flag) << File_Input_Error_Message;
    EXPECT_EQ(s.spg.NumSpg, 2);
    EXPECT_EQ(s.spg.Multip, 2);
    ASSERT_EQ(s.atoms.N_Atoms, 2);
    EXPECT_EQ(s.atoms.Atoms[0].Chem_Symbol, "C");
    EXPECT_EQ(s.atoms.Atoms[1].Chem_Symbol, "O");
    EXPECT_NEAR(s.cell.lengths[0], 6.652f, 1e-5f);
}

// Instructions are whole first words: a LATT or SYMM in a comment or after another word
// counts for nothing, nor does a word that only begins with an instruction's name.
TEST(StructureFaults, ShelxInstructionsAreWholeFirstWords) {
    const std::string path = write_temporary("words.ins",
                                             "TITL words\nCELL 0.71073 5 6 7 90 100 90\n"
                                             "LATT -1 ! LATT 2 would centre the cell\n"
                                             "SYMM -X, 1/2+Y, 1/2-Z\n"
                                             "SFAC C ! SYMM X, Y, -Z\nUNIT 4\nFVAR 1.0\n"
                                             "C1 1 0.1 0.2 0.3 11.0 0.02\nHKLF 4\nEND\n");
    Structure s = read(path, "shx");
    ASSERT_FALSE(File_Input_Error_Flag) << File_Input_Error_Message;
    EXPECT_EQ(s.spg.Multip, 2);
    EXPECT_EQ(s.spg.NumSpg, 4);
    ASSERT_EQ(s.atoms.N_Atoms, 1);
}

TEST(StructureFaults, IonicTypeSymbolsTakeTheIonicFactors) {
    Structure s = read(faults + "ion_types.cif");
    ASSERT_FALSE(File_Input_Error_Flag) << File_Input_Error_Message;
    ASSERT_EQ(s.atoms.N_Atoms, 2);
    EXPECT_EQ(s.atoms.Atoms[0].Chem_Symbol, "Ca");
    EXPECT_EQ(s.atoms.Atoms[1].Chem_Symbol, "O");
    EXPECT_FLOAT_EQ(s.atoms.Atoms[0].Charge, 2.0f);
    EXPECT_FLOAT_EQ(s.atoms.Atoms[1].Charge, -2.0f);
    // The factors of Ca2+ and O2-: the values of the fixtures' README within 0.5 %, which
    // is the difference between cctbx's four-Gaussian O2- and the two-Gaussian o-2 row of
    // the library's table (with the table's rows, to four digits, below); the neutral
    // atoms would give 1 0 0 some 25 % weaker.
    const std::vector<double> xray = f2_of(s, "XRA");
    const std::vector<double> readme{1088, 1081, 1002, 2347, 2347};
    for (std::size_t i = 0; i < xray.size(); ++i) EXPECT_NEAR(xray[i], readme[i], 5e-3 * readme[i]);
    expect_f2(xray, {1083.9, 1081.2, 1005.7, 2352.4, 2352.4});
    // Neutrons: the lengths of the elements (cctbx, Neutron News 1992), in 1e-24 cm^2.
    expect_f2(f2_of(s, "NUC"), {0.191276, 0.184671, 0.17827, 15.4585, 15.4585});
}

TEST(StructureFaults, SpeciesKeysOfIons) {
    const std::vector<std::pair<const char*, const char*>> cases = {
        {"Ca2+", "ca+2"}, {"O2-", "o-2"}, {"O-2", "o-2"}, {"Fe+3", "fe+3"}, {"FE3+", "fe+3"},
        {"Cl-", "cl-1"},  {"Fe", "fe"},   {"Siv", "siv"}, {"Mn2+", "mn+2"}, {"Fe0+", "fe"}};
    for (const auto& [species, key] : cases) EXPECT_EQ(sfac_detail::Xray_Species_Key(species), key) << species;
    Fill_Xray_Form_Table();
    const int ca = sfac_detail::Find_Xray_Species_Entry("Ca2+");
    ASSERT_GE(ca, 0);
    EXPECT_EQ(Xray_Form_Table[static_cast<std::size_t>(ca)].Symbol, "ca+2");
    // An ion without a row of its own is missing, not the neutral atom.
    EXPECT_EQ(sfac_detail::Find_Xray_Species_Entry("Ti1+"), -1);
    EXPECT_EQ(sfac_detail::Find_Xray_Species_Entry("Qq3+"), -1);
    Remove_Xray_Form_Table();
}

TEST(StructureFaults, ElementsComeFromLabelsWithoutTypeSymbols) {
    Structure s = read(faults + "label_symbols.cif");
    ASSERT_FALSE(File_Input_Error_Flag) << File_Input_Error_Message;
    ASSERT_EQ(s.atoms.N_Atoms, 3);
    EXPECT_EQ(s.atoms.Atoms[0].Chem_Symbol, "C");
    EXPECT_EQ(s.atoms.Atoms[1].Chem_Symbol, "O");
    EXPECT_EQ(s.atoms.Atoms[2].Chem_Symbol, "H");
    expect_f2(f2_of(s, "XRA"), {101.1, 638.4, 948.3, 34.15, 17.94});
    const std::vector<std::pair<const char*, const char*>> labels = {
        {"C(1)", "C"}, {"OW1", "O"},  {"HA1", "H"},   {"Fe2A", "Fe"}, {"Ca1", "Ca"}, {"CA1", "Ca"},
        {"Cl1", "Cl"}, {"CL1", "Cl"}, {"O1'", "O"},   {"Hw", "H"},    {"N12", "N"},  {"Sn", "Sn"},
        {"B(2)", "B"}, {"Br3", "Br"}, {"D1", "D"},    {"1C", ""}};
    for (const auto& [label, element] : labels) EXPECT_EQ(cfl_detail::Element_From_Label(label), element) << label;
}

TEST(StructureFaults, ZeroOccupancyStaysZero) {
    Structure s = read(faults + "zero_occupancy.cif");
    ASSERT_FALSE(File_Input_Error_Flag) << File_Input_Error_Message;
    EXPECT_FLOAT_EQ(atom(s, "CG1").Occ, 0.0f);
    Atom_List_Type cell_atoms;
    Atoms_In_Unit_Cell(s.spg, s.cell, s.atoms, cell_atoms, true);
    float content = 0.0f;
    for (const Atom_Type& a : cell_atoms.Atoms) content += a.Occ;
    EXPECT_NEAR(content, 4.0f, 1e-5f);
    expect_f2(f2_of(s, "XRA"), {-1, 96.69, 82.31, 8.981, 6.757});
}

TEST(StructureFaults, UnknownOccupancyIsFull) {
    const std::string path = write_temporary("occ_unknown.cif",
                                             "data_x\n_cell_length_a 5\n_cell_length_b 5\n_cell_length_c 5\n"
                                             "_symmetry_space_group_name_H-M 'P 1'\n"
                                             "loop_\n_atom_site_label\n_atom_site_fract_x\n_atom_site_fract_y\n"
                                             "_atom_site_fract_z\n_atom_site_occupancy\nNa1 0 0 0 ?\nCl1 .5 .5 .5 .\n");
    Structure s = read(path);
    ASSERT_FALSE(File_Input_Error_Flag) << File_Input_Error_Message;
    ASSERT_EQ(s.atoms.N_Atoms, 2);
    EXPECT_FLOAT_EQ(s.atoms.Atoms[0].Occ, 1.0f);
    EXPECT_FLOAT_EQ(s.atoms.Atoms[1].Occ, 1.0f);
}

TEST(StructureFaults, SitesMergeByDistanceNotByFractionOfTheAxis) {
    Structure s = read(faults + "merge_tolerance.cif");
    ASSERT_FALSE(File_Input_Error_Flag) << File_Input_Error_Message;
    ASSERT_EQ(s.atoms.N_Atoms, 1);
    EXPECT_EQ(s.atoms.Atoms[0].Mult, 48);
    EXPECT_EQ(atoms_in_cell(s), 48);
    // Images 0.38 A apart stay apart; a special position written with rounded
    // coordinates (x,x,x off by 1e-4 of the 45 A axis, 0.005 A) keeps its multiplicity.
    EXPECT_EQ(Merged_Site_Multiplicity(Vec3{0.0341f, 0.0341f, 0.0342f}, s.spg, s.cell), 16);
    EXPECT_EQ(Merged_Site_Multiplicity(Vec3{0.0341f, 0.0341f, 0.0400f}, s.spg, s.cell), 48);
    // In a hexagonal cell 1/3, 2/3 written to four decimals is one site.
    Cell_Type hex;
    Define_Cell({3.2f, 3.2f, 5.2f}, {90.0f, 90.0f, 120.0f}, hex);
    Space_Group_Type p63;
    Set_SpaceGroup("P 63/m m c", p63);
    EXPECT_EQ(Merged_Site_Multiplicity(Vec3{0.3333f, 0.6667f, 0.25f}, p63, hex), 2);
    EXPECT_EQ(Merged_Site_Multiplicity(Vec3{0.333f, 0.667f, 0.25f}, p63, hex), 2);
}

TEST(StructureFaults, AnisotropicRowGoesToItsOwnAtomOnly) {
    Structure s = read(faults + "aniso_label_fallback.cif");
    ASSERT_FALSE(File_Input_Error_Flag) << File_Input_Error_Message;
    const Atom_Type& a = atom(s, "PbA1");
    const Atom_Type& b = atom(s, "PbA1*");
    EXPECT_EQ(a.Thermal_Kind, "aniso");
    EXPECT_NEAR(a.U_Equiv, 0.02f, 1e-6f);
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(Betas_To_U(a.U, s.cell)[static_cast<std::size_t>(k)], 0.02f, 1e-6f);
    EXPECT_EQ(b.Thermal_Kind, "isotr");
    EXPECT_NEAR(b.U_Equiv, 0.03f, 1e-6f);
    EXPECT_NE(File_Input_Warning_Message.find("PbA1'"), std::string::npos) << File_Input_Warning_Message;
}

TEST(StructureFaults, AnisotropicBAndBetaAreRead) {
    Structure s = read(faults + "aniso_B.cif");
    ASSERT_FALSE(File_Input_Error_Flag) << File_Input_Error_Message;
    const Atom_Type& a = atom(s, "Cu1");
    ASSERT_EQ(a.Thermal_Kind, "aniso");
    const auto u = Betas_To_U(a.U, s.cell);
    const float b8 = 78.956835f;
    EXPECT_NEAR(u[0], 1.5f / b8, 1e-6f);
    EXPECT_NEAR(u[1], 1.2f / b8, 1e-6f);
    EXPECT_NEAR(u[2], 1.0f / b8, 1e-6f);
    // The terms carry the displacement; no isotropic value is made up beside them.
    EXPECT_EQ(a.U_Equiv, 0.0f);
    EXPECT_EQ(a.Biso, 0.0f);
    expect_f2(f2_of(s, "XRA"), {-1, 3044, 2987, 531.1, 436.1});

    // The same tensor as betas: beta_ii = 2 pi^2 a*_i^2 U_ii in this orthogonal cell.
    const double two_pi2 = 19.739208802178716;
    auto beta = [&](double uii, double len) {
        char text[32];
        std::snprintf(text, sizeof text, "%.9g", two_pi2 * uii / (len * len));
        return std::string(text);
    };
    const std::string path = write_temporary(
        "aniso_beta.cif", "data_beta\n_cell_length_a 6.0\n_cell_length_b 7.0\n_cell_length_c 8.0\n"
                          "_symmetry_space_group_name_H-M 'P 21 21 21'\nloop_\n_atom_site_label\n_atom_site_type_symbol\n"
                          "_atom_site_fract_x\n_atom_site_fract_y\n_atom_site_fract_z\nCu1 Cu 0.10 0.20 0.30\n"
                          "loop_\n_atom_site_aniso_label\n_atom_site_aniso_beta_11\n_atom_site_aniso_beta_22\n"
                          "_atom_site_aniso_beta_33\n_atom_site_aniso_beta_12\n_atom_site_aniso_beta_13\n"
                          "_atom_site_aniso_beta_23\nCu1 " +
                              beta(1.5 / b8, 6.0) + " " + beta(1.2 / b8, 7.0) + " " + beta(1.0 / b8, 8.0) + " 0 0 0\n");
    Structure t = read(path);
    ASSERT_FALSE(File_Input_Error_Flag) << File_Input_Error_Message;
    const auto v = Betas_To_U(atom(t, "Cu1").U, t.cell);
    for (std::size_t k = 0; k < 3; ++k) EXPECT_NEAR(v[k], u[k], 1e-6f);
    expect_f2(f2_of(t, "XRA"), {-1, 3044, 2987, 531.1, 436.1});
}

TEST(StructureFaults, GroupInAShiftedSettingIsIdentified) {
    Structure s = read(faults + "shifted_origin.cif");
    ASSERT_FALSE(File_Input_Error_Flag) << File_Input_Error_Message;
    EXPECT_EQ(s.spg.NumSpg, 18);
    EXPECT_EQ(s.spg.SPG_Symb, "P 21 21 2 (a-1/4,b,c)");
    EXPECT_EQ(atoms_in_cell(s), 4);
    expect_f2(f2_of(s, "XRA"), {-1, 189.8, 17.78, 69.43, 55.43});
}

// Shifted operators of other groups: the number, and the shift on the 1/24 grid as cctbx
// writes it. A setting of other axes that the settings table holds is named with its own
// symbol and the shift alone (cctbx refers the 2-fold along c at y = 1/6 to the standard
// axes: P 1 2 1 (c-1/6,a,b)).
TEST(StructureFaults, ShiftedSettingsOfOtherGroups) {
    struct Case {
        std::vector<std::string> ops;
        int number;
        const char* symbol;
    };
    const std::vector<Case> cases = {
        {{"x,y,z", "-x+1/2,-y,z", "-x,y+1/2,-z", "x+1/2,-y+1/2,-z"}, 18, "P 21 21 2 (a-1/4,b,c)"},
        {{"x,y,z", "-x+1/2,-y+1/2,-z+1/2"}, 2, "P -1 (a-1/4,b-1/4,c-1/4)"},
        {{"x,y,z", "-x,-y+1/3,z"}, 3, "P 1 1 2 (a,b-1/6,c)"},
        {{"x,y,z", "-x+1/2,-y,-z"}, 2, "P -1 (a-1/4,b,c)"}};
    for (const Case& c : cases) {
        Space_Group_Type g;
        Set_SpaceGroup(" ", g, c.ops, static_cast<int>(c.ops.size()), "GEN");
        ASSERT_FALSE(Symmetry_Error_Flag) << Symmetry_Error_Message;
        EXPECT_EQ(g.NumSpg, c.number) << c.symbol;
        EXPECT_EQ(g.SPG_Symb, c.symbol);
    }
}

// A superspace group gives no symbol and no three-dimensional operators: the block holds
// no symmetry, or no atom sites when its site loop is missing.
TEST(StructureFaults, SuperspaceMagneticCifHoldsNoSymmetry) {
    const std::string path = write_temporary(
        "superspace.mcif", "data_ssg\n_cell_length_a 5\n_cell_length_b 5\n_cell_length_c 5\n"
                           "loop_\n_space_group_symop_magn_ssg_operation.id\n"
                           "_space_group_symop_magn_ssg_operation.algebraic\n1 x1,x2,x3,x4,+1\n"
                           "loop_\n_atom_site_label\n_atom_site_fract_x\n_atom_site_fract_y\n_atom_site_fract_z\n"
                           "Fe1 0 0 0\n");
    Structure s = read(path);
    ASSERT_TRUE(File_Input_Error_Flag);
    EXPECT_EQ(File_Input_Error_Message, " => No Space Group/No Symmetry information in this file");
    const std::string dotted = write_temporary(
        "superspace_dotted.mcif", "data_ssg\n_cell_length_a 5\n_cell_length_b 5\n_cell_length_c 5\n"
                                  "loop_\n_space_group_symop.magn_ssg_id\n_space_group_symop.magn_ssg_operation_algebraic\n"
                                  "1 x1,x2,x3,x4,+1\n");
    Structure t = read(dotted);
    ASSERT_TRUE(File_Input_Error_Flag);
    EXPECT_EQ(File_Input_Error_Message, " Error reading atoms");
}

// Samarium's bound coherent length is 0.80 fm (0.080 x 1e-12 cm): |F(100)|^2 of one Sm
// atom with U = 0.01 is 0.624 fm^2 (cctbx), here in 1e-24 cm^2; with 0.8 it was 100 times that.
TEST(StructureFaults, SamariumTakesItsPublishedNeutronLength) {
    Structure s = read(faults + "samarium_neutron.cif");
    ASSERT_FALSE(File_Input_Error_Flag) << File_Input_Error_Message;
    ASSERT_EQ(s.atoms.N_Atoms, 1);
    EXPECT_EQ(s.atoms.Atoms[0].Chem_Symbol, "Sm");
    const std::vector<double> f2 = f2_of(s, "NUC");
    EXPECT_NEAR(f2[0] * 100.0, 0.624, 5e-4);  // fm^2
    expect_f2(f2, {0.006244, 0.005943, 0.005657, 0.004531, 0.004531});
}

const std::string& warnings() { return File_Input_Warning_Message; }

TEST(StructureFaults, ElementsReadFromLabelsAreCheckedAgainstTheFormula) {
    Structure s = read(faults + "label_formula.cif");
    ASSERT_FALSE(File_Input_Error_Flag) << File_Input_Error_Message;
    ASSERT_EQ(s.atoms.N_Atoms, 2);
    // HO1 in a file of H2 O is hydrogen; Wat1 stays as read (W is no element of the
    // formula either) and the warning names the label and its line.
    EXPECT_EQ(atom(s, "HO1").Chem_Symbol, "H");
    EXPECT_EQ(atom(s, "HO1").Scatt_Symbol, "H");
    EXPECT_EQ(atom(s, "Wat1").Chem_Symbol, "W");
    EXPECT_NE(warnings().find("Wat1"), std::string::npos) << warnings();
    EXPECT_NE(warnings().find("line 16"), std::string::npos) << warnings();
    EXPECT_EQ(warnings().find("HO1"), std::string::npos) << warnings();

    // Other formulas, and none: without the item today's rule holds (HO1 is holmium).
    struct Case {
        const char* formula;  // nullptr: no formula item
        const char* label;
        const char* element;
        bool warned;
    };
    const Case cases[] = {{"'Ho2 O3'", "HO1", "Ho", false},  {"H2O", "HO1", "H", false},
                          {nullptr, "HO1", "Ho", false},     {"'Ca F2'", "CA1", "Ca", false},
                          {"'C6 H12 O6'", "CL1", "C", false}, {"'C6 H12 O6'", "Wat1", "W", true},
                          {"'Fe0.5 Mg1.5 Si O4'", "SI1", "Si", false}, {"'Na Cl'", "CL2", "Cl", false},
                          {"?", "HO1", "Ho", false},         {"'CA F2'", "CA1", "Ca", false},
                          {"'H2 O'", "Ow1", "O", false},     {"'C12 H10 N2 S2'", "S1", "S", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.formula ? c.formula : "(none)") + " " + c.label);
        std::string text = "data_f\n";
        if (c.formula) text += std::string("_chemical_formula_sum ") + c.formula + "\n";
        text += "_cell_length_a 5\n_cell_length_b 5\n_cell_length_c 5\n_symmetry_space_group_name_H-M 'P 1'\n"
                "loop_\n_atom_site_label\n_atom_site_fract_x\n_atom_site_fract_y\n_atom_site_fract_z\n";
        text += std::string(c.label) + " 0.1 0.2 0.3\n";
        Structure t = read(write_temporary("formula.cif", text));
        ASSERT_FALSE(File_Input_Error_Flag) << File_Input_Error_Message;
        ASSERT_EQ(t.atoms.N_Atoms, 1);
        EXPECT_EQ(t.atoms.Atoms[0].Chem_Symbol, c.element);
        EXPECT_EQ(warnings().find(c.label) != std::string::npos, c.warned) << warnings();
    }
}

TEST(StructureFaults, DummyAtomsAreLeftOutWithAWarning) {
    Structure s = read(faults + "dummy_atom.cif");
    ASSERT_FALSE(File_Input_Error_Flag) << File_Input_Error_Message;
    ASSERT_EQ(s.atoms.N_Atoms, 1);
    EXPECT_EQ(s.atoms.Atoms[0].Label, "Fe1");
    EXPECT_EQ(s.atoms.Atoms[0].Chem_Symbol, "Fe");
    EXPECT_EQ(atoms_in_cell(s), 1);
    EXPECT_NE(warnings().find("Cg1"), std::string::npos) << warnings();
    EXPECT_NE(warnings().find("line 19"), std::string::npos) << warnings();
    // A loop of dummies alone gives no atom, each dummy with its warning.
    Structure t = read(write_temporary(
        "dummies.cif", "data_d\n_cell_length_a 5\n_cell_length_b 5\n_cell_length_c 5\n"
                       "_symmetry_space_group_name_H-M 'P 1'\nloop_\n_atom_site_label\n_atom_site_fract_x\n"
                       "_atom_site_fract_y\n_atom_site_fract_z\n_atom_site_calc_flag\nCg1 0 0 0 dum\nCg2 .5 .5 .5 DUM\n"));
    EXPECT_FALSE(File_Input_Error_Flag) << File_Input_Error_Message;
    EXPECT_EQ(t.atoms.N_Atoms, 0);
    EXPECT_NE(warnings().find("Cg2"), std::string::npos) << warnings();
    // Other flags are atoms.
    Structure u = read(write_temporary(
        "calc_flags.cif", "data_d\n_cell_length_a 5\n_cell_length_b 5\n_cell_length_c 5\n"
                          "_symmetry_space_group_name_H-M 'P 1'\nloop_\n_atom_site_label\n_atom_site_fract_x\n"
                          "_atom_site_fract_y\n_atom_site_fract_z\n_atom_site_calc_flag\nO1 0 0 0 d\nH1 .1 .1 .1 calc\n"
                          "H2 .2 .2 .2 riding\nC1 .5 .5 .5 .\n"));
    ASSERT_FALSE(File_Input_Error_Flag) << File_Input_Error_Message;
    EXPECT_EQ(u.atoms.N_Atoms, 4);
}

// Ru at 0.33333 0.66667 0.66667 of a 12-operator magnetic group lies on a site of 6
// images: the rounded coordinates make images that differ by 1e-5, which are one site.
TEST(StructureFaults, MagneticCifMergesRoundedImagesAndTakesAWrittenMultiplicity) {
    Cell_Type cell;
    Magnetic_Space_Group_Type group;
    Magnetic_Atom_List_Type atoms;
    Magnetic_Structure_From_MCIF(faults + "mcif_rounded_site.mcif", cell, group, atoms);
    ASSERT_FALSE(Magnetic_Symmetry_Error_Flag) << Magnetic_Symmetry_Error_Message;
    ASSERT_EQ(group.Multip, 12);
    ASSERT_EQ(atoms.N_Atoms, 1);
    EXPECT_EQ(atoms.Atoms[0].Mult, 6);
    EXPECT_NEAR(atoms.Atoms[0].Occ, 0.5f, 1e-6f);

    // A multiplicity written in the file is taken as written, and scales the occupancy.
    std::ifstream in(faults + "mcif_rounded_site.mcif");
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const std::string row = "_atom_site_occupancy\nRu1 Ru 0.33333 0.66667 0.66667 1.0\n";
    const std::size_t at = text.find(row);
    ASSERT_NE(at, std::string::npos);
    text.replace(at, row.size(),
                 "_atom_site_occupancy\n_atom_site_symmetry_multiplicity\nRu1 Ru 0.33333 0.66667 0.66667 1.0 24\n");
    Magnetic_Structure_From_MCIF(write_temporary("mult.mcif", text), cell, group, atoms);
    ASSERT_FALSE(Magnetic_Symmetry_Error_Flag) << Magnetic_Symmetry_Error_Message;
    ASSERT_EQ(atoms.N_Atoms, 1);
    EXPECT_EQ(atoms.Atoms[0].Mult, 24);
    EXPECT_NEAR(atoms.Atoms[0].Occ, 2.0f, 1e-6f);
}

// The images of a cell are counted in the metric of the cell alone: no form of the
// expansion compares fractions of the axes, which merge split sites of a large cell.
template <class... A>
constexpr bool expands_without_a_cell = requires(A&... a) { Atoms_In_Unit_Cell(a...); };

TEST(StructureFaults, AtomsOfTheCellNeedTheCell) {
    EXPECT_FALSE((expands_without_a_cell<const Space_Group_Type, const Atom_List_Type, Atom_List_Type, bool>));
    EXPECT_TRUE(
        (expands_without_a_cell<const Space_Group_Type, const Cell_Type, const Atom_List_Type, Atom_List_Type, bool>));
}

TEST(StructureFaults, SpaceGroupTextsWithOriginChoices) {
    // Text, and the spelling of the same setting that is read today.
    const std::vector<std::pair<const char*, const char*>> cases = {
        {"P n n n :1", "P n n n:1"}, {"P n n n :2", "P n n n"},    {"F d -3 m :1", "F d -3 m:1"},
        {"129:1", "P 4/n m m:1"},    {"129:2", "P 4/n m m"},       {"129 : 1", "P 4/n m m:1"},
        {"227:1", "F d -3 m:1"},     {"227:2", "F d -3 m"},        {"166:R", "R -3 m:R"},
        {"166:H", "R -3 m"},         {"48:1", "P n n n:1"},        {"p n n n :1", "P n n n:1"}};
    for (const auto& [text, spelling] : cases) {
        SCOPED_TRACE(text);
        Space_Group_Type a, b;
        Set_SpaceGroup(spelling, b);
        ASSERT_FALSE(Symmetry_Error_Flag) << spelling;
        Set_SpaceGroup(text, a);
        ASSERT_FALSE(Symmetry_Error_Flag) << Symmetry_Error_Message;
        EXPECT_EQ(a.NumSpg, b.NumSpg);
        EXPECT_EQ(a.Hall, b.Hall);
        EXPECT_EQ(a.Multip, b.Multip);
    }
    for (const char* bad : {"129:7", "231:1", "129:", "P n n n :9"}) {
        Space_Group_Type g;
        Set_SpaceGroup(bad, g);
        EXPECT_TRUE(Symmetry_Error_Flag) << bad;
    }
    // The setting written out in words after the symbol.
    const std::vector<std::pair<const char*, const char*>> words = {
        {"P n n n (origin choice 1)", "P n n n :1"}, {"P n n n (Origin Choice 2)", "P n n n :2"},
        {"F d -3 m (origin choice 2)", "F d -3 m :2"}, {"R -3 m (hexagonal axes)", "R -3 m"},
        {"R -3 c (rhombohedral axes)", "R -3 c :R"}, {"P n m a", "P n m a"}};
    for (const auto& [text, normalised] : words) EXPECT_EQ(cif_detail::Normalise_HM_Suffix(text), normalised) << text;
}

// An H-M item with the origin choice in words and no Hall symbol or operators: read.
TEST(StructureFaults, CifSymbolWithTheOriginChoiceInWords) {
    for (const auto& [choice, hall] : {std::pair<const char*, const char*>{"1", "P 2 2 -1n"}, {"2", "-P 2ab 2bc"}}) {
        SCOPED_TRACE(choice);
        Structure s = read(write_temporary(
            "origin_choice.cif", std::string("data_o\n_cell_length_a 6\n_cell_length_b 7\n_cell_length_c 8\n"
                                             "_symmetry_space_group_name_H-M 'P n n n (origin choice ") +
                                     choice + ")'\nloop_\n_atom_site_label\n_atom_site_fract_x\n"
                                              "_atom_site_fract_y\n_atom_site_fract_z\nO1 0.1 0.2 0.3\n"));
        ASSERT_FALSE(File_Input_Error_Flag) << File_Input_Error_Message;
        EXPECT_EQ(s.spg.NumSpg, 48);
        EXPECT_EQ(std::string(ftext::trim_right(s.spg.Hall)), hall);
        EXPECT_EQ(s.atoms.Atoms[0].Mult, 8);
    }
}

TEST(StructureFaults, CellThatCannotHoldItsGroupIsReportedAndRead) {
    Structure s = read(faults + "primitive_cell_centred_group.cif");
    ASSERT_FALSE(File_Input_Error_Flag) << File_Input_Error_Message;
    EXPECT_EQ(s.spg.NumSpg, 227);
    ASSERT_EQ(s.atoms.N_Atoms, 1);
    EXPECT_EQ(s.atoms.Atoms[0].Mult, 48);
    EXPECT_NE(warnings().find("line 2 "), std::string::npos) << warnings();
    EXPECT_NE(warnings().find("F d -3 m"), std::string::npos) << warnings();
    // Sound files are not reported.
    for (const char* f : {"data_global.cif", "compact_hm.cif", "merge_tolerance.cif", "shifted_origin.cif"}) {
        read(faults + f);
        EXPECT_EQ(warnings(), "") << f;
    }

    struct Case {
        Vec3 lengths, angles;
        const char* group;
        bool holds;
    };
    const Case cases[] = {
        {{5.43f, 5.43f, 5.43f}, {90, 90, 90}, "F d -3 m", true},
        {{3.84f, 3.84f, 3.84f}, {60, 60, 60}, "F d -3 m", false},
        {{3.2f, 3.2f, 5.2f}, {90, 90, 120}, "P 63/m m c", true},
        {{3.2f, 3.3f, 5.2f}, {90, 90, 120}, "P 63/m m c", false},
        {{3.2f, 3.2f, 5.2f}, {90, 90, 90}, "P 63/m m c", false},
        {{4.0f, 4.1f, 6.0f}, {90, 90, 90}, "P 4/m m m", false},
        {{4.0f, 4.0f, 6.0f}, {90, 90, 90}, "P 4/m m m", true},
        {{5.0f, 6.0f, 7.0f}, {90, 100, 90}, "P 1 21/c 1", true},
        {{5.0f, 6.0f, 7.0f}, {90, 90, 100}, "P 1 21/c 1", false},
        {{5.0f, 6.0f, 7.0f}, {90, 90, 100}, "P 1 1 21/a", true},
        {{5.0f, 6.0f, 7.0f}, {80, 100, 110}, "P -1", true},
        {{5.0f, 5.0f, 5.0f}, {80, 80, 80}, "R -3 m:R", true},
        {{5.0f, 5.0f, 5.0f}, {80, 80, 80}, "R -3 m", false},
        {{5.0f, 5.0f, 12.0f}, {90, 90, 120}, "R -3 m", true},
        {{5.43f, 5.431f, 5.43f}, {90, 90, 90.05f}, "F m -3 m", true},  // rounding of a published cell
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.group) + " " + std::to_string(c.angles[0]));
        Cell_Type cell;
        Define_Cell(c.lengths, c.angles, cell);
        Space_Group_Type g;
        Set_SpaceGroup(c.group, g);
        ASSERT_FALSE(Symmetry_Error_Flag);
        EXPECT_EQ(Cell_Group_Misfit(cell, g).empty(), c.holds) << Cell_Group_Misfit(cell, g);
    }
    // A metric that fits and a content that does not: copper in a cell of 1.5 A.
    Structure cu = read(faults + "data_global.cif");
    ASSERT_FALSE(File_Input_Error_Flag);
    EXPECT_EQ(Cell_Group_Misfit(cu.cell, cu.spg, cu.atoms), "");
    Define_Cell({1.5f, 1.5f, 1.5f}, {90, 90, 90}, cu.cell);
    EXPECT_NE(Cell_Group_Misfit(cu.cell, cu.spg, cu.atoms).find("4 atoms"), std::string::npos);
}

}  // namespace
}  // namespace odx
