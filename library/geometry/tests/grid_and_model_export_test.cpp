// Binary grid, VTK structured-grid and PDB export files.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "cell/cell_type.h"
#include "geometry/grid_files.h"
#include "geometry/pdb_writer.h"
#include "geometry/vtk_writer.h"
#include "spacegroups/set_spacegroup.h"
#include "test_support/cells_and_groups.h"
#include "test_support/text_files.h"

namespace odx {
namespace {

// A file that cannot be opened gives an empty vector, so the size checks in the tests also catch a
// missing file.
std::vector<unsigned char> read_bytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Copies the bytes instead of casting the pointer, because an offset may not be aligned for T; the
// VTK blocks, for example, start at odd positions. The value is read in the byte order of the
// host. The caller must make sure that offset + sizeof(T) lies within b.
template <class T>
T at(const std::vector<unsigned char>& b, std::size_t offset) {
    T v{};
    std::memcpy(&v, b.data() + offset, sizeof(T));
    return v;
}

std::string tmp(const std::string& name) { return ::testing::TempDir() + "/" + name; }

// The export flag and message are globals that outlive a test. Clearing them before each one keeps
// a provoked failure from showing up in the next.
class ExportTest : public ::testing::Test {
protected:
    void SetUp() override {
        Export_Error_Flag = false;
        Export_Error_Message.clear();
    }
};

// ------------------------------------------------------------------ binary grid

TEST_F(ExportTest, BinaryGridHeaderAndValueOrderSingleAndDouble) {
    const Cell_Type cell = odx_test::cell_of(5.0f, 6.0f, 7.0f, 90.0f, 100.0f, 90.0f);
    std::vector<float> v(24);
    std::vector<double> vd(24);
    // Every value is different and exactly representable, so a wrong storage order or precision
    // cannot go unnoticed.
    for (int m = 0; m < 24; ++m) { v[m] = 0.5f * static_cast<float>(m); vd[m] = 0.25 * m; }
    // The blanks after the file name and after the code "p " must be dropped before the extension
    // is chosen and appended.
    Write_Binary_Grid(Grid3_View<float>{v, 2, 3, 4}, cell, "Sixteen chars ok", tmp("grid_s") + "   ", "P");
    Write_Binary_Grid(Grid3_View<double>{vd, 2, 3, 4}, cell, "Sixteen chars ok", tmp("grid_d"), "p ");
    const auto s = read_bytes(tmp("grid_s.pgrid"));
    const auto d = read_bytes(tmp("grid_d.pgrid"));
    // A header of 152 bytes plus 24 values: 152 + 24 * 4 = 248 in single and 152 + 24 * 8 = 344 in
    // double precision.
    ASSERT_EQ(s.size(), 248u);
    ASSERT_EQ(d.size(), 344u);
    // The headers agree byte for byte, so no header field records the precision of the values.
    EXPECT_TRUE(std::equal(s.begin(), s.begin() + 152, d.begin()));
    EXPECT_EQ(at<std::int32_t>(s, 0), 3);
    EXPECT_EQ(at<std::int32_t>(s, 4), 0);
    EXPECT_EQ(at<std::int32_t>(s, 12), 0);
    // The title takes 79 bytes, here 16 characters and 63 blanks, and a newline at byte 95 closes
    // the field.
    const std::string title(s.begin() + 16, s.begin() + 95);
    EXPECT_EQ(title, "Sixteen chars ok" + std::string(63, ' '));
    EXPECT_EQ(s[95], 0x0A);
    EXPECT_EQ(at<std::int32_t>(s, 96), 1);
    EXPECT_EQ(at<std::int32_t>(s, 100), 0);
    EXPECT_EQ(at<std::int32_t>(s, 104), 1);
    EXPECT_EQ(at<std::int32_t>(s, 108), 3);
    EXPECT_EQ(at<std::int32_t>(s, 112), 2);
    EXPECT_EQ(at<std::int32_t>(s, 116), 3);
    EXPECT_EQ(at<std::int32_t>(s, 120), 4);
    // The total number of points follows the three extents: 2 * 3 * 4 = 24.
    EXPECT_EQ(at<std::int32_t>(s, 124), 24);
    EXPECT_FLOAT_EQ(at<float>(s, 128), 5.0f);
    EXPECT_FLOAT_EQ(at<float>(s, 136), 7.0f);
    // Three lengths start at byte 128 and three angles at 140, so the second angle is at 144 and
    // the values begin at 152.
    EXPECT_FLOAT_EQ(at<float>(s, 144), 100.0f);
    // grid(2,1,1) is second, grid(1,2,1) the (na+1)-th
    EXPECT_FLOAT_EQ(at<float>(s, 152 + 4), 0.5f);
    EXPECT_FLOAT_EQ(at<float>(s, 152 + 2 * 4), 1.0f);
    EXPECT_DOUBLE_EQ(at<double>(d, 152 + 23 * 8), 0.25 * 23);
    EXPECT_FALSE(Export_Error_Flag);
}

TEST_F(ExportTest, BinaryGridCodeSelectsExtensionAndTypeWord) {
    const Cell_Type cell = odx_test::cell_of(4.0f, 4.0f, 4.0f, 90.0f, 90.0f, 90.0f);
    std::vector<float> v{1.0f};
    struct Case { const char* code; const char* ext; int type; };
    // Only a single p or P, with trailing blanks ignored, selects .pgrid and type word 1. Anything
    // else, including "PX" and a blank code, gives .ggrid and 0.
    const Case cases[] = {{"P", ".pgrid", 1}, {"p", ".pgrid", 1}, {"P  ", ".pgrid", 1},
                          {"G", ".ggrid", 0}, {"g", ".ggrid", 0}, {"PX", ".ggrid", 0}, {" ", ".ggrid", 0}};
    int n = 0;
    for (const Case& c : cases) {
        const std::string code = tmp("code" + std::to_string(n++));
        Write_Binary_Grid(Grid3_View<float>{v, 1, 1, 1}, cell, "t", code, c.code);
        const auto b = read_bytes(code + c.ext);
        // Header plus one single-precision value: 152 + 4.
        ASSERT_EQ(b.size(), 156u) << c.code;
        EXPECT_EQ(at<std::int32_t>(b, 96), c.type) << c.code;
    }
}

TEST_F(ExportTest, BinaryGridZeroExtentLongTitleAndReplacement) {
    const Cell_Type cell = odx_test::cell_of(4.0f, 4.0f, 4.0f, 90.0f, 90.0f, 90.0f);
    std::vector<float> big(1000, 1.0f);
    Write_Binary_Grid(Grid3_View<float>{big, 10, 10, 10}, cell, "x", tmp("repl"), "G");
    const std::string title(100, 'T');
    // Writes over the larger file from the line above, which had 152 + 4000 bytes. A size of 152
    // afterwards shows that the old contents were discarded and not just overwritten at the front.
    // The zero extent leaves no values to write.
    Write_Binary_Grid(Grid3_View<float>{{}, 3, 0, 2}, cell, title, tmp("repl"), "G");
    const auto b = read_bytes(tmp("repl.ggrid"));
    ASSERT_EQ(b.size(), 152u);
    EXPECT_EQ(std::string(b.begin() + 16, b.begin() + 95), std::string(79, 'T'));
    EXPECT_EQ(b[95], 0x0A);
    EXPECT_EQ(at<std::int32_t>(b, 116), 0);
    EXPECT_EQ(at<std::int32_t>(b, 124), 0);
}

TEST_F(ExportTest, OpenFailureSetsExportErrorWithFileName) {
    const Cell_Type cell = odx_test::cell_of(4.0f, 4.0f, 4.0f, 90.0f, 90.0f, 90.0f);
    std::vector<float> v{1.0f};
    // The directory does not exist, so opening fails in each writer. The message must carry the
    // trimmed name with its extension.
    const std::string code = "/nonexistent_dir_odx/map01";
    Write_Binary_Grid(Grid3_View<float>{v, 1, 1, 1}, cell, "t", code + "  ", "P");
    EXPECT_TRUE(Export_Error_Flag);
    EXPECT_EQ(Export_Error_Message, "Error opening the file: " + code + ".pgrid");
    // Cleared by hand so that the next true value can only come from the next writer.
    Export_Error_Flag = false;
    Write_Density_Map_VTS(Grid3_View<float>{v, 1, 1, 1}, cell, 0, 1, 0, 1, 0, 1, code);
    EXPECT_TRUE(Export_Error_Flag);
    EXPECT_EQ(Export_Error_Message, "Error opening the file: " + code + ".vts");
    Export_Error_Flag = false;
    Space_Group_Type spg;
    Set_SpaceGroup("P 1", spg);
    Write_Structure_PDB(cell, spg, Atom_List_Type{}, code);
    EXPECT_TRUE(Export_Error_Flag);
    EXPECT_EQ(Export_Error_Message, "Error opening the file: " + code + ".pdb");
    // A very long name is cut to the 132 characters of the message.
    Write_Structure_PDB(cell, spg, Atom_List_Type{}, "/nonexistent_dir_odx/" + std::string(200, 'n'));
    // The full text would have 24 + 21 + 200 + 4 = 249 characters.
    EXPECT_EQ(Export_Error_Message.size(), 132u);
}

// ------------------------------------------------------------------------- VTK

std::size_t find_after(const std::vector<unsigned char>& b, const std::string& marker) {
    // std::string keeps zero bytes, so a marker can be found in a file that mixes text and binary
    // data. The result is the position just behind the marker, or npos if it does not occur.
    const std::string s(b.begin(), b.end());
    const auto p = s.find(marker);
    return p == std::string::npos ? p : p + marker.size();
}

TEST_F(ExportTest, VtkCubicTwoByTwoByTwo) {
    const Cell_Type cell = odx_test::cell_of(10.0f, 10.0f, 10.0f, 90.0f, 90.0f, 90.0f);
    std::vector<float> v(8);
    for (int m = 0; m < 8; ++m) v[m] = static_cast<float>(m + 1);
    Write_Density_Map_VTS(Grid3_View<float>{v, 2, 2, 2}, cell, 0, 1, 0, 1, 0, 1, tmp("dens "));
    const auto b = read_bytes(tmp("dens.vts"));
    const std::string text(b.begin(), b.end());
    const std::string head =
        "<?xml version=\"1.0\"?>\n"
        "<VTKFile byte_order=\"LittleEndian\" version=\"0.1\" type=\"StructuredGrid\">\n"
        "<StructuredGrid WholeExtent=\"0 1 0 1 0 1\">\n"
        "<Piece Extent=\"0 1 0 1 0 1\">\n"
        "<Points>\n"
        "<DataArray NumberOfComponents=\"3\" offset=\"0\" type=\"Float32\" Name=\"points\" format=\"appended\"/>\n"
        "</Points>\n"
        "<PointData scalars=\"density\">\n"
        "<DataArray NumberOfComponents=\"1\" offset=\"100\" type=\"Float32\" Name=\"density\" format=\"appended\"/>\n"
        "</PointData>\n"
        "</Piece>\n"
        "</StructuredGrid>\n"
        "<AppendedData encoding=\"raw\">\n";
    ASSERT_EQ(text.substr(0, head.size()), head);
    const std::size_t a = head.size();
    EXPECT_EQ(b[a], '_');
    // Each binary block starts with its length in bytes, here 8 points * 3 coordinates * 4 bytes =
    // 96. The length word does not count itself.
    EXPECT_EQ(at<std::int32_t>(b, a + 1), 96);
    // The box is divided by the number of points, so two points over 0..1 sit at 0 and 0.5, which
    // is 0 and 5 A. The upper edge gets no point of its own. The first index varies fastest.
    const float expected[8][3] = {{0, 0, 0}, {5, 0, 0}, {0, 5, 0}, {5, 5, 0},
                                  {0, 0, 5}, {5, 0, 5}, {0, 5, 5}, {5, 5, 5}};
    for (int p = 0; p < 8; ++p)
        for (int r = 0; r < 3; ++r)
            EXPECT_NEAR(at<float>(b, a + 5 + 12 * p + 4 * r), expected[p][r], 1e-5f) << p << ' ' << r;
    // offsets count from the byte after "_"
    EXPECT_EQ(at<std::int32_t>(b, a + 1 + 96 + 4), 32);
    EXPECT_FLOAT_EQ(at<float>(b, a + 1 + 104 + 4 * 7), 8.0f);
    // Both blocks together take 100 + 36 = 136 bytes after the underscore, so the newline follows
    // at a + 137.
    EXPECT_EQ(b[a + 137], '\n');
    EXPECT_EQ(text.substr(a + 138), "</AppendedData>\n</VTKFile>\n");
}

TEST_F(ExportTest, VtkZeroExtentAndOffsetBox) {
    const Cell_Type cell = odx_test::cell_of(10.0f, 10.0f, 10.0f, 90.0f, 90.0f, 90.0f);
    Write_Density_Map_VTS(Grid3_View<float>{{}, 3, 0, 2}, cell, 0, 1, 0, 1, 0, 1, tmp("empty"));
    const auto b = read_bytes(tmp("empty.vts"));
    const std::string text(b.begin(), b.end());
    // An extent is written as 0 to n-1, so a direction with no points becomes "0 -1".
    EXPECT_NE(text.find("WholeExtent=\"0 2 0 -1 0 1\""), std::string::npos);
    // An empty points block still has its length word, which puts the density block at offset 4.
    EXPECT_NE(text.find("offset=\"4\" type"), std::string::npos);
    const std::size_t a = find_after(b, "<AppendedData encoding=\"raw\">\n");
    ASSERT_NE(a, std::string::npos);
    // The explicit length 10 is needed because the literal contains zero bytes and would otherwise
    // end at the first one. It covers the underscore, two zero length words and the newline.
    EXPECT_EQ(text.substr(a), std::string("_\0\0\0\0\0\0\0\0\n", 10) + "</AppendedData>\n</VTKFile>\n");

    // box 0.5..1.5 over 2 points: x = 0.5 and 1.0
    std::vector<float> v(2, 0.0f);
    Write_Density_Map_VTS(Grid3_View<float>{v, 2, 1, 1}, cell, 0.5f, 1.5f, 0, 1, 0, 1, tmp("box"));
    const auto c = read_bytes(tmp("box.vts"));
    // The added 4 skips the length word, so p is the first x coordinate. The next point follows 12
    // bytes later.
    const std::size_t p = find_after(c, "<AppendedData encoding=\"raw\">\n_") + 4;
    EXPECT_FLOAT_EQ(at<float>(c, p), 5.0f);
    EXPECT_FLOAT_EQ(at<float>(c, p + 12), 10.0f);
}

TEST_F(ExportTest, VtkPointsFollowCellMatrixInObliqueCell) {
    const Cell_Type cell = odx_test::cell_of(5.0f, 6.0f, 7.0f, 80.0f, 95.0f, 110.0f);
    std::vector<float> v(2, 0.0f);
    Write_Density_Map_VTS(Grid3_View<float>{v, 1, 2, 1}, cell, 0, 1, 0, 1, 0, 1, tmp("obl"));
    const auto c = read_bytes(tmp("obl.vts"));
    const std::size_t p = find_after(c, "<AppendedData encoding=\"raw\">\n_") + 4;
    // The second point has fractional coordinates (0, 0.5, 0), so its Cartesian position is half
    // of the second column of the cell matrix. In an oblique cell that column has off-diagonal
    // terms, so swapped rows and columns would be noticed.
    for (int r = 0; r < 3; ++r) EXPECT_NEAR(at<float>(c, p + 12 + 4 * r), cell.Cr_Orth_cel[r][1] * 0.5f, 1e-5f);
}

// ------------------------------------------------------------------------- PDB

Atom_List_Type atoms_of(const std::vector<std::pair<std::string, Vec3>>& list) {
    Atom_List_Type a;
    // The atoms are appended one by one, so the count has to be set separately and must match the
    // list.
    a.N_Atoms = static_cast<int>(list.size());
    for (const auto& [sym, x] : list) {
        Atom_Type t;
        t.Label = sym + "1";
        t.Chem_Symbol = sym;
        t.Coords = x;
        a.Atoms.push_back(t);
    }
    return a;
}

TEST_F(ExportTest, PdbHeaderRecordsAndSingleAtom) {
    const Cell_Type cell = odx_test::cell_of(4.0f, 4.0f, 4.0f, 90.0f, 90.0f, 90.0f);
    Space_Group_Type spg;
    Set_SpaceGroup("P 1", spg);
    Write_Structure_PDB(cell, spg, atoms_of({{"Fe", {0.5f, 0.5f, 0.5f}}}), tmp("one  "));
    const auto l = odx_test::file_lines(tmp("one.pdb"));
    // One title, one CRYST1, three ORIGX and three SCALE records make 8 lines, so the atoms start
    // at index 8.
    ASSERT_EQ(l.size(), 9u);
    EXPECT_EQ(l[0], "TITLE     pdb (protein data bank) file generated by ORDANEX");
    EXPECT_EQ(l[1], "CRYST1    4.000    4.000    4.000  90.00  90.00  90.00 P 1           1");
    EXPECT_EQ(l[2], "ORIGX1      1.000000  0.000000  0.000000        0.00000");
    EXPECT_EQ(l[4], "ORIGX3      0.000000  0.000000  1.000000        0.00000");
    // off-diagonal elements are rounding-level values and may print as -0.000000
    EXPECT_EQ(l[5].substr(0, 20), "SCALE1      0.250000");
    EXPECT_EQ(l[5].substr(40), "        0.00000");
    EXPECT_EQ(l[7].substr(0, 10), "SCALE3    ");
    EXPECT_EQ(l[7].substr(30), "  0.250000        0.00000");
    // The position is written in angstroms: 0.5 * 4 = 2.000.
    EXPECT_EQ(l[8], "ATOM      1   Fe                 2.000   2.000   2.000  1.00  0.00          Fe");
}

TEST_F(ExportTest, PdbCentrosymmetricImagesAndReduction) {
    const Cell_Type cell = odx_test::cell_of(10.0f, 10.0f, 10.0f, 90.0f, 90.0f, 90.0f);
    Space_Group_Type spg;
    Set_SpaceGroup("P -1", spg);
    Write_Structure_PDB(cell, spg,
                        atoms_of({{"O", {0.5f, 0.5f, 0.5f}}, {"C", {0.1f, 0.2f, 0.3f}}, {"N", {-0.25f, 0.0f, 1.25f}}}),
                        tmp("pm1"));
    const auto l = odx_test::file_lines(tmp("pm1.pdb"));
    // O sits on an inversion centre and is written once; C and N each appear twice. That makes
    // five atoms after the 8 header lines.
    ASSERT_EQ(l.size(), 8u + 1u + 2u + 2u);
    EXPECT_EQ(l[8].substr(0, 16), "ATOM      1    O");
    EXPECT_EQ(l[8].substr(76), "O ");
    // The image of C at (-0.1, -0.2, -0.3) is brought back into the cell as (0.9, 0.8, 0.7).
    EXPECT_EQ(l[10].substr(30, 24), "   9.000   8.000   7.000");
    // The input position itself is reduced as well: -0.25 becomes 0.75 and 1.25 becomes 0.25.
    EXPECT_EQ(l[11].substr(30, 24), "   7.500   0.000   2.500");
    EXPECT_EQ(l[12].substr(0, 11), "ATOM      5");
}

TEST_F(ExportTest, PdbScaleRecordsInvertCoordinatesInTriclinicCell) {
    const Cell_Type cell = odx_test::cell_of(5.1f, 6.2f, 7.3f, 81.0f, 97.0f, 112.0f);
    Space_Group_Type spg;
    Set_SpaceGroup("P -1", spg);
    Write_Structure_PDB(cell, spg, atoms_of({{"Si", {0.11f, 0.27f, 0.39f}}}), tmp("tri"));
    const auto l = odx_test::file_lines(tmp("tri.pdb"));
    ASSERT_EQ(l.size(), 10u);
    float s[3][3];
    for (int n = 0; n < 3; ++n)
        for (int m = 0; m < 3; ++m) s[n][m] = std::stof(l[5 + n].substr(10 + 10 * m, 10));
    // The second row is the inverted atom moved into the cell, 1 - x for each coordinate.
    const float frac[2][3] = {{0.11f, 0.27f, 0.39f}, {0.89f, 0.73f, 0.61f}};
    for (int r = 0; r < 2; ++r) {
        // The coordinates occupy three fields of 8 characters from column 30, without separators,
        // so they are cut by position.
        const float x = std::stof(l[8 + r].substr(30, 8)), y = std::stof(l[8 + r].substr(38, 8)),
                    z = std::stof(l[8 + r].substr(46, 8));
        // Applying the printed SCALE matrix to the printed position must return the fraction. The
        // tolerance allows for the three decimals of the coordinates: 0.0005 A in a 5 A cell is
        // about 0.0001.
        for (int n = 0; n < 3; ++n) EXPECT_NEAR(s[n][0] * x + s[n][1] * y + s[n][2] * z, frac[r][n], 3e-4f);
    }
}

TEST_F(ExportTest, PdbSymbolColumnsSerialRunAndEmptyList) {
    const Cell_Type cell = odx_test::cell_of(5.0f, 6.0f, 7.0f, 90.0f, 90.0f, 90.0f);
    Space_Group_Type spg;
    Set_SpaceGroup("P n m a", spg);
    ASSERT_EQ(spg.Multip, 8);
    Write_Structure_PDB(cell, spg, atoms_of({{"Ca", {0.0f, 0.0f, 0.0f}}, {"O", {0.1f, 0.25f, 0.3f}},
                                             {"O", {0.12f, 0.07f, 0.33f}}}),
                        tmp("pnma"));
    const auto l = odx_test::file_lines(tmp("pnma.pdb"));
    EXPECT_EQ(l[1].substr(54, 16), " P n m a       8");
    // Ca on an inversion centre (4), O on the mirror (4), O general (8)
    ASSERT_EQ(l.size(), 8u + 4u + 4u + 8u);
    // Serial numbers continue from one atom to the next and do not restart with each atom's
    // images.
    for (int r = 0; r < 16; ++r) EXPECT_EQ(std::stoi(l[8 + r].substr(6, 5)), r + 1);

    // An empty list still produces the 8 header records.
    Write_Structure_PDB(cell, spg, Atom_List_Type{}, tmp("empty"));
    EXPECT_EQ(odx_test::file_lines(tmp("empty.pdb")).size(), 8u);
}

}  // namespace
}  // namespace odx
