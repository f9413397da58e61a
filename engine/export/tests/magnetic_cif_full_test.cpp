// The full magnetic CIF of a phase given by a magnetic space group, written for small
// hand-made groups: operator and centring loops, the hexagonal cell, type symbols,
// occupancies, anisotropic atoms and moments from the moment list.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "cell/cell_type.h"
#include "control_file/refinement_codes.h"
#include "cycles/magnetic_update.h"
#include "export/magnetic_cif.h"
#include "export/mode_structures.h"
#include "runtime/channels.h"
#include "spacegroups/symmetry_operators.h"
#include "state/atom_records.h"
#include "state/parameter_numbers.h"
#include "state/pattern_records.h"
#include "state/phase_records.h"
#include "state/refinement_arrays.h"
#include "state/setup_state.h"

namespace korvane {
namespace {

std::vector<std::string> lines_of(const std::string& name) {
    std::ifstream in(name);
    std::vector<std::string> v;
    for (std::string l; std::getline(in, l);) v.push_back(l);
    return v;
}

// Lines after the last tag of a loop that begins with `tag`, up to the next empty line.
std::vector<std::string> loop_rows(const std::vector<std::string>& lines, const std::string& tag) {
    std::vector<std::string> out;
    std::size_t i = 0;
    while (i < lines.size() && lines[i].find(tag) == std::string::npos) ++i;
    while (i < lines.size() && lines[i].rfind("    _", 0) == 0) ++i;
    for (; i < lines.size() && !lines[i].empty() && lines[i] != " "; ++i) out.push_back(lines[i]);
    return out;
}

std::string find(const std::vector<std::string>& lines, const std::string& start) {
    for (const auto& l : lines)
        if (l.rfind(start, 0) == 0) return l;
    return {};
}

void add_operator(odx::Magnetic_Space_Group_Type& g, const char* text, float tr) {
    odx::Symmetry_Operator_Type op = odx::Read_Symmetry_Operator(text);
    g.Operators.push_back(op);
    g.Operator_Texts.push_back(text);
    odx::Moment_Operator_Type m;
    m.Time_Reversal = tr;
    g.Magnetic_Operators.push_back(m);
    g.Magnetic_Operator_Texts.push_back("u,v,w");
}

class Magnetic_Cif_Full : public ::testing::Test {
protected:
    void SetUp() override {
        Phase_Records[0] = Phase_Record{};
        Phase_Record& r = Phase_Records[0];
        r.Jbt = 10;
        r.Isy = 2;
        r.Magnetic_Group_Block = true;
        r.Nat = 2;
        r.Laue = 3;
        odx::Define_Cell({4.0f, 4.0f, 4.0f}, {90.0f, 90.0f, 90.0f}, r.Cell);
        r.Pattern[0].Phase_Pattern_Cell = {4.0f, 4.0f, 4.0f, 90.0f, 90.0f, 90.0f};
        for (auto& p : Phase_Pattern_Numbers[0]) p.fill(0);
        odx::Magnetic_Space_Group_Type& g = r.Magnetic_Group;
        g = odx::Magnetic_Space_Group_Type{};
        g.BNS_Number = "3.4";
        g.BNS_Symbol = "P_a 2";
        g.Parent_Number = 3;
        g.Parent_Symbol = "P 1 2 1";
        g.Transform_From_Parent = "2a,b,c;0,0,0";
        g.Transform_To_Standard = "a,b,c;0,0,0";
        g.Centring_Count = 1;
        g.Anti_Centring_Count = 1;
        g.Centrosymmetry_Code = 1;
        g.Reduced_Operator_Count = 2;
        g.Multip = 4;
        add_operator(g, "x,y,z", 1.0f);
        add_operator(g, "-x,y,-z", 1.0f);
        add_operator(g, "x+1/2,y,z", -1.0f);
        add_operator(g, "-x+1/2,y,-z", -1.0f);
        Atom_Line_Level[0] = 0;
        Setup_Phases[0].Occupancy_Scale = 1.0f;
        for (auto& n : Atom_Numbers) n.fill(0);
        VALX.data.assign(4, 0.0f);
        SVALX.data.assign(4, 0.0f);
        Atom_Records[0] = Atom_Record{};
        Atom_Records[0].Atom = "Fe1";
        Atom_Records[0].Typ = "MFE3";
        Atom_Records[0].N_t = 1;
        Atom_Records[0].Atom_Parameter_Table[3] = 78.95683520871486f * 0.01f;  // Uiso 0.01
        Atom_Records[0].Atom_Parameter_Table[4] = 0.4998f;                      // m/M = 2/4
        Atom_Records[0].Atom_Parameter_Table[5] = 2.5f;                         // Mx
        Atom_Records[1] = Atom_Record{};
        Atom_Records[1].Atom = "O1";
        Atom_Records[1].Typ = "O";
        Atom_Records[1].Atom_Parameter_Table[0] = 0.25f;
        Atom_Records[1].Atom_Parameter_Table[4] = 0.5f;
        Site_Mult[0] = 2;
        Site_Mult[1] = 2;
        // Mx refined as parameter 3.
        Atom_Numbers[0][5] = 3;
        VALX[3] = 2.5f;
        SVALX[3] = 0.04f;
    }
    std::vector<std::string> write() {
        Write_Engine_Magnetic_CIF("t.mcif", 1, 1);
        return lines_of("t.mcif");
    }
};

TEST_F(Magnetic_Cif_Full, GroupOperatorsAndAntiTranslation) {
    const auto got = write();
    EXPECT_EQ(find(got, "_parent_space_group_name_H-M"), "_parent_space_group_name_H-M  \"P121\"");
    EXPECT_EQ(find(got, "_parent_space_group.IT_number"), "_parent_space_group.IT_number    3");
    EXPECT_EQ(find(got, "_space_group.magn_name_BNS"), "_space_group.magn_name_BNS   P_a2");
    EXPECT_EQ(find(got, "_magnetic_space_group.transform_from_parent_Pp_abc"),
              "_magnetic_space_group.transform_from_parent_Pp_abc  '2a,b,c;0,0,0'");
    // Nothing but the setting between the quotes.
    EXPECT_EQ(find(got, "_magnetic_space_group.transform_to_standard_Pp_abc"),
              "_magnetic_space_group.transform_to_standard_Pp_abc  'a,b,c;0,0,0'");
    EXPECT_EQ(loop_rows(got, "_space_group_symop_magn_operation.id"),
              (std::vector<std::string>{"   1  x,y,z,+1", "   2  -x,y,-z,+1"}));
    EXPECT_EQ(loop_rows(got, "_space_group_symop_magn_centering.id"),
              (std::vector<std::string>{"   1  x,y,z,+1", "   2  x+1/2,y,z,-1"}));
}

TEST_F(Magnetic_Cif_Full, AtomsTypeSymbolsOccupanciesAndMoments) {
    const auto got = write();
    // Occupancy 0.4998 / (2/4) = 0.9996: written as 1.
    EXPECT_EQ(loop_rows(got, "_atom_site_adp_type"),
              (std::vector<std::string>{" Fe1 Fe  0.00000  0.00000  0.00000  0.01000  1.00000 Uiso",
                                        " O1 O  0.25000  0.00000  0.00000  0.00000  1.00000 Uiso"}));
    EXPECT_EQ(find(got, "_atom_site_aniso_label"), "");  // no anisotropic atom
    EXPECT_EQ(loop_rows(got, "_atom_site_moment.crystalaxis_z"),
              (std::vector<std::string>{" Fe1  2.50(4)  0.00000  0.00000"}));
}

// A phase whose first site is empty has the factor 0: its occupancies are written
// unscaled (Occ M/m), never as infinities.
TEST_F(Magnetic_Cif_Full, EmptyFirstSiteWritesUnscaledOccupancies) {
    Setup_Phases[0].Occupancy_Scale = 0.0f;
    Atom_Records[1].Atom_Parameter_Table[4] = 0.25f;
    EXPECT_EQ(loop_rows(write(), "_atom_site_adp_type"),
              (std::vector<std::string>{" Fe1 Fe  0.00000  0.00000  0.00000  0.01000  1.00000 Uiso",
                                        " O1 O  0.25000  0.00000  0.00000  0.00000  0.50000 Uiso"}));
}

// A phase described by symmetry modes: the end of the run writes its mode structures
// (which put the final positions into the atom table) before this file, so each mode's
// displacement is in the positions once, with the uncertainty from its amplitude.
TEST_F(Magnetic_Cif_Full, ModeDisplacementsAreCountedOnceAfterTheModeStructures) {
    Phase_Record& r = Phase_Records[0];
    r.Jbt = -6;
    r.Phase_Name = "modes";
    r.N_vector_modes = 1;
    r.N_Amplitudes = 1;
    r.Parameter_Labels.assign(N_Phase_Slots, "");
    r.Parameter_Labels[Last_Fixed_Slot] = "A1";
    Phase_Pattern_Parameters[0][0].Value[Last_Fixed_Slot] = 0.1f;
    Phase_Pattern_Numbers[0][0][Last_Fixed_Slot] = 1;
    VALX[1] = 0.1f;
    SVALX[1] = 0.01f;
    Mode_Vector m;
    m.Nm = 1;
    m.Atm = "O1";
    m.Irrep = "GM1+";
    m.Coeff = 0.5f;
    m.Components = {1.0f, 0.0f, 0.0f};
    Polarisation_Vectors.assign(1, {m});
    CODFIL[0] = "modes";
    ASSERT_TRUE(rt::open_write(7, "modes.out").ok());
    ASSERT_TRUE(rt::open_write(8, "modes.sum").ok());
    Write_Mode_Structures(1, 2);
    rt::close(7);
    rt::close(8);
    const auto got = write();
    Polarisation_Vectors.clear();
    // 0.25 + 0.5 x 0.1, su 0.5 x 0.01.
    EXPECT_EQ(loop_rows(got, "_atom_site_adp_type").at(1), " O1 O  0.300(5)  0.00000  0.00000  0.00000  1.00000 Uiso");
}

TEST_F(Magnetic_Cif_Full, HexagonalCellTakesBFromAAndFixedAngles) {
    Phase_Record& r = Phase_Records[0];
    r.Laue = 12;
    r.Pattern[0].Phase_Pattern_Cell = {5.0f, 5.0f, 7.0f, 90.0f, 90.0f, 120.0f};
    Phase_Pattern_Numbers[0][0][5] = 1;   // a refined
    Phase_Pattern_Numbers[0][0][10] = 2;  // gamma carries a number but stays fixed
    VALX[1] = 5.0012f;
    SVALX[1] = 0.0003f;
    VALX[2] = 120.0f;
    SVALX[2] = 0.01f;
    const auto got = write();
    EXPECT_EQ(find(got, "_cell_length_a"), "_cell_length_a     5.0012(3)");
    EXPECT_EQ(find(got, "_cell_length_b"), "_cell_length_b     5.0012(3)");
    EXPECT_EQ(find(got, "_cell_length_c"), "_cell_length_c     7.00000");
    EXPECT_EQ(find(got, "_cell_angle_gamma"), "_cell_angle_gamma  120.000");
}

TEST_F(Magnetic_Cif_Full, MomentListAndAnisotropicAtoms) {
    Phase_Record& r = Phase_Records[0];
    r.Jbt = -10;
    Atom_Records[1].N_t = 2;
    Atom_Records[1].Typ = "O2-";
    Atom_Records[1].Atom_Parameter_Table[12] = 0.01f;
    Atom_Records[1].Atom_Parameter_Table[13] = 0.01f;
    Atom_Records[1].Atom_Parameter_Table[14] = 0.01f;
    Atom_Line_Level[0] = 1;
    MAG_MOMENTS[0] = {Stored_Moment{{1.0f, -2.0f, 0.5f}, {0.00005f, 0.03f, 0.0f}, 1.0f}};
    const auto got = write();
    // Only su above 1e-4 are shown.
    EXPECT_EQ(loop_rows(got, "_atom_site_moment.crystalaxis_z"),
              (std::vector<std::string>{" Fe1  1.00000 -2.00(3)  0.50000"}));
    const auto aniso = loop_rows(got, "_atom_site_aniso_type_symbol");
    ASSERT_EQ(aniso.size(), 1u);
    EXPECT_EQ(aniso[0].substr(0, 4), " O1 ");
    EXPECT_EQ(aniso[0].substr(aniso[0].size() - 8), "  O2-   ");  // its own type symbol, in six columns
    EXPECT_NE(find(got, " O1 O2-").find("Uani"), std::string::npos);
}

// Loops without rows are left out whole: a phase without a magnetic atom has no moment
// loop, one whose anisotropic atoms are all of other types no anisotropic loop, and no
// "loop_" of the file stands without values.
TEST_F(Magnetic_Cif_Full, LoopsWithoutRowsAreLeftOut) {
    Atom_Records[0].N_t = 0;
    Atom_Records[1].N_t = 5;
    Atom_Line_Level[0] = 1;
    const auto got = write();
    EXPECT_EQ(find(got, "    _atom_site_moment.label"), "");
    EXPECT_EQ(find(got, "    _atom_site_aniso_label"), "");
    EXPECT_EQ(loop_rows(got, "_atom_site_adp_type").size(), 2u);
    for (std::size_t i = 0; i < got.size(); ++i)
        if (got[i] == "loop_") {
            std::size_t k = i + 1;
            while (k < got.size() && got[k].rfind("    _", 0) == 0) ++k;
            ASSERT_LT(k, got.size());
            EXPECT_FALSE(got[k].empty() || got[k] == " ") << "loop at line " << i + 1;
        }
}

}  // namespace
}  // namespace korvane
