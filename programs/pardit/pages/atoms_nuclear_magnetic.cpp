// The "Atoms Information" page of nuclear and magnetic phases: the atom page of modulated
// structures without the displacement waves, with the species in the atom list's last
// column and one grid for the betas of the anisotropic atoms and the fourteen parameters
// of the form-factor atoms; the refine buttons act on positions, Biso and that grid.
#include "pardit/pages/atoms_multi_grid.h"
#include "pardit/pages/pages.h"

namespace pardit {

void Dialog_Atoms_Nuclear_Magnetic(int phase) {
    pages::Run_Multi_Grid_Atoms_Page({185, 1362, 1363, 1364, 0, true, "dialog_refphaatm5.htm"}, phase);
}

}  // namespace pardit
