/*
 * Exercises the storage behind the geometry routines: the global coordination table, the caller's
 * point lists and the global error state. The tests fill a structure with marker values, allocate
 * or release it again, and check which values were cleared and which survived. Because the table
 * and the error state outlive a test, the tests that set them also release or reset them. The
 * out-of-memory case runs in a child process, since it lowers the address-space limit of the
 * process it runs in.
 */
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include "geometry/geometry_state.h"

using namespace odx;

namespace {

Atom_List_Type atoms_of(int n) {
    Atom_List_Type a;
    a.N_Atoms = n;
    a.Atoms.resize(static_cast<std::size_t>(n));
    return a;
}

struct SizeCase {
    float dmax;
    int atoms;
    int mult;
    int expected;
};

// A list of 50 million points (some 2.4 GB) asked for with 64 MB of address space
// to spare: 0 when the failure comes back as a status on a cleared list.
int point_list_beyond_memory() {
    // Each non-zero return value names the step that failed and becomes the exit status of the
    // child process.
    Point_List_Type p;
    int st = 0;
    Allocate_Point_List(3, p, st);
    if (st != 0) return 2;
    p.Num_Points = 3;
    p.Point_Class[2] = 7;
    long pages = 0;
    // The first number in statm is the virtual size of the process in pages.
    if (std::FILE* f = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(f, "%ld", &pages) != 1) pages = 0;
        std::fclose(f);
    }
    if (pages <= 0) return 3;
    rlimit limit{};
    // RLIMIT_AS counts bytes, so the pages are converted before the spare 64 * 2^20 bytes are
    // added. The limit has to start from the current size, or even small allocations would fail.
    limit.rlim_cur = limit.rlim_max = rlim_t(pages) * rlim_t(sysconf(_SC_PAGESIZE)) + (rlim_t(64) << 20);
    if (setrlimit(RLIMIT_AS, &limit) != 0) return 4;
    // Reset so that a status left unwritten shows up as failure 5.
    st = 0;
    Allocate_Point_List(50'000'000, p, st);
    if (st == 0) return 5;
    // After the failure the old arrays keep their length of 3, but the marker 7 and the point
    // count are gone.
    if (p.Num_Points != 0 || p.Point_Class.size() != 3u || p.Point_Class[2] != 0) return 6;
    return 0;
}

}  // namespace

TEST(CoordinationTable, MaxNeighboursFromDistanceOrMultiplicity) {
    // The larger bound wins. For 3.0 the distance gives 421 against 20 * 4 = 80, and it still
    // gives 421 with no atoms. At 4.0 the product 10 * 192 = 1920 is larger, and with dmax 0 only
    // 7 * 8 = 56 remains.
    const SizeCase cases[] = {{3.0f, 20, 4, 421}, {4.0f, 10, 192, 1920}, {0.0f, 7, 8, 56}, {3.0f, 0, 4, 421}};
    for (const auto& c : cases) {
        int mn = -1;
        Allocate_Coordination_Table(atoms_of(c.atoms), c.mult, c.dmax, mn);
        EXPECT_EQ(mn, c.expected) << c.dmax << " " << c.atoms;
        EXPECT_EQ(Coordination_Table.Max_Neighbours, c.expected);
        EXPECT_EQ(Coordination_Table.Atom_Count, c.atoms);
        EXPECT_EQ(Coordination_Table.Neighbour_Count.size(), static_cast<std::size_t>(c.atoms));
        EXPECT_EQ(Coordination_Table.Neighbour_Atom.rows(), c.expected);
        EXPECT_EQ(Coordination_Table.Neighbour_Translation.data.size(),
                  static_cast<std::size_t>(c.expected) * static_cast<std::size_t>(c.atoms));
    }
    Deallocate_Coordination_Table();
}

TEST(CoordinationTable, SecondAllocationDiscardsFirstAndZeroes) {
    int mn = 0;
    Allocate_Coordination_Table(atoms_of(3), 2, 0.0f, mn);
    Coordination_Table.Neighbour_Count[1] = 2;
    Coordination_Table.Neighbour_Atom(0, 1) = 5;
    Coordination_Table.Neighbour_Distance(1, 2) = 1.5f;
    Coordination_Table.Neighbour_Translation(0, 0) = {1.0f, 0.0f, -1.0f};
    // The new shape is 12 rows by 4 atoms instead of 6 by 3, so every element is checked for
    // leftovers.
    Allocate_Coordination_Table(atoms_of(4), 3, 0.0f, mn);
    EXPECT_EQ(mn, 12);
    EXPECT_EQ(Coordination_Table.Atom_Count, 4);
    for (int v : Coordination_Table.Neighbour_Count) EXPECT_EQ(v, 0);
    for (int v : Coordination_Table.Neighbour_Atom.data) EXPECT_EQ(v, 0);
    for (float v : Coordination_Table.Neighbour_Distance.data) EXPECT_EQ(v, 0.0f);
    for (const Vec3& v : Coordination_Table.Neighbour_Translation.data) EXPECT_EQ(v, Vec3{});
    Deallocate_Coordination_Table();
    EXPECT_EQ(Coordination_Table.Atom_Count, 0);
    EXPECT_EQ(Coordination_Table.Max_Neighbours, 0);
    EXPECT_TRUE(Coordination_Table.Neighbour_Atom.data.empty());
    Deallocate_Coordination_Table();  // releasing an empty table is harmless
    EXPECT_EQ(Coordination_Table.Max_Neighbours, 0);
}

TEST(CoordinationTable, AllocationLeavesErrorStateAlone) {
    Set_Geometry_Error("previous failure");
    int mn = 0;
    Allocate_Coordination_Table(atoms_of(2), 1, 1.0f, mn);
    EXPECT_TRUE(Geometry_Error_Flag);
    EXPECT_EQ(Geometry_Error_Message, "previous failure");
    Reset_Geometry_Error();
    EXPECT_FALSE(Geometry_Error_Flag);
    EXPECT_TRUE(Geometry_Error_Message.empty());
    Deallocate_Coordination_Table();
}

TEST(GeometryError, MessageCutTo150Characters) {
    Set_Geometry_Error(std::string(200, 'x'));
    EXPECT_EQ(Geometry_Error_Message.size(), 150u);
    Reset_Geometry_Error();
}

TEST(PointList, ZeroPointsReportsStatusOneAndKeepsList) {
    Point_List_Type p;
    int st = -1;
    Allocate_Point_List(2, p, st);
    EXPECT_EQ(st, 0);
    p.Num_Points = 2;
    p.Point_Name[0] = "O1";
    // A request for zero points is refused before anything changes, unlike a failed allocation,
    // which clears the list.
    Allocate_Point_List(0, p, st);
    EXPECT_EQ(st, 1);
    EXPECT_EQ(p.Num_Points, 2);
    EXPECT_EQ(p.Point_Name[0], "O1");
}

TEST(PointList, ReallocationClearsAndAlwaysHoldsN) {
    Point_List_Type p;
    int st = -1;
    Allocate_Point_List(2, p, st);
    p.Num_Points = 1;
    p.Point_Name[1] = "Cu1";
    p.Point_Class[1] = 3;
    p.Point_Coords[1] = {0.5f, 0.5f, 0.5f};
    Allocate_Point_List(5, p, st);
    EXPECT_EQ(st, 0);
    EXPECT_EQ(p.Num_Points, 0);
    // The arrays may be longer than requested, so only a lower bound holds.
    ASSERT_GE(p.Point_Name.size(), 5u);
    ASSERT_GE(p.Point_Class.size(), 5u);
    ASSERT_GE(p.Point_Coords.size(), 5u);
    EXPECT_TRUE(p.Point_Name[1].empty());
    EXPECT_EQ(p.Point_Class[1], 0);
    EXPECT_EQ(p.Point_Coords[1], Vec3{});
    p.Num_Points = 4;
    Deallocate_Point_List(p);
    // Releasing empties the arrays but leaves Num_Points at 4, so the count says nothing about the
    // storage afterwards.
    EXPECT_EQ(p.Num_Points, 4);
    EXPECT_TRUE(p.Point_Name.empty());
    EXPECT_TRUE(p.Point_Coords.empty());
}

TEST(PointList, MemoryThatIsNotThereGivesANonZeroStatus) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "an allocation beyond memory stops a sanitized program";
#endif
    // EXPECT_EXIT runs the function in a child process, which keeps the lowered memory limit away
    // from the other tests. _Exit ends the child without running destructors of static objects.
    EXPECT_EXIT(std::_Exit(point_list_beyond_memory()), ::testing::ExitedWithCode(0), "");
}
