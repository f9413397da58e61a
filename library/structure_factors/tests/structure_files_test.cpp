// |F|^2 of a published structure with anisotropic atoms (S2dipyridyl, P2_1/c), read from
// its CIF and from the same model as a SHELX file, against cctbx's own reading of the
// CIF (tools/structure_factors_oracle). The two readers leave different B values on
// the anisotropic atoms (none, or the equivalent B); the structure factors agree.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>

#include "atoms/structure_input.h"
#include "structure_factors/reflection_list_sf.h"

using namespace odx;

namespace {

struct Oracle {
    Reflection_List_Type refl;
    std::vector<double> f2;
    double mean = 0.0;
};

Oracle Load() {
    Oracle o;
    std::ifstream in(std::string(TEST_DATA_DIR) + "/cctbx_s2dipyridyl.txt");
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream is(line);
        Reflection_Data_Type r;
        double f2 = 0.0;
        is >> r.Hkl[0] >> r.Hkl[1] >> r.Hkl[2] >> r.S >> f2;
        o.refl.Reflections.push_back(r);
        o.f2.push_back(f2);
    }
    o.refl.Num_Reflections = static_cast<int>(o.f2.size());
    for (double v : o.f2) o.mean += v / static_cast<double>(o.f2.size());
    return o;
}

constexpr double kWeak = 2.0e-2;

}  // namespace

TEST(StructureFiles, CifAndShelxModelsGiveTheIntensitiesOfCctbx) {
    Oracle want = Load();
    ASSERT_EQ(want.refl.Num_Reflections, 511);
    struct {
        const char* file;
        const char* mode;
    } files[] = {{"S2dipyridyl.cif", "cif"}, {"S2dipyridyl.res", "shx"}};
    std::vector<std::vector<double>> got;
    for (const auto& f : files) {
        SCOPED_TRACE(f.file);
        Cell_Type cell;
        Space_Group_Type group;
        Atom_List_Type atoms;
        Structure_From_Lines(std::string(TEST_DATA_DIR) + "/" + f.file, cell, group, atoms, f.mode);
        ASSERT_FALSE(File_Input_Error_Flag) << File_Input_Error_Message;
        ASSERT_EQ(atoms.N_Atoms, 44);
        ASSERT_EQ(group.NumSpg, 14);
        int aniso = 0;
        for (const Atom_Type& a : atoms.Atoms) aniso += a.Thermal_Kind == "aniso";
        EXPECT_EQ(aniso, 28);
        // The SHELX reader leaves the equivalent B in an anisotropic atom's Biso; the
        // intensities below hold only if it is not applied on top of the betas.
        if (std::string(f.mode) == "shx") {
            for (const Atom_Type& a : atoms.Atoms) {
                if (a.Thermal_Kind == "aniso") {
                    EXPECT_GT(a.Biso, 0.5f) << a.Label;
                }
            }
        }
        Reflection_List_Type refl = want.refl;
        Set_Structure_Factor_Tables(refl, atoms, group, "XRA");
        ASSERT_FALSE(Structure_Factor_Error_Flag) << Structure_Factor_Error_Message;
        Reflection_List_Structure_Factors(atoms, group, refl, "XRA");
        std::vector<double> f2;
        for (std::size_t j = 0; j < want.f2.size(); ++j) {
            double v = static_cast<double>(refl.Reflections[j].Fc) * refl.Reflections[j].Fc;
            // 1e-4 of |F|^2; below 2 % of the mean intensity, where the single-precision
            // phases of 176 atoms in the cell set the floor, 1e-4 of that.
            double tol = 1.0e-4 * std::max(want.f2[j], kWeak * want.mean);
            EXPECT_NEAR(v, want.f2[j], tol) << refl.Reflections[j].Hkl[0] << " " << refl.Reflections[j].Hkl[1]
                                            << " " << refl.Reflections[j].Hkl[2];
            f2.push_back(v);
        }
        got.push_back(f2);
    }
    // Most reflections are held to the full 1e-4.
    int strong = 0;
    for (double v : want.f2) strong += v >= kWeak * want.mean;
    EXPECT_GT(strong, 350);
    // So do the sums over the list.
    double a = 0.0, b = 0.0, c = 0.0;
    for (std::size_t j = 0; j < want.f2.size(); ++j) {
        a += got[0][j];
        b += got[1][j];
        c += want.f2[j];
    }
    EXPECT_NEAR(a / c, 1.0, 1.0e-4);
    EXPECT_NEAR(b / c, 1.0, 1.0e-4);
}

// A file without type symbols takes its elements from the labels, checked against the
// formula: a formula that runs past column 132 is read whole, so Sc1 stays scandium
// (its formula lists S1 before column 132 and Sc1 after it). |F|^2 against gemmi's
// (tools/structure_factors_oracle/gen_long_formula.py), from the file and from the
// lines it leaves in a buffer.
TEST(StructureFiles, LabelsAreCheckedAgainstTheWholeFormula) {
    std::ifstream in(std::string(TEST_DATA_DIR) + "/gemmi_long_formula.txt");
    Reflection_List_Type want;
    std::vector<double> f2;
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream is(line);
        Reflection_Data_Type r;
        double v = 0.0;
        is >> r.Hkl[0] >> r.Hkl[1] >> r.Hkl[2] >> r.S >> v;
        want.Reflections.push_back(r);
        f2.push_back(v);
    }
    want.Num_Reflections = static_cast<int>(f2.size());
    ASSERT_EQ(want.Num_Reflections, 8);
    File_Lines_Type buffer;
    for (int pass = 0; pass < 2; ++pass) {
        SCOPED_TRACE(pass == 0 ? "file" : "buffer");
        Cell_Type cell;
        Space_Group_Type group;
        Atom_List_Type atoms;
        Structure_From_Lines(pass == 0 ? std::string(TEST_DATA_DIR) + "/long_formula_p1.cif" : std::string("none"),
                             cell, group, atoms, "cif", std::nullopt, nullptr, &buffer);
        ASSERT_FALSE(File_Input_Error_Flag) << File_Input_Error_Message;
        EXPECT_EQ(File_Input_Warning_Message, "");
        ASSERT_EQ(atoms.N_Atoms, 2);
        EXPECT_EQ(atoms.Atoms[0].Chem_Symbol, "Sc");
        EXPECT_EQ(atoms.Atoms[1].Chem_Symbol, "S");
        Reflection_List_Type refl = want;
        Set_Structure_Factor_Tables(refl, atoms, group, "XRA");
        ASSERT_FALSE(Structure_Factor_Error_Flag) << Structure_Factor_Error_Message;
        Reflection_List_Structure_Factors(atoms, group, refl, "XRA");
        for (std::size_t j = 0; j < f2.size(); ++j) {
            const double v = static_cast<double>(refl.Reflections[j].Fc) * refl.Reflections[j].Fc;
            EXPECT_NEAR(v, f2[j], 1.0e-4 * std::max(f2[j], 100.0)) << refl.Reflections[j].Hkl[0] << " "
                                                                   << refl.Reflections[j].Hkl[1] << " "
                                                                   << refl.Reflections[j].Hkl[2];
        }
    }
}
