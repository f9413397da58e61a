#pragma once
// The state of one Bodyfit run: file names, molecules with their frames, the cell and
// the four working descriptions of the molecule being converted.
#include <array>
#include <string>

#include "cell/cell_type.h"
#include "molecules/molecule_records.h"

namespace bodyfit {

inline constexpr int Max_Molecules = 10;
inline constexpr int Input_Unit = 1;
inline constexpr int Output_Unit = 2;

struct Molecule_Frame {
    odx::Vec3 P1{}, P2{}, P3{};
    bool Given = false;
};

struct Bodyfit_State {
    std::string Input_File;
    std::string Output_File;
    bool Argument_Error = false;
    std::array<odx::Molecule_Type, Max_Molecules> Molecules;
    int N_Molecules = 0;
    std::array<Molecule_Frame, Max_Molecules> Frames;
    odx::Cell_Type Cell;
    bool Cell_Given = false;
    odx::Molecule_Type Fractional, Spherical, Cartesian, Zmatrix;
    int Current = 0;  // the molecule being converted
    // The description whose conversion failed for the current molecule: 0 none,
    // 1 fractional, 2 spherical, 3 Cartesian, 4 Z-matrix.
    int Conversion_Error_Code = 0;
};

inline Bodyfit_State State;

}  // namespace bodyfit
