/*
 * Tests the kernels that compute the nuclear and the magnetic part of a reflection together, for
 * phases moved by modes and for phases with positions and moments given directly. The fixture
 * reads a structure and its expected results from a data file, writes the structure into the
 * global run state, and leaves the choice of phase type to mode_phase() or plain_phase(), one of
 * which has to be called before a kernel. Values are compared row by row, derivatives with central
 * differences. The kernels keep positions and moments behind Mode_Positions_Done and
 * Magnetic_Setup_Done, so a test that changes them has to clear those flags.
 */
#include "structure_factors/nuc_mag_kernel.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <fstream>
#include <sstream>

#include "data/integrated_intensity_file.h"
#include "state/atom_records.h"
#include "state/parameter_numbers.h"
#include "state/pattern_records.h"
#include "state/phase_records.h"
#include "state/refinement_arrays.h"
#include "state/reflection_list_arrays.h"
#include "state/run_flags.h"
#include "structure_factors/species_table.h"

namespace korvane {
namespace {

// Sets the array descriptor directly, with zeroed storage. A second extent of 1 counts as rank 1,
// yet the tests can still read such an array with a second index of 0.
template <class T>
void allocate(Dyn_Array<T>& a, int n1, int n2 = 1) {
    a.allocated = true;
    a.rank = n2 > 1 ? 2 : 1;
    a.n1 = n1;
    a.n2 = n2;
    a.data.assign(static_cast<std::size_t>(n1) * n2, T{});
}

// x0 and m0 are the reference position and moment before the modes act, x and m the final ones.
// The first pair feeds mode_phase() and the second plain_phase(), and both have to lead to the
// same expected rows.
struct Oracle_Atom {
    std::string label;
    int nt = 0;
    float biso = 0, occ = 0, b = 0;
    std::array<float, 6> beta{};
    std::array<float, 7> j0{};
    odx::Vec3 x0{}, m0{}, x{}, m{};
};
// ivk says which parts the reflection has: 0 nuclear only, 1 magnetic only, 2 both. FNr and FNi
// are the nuclear structure factor, Iavg the nuclear result averaged over the Friedel mates, and
// M2 the magnetic result.
struct Oracle_Row {
    odx::Vec3 h{};
    int ivk = 0;
    float s2 = 0;
    double FNr = 0, FNi = 0, Iavg = 0, Iexact = 0, M2 = 0;
};
struct Oracle {
    std::array<float, 6> cell{};
    // Each operator is a rotation, a translation and the sign of time reversal, 1 or -1.
    std::vector<std::tuple<odx::Mat3i, odx::Vec3, int>> ops;
    std::vector<Oracle_Atom> atoms;
    std::vector<Mode_Vector> vmodes, mmodes;
    std::vector<float> amplitudes, magnetic_amplitudes;
    std::vector<Oracle_Row> rows;
};

// Expectations written by tools/nuc_mag_oracle/nuc_mag_direct_sum.py.
Oracle read_oracle() {
    std::ifstream in(std::string(TEST_DATA_DIR) + "/nuc_mag_oracle.txt");
    Oracle o;
    std::string line, key;
    // Gives the next line that is neither empty nor a comment, as a stream of its own, so that a
    // surplus column in one line cannot shift the reading of the next.
    const auto next = [&]() {
        while (std::getline(in, line))
            if (!line.empty() && line[0] != '#') return std::istringstream(line);
        return std::istringstream();
    };
    // The sections are read strictly in this order. The key word of a section is taken from the
    // stream but not compared, so the data file has to keep the same order.
    auto ls = next();
    ls >> key;
    for (auto& c : o.cell) ls >> c;
    int n = 0;
    next() >> key >> n;
    for (int i = 0; i < n; ++i) {
        auto s = next();
        odx::Mat3i R{};
        odx::Vec3 t{};
        int th = 1;
        for (auto& r : R)
            for (auto& v : r) s >> v;
        s >> t[0] >> t[1] >> t[2] >> th;
        o.ops.emplace_back(R, t, th);
    }
    next() >> key >> n;
    for (int i = 0; i < n; ++i) {
        auto s = next();
        Oracle_Atom a;
        s >> a.label >> a.nt >> a.biso >> a.occ >> a.b;
        for (auto& v : a.beta) s >> v;
        for (auto& v : a.j0) s >> v;
        // The four vectors stand at the end of the line: reference position, reference moment,
        // final position, final moment.
        for (auto* v : {&a.x0, &a.m0, &a.x, &a.m}) s >> (*v)[0] >> (*v)[1] >> (*v)[2];
        o.atoms.push_back(a);
    }
    // Structural modes come first, then the magnetic ones, in the same layout.
    for (auto* list : {&o.vmodes, &o.mmodes}) {
        next() >> key >> n;
        for (int i = 0; i < n; ++i) {
            auto s = next();
            Mode_Vector mv;
            s >> mv.Nm >> mv.Atm >> mv.Coeff >> mv.Components[0] >> mv.Components[1] >> mv.Components[2];
            list->push_back(mv);
        }
    }
    // Unlike the other sections, the count and the values of an amplitude list share one line.
    for (auto* list : {&o.amplitudes, &o.magnetic_amplitudes}) {
        auto s = next();
        s >> key >> n;
        list->resize(static_cast<std::size_t>(n));
        for (auto& v : *list) s >> v;
    }
    next() >> key >> n;
    for (int i = 0; i < n; ++i) {
        auto s = next();
        Oracle_Row r;
        s >> r.h[0] >> r.h[1] >> r.h[2] >> r.ivk >> r.s2 >> r.FNr >> r.FNi >> r.Iavg >> r.Iexact >> r.M2;
        o.rows.push_back(r);
    }
    return o;
}

// For a rotation matrix of a crystal group this is 1 for a proper rotation and -1 for one that
// contains an inversion.
int det(const odx::Mat3i& R) {
    return R[0][0] * (R[1][1] * R[2][2] - R[1][2] * R[2][1]) - R[0][1] * (R[1][0] * R[2][2] - R[1][2] * R[2][0]) +
           R[0][2] * (R[1][0] * R[2][1] - R[1][1] * R[2][0]);
}

using Kernel = void (*)(int, int, int, int, int, int, const odx::Vec3&, float, float&, float&,
                        const Magnetic_Domain&);

// The oracle's structure in the run state: phase 1 of pattern 1, one reflection per row.
class Nuc_Mag_Run : public ::testing::Test {
protected:
    // The test framework builds a new fixture for each test, so the file is read afresh and a
    // change to o stays within its test.
    Oracle o = read_oracle();
    void SetUp() override {
        // The run state is global and outlives a test, so what the kernels read is reset before it
        // is filled.
        Reset_Species_Tables();
        Reset_Atom_Records();
        Reset_Phase_Records();
        Reset_Parameter_Numbers();
        Run_Flags.Refined_Parameter_Count = 0;
        Run_Flags.Cry = 0;
        Run_Flags.Rpa = 0;
        Pattern_Records[0].Nsc = 0;
        Pattern_Records[0].Fou = 0;
        // With both flags at zero the first kernel call has to work out positions and moments from
        // the records below.
        Mode_Positions_Done.fill(0);
        Magnetic_Setup_Done.fill(0);
        const int nr = static_cast<int>(o.rows.size());
        allocate(ASFA, nr);
        allocate(BSFA, nr);
        allocate(FHASEN, nr);
        allocate(IHKL, nr);
        allocate(DERIV, 40);
        // One column of three components for each reflection. An element is eight bytes wide and
        // is later read as a complex number of two floats, for which the zero written here is zero
        // too.
        Mhv.allocated = true;
        Mhv.rank = 2;
        Mhv.n1 = 3;
        Mhv.n2 = nr;
        Mhv.data.assign(static_cast<std::size_t>(3 * nr), 0.0);
        // Tells the kernel which parts to compute for the reflection, so it has to agree with the
        // row that is passed in.
        for (int r = 0; r < nr; ++r) IHKL(r, 0) = o.rows[static_cast<std::size_t>(r)].ivk;
        Phase_Record& ph = Phase_Records[0];
        odx::Define_Cell({o.cell[0], o.cell[1], o.cell[2]}, {o.cell[3], o.cell[4], o.cell[5]}, ph.Cell);
        std::copy(o.cell.begin(), o.cell.end(), ph.Pattern[0].Phase_Pattern_Cell.begin());
        ph.Nat = static_cast<int>(o.atoms.size());
        // Chosen different from 1 so that the factor shows in Mhv, while the expected intensities
        // do not contain it.
        ph.Symmetry_Factor = 2.0f;
        auto& g = ph.Magnetic_Group;
        g.Multip = static_cast<int>(o.ops.size());
        g.Operators.clear();
        g.Magnetic_Operators.clear();
        for (const auto& [R, t, th] : o.ops) {
            g.Operators.push_back({R, t});
            odx::Moment_Operator_Type m;
            for (int i = 0; i < 3; ++i)
                for (int j = 0; j < 3; ++j) m.Moment_Rotation[i][j] = th * det(R) * R[i][j];
            m.Time_Reversal = static_cast<float>(th);
            g.Magnetic_Operators.push_back(m);
        }
        auto& table = Chemical_Species_Tables[0];
        // Each atom takes two neighbouring species, the first for its nuclear scattering length
        // and the second for its magnetic form factor. The stored numbers count from 1: the second
        // atom, i = 1, gets 3 and 4, which are Species[2] and Species[3].
        for (std::size_t i = 0; i < o.atoms.size(); ++i) {
            const Oracle_Atom& a = o.atoms[i];
            table.Species[2 * i].Dfp = a.b;
            std::copy(a.j0.begin(), a.j0.end(), table.Species[2 * i + 1].Form.begin());
            Atom_Species_Index[0][i][0] = static_cast<int>(2 * i + 1);
            Atom_Species_Index[0][i][1] = static_cast<int>(2 * i + 2);
            Atom_Record& ar = Atom_Records[i];
            ar.Atom = a.label;
            ar.N_t = a.nt;
            auto& v = ar.Atom_Parameter_Table;
            v[3] = a.biso;
            v[4] = a.occ;
            // The betas fill slots 13 to 18, which are indices 12 to 17.
            for (int q = 0; q < 6; ++q) v[static_cast<std::size_t>(12 + q)] = a.beta[static_cast<std::size_t>(q)];
            // Multipliers of 1 as the starting point; check_derivatives() replaces those of the
            // slots it refines.
            ar.Atom_Code_Table.fill(1.0f);
        }
    }
    // Phase type -6: reference positions and moments, modes and amplitudes.
    void mode_phase() {
        Phase_Record& ph = Phase_Records[0];
        ph.Jbt = -6;
        // Counts the structural amplitudes only. The magnetic ones follow directly after them in
        // the slots, so with two structural amplitudes the first magnetic one is at
        // Last_Fixed_Slot + 2.
        ph.N_Amplitudes = static_cast<int>(o.amplitudes.size());
        Polarisation_Vectors.assign(1, o.vmodes);
        Magnetic_Polarisation_Vectors.assign(1, o.mmodes);
        auto& slots = Phase_Pattern_Parameters[0][0];
        for (std::size_t m = 0; m < o.amplitudes.size(); ++m) slots.Value[Last_Fixed_Slot + m] = o.amplitudes[m];
        for (std::size_t m = 0; m < o.magnetic_amplitudes.size(); ++m)
            slots.Value[Last_Fixed_Slot + o.amplitudes.size() + m] = o.magnetic_amplitudes[m];
        // Only the reference values are written, so the expected results can be reached only if
        // the kernel adds the modes itself.
        for (std::size_t i = 0; i < o.atoms.size(); ++i) {
            auto& v = Atom_Records[i].Atom_Parameter_Table;
            for (int c = 0; c < 3; ++c) {
                v[static_cast<std::size_t>(c)] = o.atoms[i].x0[c];
                v[static_cast<std::size_t>(5 + c)] = o.atoms[i].m0[c];
            }
        }
    }
    // Symmetry code 2 of type 10: the final positions and moments in the atoms' slots.
    void plain_phase() {
        Phase_Records[0].Jbt = 10;
        Phase_Records[0].Isy = 2;
        for (std::size_t i = 0; i < o.atoms.size(); ++i) {
            auto& v = Atom_Records[i].Atom_Parameter_Table;
            for (int c = 0; c < 3; ++c) {
                v[static_cast<std::size_t>(c)] = o.atoms[i].x[c];
                v[static_cast<std::size_t>(5 + c)] = o.atoms[i].m[c];
            }
        }
    }
    // Runs one kernel over the rows of the data file and checks what it returns and what it
    // stores. The reflection number passed to the kernel counts from 1, while the arrays are read
    // here from 0.
    void compare_all(Kernel kernel, int cen) {
        const int nat = static_cast<int>(o.atoms.size());
        for (std::size_t r = 0; r < o.rows.size(); ++r) {
            const Oracle_Row& row = o.rows[r];
            // An impossible mark, by which a kernel that writes this entry for a purely magnetic
            // reflection is noticed.
            ASFA(static_cast<int>(r), 0) = -99.0f;
            // Both start at -1, so a result that the kernel does not set cannot pass for a zero.
            float nuc = -1.0f, mag = -1.0f;
            kernel(1, static_cast<int>(r) + 1, 1, nat, 0, cen, row.h, row.s2, nuc, mag, {});
            const std::string at = std::to_string(row.h[0]) + " " + std::to_string(row.h[1]) + " " +
                                   std::to_string(row.h[2]) + " ivk " + std::to_string(row.ivk);
            if (row.ivk == 1) {
                EXPECT_EQ(nuc, 0.0f) << at;
                EXPECT_EQ(ASFA(static_cast<int>(r), 0), -99.0f) << at;   // left as it was
            } else {
                // The tolerance is relative for strong reflections and absolute below 1. Those of
                // the structure factor go with the square root, because the intensity is its
                // square.
                EXPECT_NEAR(nuc, row.Iavg, 2e-5 * std::max(1.0, row.Iavg)) << at;
                EXPECT_NEAR(ASFA(static_cast<int>(r), 0), row.FNr, 2e-5 * std::max(1.0, std::sqrt(row.Iavg))) << at;
                EXPECT_NEAR(BSFA(static_cast<int>(r), 0), row.FNi, 2e-5 * std::max(1.0, std::sqrt(row.Iavg))) << at;
            }
            if (row.ivk == 0) {
                EXPECT_EQ(mag, 0.0f) << at;
                // SetUp zeroed the array and a purely nuclear reflection has to leave zeros in it.
                for (int u = 0; u < 3; ++u) EXPECT_EQ(Mhv(u, static_cast<int>(r)), 0.0) << at;
            } else {
                EXPECT_NEAR(mag, row.M2, 2e-5 * std::max(1.0, row.M2)) << at;
            }
        }
    }
};

TEST_F(Nuc_Mag_Run, ModePhaseAgreesWithTheDirectSumOverTheUnitCell) {
    mode_phase();
    // The acentric code sums over all operators of the group as listed.
    compare_all(&Nuc_Mag_SF_Deriv, 1);
    // The group holds the inversion at the origin: the centric sums give the same.
    Mode_Positions_Done.fill(0);
    // Both caches are cleared so that the second kernel builds its own positions and moments and
    // does not take over those of the first.
    Magnetic_Setup_Done.fill(0);
    compare_all(&Nuc_Mag_SF, 2);
}

TEST_F(Nuc_Mag_Run, SymmetryCodeTwoAgreesWithTheDirectSumInComponentsAndInSphericalForm) {
    plain_phase();
    // First the moments as components along the cell edges, as plain_phase() stored them.
    compare_all(&Nuc_Mag_SF_Isy2_Deriv, 1);
    // The same moments as modulus and angles (type -10).
    Phase_Records[0].Jbt = -10;
    const odx::Cell_Type& cell = Phase_Records[0].Cell;
    for (std::size_t i = 0; i < o.atoms.size(); ++i) {
        auto& v = Atom_Records[i].Atom_Parameter_Table;
        odx::Vec3 c{};   // Cartesian moment from the components along the unit cell vectors
        // The components belong to unit vectors along the edges, so each is divided by its edge
        // length before the matrix, which expects fractions of the cell, turns it into Cartesian
        // form.
        for (int r = 0; r < 3; ++r)
            for (int l = 0; l < 3; ++l) c[r] += cell.Cr_Orth_cel[r][l] * o.atoms[i].m[l] / o.cell[l];
        const double m = std::sqrt(c[0] * c[0] + c[1] * c[1] + c[2] * c[2]);
        // Slots 6 to 8 now hold the modulus, the azimuth from x and the angle from z, both in
        // degrees. A moment of (0, 2, 0) becomes 2, 90, 90. For a zero moment the angles are set
        // to 0, since c[2] / m would divide by zero.
        v[5] = static_cast<float>(m);
        v[6] = m > 0 ? static_cast<float>(std::atan2(c[1], c[0]) / 0.017453292519943295) : 0.0f;
        v[7] = m > 0 ? static_cast<float>(std::acos(c[2] / m) / 0.017453292519943295) : 0.0f;
    }
    // The moments kept from the first comparison were read as components, so they have to be set
    // up again.
    Magnetic_Setup_Done.fill(0);
    compare_all(&Nuc_Mag_SF_Isy2, 1);
}

// The copy of the annealing cost does the steps of the refining kernel, the phase angle
// of the nuclear structure factor included (asked for by Fou of the pattern).
TEST_F(Nuc_Mag_Run, CopyOfSymmetryCodeTwoWritesThePhaseAngleAsTheRefiningKernelDoes) {
    plain_phase();
    Pattern_Records[0].Fou = 1;
    const int nat = static_cast<int>(o.atoms.size());
    int written = 0;
    for (std::size_t r = 0; r < o.rows.size(); ++r) {
        const Oracle_Row& row = o.rows[r];
        const int rr = static_cast<int>(r);
        float nuc = 0.0f, mag = 0.0f;
        // The mark shows afterwards whether the kernel wrote the angle at all. It is set again
        // before the second kernel, which otherwise could leave the first one's angle in place and
        // still agree.
        FHASEN(rr, 0) = -7.0f;
        Nuc_Mag_SF_Isy2_Deriv(1, rr + 1, 1, nat, 0, 1, row.h, row.s2, nuc, mag, {});
        const float refining = FHASEN(rr, 0);
        FHASEN(rr, 0) = -7.0f;
        Nuc_Mag_SF_Isy2(1, rr + 1, 1, nat, 0, 1, row.h, row.s2, nuc, mag, {});
        EXPECT_EQ(FHASEN(rr, 0), refining) << r;
        // Counts the reflections that did get an angle. Without the check after the loop, two
        // kernels that write nothing would agree as well.
        if (refining != -7.0f) ++written;
    }
    EXPECT_GT(written, 0);
}

// Integrated intensities of a file take |F|^2 of the reflection itself (A^2 + B^2 of the
// stored structure factor), not the average over the reflection and its Friedel mate,
// which differs when the scattering lengths have imaginary parts; flipping-ratio lists
// keep the average.
TEST_F(Nuc_Mag_Run, IntegratedIntensityListsTakeTheExactSquareOfTheNuclearStructureFactor) {
    plain_phase();
    // The proper rotations only (an acentric group: the Friedel mates may differ).
    auto& g = Phase_Records[0].Magnetic_Group;
    std::vector<odx::Symmetry_Operator_Type> ops;
    std::vector<odx::Moment_Operator_Type> moments;
    for (std::size_t k = 0; k < g.Operators.size(); ++k)
        if (det(g.Operators[k].Rot) > 0) {
            ops.push_back(g.Operators[k]);
            moments.push_back(g.Magnetic_Operators[k]);
        }
    g.Operators = ops;
    g.Magnetic_Operators = moments;
    g.Multip = static_cast<int>(ops.size());
    // Imaginary parts in different ratios to the real ones: the Friedel mates then differ.
    for (std::size_t i = 0; i < o.atoms.size(); ++i)
        Chemical_Species_Tables[0].Species[2 * i].Dfpp = 0.15f * static_cast<float>(i + 1);
    Phase_Records[0].Pattern[0].Irf = 4;
    const int nat = static_cast<int>(o.atoms.size());
    int averaged = 0;
    // Type 0 has to give the exact square, type 2 the average.
    for (const int itype : {0, 2}) {
        Intensity_Summaries[0][0] = Intensity_File_Summary{};
        Intensity_Summaries[0][0].Itype = itype;
        for (std::size_t r = 0; r < o.rows.size(); ++r) {
            const Oracle_Row& row = o.rows[r];
            // A purely magnetic reflection has no nuclear result to compare.
            if (row.ivk == 1) continue;
            float nuc = -1.0f, mag = -1.0f;
            Magnetic_Setup_Done.fill(0);
            Nuc_Mag_SF_Isy2_Deriv(1, static_cast<int>(r) + 1, 1, nat, 0, 1, row.h, row.s2, nuc, mag, {});
            // The stored structure factor belongs to the reflection itself, so its square is the
            // exact value whichever result the kernel returns.
            const float A = ASFA(static_cast<int>(r), 0), B = BSFA(static_cast<int>(r), 0);
            const float exact = A * A + B * B;
            if (itype == 0)
                EXPECT_NEAR(nuc, exact, 2e-5f * std::max(1.0f, exact)) << row.h[0] << row.h[1] << row.h[2];
            else if (std::fabs(nuc - exact) > 1e-3f * std::max(1.0f, exact))
                ++averaged;
        }
    }
    EXPECT_GT(averaged, 0) << "flipping-ratio lists keep the Friedel average";
}

TEST_F(Nuc_Mag_Run, PositionsAndMomentsAreKeptForTheCycleWhileIsyTwoPositionsAreNot) {
    plain_phase();
    const Oracle_Row& row = o.rows[31];   // magnetic (1 0 0)
    ASSERT_EQ(row.ivk, 1);
    float n0, m0, n1, m1, n2, m2;
    // Row index 31 is reflection 32, because the kernel counts from 1.
    Nuc_Mag_SF_Isy2_Deriv(1, 32, 1, 3, 0, 1, row.h, row.s2, n0, m0, {});
    Atom_Records[0].Atom_Parameter_Table[5] += 1.0f;   // Rx: cached until the flag is cleared
    Nuc_Mag_SF_Isy2_Deriv(1, 32, 1, 3, 0, 1, row.h, row.s2, n1, m1, {});
    // Exact equality, since the second call has to work with the very same stored moments.
    EXPECT_EQ(m0, m1);
    // No flag is cleared here either, yet the shift has to change the magnetic result.
    Atom_Records[0].Atom_Parameter_Table[0] += 0.01f;  // X: read on every call
    Nuc_Mag_SF_Isy2_Deriv(1, 32, 1, 3, 0, 1, row.h, row.s2, n2, m2, {});
    EXPECT_NE(m1, m2);
}

// One refined quantity: its parameter number, where its value is (an amplitude, or
// an atom slot) and the factor of its derivatives (sign or multiplier).
struct Refined {
    // The place in DERIV is this number minus 1. For example, {4, 0, 2, 6, -2.0f} gives number 4
    // to the slot at index 6 of the third atom, with multiplier -2.
    int number;
    int amplitude;   // 1..4 phase amplitude (magnetic ones after the structural), 0 an atom slot
    int atom, slot;  // 0-based
    float multiplier;
};

// Registers the refined quantities in the run state, then compares the derivatives of one kernel
// call with central differences, for several domains and rows. Numbers and multipliers stay
// registered afterwards, so a second call in the same test needs them reset if it reuses a number.
void check_derivatives(Kernel kernel, const Oracle& o, const std::vector<Refined>& refined) {
    for (const Refined& q : refined) {
        if (q.amplitude > 0) {
            Phase_Pattern_Numbers[0][0][static_cast<std::size_t>(Last_Fixed_Slot + q.amplitude - 1)] = q.number;
            Phase_Pattern_Parameters[0][0].Code[static_cast<std::size_t>(Last_Fixed_Slot + q.amplitude - 1)] =
                q.multiplier;
        } else {
            Atom_Numbers[static_cast<std::size_t>(q.atom)][static_cast<std::size_t>(q.slot)] = q.number;
            Atom_Records[static_cast<std::size_t>(q.atom)].Atom_Code_Table[static_cast<std::size_t>(q.slot)] =
                q.multiplier;
        }
    }
    // Gives the place in the run state where the kernel reads the quantity, so that a step is made
    // there and can be taken back.
    const auto value = [&](const Refined& q) -> float& {
        if (q.amplitude > 0)
            return Phase_Pattern_Parameters[0][0].Value[static_cast<std::size_t>(Last_Fixed_Slot + q.amplitude - 1)];
        return Atom_Records[static_cast<std::size_t>(q.atom)].Atom_Parameter_Table[static_cast<std::size_t>(q.slot)];
    };
    // Clears both flags on each call, because otherwise a stepped amplitude or moment would not
    // reach the result. Derivatives are asked for through the parameter count: 30 covers the
    // numbers used here and stays within the 40 places of DERIV.
    const auto run = [&](const Oracle_Row& row, const Magnetic_Domain& d, bool der) {
        Mode_Positions_Done.fill(0);
        Magnetic_Setup_Done.fill(0);
        Run_Flags.Refined_Parameter_Count = der ? 30 : 0;
        float n, m;
        kernel(1, 1, 1, 3, 0, 1, row.h, row.s2, n, m, d);
        return std::pair<double, double>(n, m);
    };
    // Exchanges a and b and reverses c, a proper rotation with determinant 1. The domains below
    // keep pointers to it and to the shift, so both have to live as long as the loop.
    const odx::Mat3i T{{{0, 1, 0}, {1, 0, 0}, {0, 0, -1}}};
    const odx::Vec3 shift{0.1f, 0.05f, 0.0f};
    // No transformation, then a rotation with a shift, then the rotation alone in the other mode.
    const Magnetic_Domain domains[] = {{}, {&T, &shift, 'N'}, {&T, nullptr, 'T'}};
    for (const Magnetic_Domain& d : domains)
        for (int r : {11, 31, 41}) {
            const Oracle_Row& row = o.rows[static_cast<std::size_t>(r)];
            // The calls use reflection 1 for any row, so its entry has to take over the kind of
            // the row at hand.
            IHKL(0, 0) = row.ivk;
            std::fill(DERIV.data.begin(), DERIV.data.end(), 0.0f);
            // The only run with derivatives for this row and domain. The runs for the differences
            // ask for none, so DERIV keeps these values through the loop below.
            const auto base = run(row, d, true);
            for (const Refined& q : refined) {
                // The betas are themselves only thousandths in size in such structures, so they
                // get a smaller step. Amplitudes are recognised first, as their slot entry is a
                // filler of 0.
                const float h = q.slot >= 12 && q.amplitude == 0 ? 1e-4f : 1e-3f;
                float& x = value(q);
                const float x0 = x;
                x = x0 + h;
                const auto up = run(row, d, false);
                x = x0 - h;
                const auto dn = run(row, d, false);
                // Put back from the saved value and not by adding the step, so that no rounding
                // builds up from one parameter to the next.
                x = x0;
                // Nuclear terms take the sign of the multiplier, magnetic ones the multiplier
                // itself; amplitudes take the sign in both. The betas (slots 13-18) are
                // differentiated in the nuclear result only.
                const double nuc = (up.first - dn.first) / (2.0 * h), mag = (up.second - dn.second) / (2.0 * h);
                const double sign = q.multiplier < 0 ? -1.0 : 1.0;
                const bool beta = q.amplitude == 0 && q.slot >= 12;
                // With the multiplier -2 of a moment component the nuclear difference counts times
                // -1 and the magnetic one times -2. An amplitude with -1 takes -1 in both, and a
                // beta only its nuclear part.
                const double want = sign * nuc + (beta ? 0.0 : (q.amplitude > 0 ? sign : q.multiplier) * mag);
                // The absolute part grows with the size of the results, because the difference of
                // two nearly equal floats loses digits in proportion to them.
                EXPECT_NEAR(DERIV[static_cast<std::size_t>(q.number - 1)], want,
                            3e-3 * std::abs(want) + 2e-3 * (base.first + base.second + 1))
                    << "domain " << d.Mode << (d.Shift ? "+shift" : "") << " row " << r << " parameter " << q.number;
            }
        }
}

// Coordinates and moment components without a number of their own reach the amplitudes
// that move them.
TEST_F(Nuc_Mag_Run, ModeDerivativesAgreeWithCentralDifferences) {
    mode_phase();
    // Parameters 1 to 4 are the amplitudes, the structural ones first, and one has a negative
    // multiplier. The others are Biso and occupancy of the first atom, x of the second with a
    // number of its own, and a beta of the third.
    check_derivatives(&Nuc_Mag_SF_Deriv, o,
                      {{1, 1, 0, 0, 1.0f}, {2, 2, 0, 0, -1.0f}, {3, 3, 0, 0, 1.0f}, {4, 4, 0, 0, 1.0f},
                       {5, 0, 0, 3, 1.0f}, {6, 0, 0, 4, 1.0f}, {7, 0, 1, 0, 1.0f}, {8, 0, 2, 12, 1.0f}});
}

TEST_F(Nuc_Mag_Run, SymmetryCodeTwoDerivativesAgreeWithCentralDifferences) {
    plain_phase();
    // The multipliers 0.5 and -2 on moment components tell the full multiplier apart from its mere
    // sign. The -1 on a coordinate does so for the sign.
    check_derivatives(&Nuc_Mag_SF_Isy2_Deriv, o,
                      {{1, 0, 0, 0, 1.0f}, {2, 0, 2, 2, -1.0f}, {3, 0, 0, 5, 0.5f}, {4, 0, 2, 6, -2.0f},
                       {5, 0, 2, 7, 1.0f}, {6, 0, 1, 4, 1.0f}, {7, 0, 2, 3, 1.0f}, {8, 0, 2, 14, 1.0f}});
    // Modulus and angles of type -10.
    Reset_Parameter_Numbers();
    Phase_Records[0].Jbt = -10;
    auto& v = Atom_Records[2].Atom_Parameter_Table;
    // A moment well away from the z axis: at an angle of 0 or 180 from z the azimuth has no effect
    // and its derivative would be zero.
    v[5] = 2.3f, v[6] = 35.0f, v[7] = 70.0f;
    check_derivatives(&Nuc_Mag_SF_Isy2_Deriv, o, {{3, 0, 2, 5, 1.0f}, {4, 0, 2, 6, 0.7f}, {5, 0, 2, 7, -1.0f}});
}

TEST_F(Nuc_Mag_Run, MagneticOnlyPhaseAndEmptyPhaseGiveZeroNuclearResult) {
    // Three calls follow on the same reflection: a phase that is magnetic only, a phase without
    // atoms, and the full phase again.
    plain_phase();
    Phase_Records[0].MAG_ONLY = true;
    const Oracle_Row& row = o.rows[41];   // (2 1 1), ivk 2
    float n = -1, m = -1;
    Nuc_Mag_SF_Isy2_Deriv(1, 42, 1, 3, 0, 1, row.h, row.s2, n, m, {});
    EXPECT_EQ(n, 0.0f);
    EXPECT_NEAR(m, row.M2, 2e-5 * std::max(1.0, row.M2));
    Phase_Records[0].MAG_ONLY = false;
    // The fourth argument, the number of atoms, is 0 here. Results and stored structure factor
    // have to become zero and not keep what the call before left.
    Nuc_Mag_SF_Isy2_Deriv(1, 42, 1, 0, 0, 1, row.h, row.s2, n, m, {});
    EXPECT_EQ(n, 0.0f);
    EXPECT_EQ(m, 0.0f);
    EXPECT_EQ(ASFA(41, 0), 0.0f);
    // Mhv carries the phase scale factor (2 here) times the magnetic structure-factor vector.
    Nuc_Mag_SF_Isy2_Deriv(1, 42, 1, 3, 0, 1, row.h, row.s2, n, m, {});
    double norm = 0.0;
    // The eight bytes of an element are read as a complex number of two floats, and the squared
    // moduli of the three components are added.
    for (int u = 0; u < 3; ++u) norm += std::norm(std::bit_cast<std::complex<float>>(Mhv(u, 41)));
    EXPECT_GT(norm, 0.0);
    // Looks at the components one by one, since a sum that is infinite would still pass as greater
    // than zero.
    for (int u = 0; u < 3; ++u) EXPECT_TRUE(std::isfinite(std::bit_cast<std::complex<float>>(Mhv(u, 41)).real()));
}

}  // namespace
}  // namespace korvane
