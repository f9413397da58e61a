#pragma once
// The atom page shared by the phases of commensurate modulated structures (a grid of
// displacement waves) and by nuclear and magnetic phases (betas and form factors in one
// grid): an atom list with the magnetic, anisotropic and wave grids that its thermal kinds
// and wave counts ask for.
namespace pardit::pages {

struct Multi_Grid_Page {
    int dialog = 0;
    int atoms = 0, magnetic = 0, third = 0, waves = 0;  // waves 0: no wave grid
    bool nuclear_magnetic = false;                       // column 16 holds Spc instead of Nki
    const char* help = "";
};

void Run_Multi_Grid_Atoms_Page(const Multi_Grid_Page& page, int phase);

}  // namespace pardit::pages
