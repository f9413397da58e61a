/*
 * Puts the fixed fields of magnetic symmetry and domain records back to known values, so that a
 * record can be reused for another phase. The one-domain start of a domain record is built on top
 * of its blank state.
 */
#include "magnetic/magnetic_symmetry_record.h"

namespace odx {

void Init_Magnetic_Symmetry(Magnetic_Symmetry_Type& r) {
    r.Model_Name = "Unnamed Model";
    r.Moment_Frame = "Crystal_Frame";
    r.BNS_Number.clear();
    r.OG_Number.clear();
    r.BNS_Symbol.clear();
    r.OG_Symbol.clear();
    r.Magnetic_Type = 0;
    r.Parent_Number = 0;
    r.Parent_Symbol.clear();
    r.Lattice_Letter = "P";
    r.Irrep_Count = 0;
    r.Magnetic_Matrix_Count = 0;
    r.Centric_Code = 1;
    r.Magnetic_Centric_Code = 1;
    r.Propagation_Vector_Count = 0;
    r.Propagation_Vectors = {};
    r.Centring_Count = 1;
    r.Centring_Vectors = {};
    r.Reduced_Operator_Count = 0;
    r.Multip = 0;
    r.Basis_Function_Count = {};
    r.Imaginary_Indicators = {};
    // Cleared in place, so no temporary of 4 x 48 x 12 = 2304 complex vectors is built.
    for (auto& rep : r.Basis_Functions)
        for (auto& op : rep) op.fill(Vec3c{});
}

void Clear_Magnetic_Domains(Magnetic_Domain_Type& d) {
    d.Domain_Count = 0;
    d.Chirality = false;
    d.With_Translation = false;
    d.Twin = false;
    d.Domain_Matrices = {};
    d.Domain_Translations = {};
    d.Populations = {};
    d.Population_Sigmas = {};
    d.Population_Codes = {};
    d.Population_Multipliers = {};
    for (auto& l : d.Domain_Labels) l = {};
}

void Init_Magnetic_Domains(Magnetic_Domain_Type& d) {
    // Blanking first removes the sigmas, codes and labels of domains used before.
    Clear_Magnetic_Domains(d);
    d.Domain_Count = 1;
    d.Domain_Matrices[0] = Mat3i{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
    d.Populations[0][0] = 1.0f;
}

}  // namespace odx
