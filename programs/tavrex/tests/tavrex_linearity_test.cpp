// Linearity of a chain of four atoms: an angle above 179 degrees at the second or the
// third atom, in the metric of the current cell.
#include <gtest/gtest.h>

#include <string>

#include "tavrex/atomic_geometry/tavrex_distances.h"
#include "tavrex/core/tavrex_keywords.h"
#include "tavrex/core/tavrex_state.h"
#include "tavrex/core/tavrex_structure_state.h"

namespace {

using namespace tavrex;

atom_record atom(const char* label, float x, float y, float z) {
    atom_record a;
    a.label = label;
    a.typ = "C";
    a.coord = {x, y, z};
    return a;
}

class Linearity : public ::testing::Test {
protected:
    void SetUp() override {
        init_program_defaults();
        // Monoclinic cell: a chain along a + c is straight only when it keeps its direction.
        cell_state.cell_parameters = {10.0f, 12.0f, 8.0f, 90.0f, 105.0f, 90.0f};
        cell_state.keyword_CELL = true;
    }
};

// Labels of 4 characters each, back to back.
std::string labels(const char* a, const char* b, const char* c, const char* d) {
    std::string t;
    for (const char* l : {a, b, c, d}) t += (std::string(l) + "    ").substr(0, 4);
    return t;
}

TEST_F(Linearity, TriplesOfAChain) {
    atom_list_state.atoms = {atom("C1", 0.1f, 0.2f, 0.3f),   atom("C2", 0.2f, 0.2f, 0.4f),
                             atom("C3", 0.3f, 0.2f, 0.5f),   atom("C4", 0.4f, 0.2f, 0.6f),
                             atom("B1", 0.1f, 0.5f, 0.3f),   atom("O1", 0.25f, 0.3f, 0.1f),
                             atom("N1", 0.25f, 0.25f, 0.45f)};
    struct row {
        const char *a, *b, *c, *d;
        bool linear;
    };
    const row cases[] = {
        {"C1", "C2", "C3", "C4", true},   // collinear: the first triple decides
        {"B1", "C2", "C3", "C4", true},   // bent at C2, straight at C3: the second triple
        {"O1", "B1", "C2", "N1", false},  // bent at both
        {"C1", "C2", "N1", "C4", false},  // C1-C2-N1 bent, C2-N1-C4 bent
    };
    for (const auto& c : cases)
        EXPECT_EQ(verif_linearity(labels(c.a, c.b, c.c, c.d), 4), c.linear) << c.a << c.b << c.c << c.d;
}

TEST_F(Linearity, StraightMeansAboveOneHundredSeventyNineDegrees) {
    cell_state.cell_parameters = {10.0f, 10.0f, 10.0f, 90.0f, 90.0f, 90.0f};
    // C leaves the line A-B by 0.9 and by 1.1 degrees at B; D bends the second triple.
    atom_list_state.atoms = {atom("A", 0.0f, 0.0f, 0.0f), atom("B", 0.1f, 0.0f, 0.0f),
                             atom("C", 0.2f, 0.001571f, 0.0f), atom("E", 0.2f, 0.00192f, 0.0f),
                             atom("D", 0.5f, 0.5f, 0.5f)};
    EXPECT_TRUE(verif_linearity(labels("A", "B", "C", "D"), 4));
    EXPECT_FALSE(verif_linearity(labels("A", "B", "E", "D"), 4));
}

TEST_F(Linearity, MissingLabelEndsWithFalse) {
    atom_list_state.atoms = {atom("C1", 0.1f, 0.2f, 0.3f), atom("C2", 0.2f, 0.2f, 0.4f),
                             atom("C3", 0.3f, 0.2f, 0.5f), atom("C4", 0.4f, 0.2f, 0.6f)};
    // An unknown first label stops before the straight second triple is looked at.
    EXPECT_FALSE(verif_linearity(labels("X9", "C2", "C3", "C4"), 4));
    EXPECT_FALSE(verif_linearity("", 4));
}

TEST_F(Linearity, LastTripleLookedAtIsTheFirstAngleRequest) {
    atom_list_state.atoms = {atom("C1", 0.1f, 0.2f, 0.3f), atom("C2", 0.2f, 0.2f, 0.4f),
                             atom("C3", 0.3f, 0.2f, 0.5f), atom("C4", 0.4f, 0.2f, 0.6f),
                             atom("B1", 0.1f, 0.5f, 0.3f)};
    struct row {
        const char *a, *b, *c, *d;
        const char *first, *second, *third;
    };
    const row cases[] = {
        {"C1", "C2", "C3", "C4", "C1", "C2", "C3"},  // straight at once
        {"B1", "C2", "C3", "C4", "C2", "C3", "C4"},  // the second triple decides
        {"X9", "C2", "C3", "C4", "X9", "C2", "C3"},  // an unknown label ends the routine
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.a) + c.b + c.c + c.d);
        label_requests.ang.assign(1, {"O1", "O2", "O3", "O4"});
        verif_linearity(labels(c.a, c.b, c.c, c.d), 4);
        ASSERT_EQ(label_requests.ang.size(), 1u);
        EXPECT_EQ(label_requests.ang[0][0], c.first);
        EXPECT_EQ(label_requests.ang[0][1], c.second);
        EXPECT_EQ(label_requests.ang[0][2], c.third);
        EXPECT_EQ(label_requests.ang[0][3], "O4");
    }
}

}  // namespace
