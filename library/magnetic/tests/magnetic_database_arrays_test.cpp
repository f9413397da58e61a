#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "magnetic/magnetic_database.h"

using namespace odx;

namespace {

std::filesystem::path scratch(const std::string& name) {
    auto d = std::filesystem::path(::testing::TempDir()) / "odx_magnetic_arrays_tests";
    std::filesystem::create_directories(d);
    return d / name;
}

// A database file of the real layout: unit point operators and 1651 groups of type 1
// with one operator, except group 2, a type-4 group whose OG block gives other counts.
std::string small_database() {
    std::ostringstream f;
    for (int k = 1; k <= 48; ++k) f << k << " 1 'x,y,z' 1 0 0 0 1 0 0 0 1\n";
    for (int k = 1; k <= 24; ++k) f << k << " 1 'x,y,z' 1 0 0 0 1 0 0 0 1\n";
    for (int n = 1; n <= 1651; ++n) {
        if (n == 2) {
            f << "2 5 \"2.5\" \"P-1'\" 2 1 3 \"2.1.3\" \"P_2s-1\"\n4\n";
            f << "2 0 0 0 1 0 0 0 1 1 0 2 4\n";      // transformation in column order, origin (1,0,2)/4
            f << "2\n1 0 0 0 1 1 2 1 2 3 4 -1\n";    // two BNS operators
            f << "1\n0 1 1 2\n";                      // one BNS lattice translation
            f << "1\n1 2 a\n";                        // one site, one triplet
            f << "1 2 3 4  1 2 3 4 5 6 7 8 9  9 8 7 6 5 4 3 2 1\n";
            f << "1\n3 1 1 1 2 -1\n";                 // the OG block: one operator
            f << "0\n\n";                             // no OG lattice translation
            f << "1\n2 4 b\n";                        // the site again, two triplets
            f << "0 0 0 1  1 0 0 0 1 0 0 0 1  1 0 0 0 1 0 0 0 1\n";
            f << "1 1 1 2  0 1 0 -1 0 0 0 0 1  0 -1 0 1 0 0 0 0 1\n";
        } else {
            f << "1 1 \"1.1\" \"P1\" 1 1 1 \"1.1.1\" \"P1\"\n1\n1\n1 0 0 0 1 1\n0\n\n0\n";
        }
    }
    return f.str();
}

}  // namespace

TEST(MagneticDatabaseArrays, AllocationHasTheFixedExtentsOfEveryGroupSlot) {
    Deallocate_Magnetic_Database();
    Allocate_Magnetic_Database();
    std::size_t bytes = 0, count = 0;
    const auto add = [&](const auto& a, std::size_t element_bytes) {
        EXPECT_TRUE(a.allocated());
        bytes += a.size * element_bytes;
        ++count;
    };
    add(Point_Op_Symbol, 8), add(Point_Op_XYZ, 10), add(Point_Op_Matrix, 4);
    add(Hex_Point_Op_Symbol, 8), add(Hex_Point_Op_XYZ, 10), add(Hex_Point_Op_Matrix, 4);
    add(BNS_Number_Text, 12), add(BNS_Number_Parts, 4), add(BNS_Symbol, 14), add(OG_Number_Text, 12);
    add(OG_Number_Parts, 4), add(OG_Symbol, 14), add(Magnetic_Type, 4), add(BNS_To_OG_Matrix, 4);
    add(BNS_To_OG_Origin, 4), add(BNS_To_OG_Denominator, 4), add(Operator_Count, 4), add(Wyckoff_Site_Count, 4);
    add(Wyckoff_Position_Count, 4), add(Wyckoff_Multiplicity, 4), add(Wyckoff_Letter, 1), add(BNS_Lattice_Count, 4);
    add(BNS_Lattice_Vectors, 4), add(BNS_Lattice_Denominators, 4), add(BNS_Op_Point_Op, 4), add(BNS_Op_Translation, 4);
    add(BNS_Op_Denominator, 4), add(BNS_Op_Time_Reversal, 4), add(BNS_Wyckoff_Shift, 4);
    add(BNS_Wyckoff_Shift_Denominator, 4), add(BNS_Wyckoff_Position_Matrix, 4), add(BNS_Wyckoff_Moment_Matrix, 4);
    add(OG_Lattice_Count, 4), add(OG_Lattice_Vectors, 4), add(OG_Lattice_Denominators, 4), add(OG_Op_Point_Op, 4);
    add(OG_Op_Translation, 4), add(OG_Op_Denominator, 4), add(OG_Op_Time_Reversal, 4), add(OG_Wyckoff_Shift, 4);
    add(OG_Wyckoff_Shift_Denominator, 4), add(OG_Wyckoff_Position_Matrix, 4), add(OG_Wyckoff_Moment_Matrix, 4);
    EXPECT_EQ(count, 43u);
    EXPECT_EQ(bytes, 761740617u);
    EXPECT_EQ(BNS_Wyckoff_Position_Matrix.size * 4, 154058112u);
    EXPECT_EQ(OG_Wyckoff_Shift.size * 4, 51352704u);
    Deallocate_Magnetic_Database();
    EXPECT_FALSE(BNS_Wyckoff_Moment_Matrix.allocated());
    EXPECT_FALSE(BNS_Number_Text.allocated());
    EXPECT_FALSE(Point_Op_Matrix.allocated());
}

// The loader stores into the arrays with their index order (component, matrix row and
// column, then triplet or operator, site, group), matrices read by columns.
TEST(MagneticDatabaseArrays, TheLoaderFillsTheArraysInTheirIndexOrder) {
    const auto path = scratch("small_magnetic_data.txt");
    std::ofstream(path) << small_database();
    Deallocate_Magnetic_Database();
    Load_Magnetic_Database_File(path.string());
    ASSERT_FALSE(Database_Error_Flag) << Database_Error_Message;
    EXPECT_EQ(Point_Op_Symbol(47), "1");
    EXPECT_EQ(Hex_Point_Op_XYZ(23), "x,y,z");
    EXPECT_EQ(Point_Op_Matrix(2, 2, 47), 1);
    EXPECT_EQ(Hex_Point_Op_Matrix(0, 1, 0), 0);
    const int n = 1;  // group 2
    EXPECT_EQ(BNS_Number_Parts(1, n), 5);
    EXPECT_EQ(BNS_Number_Text(n), "2.5");
    EXPECT_EQ(BNS_Symbol(n), "P-1'");
    EXPECT_EQ(OG_Number_Parts(2, n), 3);
    EXPECT_EQ(OG_Symbol(n), "P_2s-1");
    EXPECT_EQ(Magnetic_Type(n), 4);
    EXPECT_EQ(BNS_To_OG_Matrix(0, 0, n), 2);
    EXPECT_EQ(BNS_To_OG_Origin(2, n), 2);
    EXPECT_EQ(BNS_To_OG_Denominator(n), 4);
    EXPECT_EQ(BNS_Op_Point_Op(1, n), 2);
    EXPECT_EQ(BNS_Op_Translation(0, 1, n), 1);
    EXPECT_EQ(BNS_Op_Translation(2, 1, n), 3);
    EXPECT_EQ(BNS_Op_Denominator(1, n), 4);
    EXPECT_EQ(BNS_Op_Time_Reversal(1, n), -1);
    EXPECT_EQ(BNS_Lattice_Count(n), 1);
    EXPECT_EQ(BNS_Lattice_Vectors(2, 0, n), 1);
    EXPECT_EQ(BNS_Lattice_Denominators(0, n), 2);
    EXPECT_EQ(BNS_Wyckoff_Shift(2, 0, 0, n), 3);
    EXPECT_EQ(BNS_Wyckoff_Shift_Denominator(0, 0, n), 4);
    EXPECT_EQ(BNS_Wyckoff_Position_Matrix(1, 0, 0, 0, n), 2);  // row 2, column 1: second value
    EXPECT_EQ(BNS_Wyckoff_Position_Matrix(0, 1, 0, 0, n), 4);
    EXPECT_EQ(BNS_Wyckoff_Moment_Matrix(0, 2, 0, 0, n), 3);
    // The OG block: its counts replace the BNS ones.
    EXPECT_EQ(Operator_Count(n), 1);
    EXPECT_EQ(OG_Op_Point_Op(0, n), 3);
    EXPECT_EQ(OG_Op_Time_Reversal(0, n), -1);
    EXPECT_EQ(OG_Lattice_Count(n), 0);
    EXPECT_EQ(Wyckoff_Site_Count(n), 1);
    EXPECT_EQ(Wyckoff_Position_Count(0, n), 2);
    EXPECT_EQ(Wyckoff_Multiplicity(0, n), 4);
    EXPECT_EQ(Wyckoff_Letter(0, n), "b");
    EXPECT_EQ(OG_Wyckoff_Shift_Denominator(1, 0, n), 2);
    EXPECT_EQ(OG_Wyckoff_Position_Matrix(0, 1, 1, 0, n), -1);  // row 1, column 2
    EXPECT_EQ(OG_Wyckoff_Moment_Matrix(1, 0, 1, 0, n), -1);
    EXPECT_EQ(Magnetic_Type(1650), 1);
    EXPECT_EQ(Operator_Count(1650), 1);
    Deallocate_Magnetic_Database();
}

// A load and a binary read write the OG and transformation arrays only for type-4 groups:
// for the others they keep what they held.
TEST(MagneticDatabaseArrays, GroupsOfTypesOneToThreeLeaveTheirOgArrays) {
    const auto path = scratch("kept_magnetic_data.txt");
    const auto bin = scratch("kept_magnetic_data.bin");
    std::ofstream(path) << small_database();
    Deallocate_Magnetic_Database();
    Load_Magnetic_Database_File(path.string());
    ASSERT_FALSE(Database_Error_Flag) << Database_Error_Message;
    Write_Magnetic_Database_Binary(bin.string());
    const auto mark = [] {
        BNS_To_OG_Matrix(1, 2, 0) = 7;
        BNS_To_OG_Origin(0, 0) = 5;
        BNS_To_OG_Denominator(0) = 3;
        OG_Op_Point_Op(0, 0) = 11;
        OG_Lattice_Count(0) = 2;
        OG_Wyckoff_Moment_Matrix(2, 2, 0, 0, 0) = -6;
    };
    const auto kept = [](const char* how) {
        EXPECT_EQ(BNS_To_OG_Matrix(1, 2, 0), 7) << how;
        EXPECT_EQ(BNS_To_OG_Origin(0, 0), 5) << how;
        EXPECT_EQ(BNS_To_OG_Denominator(0), 3) << how;
        EXPECT_EQ(OG_Op_Point_Op(0, 0), 11) << how;
        EXPECT_EQ(OG_Lattice_Count(0), 2) << how;
        EXPECT_EQ(OG_Wyckoff_Moment_Matrix(2, 2, 0, 0, 0), -6) << how;
        EXPECT_EQ(OG_Op_Point_Op(0, 1), 3) << how;  // group 2 is of type 4
    };
    mark();
    Load_Magnetic_Database_File(path.string());
    ASSERT_FALSE(Database_Error_Flag) << Database_Error_Message;
    kept("text file");
    mark();
    Read_Magnetic_Database_Binary(bin.string());
    kept("binary cache");
    Deallocate_Magnetic_Database();
}

// The binary cache read into freshly allocated arrays gives back every element the
// loader wrote; the file holds only the filled slots, in the stated byte layout.
TEST(MagneticDatabaseArrays, BinaryCacheRoundTripsTheArrays) {
    const auto path = scratch("round_magnetic_data.txt");
    const auto bin = scratch("round_magnetic_data.bin");
    std::ofstream(path) << small_database();
    Deallocate_Magnetic_Database();
    Load_Magnetic_Database_File(path.string());
    ASSERT_FALSE(Database_Error_Flag) << Database_Error_Message;
    Write_Magnetic_Database_Binary(bin.string());
    // 72 point operators of 58 bytes; 1650 groups of type 1: 72 + 4 + 4 + 24 + 4 + 4;
    // group 2 with the OG counts for both descriptions: 72 + 4 + 52 + (4 + 24) + (4 + 16) +
    // (4 + 9 + 176) + (4 + 24) + 4 + (4 + 9 + 176).
    EXPECT_EQ(std::filesystem::file_size(bin), 72u * 58u + 1650u * 112u + 586u);
    Deallocate_Magnetic_Database();
    Allocate_Magnetic_Database();
    Read_Magnetic_Database_Binary(bin.string());
    const int n = 1;
    EXPECT_EQ(BNS_Symbol(n), "P-1'");
    EXPECT_EQ(OG_Number_Text(n), "2.1.3");
    EXPECT_EQ(BNS_To_OG_Origin(0, n), 1);
    EXPECT_EQ(Operator_Count(n), 1);
    EXPECT_EQ(BNS_Op_Translation(2, 0, n), 0);
    EXPECT_EQ(BNS_Lattice_Denominators(0, n), 2);
    EXPECT_EQ(Wyckoff_Position_Count(0, n), 2);
    EXPECT_EQ(Wyckoff_Letter(0, n), "b");
    EXPECT_EQ(OG_Wyckoff_Position_Matrix(0, 1, 1, 0, n), -1);
    EXPECT_EQ(OG_Op_Time_Reversal(0, n), -1);
    EXPECT_EQ(Magnetic_Type(1650), 1);
    EXPECT_EQ(BNS_Op_Denominator(0, 1650), 1);
    Deallocate_Magnetic_Database();
}
