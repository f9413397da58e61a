/*
 * Writes a SHELX instruction file record by record on one output channel: title, cell and errors,
 * lattice type, symmetry cards, a block chosen by the job number, and the closing cards. The
 * function opens the channel itself and closes it on both of its ways out. An origin that is not
 * on the inversion centre ends the file early, after the ZERR record.
 */
#include "atoms/shelx_writer.h"

#include <algorithm>
#include <string>

#include "atoms/cif_writer.h"
#include "runtime/channels.h"
#include "runtime/format.h"
#include "text/fixed_text.h"
#include "text/string_utilities.h"

namespace odx {

void Write_SHELX_Template(std::string_view file_name, int job, std::string_view title, float wavelength, int z,
                          const Cell_Type& cell, const Space_Group_Type& spg, const Atom_List_Type& atoms) {
    const int unit = writer_detail::Open_Output_File(file_name);
    rt::write_record(unit, "TITL " + std::string(ftext::trim_right(title)));
    rt::write(unit, "(a,f8.5,3f9.4,3f7.3)", "CELL ", wavelength, cell.lengths, cell.angles);
    rt::write(unit, "(a,i3,5x,3f8.4,3f7.3)", "ZERR ", z, cell.lengths_sigma, cell.angles_sigma);
    int sign = 1;
    // SHELX expects the inversion centre at the origin, so value 0 puts an error text where LATT
    // would stand and stops.
    if (spg.Centred == 0) {
        rt::write_record(unit, " ERROR: Origin not at -1 ");
        rt::close(unit);
        return;
    }
    if (spg.Centred == 1) sign = -1;
    int lat = 1;
    const std::string& l = spg.SPG_lat;
    if (l == "P") lat = 1;
    else if (l == "I") lat = 2;
    else if (l == "R") lat = 3;
    else if (l == "F") lat = 4;
    else if (l == "A") lat = 5;
    else if (l == "B") lat = 6;
    else if (l == "C") lat = 7;
    // A negative LATT number marks a structure without inversion centre: lattice C with Centred 1
    // gives -7. A letter not listed above keeps 1.
    rt::write(unit, "(a,i2)", "LATT ", sign * lat);
    // A count above the texts held would read past the operator list.
    for (int k = 1; k < spg.NumOps && k < static_cast<int>(spg.SymopSymb.size()); ++k) {
        // SHELX implies x, y, z, so the loop leaves out entry 0.
        std::string text = Upper_Case(spg.SymopSymb[static_cast<std::size_t>(k)]);
        text.resize(50, ' ');
        rt::write_record(unit, "SYMM " + text);
    }
    rt::write_record(unit, "SFAC ");
    rt::write_record(unit, "UNIT ");
    switch (job) {
        case 0: rt::write_record(unit, "PATT "); break;
        case 1: rt::write_record(unit, "TREF "); break;
        case 2: {
            rt::write_record(unit, "L.S. 10");
            rt::write_record(unit, "FVAR 1.0");
            rt::write_record(unit, "WGHT 0.2");
            rt::write_record(unit, "FMAP 2");
            // Likewise N_Atoms above the atoms held would read past the list.
            const int n = std::min<int>(atoms.N_Atoms, static_cast<int>(atoms.Atoms.size()));
            for (int i = 0; i < n; ++i) {
                const Atom_Type& a = atoms.Atoms[static_cast<std::size_t>(i)];
                // Fe1_long is cut to Fe1_, and shorter labels are padded to four columns.
                std::string label = a.Label.substr(0, std::min<std::size_t>(4, a.Label.size()));
                label.resize(4, ' ');
                // Adding 10 fixes a SHELX parameter: Occ 0.5 is written as 10.50000.
                rt::write(unit, "(a4,i3,4f11.5)", label, 0, a.Coords, 10.0f + a.Occ);
            }
            break;
        }
        default: break;
    }
    rt::write_record(unit, "HKLF 4");
    rt::write_record(unit, "END ");
    rt::close(unit);
}

}  // namespace odx
