// The single-crystal hub on the phase kinds beyond moments given by components: a
// commensurately modulated phase (type 15) whose vectors carry displacement waves,
// moments or both, helical moments (Hel 2) and moments built from basis functions (Isy
// -2), against explicit supercell sums in numpy (tools/single_crystal_magnetic_oracle/
// generate_kinds.py); every derivative against central differences.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "cell/cell_type.h"
#include "reflections/reflection_records.h"
#include "data/integrated_intensity_file.h"
#include "spacegroups/reference_rotations.h"
#include "data/reflection_lists.h"
#include "single_crystal/sx_intensities.h"
#include "single_crystal/sx_simulation.h"
#include "state/atom_records.h"
#include "state/dimensions.h"
#include "state/parameter_numbers.h"
#include "state/pattern_point_arrays.h"
#include "state/pattern_records.h"
#include "state/phase_records.h"
#include "state/refinement_arrays.h"
#include "state/reflection_list_arrays.h"
#include "state/run_flags.h"
#include "structure_factors/magnetic_kernel.h"
#include "structure_factors/nuclear_kernel.h"
#include "structure_factors/species_table.h"
#include "fe_moment_setup.h"

namespace korvane {
namespace {

using sx_test::allocate;

// Reference intensities of one reflection, nuclear and magnetic apart, since the hub returns their
// sum but stores the magnetic part separately.
struct Expected {
    float nuclear = 0.0f, magnetic = 0.0f;
};
using Key = std::tuple<std::string, int, int, int, int>;   // case h k l ivk

// Reads the reference table into a map keyed by case, indices and vector number. Blank lines and
// lines starting with '#' are skipped, and a repeated key keeps its last line. A file that cannot
// be opened yields an empty map rather than an error, which is why a test asserts that the map is
// not empty.
std::map<Key, Expected> oracle() {
    std::map<Key, Expected> m;
    std::ifstream in(std::string(TEST_DATA_DIR) + "/sx_magnetic_kinds.txt");
    for (std::string line; std::getline(in, line);) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream s(line);
        std::string name;
        int h, k, l, ivk;
        Expected e;
        s >> name >> h >> k >> l >> ivk >> e.nuclear >> e.magnetic;
        m[{name, h, k, l, ivk}] = e;
    }
    return m;
}

// Turns a rotation matrix into the number by which the operator and matrix tables refer to it.
// SetUp treats 0 as a matrix that was not recognised.
int rotation_code(const odx::Mat3i& r) {
    int code = 0;
    odx::Check_Reference_Rotations(r, 1, 24, code);
    return code;
}

// A reflection by its integer indices and the number of its propagation vector, counted from 1; 0
// means a main reflection without a vector.
struct Row {
    std::array<int, 3> hkl;
    int ivk;
};

// Monoclinic cell, operators x,y,z and -x,y+1/2,-z (displacement and magnetic matrices
// equal to the rotation, phases 0.1 and 0.2), Fe1, Fe2 (magnetic) and O1 as the oracle
// builds them.
class SXPhaseKinds : public ::testing::Test {
protected:
    // Builds what all kinds share: arrays, cell, symmetry and species. The phase type, vectors and
    // atoms come from a setup function called afterwards. Tests that loop over cases call this
    // again for each, so that waves, flags or domains of one case do not carry over into the next.
    void SetUp() override {
        sx_test::Set_Up_Fe_Moment(0, 40);
        MaxREFLX = 12;
        // Magnetic parts are kept in BK from index MaxPOINT - MaxREFLX = 12 on, so 24 points leave
        // room for all 12 rows.
        MaxPOINT = 24;
        for (auto* a : {&ASFA, &BSFA, &FHASEN}) allocate(*a, MaxREFLX);
        allocate(IHKL, MaxREFLX);
        allocate(ICOD, MaxREFLX);
        allocate(IWW, MaxREFLX);
        allocate(BK, MaxPOINT);
        Mhv.n2 = MaxREFLX;
        Mhv.data.assign(static_cast<std::size_t>(3 * MaxREFLX), 0.0);
        Magnetic_Domain_Sets[0] = Magnetic_Domain_Set{};
        Phase_Record& ph = Phase_Records[0];
        const std::array<float, 6> cell{5.1f, 6.2f, 7.3f, 90.0f, 101.0f, 90.0f};
        // The run's Cartesian frame: a along x, b in the xy plane.
        odx::Define_Cell({cell[0], cell[1], cell[2]}, {cell[3], cell[4], cell[5]}, ph.Cell, 'A');
        std::copy(cell.begin(), cell.end(), ph.Pattern[0].Phase_Pattern_Cell.begin());
        ph.Pattern[0].Irf = 4;
        ph.Pattern[0].Jtyp = 1;
        Intensity_Summaries[0][0] = Intensity_File_Summary{};
        Pattern_Records[0] = Pattern_Record{};
        ph.Nsym = 2;
        ph.Cen = 1;
        ph.Symmetry_Factor_Squared = 1;
        const int id = rotation_code({{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}});
        const int two = rotation_code({{{-1, 0, 0}, {0, 1, 0}, {0, 0, -1}}});
        ASSERT_NE(id, 0);
        ASSERT_NE(two, 0);
        ph.Operator_Table[0] = {id, {0, 0, 0}};
        ph.Operator_Table[1] = {two, {0, 0.5f, 0}};
        ph.MagMat = 1;
        ph.Magnetic_Matrix_Index[0][0] = id;
        ph.Magnetic_Matrix_Index[0][1] = two;
        // The second operator carries an extra phase of 0.2 for moments and, below, 0.1 for
        // displacements; different values make a mix-up of the two tables change the result.
        ph.Magnetic_Matrix_Phase[0][1] = 0.2f;
        ph.DepMat = 1;
        ph.Displacement_Matrix_Index[0][0] = id;
        ph.Displacement_Matrix_Index[0][1] = two;
        ph.Displacement_Matrix_Phase[0][1] = 0.1f;
        K_Equivalent_Flags[0].fill(false);
        auto& table = Chemical_Species_Tables[0];
        table.Species[0].Dfp = 0.945f;
        table.Species[2] = Chemical_Species{};
        table.Species[2].Dfp = 0.5803f;
        // The copies supply the fields that atom() does not write; it then replaces parameters,
        // wave data and codes.
        Atom_Records[1] = Atom_Records[0];
        Atom_Records[2] = Atom_Records[0];
        Atom_Species_Index[0][1] = {1, 2};
        // The first number is the species for nuclear scattering, counted from 1, so 3 selects
        // Species[2] set above; the second is 0 because O1 carries no moment.
        Atom_Species_Index[0][2] = {3, 0};
        Magnetic_K_Flags[0].fill(0);
        Dependent_K_Flags[0].fill(0);
    }

    // Starts atom n afresh: it zeroes the whole parameter table and the wave count, then writes
    // position, Biso and occupancy 1. It therefore has to come before slots() and wave() for the
    // same atom, or their values are lost. Entry 0 of Mag and Vek describes the moment; the later
    // entries belong to the displacement waves.
    static void atom(int n, std::initializer_list<float> x, float biso, int mag, int vek, int nt) {
        Atom_Record& a = Atom_Records[static_cast<std::size_t>(n)];
        a.Atom_Parameter_Table.fill(0.0f);
        auto it = x.begin();
        for (int c = 0; c < 3; ++c) a.Atom_Parameter_Table[static_cast<std::size_t>(c)] = *it++;
        a.Atom_Parameter_Table[3] = biso;
        a.Atom_Parameter_Table[4] = 1.0f;
        a.Mag = {};
        a.Vek = {};
        a.Mag[0] = mag;
        a.Vek[0] = vek;
        a.N_t = nt;
        a.Nki = 0;
        a.Atom_Code_Table.fill(1.0f);
    }
    // Writes consecutive parameters from slot number first, counted from 1 as in atom_slot:
    // slots(0, 6, ...) starts at table index 5.
    static void slots(int n, int first, std::initializer_list<float> v) {
        int s = first;
        for (float x : v) Atom_Records[static_cast<std::size_t>(n)].Atom_Parameter_Table[static_cast<std::size_t>(s++ - 1)] = x;
    }
    // Adds displacement wave w, counted from 1, on vector dvek with matrix set 1. Its seven values
    // are the real x, y, z, the imaginary x, y, z and a phase. They start at slot 7w + 12, so wave
    // 1 fills slots 19 to 25 and wave 2 slots 26 to 32, the numbers the derivative cases use.
    static void wave(int n, int w, int dvek, std::initializer_list<float> seven) {
        Atom_Record& a = Atom_Records[static_cast<std::size_t>(n)];
        a.Nki = std::max(a.Nki, w);
        a.Mag[static_cast<std::size_t>(w)] = 1;
        a.Vek[static_cast<std::size_t>(w)] = dvek;
        slots(n, 7 * w + 12, seven);
    }
    // Replaces the vectors of the phase and keeps Nvk equal to their count; the kernels and
    // Row::ivk number them from 1 in this order.
    static void vectors(std::initializer_list<odx::Vec3> ks) {
        Phase_Record& ph = Phase_Records[0];
        ph.Propagation_Vectors.clear();
        for (const odx::Vec3& k : ks) ph.Propagation_Vectors.push_back({k, {}});
        ph.Nvk = static_cast<int>(ks.size());
    }

    // Type 15: k1 (1/2 0 0) displacement waves only, k2 (0 0 1/3) moments only, k3 (0 1/4 0) both.
    static void modulated() {
        Phase_Records[0].Jbt = 15;
        Phase_Records[0].Nat = 3;
        vectors({{0.5f, 0, 0}, {0, 0, 1.0f / 3.0f}, {0, 0.25f, 0}});
        atom(0, {0.13f, 0.27f, 0.34f}, 0.40f, 1, 2, 1);
        slots(0, 6, {1.2f, -0.7f, 2.1f, 0.3f, 0.5f, -0.4f, 0.10f});
        wave(0, 1, 1, {0.05f, 0.02f, -0.03f, 0.01f, -0.04f, 0.02f, 0.15f});
        atom(1, {0.61f, 0.12f, 0.77f}, 0.35f, 1, 3, 1);
        slots(1, 6, {-0.8f, 1.5f, 0.4f, 0.6f, 0.0f, 0.9f, -0.20f});
        wave(1, 1, 3, {0.03f, -0.02f, 0.04f, -0.02f, 0.03f, 0.01f, 0.30f});
        atom(2, {0.41f, 0.58f, 0.07f}, 0.60f, 0, 0, 0);
        wave(2, 1, 1, {0.04f, 0.0f, 0.02f, 0.0f, 0.03f, 0.0f, 0.05f});
        wave(2, 2, 3, {0.0f, 0.05f, -0.01f, 0.02f, 0.0f, 0.0f, -0.10f});
        // As the reader marks them: moments on vectors 2 and 3, waves on 1 and 3.
        Magnetic_K_Flags[0][2] = Magnetic_K_Flags[0][3] = 1;
        // The second index is the vector number, with 0 for the main reflections. Displacement
        // waves change those as well, so entry 0 is set here but not in the magnetic flags.
        Dependent_K_Flags[0][0] = Dependent_K_Flags[0][1] = Dependent_K_Flags[0][3] = 1;
    }
    // Type 10 without propagation vectors: nuclear and magnetic parts on every reflection.
    static void fundamentals() {
        modulated();
        Phase_Records[0].Jbt = 10;
        Phase_Records[0].Nvk = 0;
        Phase_Records[0].Propagation_Vectors.clear();
        // The atoms keep their moments; a wave count of 0 is enough to switch the displacements
        // off, although their values remain in the table.
        for (int a = 0; a < 3; ++a) Atom_Records[static_cast<std::size_t>(a)].Nki = 0;
    }
    static void helices() {
        // Slots 6 to 10 hold Mr, Mi, Chi, Phi and Theta of the helix, slot 11 stays 0 and slot 12
        // is the magnetic phase. The phase has one vector, so every satellite row uses ivk 1.
        Phase_Records[0].Jbt = 1;
        Phase_Records[0].Hel = 2;
        Phase_Records[0].Nat = 2;
        vectors({{0, 0, 1.0f / 3.0f}});
        atom(0, {0.13f, 0.27f, 0.34f}, 0.40f, 1, 0, 1);
        slots(0, 6, {2.0f, 1.5f, 20.0f, 35.0f, 60.0f, 0.0f, 0.10f});
        atom(1, {0.61f, 0.12f, 0.77f}, 0.35f, 1, 0, 1);
        slots(1, 6, {1.0f, 1.0f, -10.0f, 120.0f, 80.0f, 0.0f, -0.15f});
    }
    static void bases() {
        Phase_Record& ph = Phase_Records[0];
        // Moments as sums of three basis functions, with coefficients C1 to C3 in slots 6 to 8 and
        // the magnetic phase in slot 12. The two slots calls per atom leave 9 to 11 at the 0 that
        // atom() wrote.
        ph.Jbt = 1;
        ph.Isy = -2;
        ph.Nat = 2;
        ph.N_Bas = 3;
        ph.Ci_Kind = {};
        // Makes the second coefficient imaginary, the one named so in the derivative test.
        ph.Ci_Kind[1] = 1;
        vectors({{0, 0, 1.0f / 3.0f}});
        BASR[0] = {};
        BASI[0] = {};
        // BASR and BASI hold the real and imaginary parts, indexed by representation, operator and
        // function. The first operator has the unit vectors, the second their images under the
        // two-fold axis; the imaginary parts added below make the functions of the second operator
        // complex.
        BASR[0][0][0] = {1, 0, 0};
        BASR[0][0][1] = {0, 1, 0};
        BASR[0][0][2] = {0, 0, 1};
        BASR[0][1][0] = {-1, 0, 0};
        BASR[0][1][1] = {0, 1, 0};
        BASR[0][1][2] = {0, 0, -1};
        BASI[0][1][0] = {0, 0, 0.5f};
        BASI[0][1][1] = {0.3f, 0, 0};
        atom(0, {0.13f, 0.27f, 0.34f}, 0.40f, 1, 0, 1);
        slots(0, 6, {1.5f, 0.8f, -1.1f});
        slots(0, 12, {0.10f});
        atom(1, {0.61f, 0.12f, 0.77f}, 0.35f, 1, 0, 1);
        slots(1, 6, {-0.5f, 1.2f, 0.7f});
        slots(1, 12, {-0.15f});
    }
    static void two_domains() {
        // Two domains, the identity and the two-fold axis along b, with populations 0.3 and 0.7.
        // The populations must add up to 1, which the derivative test keeps to when it shifts the
        // first.
        Magnetic_Domain_Set& d = Magnetic_Domain_Sets[0];
        d.Domain_Count = 2;
        d.Rotation[0] = {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
        d.Rotation[1] = {{{-1, 0, 0}, {0, 1, 0}, {0, 0, -1}}};
        d.Population[0] = {0.3f, 0};
        d.Population[1] = {0.7f, 0};
        Phase_Records[0].Domain_Set_Number = 1;
    }

    // Scattering vector of a row, its integer indices plus its propagation vector: in the
    // modulated phase {1, 0, 1} with ivk 2 becomes (1, 0, 4/3). It reads the vectors of the
    // current phase without a range check, so the setup must have run and ivk must not exceed Nvk.
    static odx::Vec3 vector_of(const Row& r) {
        odx::Vec3 h{static_cast<float>(r.hkl[0]), static_cast<float>(r.hkl[1]), static_cast<float>(r.hkl[2])};
        if (r.ivk > 0)
            for (int i = 0; i < 3; ++i)
                h[i] += Phase_Records[0].Propagation_Vectors[static_cast<std::size_t>(r.ivk - 1)].Value[i];
        return h;
    }
    // Intensity of the row (1-based) with its vector; DERIV cleared first.
    static float intensity(int row, const Row& r) {
        IHKL(row - 1, 0) = r.ivk;
        ICOD(row - 1, 0) = 1;
        std::fill(DERIV.data.begin(), DERIV.data.end(), 0.0f);
        // Clearing the done flags makes the kernels prepare moments and positions again. Without
        // it a parameter shifted between two calls, as in the central differences, could go
        // unnoticed.
        Magnetic_Setup_Done.fill(0);
        Mode_Positions_Done.fill(0);
        const odx::Vec3 h = vector_of(r);
        const float s = odx::Real_Sin_Theta_Over_Lambda(h, Phase_Records[0].Cell);
        // Intensities are not negative, so -1 betrays a call that leaves its result unwritten.
        float out = -1.0f;
        const Phase_Record& ph = Phase_Records[0];
        SX_Phase_Intensity(1, row, 1, ph.Nsym, ph.Nat, 0, ph.Cen, r.hkl, h, s * s, out);
        return out;
    }
    // Magnetic part stored for a 1-based row: row 1 reads index 24 - 12 + 0 = 12, row 12 the last
    // index, 23.
    static float bk(int row) { return BK(MaxPOINT - MaxREFLX + row - 1, 0); }
};

// The setup is a plain function pointer, so a case can name a fixture function or combine several
// in a lambda without captures.
struct Kind_Case {
    const char* name;        // oracle case
    void (*setup)();
    std::vector<Row> rows;
};

TEST_F(SXPhaseKinds, IntensitiesAgreeWithTheSupercellSums) {
    const auto expected = oracle();
    ASSERT_FALSE(expected.empty());
    // Helix and basis phases have moments on their single vector only, so all their rows are
    // satellites of vector 1.
    const std::vector<Row> satellites{{{1, 0, 1}, 1}, {{0, 1, 2}, 1}, {{-1, 1, 1}, 1},
                                      {{1, -1, 2}, 1}, {{0, 0, 1}, 1}, {{2, 1, -1}, 1}};
    const Kind_Case cases[] = {
        {"modulated", &modulated,
         {{{1, 0, 1}, 0}, {{0, 2, 1}, 0}, {{1, 1, -2}, 0}, {{1, 0, 1}, 1}, {{0, 1, 2}, 1},
          {{1, 1, 0}, 2}, {{0, 1, 1}, 2}, {{1, 0, -1}, 3}, {{0, 1, 1}, 3}, {{2, 1, 0}, 3}}},
        {"helix", &helices, satellites},
        {"helix_domains", [] { helices(); two_domains(); }, satellites},
        {"basis", &bases, satellites},
        {"basis_domains", [] { bases(); two_domains(); }, satellites},
    };
    for (const Kind_Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        c.setup();
        // Each reflection gets a row of its own; the longest case has 10, within the 12 that SetUp
        // allocates.
        int row = 1;
        for (const Row& r : c.rows) {
            SCOPED_TRACE(testing::Message() << r.hkl[0] << " " << r.hkl[1] << " " << r.hkl[2] << " ivk " << r.ivk);
            const auto it = expected.find({c.name, r.hkl[0], r.hkl[1], r.hkl[2], r.ivk});
            ASSERT_NE(it, expected.end());
            const Expected e = it->second;
            // Filling BK with -1 tells a row whose magnetic part was never stored from one where 0
            // was stored.
            BK.data.assign(BK.data.size(), -1.0f);
            const float out = intensity(row, r);
            const float total = e.nuclear + e.magnetic;
            // Relative 2e-5; weak satellites of a type-15 phase lie 1e-4 below its main
            // reflections, whose single-precision sums leave them 1e-7 absolute.
            EXPECT_NEAR(out, total, 2e-5f * total + 1e-7f);
            if (e.magnetic > 0.0f) EXPECT_NEAR(bk(row), e.magnetic, 2e-5f * e.magnetic);
            else EXPECT_EQ(bk(row), -1.0f) << "no magnetic part is stored without one";
            ++row;
        }
    }
}

// A modulated phase takes its moments as the cell gives them: a magnetic-domain set
// given to it changes neither its satellites nor its main reflections.
TEST_F(SXPhaseKinds, ModulatedPhaseIgnoresAMagneticDomainSet) {
    const auto expected = oracle();
    modulated();
    two_domains();
    // This rotation turns about another axis than the monoclinic one, and the populations below
    // put the whole weight on it. If the set were used, the moments would be rotated for every
    // magnetic row instead of partly hidden by an unrotated domain.
    Magnetic_Domain_Sets[0].Rotation[1] = {{{-1, 0, 0}, {0, -1, 0}, {0, 0, 1}}};
    Magnetic_Domain_Sets[0].Population[0] = {0.0f, 0};
    Magnetic_Domain_Sets[0].Population[1] = {1.0f, 0};
    int row = 1;
    for (const Row& r : std::vector<Row>{{{1, 0, 1}, 0}, {{1, 1, 0}, 2}, {{0, 1, 1}, 2}, {{1, 0, -1}, 3}, {{2, 1, 0}, 3}}) {
        SCOPED_TRACE(testing::Message() << r.hkl[0] << " " << r.hkl[1] << " " << r.hkl[2] << " ivk " << r.ivk);
        const Expected e = expected.at({"modulated", r.hkl[0], r.hkl[1], r.hkl[2], r.ivk});
        const float total = e.nuclear + e.magnetic;
        EXPECT_NEAR(intensity(row++, r), total, 2e-5f * total + 1e-7f);
    }
}

// The partner of opposite chirality mixed in by Chir_frac: the helices of the mirror image.
TEST_F(SXPhaseKinds, HelicesMixWithTheirMirrorImageByTheChiralFraction) {
    const auto expected = oracle();
    helices();
    Phase_Records[0].Chiral_Flag = true;
    // The slot constants count from 1 and the Value array from 0, hence the - 1.
    Phase_Pattern_Parameters[0][0].Value[Slot_Chir_Frac - 1] = 0.35f;
    int row = 1;
    for (const std::array<int, 3>& hkl : {std::array<int, 3>{1, 0, 1}, {0, 1, 2}, {1, -1, 2}, {2, 1, -1}}) {
        const Expected a = expected.at({"helix", hkl[0], hkl[1], hkl[2], 1});
        const Expected b = expected.at({"helix_mirror", hkl[0], hkl[1], hkl[2], 1});
        // Were both hands equal in intensity, the test would pass whatever fraction the hub
        // applied.
        ASSERT_GT(std::fabs(a.magnetic - b.magnetic), 1e-3f) << "the mirror image must differ";
        // The fraction weighs the mirror image and the rest the helix itself: 0.65 and 0.35. Only
        // magnetic parts enter, since these satellites have no nuclear one.
        const float want = 0.65f * a.magnetic + 0.35f * b.magnetic;
        EXPECT_NEAR(intensity(row++, {hkl, 1}), want, 2e-5f * want);
    }
}

// A refined quantity: where its value lives and the step of its central difference.
struct Refined {
    const char* name;
    float* (*where)();
    float step;
};
// Address of a parameter, with the atom counted from 0 and the slot from 1. Each call also sets
// the parameter number of the slot to 0, so anyone who calls it after numbering must number the
// slot again.
template <int Atom, int Slot>
float* atom_slot() {
    Atom_Numbers[Atom][Slot - 1] = 0;   // numbered by the test below
    return &Atom_Records[Atom].Atom_Parameter_Table[Slot - 1];
}

struct Derivative_Case {
    const char* name;
    void (*setup)();
    std::vector<Row> rows;
    std::vector<Refined> refined;
};

TEST_F(SXPhaseKinds, DerivativesAgreeWithCentralDifferences) {
    // Gives the parameter behind r the number n. It finds the place by comparing the address with
    // every atom slot, the chiral fraction and the first domain population, because values and
    // numbers sit in separate tables. An address outside these would be left without a number, so
    // a new kind of refined quantity needs a line here.
    const auto number_of = [](const Refined& r, int n) {
        // The slot of the value gets parameter number n.
        float* v = r.where();
        for (int a = 0; a < 3; ++a)
            for (int s = 0; s < 64; ++s)
                if (&Atom_Records[static_cast<std::size_t>(a)].Atom_Parameter_Table[static_cast<std::size_t>(s)] == v)
                    Atom_Numbers[static_cast<std::size_t>(a)][static_cast<std::size_t>(s)] = n;
        if (v == &Phase_Pattern_Parameters[0][0].Value[Slot_Chir_Frac - 1])
            Phase_Pattern_Numbers[0][0][Slot_Chir_Frac - 1] = n;
        // Domain parameter numbers are stored as float, unlike those of atoms and phases.
        if (v == &Magnetic_Domain_Sets[0].Population[0][0]) Magnetic_Domain_Sets[0].Parameter_Number[0][0] = static_cast<float>(n);
    };
    const std::vector<Row> satellites{{{1, 0, 1}, 1}, {{0, 1, 2}, 1}, {{2, 1, -1}, 1}};
    // The slots follow the layout the setup functions write: in the modulated phase 6 to 11 are
    // the real and imaginary moment components, 12 the magnetic phase and 19 onwards the waves.
    // Steps grow where a parameter acts weakly or is an angle: 1e-3 for coordinates, 0.1 for helix
    // angles.
    const Derivative_Case cases[] = {
        {"modulated", &modulated,
         {{{1, 0, 1}, 0}, {{1, 1, -2}, 0}, {{1, 0, 1}, 1}, {{1, 1, 0}, 2}, {{1, 0, -1}, 3}, {{0, 1, 1}, 3}},
         {{"x Fe1", &atom_slot<0, 1>, 1e-3f}, {"z O1", &atom_slot<2, 3>, 1e-3f},
          {"Biso O1", &atom_slot<2, 4>, 1e-2f}, {"Occ Fe2", &atom_slot<1, 5>, 1e-2f},
          {"Rx Fe1", &atom_slot<0, 6>, 1e-2f}, {"Iz Fe2", &atom_slot<1, 11>, 1e-2f},
          {"MagPh Fe2", &atom_slot<1, 12>, 1e-3f}, {"Re Ux Fe1", &atom_slot<0, 19>, 1e-2f},
          {"Im Uy Fe2", &atom_slot<1, 23>, 1e-2f}, {"DPhas Fe2", &atom_slot<1, 25>, 2e-2f},
          {"Re Uy O1 wave 2", &atom_slot<2, 27>, 1e-2f}, {"DPhas O1 wave 2", &atom_slot<2, 32>, 2e-2f}}},
        {"helix", &helices, satellites,
         {{"x Fe1", &atom_slot<0, 1>, 1e-3f}, {"Biso Fe2", &atom_slot<1, 4>, 1e-2f},
          {"Mr Fe1", &atom_slot<0, 6>, 1e-2f}, {"Mi Fe1", &atom_slot<0, 7>, 1e-2f},
          {"Chi Fe1", &atom_slot<0, 8>, 0.1f}, {"Phi Fe2", &atom_slot<1, 9>, 0.1f},
          {"Theta Fe1", &atom_slot<0, 10>, 0.1f}, {"MagPh Fe2", &atom_slot<1, 12>, 1e-3f}}},
        {"helix, chirality mixed", [] {
             helices();
             Phase_Records[0].Chiral_Flag = true;
             Phase_Pattern_Parameters[0][0].Value[Slot_Chir_Frac - 1] = 0.35f;
         }, satellites,
         {{"Chir_frac", [] { return &Phase_Pattern_Parameters[0][0].Value[Slot_Chir_Frac - 1]; }, 1e-2f},
          {"Mi Fe2", &atom_slot<1, 7>, 1e-2f}, {"Phi Fe1", &atom_slot<0, 9>, 0.1f}}},
        {"helix, domains", [] { helices(); two_domains(); }, satellites,
         {{"population 1", [] { return &Magnetic_Domain_Sets[0].Population[0][0]; }, 1e-2f},
          {"Theta Fe2", &atom_slot<1, 10>, 0.1f}, {"y Fe1", &atom_slot<0, 2>, 1e-3f}}},
        {"basis", &bases, satellites,
         {{"C1 Fe1", &atom_slot<0, 6>, 1e-2f}, {"C2 Fe1 (imaginary)", &atom_slot<0, 7>, 1e-2f},
          {"C3 Fe2", &atom_slot<1, 8>, 1e-2f}, {"x Fe2", &atom_slot<1, 1>, 1e-3f},
          {"Occ Fe1", &atom_slot<0, 5>, 1e-2f}, {"MagPh Fe1", &atom_slot<0, 12>, 1e-3f}}},
        {"basis, domains", [] { bases(); two_domains(); }, satellites,
         {{"population 1", [] { return &Magnetic_Domain_Sets[0].Population[0][0]; }, 1e-2f},
          {"C1 Fe2", &atom_slot<1, 6>, 1e-2f}, {"z Fe1", &atom_slot<0, 3>, 1e-3f}}},
    };
    for (const Derivative_Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        c.setup();
        Run_Flags.Refined_Parameter_Count = static_cast<int>(c.refined.size());
        // Numbers run from 1 in list order, so DERIV[n] belongs to refined[n].
        for (std::size_t n = 0; n < c.refined.size(); ++n) number_of(c.refined[n], static_cast<int>(n + 1));
        int row = 1;
        for (const Row& r : c.rows) {
            SCOPED_TRACE(testing::Message() << r.hkl[0] << " " << r.hkl[1] << " " << r.hkl[2] << " ivk " << r.ivk);
            const float value = intensity(row, r);
            // A copy is needed, since every later call of intensity() clears DERIV and fills it
            // anew.
            const std::vector<float> analytic(DERIV.data.begin(), DERIV.data.begin() + static_cast<long>(c.refined.size()));
            for (std::size_t n = 0; n < c.refined.size(); ++n) {
                const Refined& q = c.refined[n];
                SCOPED_TRACE(q.name);
                float* v = q.where();
                // The call of where() just above may have reset the number to 0; this puts it
                // back, so the remaining rows still get their analytic derivative.
                number_of(q, static_cast<int>(n + 1));
                const float keep = *v;
                // The last domain takes the remainder of the populations.
                const bool population = v == &Magnetic_Domain_Sets[0].Population[0][0];
                const auto set = [&](float x) {
                    *v = x;
                    // Keeps the sum of populations at 1: a step of 0.01 from 0.3 gives 0.31 and
                    // 0.69. The analytic derivative is taken under the same condition, so moving
                    // the first alone would not match it.
                    if (population) Magnetic_Domain_Sets[0].Population[1][0] = 1.0f - x;
                };
                set(keep + q.step);
                const float up = intensity(row, r);
                set(keep - q.step);
                const float down = intensity(row, r);
                set(keep);
                // The symmetric difference cancels the second-order term, leaving an error that
                // falls with the square of the step.
                const float numeric = (up - down) / (2.0f * q.step);
                // The part proportional to the intensity allows for rounding in the difference of
                // two single-precision values. With intensity 100 and slope 50 the tolerance is
                // 0.1 + 0.02, a little over 0.12; the constant covers slopes near 0.
                EXPECT_NEAR(analytic[n], numeric, 2e-3f * std::fabs(numeric) + 2e-4f * value + 1e-6f);
            }
            ++row;
        }
    }
}

// A simulation run (Cry 4) takes the scattering and magnetic form factors from the atom-
// reflection table and the kernels without derivatives: every row as the hub computes it.
TEST_F(SXPhaseKinds, SimulationThroughTheAtomReflectionTableGivesTheHubsValues) {
    // All rows of a case share one vector number and one scale code, which is 1 unless given.
    struct Sim_Case {
        const char* name;
        void (*setup)();
        int ivk;
        int icod = 1;  // the rows' scale code
    };
    const Sim_Case cases[] = {
        {"nuclear", [] { modulated(); Phase_Records[0].Jbt = 0; }, 0},
        {"nuclear, anomalous", [] {
             modulated();
             Phase_Records[0].Jbt = 0;
             Chemical_Species_Tables[0].Species[0].Dfpp = 0.4f;
         }, 0},
        {"components, chirality mixed", [] {
             // Hel 0 switches from helices to components, so slots 6 to 11 are rewritten with real
             // and imaginary parts. Slot 12 keeps the magnetic phase set by helices().
             helices();
             Phase_Records[0].Hel = 0;
             slots(0, 6, {1.2f, -0.7f, 2.1f, 0.3f, 0.5f, -0.4f});
             slots(1, 6, {-0.8f, 1.5f, 0.4f, 0.6f, 0.0f, 0.9f});
             Phase_Records[0].Chiral_Flag = true;
             Phase_Pattern_Parameters[0][0].Value[Slot_Chir_Frac - 1] = 0.35f;
         }, 1},
        {"helix, domains", [] { helices(); two_domains(); }, 1},
        {"basis, twinned domains", [] { bases(); two_domains(); Magnetic_Domain_Sets[0].Twin = true; }, 1},
        {"nuclear and magnetic fundamentals (type 10)", [] {
             modulated();
             Phase_Records[0].Jbt = 10;
             Phase_Records[0].Nvk = 0;
             Phase_Records[0].Propagation_Vectors.clear();
             for (int a = 0; a < 3; ++a) Atom_Records[static_cast<std::size_t>(a)].Nki = 0;
         }, 0},
        {"modulated (through the hub)", &modulated, 3},
        {"type 10 fundamentals, rows not refined", &fundamentals, 0, 0},
        // an atom without a species of its own sends the phase through the hub
        {"type 10 fundamentals through the hub", [] {
             fundamentals();
             Atom_Species_Index[0][2][0] = -3;
         }, 0},
        {"type 10 fundamentals through the hub, rows not refined", [] {
             fundamentals();
             Atom_Species_Index[0][2][0] = -3;
         }, 0, 0},
    };
    const std::vector<std::array<int, 3>> hkls{{1, 0, 1}, {0, 1, 2}, {-1, 1, 1}, {1, -1, 2}, {0, 0, 1}, {2, 1, -1}};
    const int n = static_cast<int>(hkls.size());
    for (const Sim_Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        c.setup();
        Run_Flags.Cry = 4;
        Phase_Records[0].Pattern[0].SX_Lambda = 0.84f;
        for (auto* a : {&FF, &CORR, &FOBS, &SIGM}) {
            // SetUp leaves these arrays alone, so they may still hold the extents of the case
            // before.
            Release_Array(*a, 4);
            ASSERT_TRUE(Allocate_Array(*a, 4, MaxREFLX, 1));
        }
        Release_Array(IREFS, 4);
        ASSERT_TRUE(Allocate_Array(IREFS, 4, MaxREFLX, 1));
        Release_Array(REFS, 4);
        ASSERT_TRUE(Allocate_Array(REFS, 4, MaxREFLX, 6, 1));
        NREFL = {};
        NREFL[0][0] = n;
        // 1/d^2 = A h^2 + B k^2 + C l^2 + D kl + E hl + F hk from the reciprocal metric.
        const auto& G = Phase_Records[0].Cell.GR;
        const float m[6] = {G[0][0], G[1][1], G[2][2], 2 * G[1][2], 2 * G[0][2], 2 * G[0][1]};
        // Slots 6 to 11 take the coefficients in the order A to F. They derive from the same cell
        // that intensity() uses, so both paths see the same 1/d^2; for {1, 0, 1} it is A + C + E.
        for (int i = 0; i < 6; ++i) Phase_Pattern_Parameters[0][0].Value[static_cast<std::size_t>(5 + i)] = m[i];
        for (int i = 0; i < n; ++i) {
            // The list runs from the top index down: reflection 0 sits at index 11, which is row
            // 12 for the kernels.
            const int t = MaxREFLX - 1 - i;
            IREFS(t, 0) = Pack_Reflection_Code(hkls[static_cast<std::size_t>(i)][0], hkls[static_cast<std::size_t>(i)][1],
                                               hkls[static_cast<std::size_t>(i)][2], 1, 1);
            IHKL(t, 0) = c.ivk;
            ICOD(t, 0) = c.icod;
        }
        BK.data.assign(BK.data.size(), -1.0f);
        Simulate_SX_Intensities(1);
        std::vector<float> simulated(FF.data.begin(), FF.data.end()), magnetic;
        // Taken before the comparison starts, because the loop below overwrites BK for each row.
        for (int i = 0; i < n; ++i) magnetic.push_back(bk(MaxREFLX - i));
        for (int i = 0; i < n; ++i) {
            const int row = MaxREFLX - i;
            SCOPED_TRACE(testing::Message() << "row " << row);
            BK.data.assign(BK.data.size(), -1.0f);
            // intensity() sets the scale code of the row to 1, so the cases with code 0 check that
            // the simulation still computes rows that are not refined, with the values of refined
            // ones.
            const float hub = intensity(row, {hkls[static_cast<std::size_t>(i)], c.ivk});
            ASSERT_GT(hub, 1e-6f);
            EXPECT_NEAR(simulated[static_cast<std::size_t>(row - 1)], hub, 2e-6f * hub);
            // Where a row has no magnetic part, both sides hold the -1 put there beforehand. The
            // tolerance scales with the whole intensity, as the magnetic part can be a small share
            // of it.
            EXPECT_NEAR(magnetic[static_cast<std::size_t>(i)], bk(row), 2e-6f * hub);
            EXPECT_FLOAT_EQ(CORR(row - 1, 0), 1.0f);
        }
    }
}

// Unlike the refinement, the simulation moves the atoms of translated domains for every
// magnetic kernel: the helices of a domain with a translation are those of its atoms at
// T x + t.
TEST_F(SXPhaseKinds, SimulationTranslatesTheDomainsOfEveryMagneticKernel) {
    // The simulated sum is checked against direct calls of the helical kernel, one per domain,
    // each with the rotation and translation of that domain.
    helices();
    two_domains();
    Magnetic_Domain_Set& d = Magnetic_Domain_Sets[0];
    d.MAGDOMT = true;
    d.Translation[1] = {0.5f, 0.0f, 0.25f};
    Run_Flags.Cry = 4;
    Phase_Records[0].Pattern[0].SX_Lambda = 0.84f;
    for (auto* a : {&FF, &CORR, &FOBS, &SIGM}) {
        Release_Array(*a, 4);
        ASSERT_TRUE(Allocate_Array(*a, 4, MaxREFLX, 1));
    }
    Release_Array(IREFS, 4);
    ASSERT_TRUE(Allocate_Array(IREFS, 4, MaxREFLX, 1));
    Release_Array(REFS, 4);
    ASSERT_TRUE(Allocate_Array(REFS, 4, MaxREFLX, 6, 1));
    NREFL = {};
    NREFL[0][0] = 2;
    const auto& G = Phase_Records[0].Cell.GR;
    const float m[6] = {G[0][0], G[1][1], G[2][2], 2 * G[1][2], 2 * G[0][2], 2 * G[0][1]};
    for (int i = 0; i < 6; ++i) Phase_Pattern_Parameters[0][0].Value[static_cast<std::size_t>(5 + i)] = m[i];
    const std::array<int, 3> hkl[2] = {{1, 0, 1}, {-1, 1, 1}};
    for (int i = 0; i < 2; ++i) {
        // As in the test above, the first reflection takes the highest row and the next one the
        // row below.
        IREFS(MaxREFLX - 1 - i, 0) = Pack_Reflection_Code(hkl[i][0], hkl[i][1], hkl[i][2], 1, 1);
        IHKL(MaxREFLX - 1 - i, 0) = 1;
        ICOD(MaxREFLX - 1 - i, 0) = 1;
    }
    Simulate_SX_Intensities(1);
    for (int i = 0; i < 2; ++i) {
        const int row = MaxREFLX - i;
        const odx::Vec3 h = vector_of({hkl[i], 1});
        const float s = odx::Real_Sin_Theta_Over_Lambda(h, Phase_Records[0].Cell);
        float want = 0.0f;
        for (int n = 0; n < 2; ++n) {
            Magnetic_Domain dom;
            dom.T = &d.Rotation[static_cast<std::size_t>(n)];
            dom.Shift = &d.Translation[static_cast<std::size_t>(n)];
            float v = 0.0f;
            Magnetic_SF_Hel_Deriv(1, row, 1, 2, 2, 0, 1, h, s * s, v, false, -1, dom, false);
            // Domains add as intensities, not amplitudes: 0.3 of the first plus 0.7 of the second.
            want += d.Population[static_cast<std::size_t>(n)][0] * v;
        }
        EXPECT_NEAR(FF(row - 1, 0), want, 2e-6f * want);
        // The translation matters here: without it the second reflection changes.
        if (i == 1) {
            // intensity() takes the refinement path, which leaves the atoms of this kernel in
            // place, so it must differ from the simulated value.
            EXPECT_GT(std::fabs(FF(row - 1, 0) - intensity(row, {hkl[i], 1})), 1e-3f * want);
        }
    }
}

// The helical kernel gives, on request, the magnetic interaction vector of the reflection:
// the part of the moment sum perpendicular to the scattering vector, whose squared
// length is the intensity it returns.
TEST_F(SXPhaseKinds, HelicalKernelGivesTheInteractionVectorOfItsIntensity) {
    helices();
    const Phase_Record& ph = Phase_Records[0];
    const odx::Cell_Type& cell = ph.Cell;
    for (const std::array<int, 3> hkl : {std::array<int, 3>{1, 0, 1}, std::array<int, 3>{-1, 1, 1}}) {
        const odx::Vec3 h = vector_of({hkl, 1});
        const float s = odx::Real_Sin_Theta_Over_Lambda(h, cell);
        // The kernel is called directly here, so the setup flag that intensity() would clear has
        // to be cleared by hand.
        Magnetic_Setup_Done.fill(0);
        float v = 0.0f;
        std::array<float, 6> m{};
        Magnetic_SF_Hel_Deriv(1, MaxREFLX, 1, 2, 2, 0, 1, h, s * s, v, false, 1, {}, false, &m);
        ASSERT_GT(v, 1e-3f);
        double along_re = 0, along_im = 0, length2 = 0;
        for (int u = 0; u < 3; ++u) {
            // The array alternates real and imaginary parts along a, b and c. The components refer
            // to axes of unit length, so dividing by the cell lengths gives fractional ones, whose
            // product with h, k, l is the part along the scattering vector.
            along_re += m[2 * u] * h[u] / cell.lengths[u];
            along_im += m[2 * u + 1] * h[u] / cell.lengths[u];
            for (int w = 0; w < 3; ++w) {
                // Metric of the unit axes: 1 on the diagonal, otherwise the cosine of the angle
                // between the two. The index 3 - u - w picks the angle opposite the remaining
                // axis: axes 0 and 2 give 1, the 101 degree angle.
                const double g = u == w ? 1.0 : std::cos(cell.angles[3 - u - w] * M_PI / 180.0);
                length2 += g * (m[2 * u] * m[2 * w] + m[2 * u + 1] * m[2 * w + 1]);
            }
        }
        // The vector grows as the square root of the intensity, so the tolerance does too.
        EXPECT_NEAR(along_re, 0.0, 1e-4 * std::sqrt(v));
        EXPECT_NEAR(along_im, 0.0, 1e-4 * std::sqrt(v));
        EXPECT_NEAR(length2 * ph.Symmetry_Factor_Squared / (ph.Symmetry_Factor * ph.Symmetry_Factor), v, 1e-4 * v);
    }
}

// Fields of the control file that point outside the phase (a wave's matrix set or vector,
// an atom's representation or matrix set, a row's vector, more basis functions than an
// atom has coefficients) give what the phase gives without them, never a crash.
TEST_F(SXPhaseKinds, FieldsPointingOutsideThePhaseAddNothing) {
    // spoil points one field outside the phase; without removes the item that field belongs to,
    // which gives the intensity to expect.
    struct Bad_Case {
        const char* name;
        void (*setup)();
        void (*spoil)();
        void (*without)();   // the same phase without the spoilt item
        Row row;
    };
    // The phases define one matrix set, one representation and at most three vectors, so 4, 9, 5
    // and 3 all lie outside. Setting Nki to 1 drops the second wave of O1, and N_t 0 takes the
    // moment from the second atom.
    const Bad_Case cases[] = {
        {"wave of a matrix set beyond DepMat", &modulated, [] { Atom_Records[2].Mag[2] = 4; },
         [] { Atom_Records[2].Nki = 1; }, {{1, 1, -2}, 0}},
        {"wave of a vector beyond Nvk", &modulated, [] { Atom_Records[2].Vek[2] = 9; },
         [] { Atom_Records[2].Nki = 1; }, {{1, 0, 1}, 1}},
        {"basis atom of a representation beyond Ireps", &bases, [] { Atom_Records[1].Mag[0] = 5; },
         [] { Atom_Records[1].N_t = 0; }, {{1, 0, 1}, 1}},
        {"more basis functions than coefficients", &bases, [] { Phase_Records[0].N_Bas = 12; },
         [] { Phase_Records[0].N_Bas = 9; }, {{0, 1, 2}, 1}},
        {"helix of a matrix set beyond MagMat", &helices, [] { Atom_Records[1].Mag[0] = 3; },
         [] { Atom_Records[1].N_t = 0; }, {{0, 1, 2}, 1}},
    };
    for (const Bad_Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        c.setup();
        c.without();
        const float want = intensity(1, c.row);
        // The phase is built again from the start, so that the change made by without does not
        // hide the spoilt field.
        SetUp();
        c.setup();
        c.spoil();
        EXPECT_NEAR(intensity(1, c.row), want, 1e-6f * want);
    }
    // A row whose vector number lies beyond every table of the phase.
    SetUp();
    modulated();
    IHKL(0, 0) = 400;
    const odx::Vec3 h{1, 0, 1};
    float out = -1.0f;
    // Called directly, because intensity() would look up vector 400 in the list of three to form
    // h. Here h is passed ready made, and the hub must write 0 over the -1.
    SX_Phase_Intensity(1, 1, 1, 2, 3, 0, 1, {1, 0, 1}, h, 0.02f, out);
    EXPECT_EQ(out, 0.0f);
}

}  // namespace
}  // namespace korvane
