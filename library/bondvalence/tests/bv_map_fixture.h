/*
 * Builds the common setting for the map tests, which inherit from Two_Ion_Cell, call set_up first
 * and fill their own pair tables afterwards.
 */
#pragma once
// The cell of the bond-valence map tests: cubic P 1 of 4 A with an oxide ion at the
// origin and one cation at the centre, and a scratch folder for the map files.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bondvalence/bond_valence.h"
#include "cell/cell_type.h"
#include "runtime/channels.h"
#include "spacegroups/set_spacegroup.h"

namespace odx::bv_test {

namespace fs = std::filesystem;

// A file that cannot be opened gives an empty vector, so callers check for that before indexing.
inline std::vector<std::string> read_lines(const fs::path& p) {
    std::ifstream in(p);
    std::vector<std::string> lines;
    for (std::string l; std::getline(in, l);) lines.push_back(l);
    return lines;
}

struct Two_Ion_Cell {
    fs::path dir;
    Bond_Valence_Atom_List_Type list;
    Space_Group_Type spg;
    Cell_Type cell;

    void set_up(const std::string& prefix, const char* label, const char* chem, const char* scatt, float charge) {
        Reset_Bond_Valence_Error();
        // The prefix and the test name keep the folders of different tests apart.
        dir = fs::path(::testing::TempDir()) /
              (prefix + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        fs::create_directories(dir);
        Set_SpaceGroup("P 1", spg);
        Define_Cell({4.0f, 4.0f, 4.0f}, {90.0f, 90.0f, 90.0f}, cell);
        Atom_List_Type atoms;
        atoms.N_Atoms = 2;
        Allocate_Bond_Valence_Atom_List(atoms, list);
        list.Atoms[0].Label = "O1";
        list.Atoms[0].Chem_Symbol = "O";
        list.Atoms[0].Scatt_Symbol = "O";
        list.Atoms[0].Charge = -2.0f;
        list.Atoms[1].Label = label;
        list.Atoms[1].Chem_Symbol = chem;
        list.Atoms[1].Scatt_Symbol = scatt;
        list.Atoms[1].Charge = charge;
        // Only the cation is placed; the oxide ion keeps the coordinates it was allocated with.
        list.Atoms[1].Coords = {0.5f, 0.5f, 0.5f};
        for (auto& a : list.Atoms) {
            a.Mult = 1;
            a.Occ = 1.0f;
        }
        // Species are derived from the symbols and charges, so these must be set by now.
        Set_Bond_Valence_Species(list);
    }
    void tear_down() {
        // Files must be closed before the folder goes, as some platforms refuse to delete open
        // ones.
        rt::close_all();
        fs::remove_all(dir);
    }
};

}  // namespace odx::bv_test
