// Atom records and lists, atoms in the cell, site constraints of tensors, the listing
// and the binary form of an atom list.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "atoms/atom_listing.h"
#include "atoms/atom_records.h"
#include "atoms/atoms_in_cell.h"
#include "atoms/tensor_site_constraints.h"
#include "cell/cell_type.h"
#include "runtime/channels.h"
#include "runtime/unformatted.h"
#include "spacegroups/set_spacegroup.h"

namespace odx {
namespace {

// Builds a fresh record from the symbol, so a test can change its group without touching another.
Space_Group_Type group(const char* symbol) {
    Space_Group_Type g;
    Set_SpaceGroup(symbol, g);
    return g;
}

// Returns the lines without their line ends. A file that cannot be opened gives an empty vector,
// which the checks on the content then show.
std::vector<std::string> file_lines(const std::string& path) {
    std::ifstream in(path);
    std::vector<std::string> v;
    for (std::string l; std::getline(in, l);) v.push_back(l);
    return v;
}

// Checks the last record of three, so that defaults must reach the end of the list and not just
// its first atom. The flag err starts as true to prove that a successful allocation clears it.
TEST(AtomRecords, AllocatedRecordsHoldTheirDefaults) {
    Atom_List_Type list;
    bool err = true;
    Allocate_Atom_List(3, list, err);
    EXPECT_FALSE(err);
    ASSERT_EQ(list.N_Atoms, 3);
    ASSERT_EQ(list.Atoms.size(), 3u);
    const Atom_Type& a = list.Atoms[2];
    EXPECT_EQ(a.Info, "None");
    EXPECT_EQ(a.Aniso_Kind, "none");
    EXPECT_EQ(a.Thermal_Kind, "isotr");
    EXPECT_EQ(a.Wyckoff_Letter, ".");
    EXPECT_TRUE(a.Active);
    EXPECT_EQ(a.Occ, 0.0f);
    Allocate_Atom_List(0, list);
    EXPECT_EQ(list.N_Atoms, 0);
    EXPECT_TRUE(list.Atoms.empty());
    // A negative count stays in N_Atoms while the list is empty, so a loop over the atoms must not
    // take its size from a cast of that count.
    Allocate_Atom_List(-2, list);
    EXPECT_EQ(list.N_Atoms, -2);
    EXPECT_TRUE(list.Atoms.empty());

    // The field strength passed in switches the field on, and its direction defaults to the third
    // axis. The multiplicity of a magnetic atom starts at 1.
    Magnetic_Atom_List_Type m;
    Allocate_Magnetic_Atom_List(2, m, 2.5f);
    EXPECT_TRUE(m.Field_Applied);
    EXPECT_FLOAT_EQ(m.Field_Strength, 2.5f);
    EXPECT_FLOAT_EQ(m.Field_Direction[2], 1.0f);
    EXPECT_EQ(m.Atoms[1].Mult, 1);
    EXPECT_EQ(m.Atoms[1].Chi_Kind, "none");
}

// Defaults of a used magnetic atom: every field that has one is set again, the multipliers
// and codes of the free values (which have none) keep what the atom held.
TEST(AtomRecords, MagneticDefaultsKeepTheFreeMultipliersAndCodes) {
    Magnetic_Atom_Type a;
    a.Label = "Mn1";
    a.Mult = 4;
    a.Free_Values[0] = 2.5f;
    a.Free_Mult[0] = 0.5f;
    a.Free_Code[0] = 31;
    a.Rk[0] = {1.0f, 2.0f, 3.0f};
    a.Chi_Kind = "aniso";
    Default_Magnetic_Atom(a);
    EXPECT_EQ(a.Label, "");
    EXPECT_EQ(a.Mult, 1);
    EXPECT_EQ(a.Free_Values[0], 0.0f);
    EXPECT_EQ(a.Rk[0], (Vec3{0.0f, 0.0f, 0.0f}));
    EXPECT_EQ(a.Chi_Kind, "none");
    EXPECT_EQ(a.Free_Mult[0], 0.5f);
    EXPECT_EQ(a.Free_Code[0], 31);
}

// The target starts longer than the source, so the copy has to shrink it from 10 records to 5.
// Changing a label in the copy must not reach the source.
TEST(AtomRecords, CopyIsIndependent) {
    Atom_List_Type src, dst;
    Allocate_Atom_List(5, src);
    Allocate_Atom_List(10, dst);
    src.Atoms[0].Label = "Fe1";
    Copy_Atom_List(src, dst);
    ASSERT_EQ(dst.N_Atoms, 5);
    EXPECT_EQ(dst.Atoms.size(), 5u);
    dst.Atoms[0].Label = "O1";
    EXPECT_EQ(src.Atoms[0].Label, "Fe1");
    Deallocate_Atom_List(dst);
    // Deallocation empties the list but leaves the count at 5; the size of Atoms, not N_Atoms,
    // tells whether records are there.
    EXPECT_EQ(dst.N_Atoms, 5);
    EXPECT_TRUE(dst.Atoms.empty());
}

// A key is two fields of four characters. The part of a label before the underscore fills a field,
// so Fe_1 gives Fe and two blanks, while Cl1, having no underscore, goes in whole. A pair matches
// its key in either order.
TEST(AtomRecords, LabelPairs) {
    EXPECT_EQ(Label_Pair_Key("Fe_1", "O_12"), "Fe  O   ");
    EXPECT_EQ(Label_Pair_Key("Cl1", "Na"), "Cl1 Na  ");
    const std::string key = Label_Pair_Key("Fe_1", "O_12");
    EXPECT_TRUE(Label_Pair_Matches("O_3", "Fe_1", key));
    EXPECT_TRUE(Label_Pair_Matches("Fe_1", "O_3", key));
    // Without an underscore the digit belongs to the name, so O1 is not the O of the key.
    EXPECT_FALSE(Label_Pair_Matches("O1", "Fe_1", key));
    // A short name matches a field that begins with it: O is accepted for Os. A long name is
    // compared by its first four characters, so Manganese matches Mang but not Mn.
    EXPECT_TRUE(Label_Pair_Matches("O_1", "Fe_2", "Os  Fe  "));
    EXPECT_FALSE(Label_Pair_Matches("Manganese_1", "O_1", "Mn  O   "));
    EXPECT_TRUE(Label_Pair_Matches("Manganese_1", "O_1", "MangO   "));
}

// Four atoms times eight positions give 32 entries. The neighbour limit grows with the distance,
// from 32 at 3.5 to 120 at 6.0, and the rows of the distance table must follow it.
TEST(AtomRecords, CellAtomTableSizes) {
    Cell_Atom_Table t;
    Allocate_Cell_Atom_Table(4, 8, 3.5f, t);
    EXPECT_EQ(t.N_Atoms, 32);
    EXPECT_EQ(t.Max_Neighbours, 32);
    Deallocate_Cell_Atom_Table(t);
    Allocate_Cell_Atom_Table(4, 8, 6.0f, t);
    EXPECT_EQ(t.Max_Neighbours, 120);
    EXPECT_EQ(t.Distances.rows(), 120);
}

// Atom A keeps its default position on the inversion centre and gives one image, B gives two and
// the inactive C none, hence three atoms. The occupancy of A goes from 0.5 to 0.5 * 2 / 1 = 1, the
// general multiplicity over that of the site.
TEST(AtomsInCell, ImagesOccupanciesAndInactiveAtoms) {
    const Space_Group_Type p1bar = group("P -1");
    Atom_List_Type a;
    Allocate_Atom_List(3, a);
    a.Atoms[0].Label = "A";
    a.Atoms[0].Occ = 0.5f;
    a.Atoms[1].Label = "B";
    a.Atoms[1].Coords = {0.1f, 0.2f, 0.3f};
    a.Atoms[2].Label = "C";
    a.Atoms[2].Active = false;
    Cell_Type cube;
    Define_Cell({10, 10, 10}, {90, 90, 90}, cube);
    Atom_List_Type b;
    Atoms_In_Unit_Cell(p1bar, cube, a, b, true);
    ASSERT_EQ(b.N_Atoms, 3);
    EXPECT_FLOAT_EQ(b.Atoms[0].Occ, 1.0f);
    EXPECT_EQ(b.Atoms[2].Label, "B_2");
    // The inverted image -0.1 is brought back into the cell as 0.9.
    EXPECT_NEAR(b.Atoms[2].Coords[0], 0.9f, 1e-6f);

    const Space_Group_Type fm3m = group("F m -3 m");
    Atom_List_Type g;
    Allocate_Atom_List(1, g);
    g.Atoms[0].Label = "X";
    // A general position of this group has 192 images, so the number in the last label equals the
    // count.
    g.Atoms[0].Coords = {0.11f, 0.23f, 0.37f};
    Atoms_In_Unit_Cell(fm3m, cube, g, b, true);
    EXPECT_EQ(b.N_Atoms, 192);
    EXPECT_EQ(b.Atoms.back().Label, "X_192");

    Cell_Atom_Table t;
    Allocate_Cell_Atom_Table(1, fm3m.Multip, 3.0f, t);
    // The third argument chooses the set: false gives the primitive one with 192 / 4 = 48
    // positions, true the conventional cell with 192. The multiplicity is written back into the
    // atom list g, so the order of the two calls matters for the checks.
    Fill_Cell_Atom_Table(6, false, false, fm3m, g, t);
    EXPECT_EQ(g.Atoms[0].Mult, 48);
    Fill_Cell_Atom_Table(6, false, true, fm3m, g, t);
    EXPECT_EQ(g.Atoms[0].Mult, 192);

    Cell_Type cell;
    Define_Cell({10, 10, 10}, {90, 90, 90}, cell);
    Atom_Orbit_List orbits;
    Write_Atoms_In_Cell(fm3m, cell, g, orbits);
    EXPECT_EQ(orbits.Orbits[0].Mult, 192);
}

TEST(AtomsInCell, PeaksMergedWithAtoms) {
    const Space_Group_Type p1 = group("P 1");
    Cell_Type cell;
    Define_Cell({10, 10, 10}, {90, 90, 90}, cell);
    // The fourth number of a peak is its height, which ends up in Occ: the second peak gives 5.
    const std::vector<std::array<float, 4>> peaks = {{0.5f, 0.5f, 0.5f, 3}, {0.2f, 0.2f, 0.2f, 5}, {0.7f, 0.1f, 0.1f, 1}};
    Atom_List_Type none, b;
    Peaks_To_Atom_List(cell, none, 3, peaks, p1, b);
    ASSERT_EQ(b.N_Atoms, 3);
    EXPECT_EQ(b.Atoms[2].Label, "Pk_3");
    EXPECT_EQ(b.Atoms[1].Chem_Symbol, "**");
    EXPECT_FLOAT_EQ(b.Atoms[1].Occ, 5.0f);
    // The atom Near lies 0.01 of a 10 A axis, 0.1 A, from the second peak and takes its place,
    // with the peak number 2 as chemical symbol. It moves ahead of Far, which has no peak close
    // by. The two peaks left over follow, numbered by their place in the merged list: 2 + 3 - 1 =
    // 4 entries.
    Atom_List_Type a;
    Allocate_Atom_List(2, a);
    a.Atoms[0].Label = "Far";
    a.Atoms[0].Coords = {0.9f, 0.9f, 0.0f};
    a.Atoms[1].Label = "Near";
    a.Atoms[1].Coords = {0.21f, 0.2f, 0.2f};
    Peaks_To_Atom_List(cell, a, 3, peaks, p1, b);
    ASSERT_EQ(b.N_Atoms, 4);
    EXPECT_EQ(b.Atoms[0].Label, "Near");
    EXPECT_EQ(b.Atoms[0].Chem_Symbol, " 2");
    EXPECT_EQ(b.Atoms[1].Label, "Far");
    EXPECT_EQ(b.Atoms[2].Label, "Pk_3");
    EXPECT_EQ(b.Atoms[3].Label, "Pk_4");
}

// The orbit of an atom compares the reduced images as they stand: an image just below 1
// is not the position just above 0, while images a few 1e-4 apart inside the cell are one.
TEST(AtomsInCell, OrbitPositionsAreComparedInsideTheCell) {
    const Space_Group_Type p1bar = group("P -1");
    Cell_Type cell;
    Define_Cell({10, 10, 10}, {90, 90, 90}, cell);
    // In P -1 the image of z is 1 - z inside the cell. For 0.00001 that is 0.99999, far away when
    // compared without wrapping, so the count is 2. For 0.5005 the image is 0.4995, 0.001 away,
    // and merges; for 0.5015 it is 0.4985, 0.003 away, and stays separate.
    const struct {
        Vec3 x;
        int mult;
    } cases[] = {{{0.5f, 0.5f, 0.0f}, 1},     {{0.5f, 0.5f, 0.00001f}, 2}, {{0.5f, 0.0f, 0.00001f}, 2},
                 {{0.5f, 0.5f, 0.5005f}, 1},  {{0.5f, 0.5f, 0.5015f}, 2},  {{0.1f, 0.2f, 0.3f}, 2}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.x[2]);
        Atom_List_Type a;
        Allocate_Atom_List(1, a);
        a.Atoms[0].Label = "M";
        a.Atoms[0].Coords = c.x;
        Atom_Orbit_List orbits;
        Write_Atoms_In_Cell(p1bar, cell, a, orbits);
        ASSERT_EQ(orbits.N_Atoms, 1);
        EXPECT_EQ(orbits.Orbits[0].Mult, c.mult);
        ASSERT_EQ(orbits.Orbits[0].Positions.size(), static_cast<std::size_t>(c.mult));
        if (c.mult == 2) {
            // The second position takes the atom's label with its number in the orbit.
            EXPECT_EQ(orbits.Orbits[0].Labels[1], "M_2");
        }
    }
}

// A peak is a found position: on the 3-fold axis at four decimals it has the multiplicity
// of that site.
TEST(AtomsInCell, PeakMultiplicityOfFoundPositions) {
    const Space_Group_Type g = group("P 63/m m c");
    Cell_Type cell;
    Define_Cell({2.46f, 2.46f, 6.7f}, {90, 90, 120}, cell);
    // The rounded and the exact thirds must give the same count. The threefold rotation takes
    // 0.3333, 0.6667 to 0.3333, 0.6666, so its images differ by 0.0001 and have to merge. Moving z
    // from 0.25 to 0.0625 leaves the mirror plane and doubles 2 to 4; the last case is a general
    // position with 24 images.
    const struct {
        std::array<float, 4> peak;
        int mult;
    } cases[] = {{{0.0f, 0.0f, 0.25f, 1}, 2},
                 {{0.3333f, 0.6667f, 0.25f, 1}, 2},
                 {{0.33333334f, 0.6666667f, 0.25f, 1}, 2},
                 {{0.3333f, 0.6667f, 0.0625f, 1}, 4},
                 {{0.11f, 0.23f, 0.37f, 1}, 24}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.peak[0]);
        Atom_List_Type none, b;
        Peaks_To_Atom_List(cell, none, 1, {c.peak}, g, b);
        ASSERT_EQ(b.N_Atoms, 1);
        EXPECT_EQ(b.Atoms[0].Mult, c.mult);
    }
}

TEST(TensorConstraints, PatternsOfSites) {
    // All multipliers start at 1 and all codes at 0, so six codes are given out before the
    // constraints act. That is why np is 6 for each group and why the surviving codes have gaps:
    // T33 at the hexagonal site keeps 3, and the off-diagonal terms at the rhombohedral site share
    // 4.
    struct Case {
        const char* group;
        Vec3 x;
        std::array<float, 6> mult_out;
        std::array<int, 6> codes_out;
    } cases[] = {
        {"P 1", {0.1f, 0.2f, 0.3f}, {1, 1, 1, 1, 1, 1}, {1, 2, 3, 4, 5, 6}},
        {"P m -3 m", {0, 0, 0}, {1, 1, 1, 0, 0, 0}, {1, 1, 1, 0, 0, 0}},
        {"P 6/m m m", {0, 0, 0}, {1, 1, 1, 0.5f, 0, 0}, {1, 1, 3, 1, 0, 0}},
        {"R -3 m:R", {0.1f, 0.1f, 0.1f}, {1, 1, 1, 1, 1, 1}, {1, 1, 1, 4, 4, 4}},
    };
    for (const Case& c : cases) {
        const Space_Group_Type g = group(c.group);
        std::array<float, 6> t{1, 2, 3, 4, 5, 6};
        std::array<int, 6> codes{};
        std::array<float, 6> m{1, 1, 1, 1, 1, 1};
        int np = 0;
        Tensor_Site_Constraints(c.x, t, g, np, codes, m);
        EXPECT_EQ(np, 6) << c.group;
        for (std::size_t k = 0; k < 6; ++k) {
            EXPECT_FLOAT_EQ(m[k], c.mult_out[k]) << c.group << " " << k;
            EXPECT_EQ(codes[k], c.codes_out[k]) << c.group << " " << k;
        }
        // From T11 = 1 the site sets T22 to 1 and T12 to 0.5, overwriting the 2 and 4 that went
        // in.
        if (std::string(c.group) == "P 6/m m m") {
            EXPECT_FLOAT_EQ(t[1], t[0]);
            EXPECT_FLOAT_EQ(t[3], 0.5f * t[0]);
            EXPECT_EQ(t[4], 0.0f);
        }
    }
}

// The codes follow the constraints of the site, not the multipliers the caller passed in:
// a component tied to another takes that one's code, and a free component keeps its own.
TEST(TensorConstraints, CodesFollowTheSiteNotTheInputMultipliers) {
    // A case needs np_in in step with codes_in: components that already have a code take no new
    // one, so the general position starts and ends with np 6. At the hexagonal site T11 and T33
    // are marked, which gives codes 1 and 2, and T22 and T12 then follow T11.
    struct Case {
        const char* group;
        Vec3 x;
        std::array<int, 6> codes_in;
        std::array<float, 6> mult_in;
        int np_in, np_out;
        std::array<int, 6> codes_out;
    } cases[] = {
        // cubic site, only T11 marked: T22 and T33 equal T11 and refine with it
        {"P m -3 m", {0, 0, 0}, {0, 0, 0, 0, 0, 0}, {1, 0, 0, 0, 0, 0}, 0, 1, {1, 1, 1, 0, 0, 0}},
        // hexagonal site: T12 = T11/2 shares the code of T11
        {"P 6/m m m", {0, 0, 0}, {0, 0, 0, 0, 0, 0}, {1, 0, 1, 0, 0, 0}, 0, 2, {1, 1, 2, 1, 0, 0}},
        // general position: codes the caller gave stay
        {"P 1", {0.1f, 0.2f, 0.3f}, {1, 2, 3, 4, 5, 6}, {1, 1, 1, 0, 0, 0}, 6, 6, {1, 2, 3, 4, 5, 6}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.group);
        const Space_Group_Type g = group(c.group);
        std::array<float, 6> t{1, 2, 3, 4, 5, 6};
        std::array<int, 6> codes = c.codes_in;
        std::array<float, 6> m = c.mult_in;
        int np = c.np_in;
        Tensor_Site_Constraints(c.x, t, g, np, codes, m);
        EXPECT_EQ(np, c.np_out);
        EXPECT_EQ(codes, c.codes_out);
    }
}

// The first atom has an isotropic factor and the second, inactive, an anisotropic tensor. Two
// listings go to one file, the first with a cell and the second without, and the checks read it
// back after the channel is closed.
TEST(AtomListing, RowsAndPrincipalAxes) {
    const std::string path = ::testing::TempDir() + "/list.txt";
    Atom_List_Type l;
    Allocate_Atom_List(2, l);
    Atom_Type& a = l.Atoms[0];
    a.Label = "Fe1";
    a.Chem_Symbol = "Fe";
    a.Coords = {0.1f, 0.2f, 0.3f};
    a.Biso = 0.5f;
    a.Occ = 1.0f;
    a.Mult = 4;
    Atom_Type& u = l.Atoms[1];
    u.Label = "O1";
    u.Chem_Symbol = "O";
    u.Active = false;
    u.Thermal_Kind = "aniso";
    u.Aniso_Kind = "u_ij";
    // An isotropic tensor makes the expected numbers easy to check: the root of 0.01 is 0.1 A for
    // the axes, Uequiv is 0.01, and Bequiv is 8 pi^2 * 0.01 = 0.7896.
    u.U = {0.01f, 0.01f, 0.01f, 0, 0, 0};
    Cell_Type cell;
    Define_Cell({5, 5, 5}, {90, 90, 90}, cell);
    ASSERT_TRUE(rt::open_write(41, path).ok());
    Write_Atom_List(l, 0, 41, &cell);
    Write_Atom_List(l, 1, 41);
    rt::close(41);
    const std::vector<std::string> out = file_lines(path);
    // Fixed index into the file: the first atom row of the first listing. The substr positions
    // below count columns from 0, so a change in the heading or in a field width shows up here.
    const std::string row = out[6];
    EXPECT_EQ(row.substr(4, 3), "Fe1");
    EXPECT_EQ(row.substr(15, 2), "Fe");
    EXPECT_EQ(row.substr(70, 9), "        4");
    EXPECT_EQ(row.substr(79), "  None");
    // These lines are searched for in the whole file, since their place depends on what the
    // listing puts before them.
    bool rms = false, ueq = false, beq = false, dash = false;
    for (const std::string& s : out) {
        if (s.find("---(") != std::string::npos && s.find("   0.10000") != std::string::npos) rms = true;
        if (s == "               Isotropic temperature factor Uequiv(A**2):   0.0100") ueq = true;
        if (s == "               Isotropic temperature factor Bequiv(A**2):   0.7896") beq = true;
        if (s.size() > 96 && s.substr(4, 2) == "O1" && s[95] == '-') dash = true;
    }
    EXPECT_TRUE(rms);
    EXPECT_TRUE(ueq);
    EXPECT_TRUE(beq);
    EXPECT_TRUE(dash);
}

// Writes and reads the same list in three ways: as a stream, as a stream cut short and as a
// sequential file. Access must be the same on both sides.
TEST(AtomListing, BinaryFormRoundTripAndTruncation) {
    const std::string path = ::testing::TempDir() + "/atoms.bin";
    Atom_List_Type l;
    Allocate_Atom_List(3, l);
    for (int i = 0; i < 3; ++i) {
        Atom_Type& a = l.Atoms[static_cast<std::size_t>(i)];
        a.Label = "At" + std::to_string(i);
        a.Coords = {0.1f * i, 0.2f, 0.3f};
        a.U_Code = {1, 2, 3, 4, 5, 6};
        a.Active = i != 1;
        a.Wyckoff_Letter = "b";
    }
    ASSERT_TRUE(rt::open_unformatted_write(42, path, rt::Access::stream).ok());
    Write_Atom_List_Binary(l, 42);
    rt::close(42);
    {
        std::ifstream f(path, std::ios::binary | std::ios::ate);
        // The stream holds a 4-byte count and 599 bytes per atom, 1801 bytes for three. A field
        // added to the binary form changes this number.
        EXPECT_EQ(static_cast<long>(f.tellg()), 4 + 599 * 3);
    }
    Atom_List_Type back;
    bool ok = false;
    ASSERT_TRUE(rt::open_unformatted_read(42, path, rt::Access::stream).ok());
    Read_Atom_List_Binary(back, 42, ok);
    rt::close(42);
    ASSERT_TRUE(ok);
    ASSERT_EQ(back.N_Atoms, 3);
    EXPECT_EQ(back.Atoms[2].Label, "At2");
    EXPECT_FLOAT_EQ(back.Atoms[2].Coords[0], 0.2f);
    EXPECT_FALSE(back.Atoms[1].Active);
    EXPECT_EQ(back.Atoms[0].U_Code[5], 6);
    // The Wyckoff letter was set to b but is not carried by the binary form, so the atom read back
    // shows the default.
    EXPECT_EQ(back.Atoms[0].Wyckoff_Letter, ".");
    EXPECT_EQ(back.Atoms[0].Info, "None");
    // Cut in the middle of the third atom.
    std::filesystem::resize_file(path, 4 + 599 * 2 + 100);
    ASSERT_TRUE(rt::open_unformatted_read(42, path, rt::Access::stream).ok());
    Read_Atom_List_Binary(back, 42, ok);
    rt::close(42);
    // The file now ends 100 bytes into the third atom. The count read from the file stays at 3 and
    // the two whole atoms are kept, while the third is left blank; ok is what tells a caller that
    // the list is incomplete.
    EXPECT_FALSE(ok);
    EXPECT_EQ(back.N_Atoms, 3);
    EXPECT_EQ(back.Atoms[1].Label, "At1");
    EXPECT_EQ(back.Atoms[2].Label, "");
    // A sequential file: one record per item.
    ASSERT_TRUE(rt::open_unformatted_write(42, path).ok());
    Write_Atom_List_Binary(l, 42);
    rt::close(42);
    ASSERT_TRUE(rt::open_unformatted_read(42, path).ok());
    Read_Atom_List_Binary(back, 42, ok);
    rt::close(42);
    EXPECT_TRUE(ok);
    EXPECT_EQ(back.Atoms[1].Label, "At1");
}

// A damaged count far beyond what the file holds: no list of that size is obtained, so
// the list is empty and its count 0, never a count larger than its records.
TEST(AtomListing, BinaryCountBeyondAnyListLeavesTheListEmpty) {
    const std::string path = ::testing::TempDir() + "/atoms_damaged.bin";
    Atom_List_Type one;
    Allocate_Atom_List(1, one);
    one.Atoms[0].Label = "Fe1";
    ASSERT_TRUE(rt::open_unformatted_write(43, path, rt::Access::stream).ok());
    Write_Atom_List_Binary(one, 43);
    rt::close(43);
    {
        // Opening for both input and output keeps the existing content, so just the four bytes of
        // the count are replaced and the single atom stays behind them.
        std::fstream f(path, std::ios::binary | std::ios::in | std::ios::out);
        const unsigned char count[4] = {0x80, 0x84, 0x1e, 0x00};  // 2000000, little-endian
        f.write(reinterpret_cast<const char*>(count), 4);
    }
    Atom_List_Type back;
    // The list starts with two atoms and ok as true, so the checks prove that a failed read drops
    // the old records and sets the flag itself.
    Allocate_Atom_List(2, back);
    bool ok = true;
    ASSERT_TRUE(rt::open_unformatted_read(43, path, rt::Access::stream).ok());
    Read_Atom_List_Binary(back, 43, ok);
    rt::close(43);
    EXPECT_FALSE(ok);
    EXPECT_EQ(back.N_Atoms, 0);
    EXPECT_TRUE(back.Atoms.empty());
}

}  // namespace
}  // namespace odx

namespace odx {
namespace {

// The listings of the cell table (primitive set of a centred group), of the orbits with
// Cartesian coordinates, and of the constraints of a tensor at a cubic site.
TEST(AtomsInCell, ListingsOfPositionsAndConstraints) {
    // Three listings go to one channel, one after the other, and are compared with the expected
    // text as a whole. The order of the calls therefore fixes the order of the expected lines.
    const std::string path = ::testing::TempDir() + "/cell_listing.txt";
    const Space_Group_Type bcc = group("I m -3 m");
    Atom_List_Type a;
    Allocate_Atom_List(1, a);
    // A label longer than the table's field shows the difference between the listings: the cell
    // table cuts it to Fe1_l, the orbit listing prints it in full.
    a.Atoms[0].Label = "Fe1_long";
    a.Atoms[0].Coords = {0.0f, 0.0f, 0.0f};
    a.Atoms[0].Moment = 2.2f;
    a.Atoms[0].Charge = 3.0f;
    Cell_Atom_Table t;
    Allocate_Cell_Atom_Table(1, bcc.Multip, 3.0f, t);
    Cell_Type cell;
    Define_Cell({2.87f, 2.87f, 2.87f}, {90, 90, 90}, cell);
    ASSERT_TRUE(rt::open_write(42, path).ok());
    // With the third argument false the centring image is left out and the origin atom stands
    // alone. The orbit listing below works in the conventional cell and adds the image at one
    // half, whose Cartesian coordinates are 0.5 * 2.87 = 1.435.
    Fill_Cell_Atom_Table(42, true, false, bcc, a, t);
    Atom_Orbit_List orbits;
    Write_Atoms_In_Cell(bcc, cell, a, orbits, 42);
    std::array<float, 6> chi{1, 2, 3, 4, 5, 6};
    std::array<int, 6> codes{};
    std::array<float, 6> mult{1, 1, 1, 1, 1, 1};
    int np = 0;
    Tensor_Site_Constraints({0, 0, 0}, chi, bcc, np, codes, mult, std::nullopt, nullptr, 42);
    rt::close(42);
    const std::vector<std::string> out = file_lines(path);
    const std::vector<std::string> expected = {
        "",
        "     LIST OF ATOMS CONTAINED IN A PRIMITIVE CELL ",
        "     =========================================== ",
        "",
        "",
        " => Equivalent positions of atom: Fe1_l",
        "       Fe1_l     0.00000   0.00000   0.00000   M =  2.200 Q =  3.000",
        "",
        "",
        "     LIST OF ATOMS INSIDE THE CONVENTIONAL UNIT CELL ",
        "     =============================================== ",
        "",
        "",
        " => Equivalent positions of atom: Fe1_long            ",
        "                                    x         y         z          Xc        Yc        Zc",
        "       Fe1_long_1               0.00000   0.00000   0.00000     0.00000   0.00000   0.00000",
        "       Fe1_long_2               0.50000   0.50000   0.50000     1.43500   1.43500   1.43500",
        "",
        "     Codes on TensVal       :      1    1    1    0    0    0",
        "     Codes and multipliers:  a a a 0 0 0   1.000  1.000  1.000  0.000  0.000  0.000",
        "     Tensor_TOT matrix:  ",
    };
    // Three more lines must follow the compared ones: the rows of the summed test tensor, whose
    // values are not checked here.
    ASSERT_GE(out.size(), expected.size() + 3);
    for (std::size_t k = 0; k < expected.size(); ++k) EXPECT_EQ(out[k], expected[k]) << k;
    // The cubic site: one value on the diagonal, nothing off it.
    EXPECT_FLOAT_EQ(chi[1], 1.0f);
    // The input values 2 for T22 and 4 for T12 are replaced by the cubic site, which copies T11 =
    // 1 along the diagonal and clears the rest.
    EXPECT_FLOAT_EQ(chi[3], 0.0f);
    EXPECT_EQ(t.N_Atoms, 1);
    // The atom still has the multiplicity 1 of the primitive set: listing the orbits afterwards
    // stores 2 positions in orbits but does not change the atom.
    EXPECT_EQ(a.Atoms[0].Mult, 1);
}

}  // namespace
}  // namespace odx
