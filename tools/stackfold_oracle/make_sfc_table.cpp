// Writes the scattering-factor file data.sfc of Stackfold from the library's tables:
// per species its X-ray coefficients a1 b1 ... a4 b4 c (sin(theta)/lambda squared in
// the exponents), the neutron scattering length of its element and its atomic number.
//   make_sfc_table <output file>
#include <cstdio>
#include <string>

#include "runtime/format.h"
#include "scattering/chemical_table.h"
#include "scattering/xray_form_table.h"
#include "text/string_utilities.h"

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: make_sfc_table <output file>\n");
        return 1;
    }
    odx::Fill_Xray_Form_Table();
    odx::Fill_Chemical_Table();
    if (!rt::open_write(30, argv[1]).ok()) return 1;
    rt::write(30, "(a)", "Scattering factors of Stackfold: name, a1 b1 a2 b2 a3 b3 a4 b4 c, neutron length, Z");
    for (const odx::Xray_Form_Type& f : odx::Xray_Form_Table) {
        std::string name = odx::Upper_Case(f.Symbol);
        if (name.size() > 4) continue;
        name.resize(4, ' ');
        std::string element;
        int z = -1;
        odx::Chemical_Symbol_From_Label(f.Symbol, element, z);
        // A valence form such as CV reads as no element: it is the element of its first
        // letter when that one has the species' atomic number.
        if (z < 0) {
            std::string first;
            int z1 = -1;
            odx::Chemical_Symbol_From_Label(f.Symbol.substr(0, 1), first, z1);
            if (z1 == f.Z) element = first;
        }
        const float b = odx::Element_Fermi_Length(element);
        rt::write(30, "(a4,9f11.6,f11.6,i3)", name, f.a[0], f.b[0], f.a[1], f.b[1], f.a[2], f.b[2], f.a[3], f.b[3], f.c, b, f.Z);
    }
    rt::close(30);
    return 0;
}
