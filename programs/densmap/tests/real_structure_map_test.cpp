// A Fourier map of LaMnO3 (Pnma, the published refinement of the BT-1 data): X-ray
// structure factors of the CIF model computed by the library are handed to the built
// densmap, whose peaks must sit on the atoms, and whose binary map must read back.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <limits>

#include "atoms/structure_input.h"
#include "densmap_support.h"
#include "reflections/reflection_generation.h"
#include "runtime/format.h"
#include "structure_factors/reflection_list_sf.h"

using namespace densmap_test;

namespace {

struct Model {
    odx::Cell_Type cell;
    odx::Space_Group_Type group;
    odx::Atom_List_Type atoms;
};

Model load_model() {
    Model m;
    odx::Structure_From_Lines(std::string(TEST_DATA_DIR) + "/LaMnO3.cif", m.cell, m.group, m.atoms, "cif");
    return m;
}

// Writes la.fou (h k l Fobs Fcal phase) and la.inp for the model.
void write_run_files(const Model& m, const std::string& extra) {
    std::vector<odx::Reflection_Data_Type> room(20000);
    int n = 0;
    odx::Unique_Reflections_Extended(m.cell, m.group, true, 0.0f, 0.9f, "s", n, room);
    odx::Reflection_List_Type refl;
    refl.Num_Reflections = n;
    refl.Reflections.assign(room.begin(), room.begin() + n);
    odx::Set_Structure_Factor_Tables(refl, m.atoms, m.group, "XRA");
    odx::Reflection_List_Structure_Factors(m.atoms, m.group, refl, "XRA");
    std::string fou = "! LaMnO3 structure factors\n";
    for (const auto& r : refl.Reflections) {
        fou += rt::format("(3I4,2F12.4,F10.3)", r.Hkl[0], r.Hkl[1], r.Hkl[2], r.Fc, r.Fc, r.Phase) + "\n";
    }
    write_file("la.fou", fou);
    std::string inp = "TITLE LaMnO3 Fourier map\n";
    inp += rt::format("(A,3F10.5,3F8.3)", "CELL ", m.cell.lengths[0], m.cell.lengths[1], m.cell.lengths[2],
                      m.cell.angles[0], m.cell.angles[1], m.cell.angles[2]) + "\n";
    inp += "SPGR P n m a\n";
    for (int i = 0; i < m.atoms.N_Atoms; ++i) {
        const auto& a = m.atoms.Atoms[static_cast<std::size_t>(i)];
        inp += rt::format("(A,1X,A,3F10.5)", "ATOM", a.Label, a.Coords[0], a.Coords[1], a.Coords[2]) + "\n";
    }
    inp += "FOUR FOBS\nGRID 64 64 64\nFILE FOU la.fou\nFILE BIN la.bin\n" + extra + "END\n";
    write_file("la.inp", inp);
}

// Shortest distance (angstrom) between x and the images of y.
float closest_image(const Model& m, const odx::Vec3& x, const odx::Vec3& y) {
    float best = std::numeric_limits<float>::max();
    for (const auto& op : m.group.SymOp) {
        odx::Vec3 d{};
        for (int i = 0; i < 3; ++i) {
            float yi = op.Tr[static_cast<std::size_t>(i)];
            for (int j = 0; j < 3; ++j) yi += static_cast<float>(op.Rot[static_cast<std::size_t>(i)][static_cast<std::size_t>(j)]) * y[static_cast<std::size_t>(j)];
            float di = yi - x[static_cast<std::size_t>(i)];
            d[static_cast<std::size_t>(i)] = di - std::round(di);
        }
        odx::Vec3 c{};
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j) c[static_cast<std::size_t>(i)] += m.cell.Cr_Orth_cel[static_cast<std::size_t>(i)][static_cast<std::size_t>(j)] * d[static_cast<std::size_t>(j)];
        best = std::min(best, std::sqrt(c[0] * c[0] + c[1] * c[1] + c[2] * c[2]));
    }
    return best;
}

struct Peak {
    std::string label;
    odx::Vec3 x;
    float occ = 0.0f;
    float density = 0.0f;
};

std::vector<Peak> read_peaks(const std::string& name) {
    std::vector<Peak> peaks;
    for (const std::string& line : read_lines(name)) {
        if (line.find("Pk_") == std::string::npos) continue;
        Peak p;
        std::istringstream is(line);
        is >> p.label >> p.x[0] >> p.x[1] >> p.x[2] >> p.occ >> p.density;
        peaks.push_back(p);
    }
    return peaks;
}

}  // namespace

TEST(RealStructureMap, PeaksOfTheFourierMapSitOnTheAtomsOfLaMnO3) {
    Model m = load_model();
    ASSERT_EQ(m.atoms.N_Atoms, 4);
    write_run_files(m, "SCAN 8\n");
    ASSERT_EQ(run_densmap({"la.inp"}), 0) << read_file("la.fout");
    std::vector<Peak> peaks = read_peaks("la.pks");
    ASSERT_EQ(peaks.size(), 8u);
    // The highest peak is La, the next Mn.
    EXPECT_LT(closest_image(m, peaks[0].x, m.atoms.Atoms[0].Coords), 0.05f);
    EXPECT_LT(closest_image(m, peaks[1].x, m.atoms.Atoms[1].Coords), 0.05f);
    for (int i = 0; i < m.atoms.N_Atoms; ++i) {
        const auto& a = m.atoms.Atoms[static_cast<std::size_t>(i)];
        float best = std::numeric_limits<float>::max();
        const Peak* at = nullptr;
        for (const Peak& p : peaks) {
            const float d = closest_image(m, p.x, a.Coords);
            if (d < best) {
                best = d;
                at = &p;
            }
        }
        EXPECT_LT(best, 0.05f) << a.Label;
        std::printf("%s: nearest peak %.4f A\n", a.Label.c_str(), best);
        // La and O3 lie on the mirror (site 4c of 8): half the general position.
        if (at) {
            EXPECT_NEAR(at->occ, a.Label == "O4" ? 1.0f : 0.5f, 1e-4f) << a.Label;
        }
    }
    // Heights follow the scattering power: La > Mn > O.
    EXPECT_GT(peaks[0].density, 2.0f * peaks[1].density);
}

TEST(RealStructureMap, BinaryMapReadsBackWithItsGridStatisticsAndPeaks) {
    Model m = load_model();
    write_run_files(m, "SCAN 8\n");
    ASSERT_EQ(run_densmap({"la.inp"}), 0);
    Byte_Reader in{read_file("la.bin")};
    EXPECT_EQ(in.text(80).substr(0, 24), "lamno3 fourier map      ");
    EXPECT_EQ(in.text(5), "04.06");
    const float a = in.get<float>();
    EXPECT_NEAR(a, m.cell.lengths[0], 1e-4f);
    in.skip(297 - 4);
    // Space group: variable length, stepped over by its counts.
    EXPECT_EQ(in.get<std::int32_t>(), 62);
    in.skip(20 + 16 + 12 + 5 + 5 + 5 + 90 + 4 + 1 + 2);
    const int nl = in.get<std::int32_t>();
    in.skip(static_cast<std::size_t>(12 * nl) + 51 + 80 + 4 + 12 + 4);
    const int mult = in.get<std::int32_t>();
    EXPECT_EQ(mult, 8);
    in.skip(4 + static_cast<std::size_t>(98 * mult) + 24);
    const int orbits = in.get<std::int32_t>();
    for (int w = 0; w < orbits; ++w) {
        const int p = in.get<std::int32_t>();
        in.skip(40 + static_cast<std::size_t>(40 * p));
    }
    EXPECT_EQ(in.get<std::int32_t>(), 4);  // atoms
    in.skip(4 * 599);
    EXPECT_EQ(in.text(150).substr(0, 7), "la.inp ");
    EXPECT_EQ(in.text(150).substr(0, 7), "la.bin ");
    EXPECT_EQ(in.text(150).substr(0, 7), "la.fou ");
    in.skip(150 + 9 * 4 + 4 + 12);
    EXPECT_EQ(in.get<float>(), 0.0f);  // F000
    EXPECT_EQ(in.get<float>(), 1.0f);  // scale
    EXPECT_EQ(in.get<std::int32_t>(), 1);
    in.skip(12);
    EXPECT_EQ(in.get<std::int32_t>(), 8);  // peaks
    const int nx = in.get<std::int32_t>();
    const int ny = in.get<std::int32_t>();
    const int nz = in.get<std::int32_t>();
    EXPECT_EQ(nx, 64);
    EXPECT_EQ(ny, 64);
    EXPECT_EQ(nz, 64);
    const float dmin = in.get<float>();
    const float dmax = in.get<float>();
    std::array<float, 6> limits{};
    for (float& v : limits) v = in.get<float>();
    EXPECT_EQ(limits, (std::array<float, 6>{0, 1, 0, 1, 0, 1}));
    EXPECT_FLOAT_EQ(in.get<float>(), 1.0f / 64.0f);
    in.skip(8);
    in.skip(8);  // average and sigma
    std::vector<float> map(static_cast<std::size_t>(nx * ny * nz));
    for (float& v : map) v = in.get<float>();
    EXPECT_EQ(*std::max_element(map.begin(), map.end()), dmax);
    EXPECT_EQ(*std::min_element(map.begin(), map.end()), dmin);
    // Peaks block: the four atoms (each near a peak) and the four other peaks.
    EXPECT_EQ(in.get<std::int32_t>(), 8);
    const std::string first = in.text(20);
    EXPECT_EQ(first.substr(0, 4), "La1 ");
    EXPECT_EQ(in.text(2), " 1");  // the highest peak's number as chemical symbol
    in.skip(599 - 22);
    in.skip(3 * 599);
    EXPECT_EQ(in.text(20).substr(0, 5), "Pk_5 ");
    EXPECT_EQ(in.text(2), "**");
    in.skip(599 - 22 + 3 * 599);
    EXPECT_FALSE(in.overrun);
    EXPECT_EQ(in.pos, in.bytes.size());
}

// The map on an absolute scale: the asymmetric unit of the cctbx structure factors of
// LaMnO3 with F000 gives rho(x) = (1/V) sum over the whole sphere of F(H) exp(-2 pi i H.x)
// in e/A^3, as numpy's FFT of the expanded list does (tools/densmap/absolute_scale_oracle.py).
TEST(RealStructureMap, MapOnTheAbsoluteScaleOfTheStructureFactors) {
    Model m = load_model();
    write_file("abs.fou", read_file(std::string(TEST_DATA_DIR) + "/lamno3_cctbx.fou"));
    float f000 = 0.0f;
    float want_max = 0.0f, want_min = 0.0f;
    std::vector<std::array<float, 4>> points;
    for (const std::string& line : read_lines(std::string(TEST_DATA_DIR) + "/lamno3_cctbx_rho.txt")) {
        std::istringstream is(line);
        std::string word;
        is >> word;
        if (word == "#") {
            std::string key;
            if (is >> key && key == "F000") is >> f000;
        } else if (word == "max") {
            is >> want_max;
        } else if (word == "min") {
            is >> want_min;
        } else if (!word.empty()) {
            std::array<float, 4> p{std::stof(word), 0, 0, 0};
            is >> p[1] >> p[2] >> p[3];
            points.push_back(p);
        }
    }
    ASSERT_GT(f000, 400.0f);
    ASSERT_EQ(points.size(), 24u);
    std::string inp = "TITLE LaMnO3 absolute scale\n";
    inp += rt::format("(A,3F10.5,3F8.3)", "CELL ", m.cell.lengths[0], m.cell.lengths[1], m.cell.lengths[2],
                      m.cell.angles[0], m.cell.angles[1], m.cell.angles[2]) + "\n";
    inp += "SPGR P n m a\nFOUR FOBS\nGRID 32 32 32\n" + rt::format("(A,F12.5)", "F000 ", f000) +
           "\nFILE FOU abs.fou\nFILE BIN abs.bin\nEND\n";
    write_file("abs.inp", inp);
    ASSERT_EQ(run_densmap({"abs.inp"}), 0) << read_file("abs.fout");
    Byte_Reader in{read_file("abs.bin")};
    const Binary_Map b = read_binary_map(in);
    ASSERT_EQ(b.nx, 32);
    EXPECT_NEAR(b.dmax, want_max, 0.02f);
    EXPECT_NEAR(b.dmin, want_min, 0.02f);
    for (const auto& p : points)
        EXPECT_NEAR(b.at(int(p[0]), int(p[1]), int(p[2])), p[3], 0.01f) << p[0] << " " << p[1] << " " << p[2];
}
