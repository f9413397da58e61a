// The species tables start every run empty, whatever the run before wrote where.
#include <gtest/gtest.h>

#include "structure_factors/species_table.h"

namespace korvane {
namespace {

TEST(ResetSpeciesTables, WhatARunWroteIsGoneAtTheNextReset) {
    // The first pass fills the tables; passes two and three find out whether the reset at their
    // start really clears them.
    for (int run = 1; run <= 3; ++run) {
        Reset_Species_Tables();
        // First and last pattern, each with first, middle and last atom, so a reset that stops
        // short of either end is caught.
        for (int p : {0, Species_Patterns - 1})
            for (int a : {0, NATS / 2, NATS - 1}) {
                EXPECT_EQ(Atom_Species_Index[p][a][0], 0) << run << ' ' << p << ' ' << a;
                EXPECT_EQ(Atom_Species_Index[p][a][1], 0) << run << ' ' << p << ' ' << a;
            }
        EXPECT_EQ(Chemical_Species_Tables[0].Species_Count, 0);
        EXPECT_EQ(Chemical_Species_Tables[0].Species[2].Symbol, "");
        EXPECT_EQ(Chemical_Species_Tables[Species_Patterns - 1].Species[N_SPE - 1].Form[N_FORM - 1], 0.0f);
        // This run's species, in both corners of the tables.
        Atom_Species_Index[0][0] = {2, -1};
        // This value changes with the run: pass two leaves 2 here, and pass three must read 0.
        Atom_Species_Index[0][NATS / 2] = {run, 0};
        Atom_Species_Index[Species_Patterns - 1][NATS - 1] = {5, 7};
        Chemical_Species_Tables[0].Species_Count = 3;
        Chemical_Species_Tables[0].Species[2].Symbol = "FE3+";
        Chemical_Species_Tables[Species_Patterns - 1].Species[N_SPE - 1].Form[N_FORM - 1] = 1.5f;
    }
    // What the third pass wrote is not checked in the loop, so one more reset must turn its 2 and
    // 7 into 0.
    Reset_Species_Tables();
    EXPECT_EQ(Atom_Species_Index[0][0][0], 0);
    EXPECT_EQ(Atom_Species_Index[Species_Patterns - 1][NATS - 1][1], 0);
}

}  // namespace
}  // namespace korvane
