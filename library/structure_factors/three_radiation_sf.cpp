#include "structure_factors/three_radiation_sf.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "reflections/reflection_records.h"
#include "structure_factors/structure_factor_kernels.h"
#include "structure_factors/structure_factor_tables.h"

namespace odx {

using namespace sfac_detail;

void Three_Radiation_Structure_Factors(const Vec3& h, float sn, const Atom_List_Type& atoms,
                                       const Space_Group_Type& group, const Scattering_Species_Type& species,
                                       std::complex<float>& fn, std::complex<float>& fx,
                                       std::complex<float>& fe) {
    float nr = 0.0f, ni = 0.0f, xr = 0.0f, xi = 0.0f, er = 0.0f, ei = 0.0f;
    bool centric = group.Centred == 2;
    int nops = std::min<int>(std::max(group.NumOps, 0), static_cast<int>(group.SymOp.size()));
    int na = Atom_Count(atoms);
    // Images of h (real) under the reduced operators, shared by every atom.
    std::vector<Vec3> hr(nops);
    std::vector<float> ht(nops);
    for (int k = 0; k < nops; ++k) {
        const Symmetry_Operator_Type& op = group.SymOp[k];
        hr[k] = Rotate_Real_Reflection(h, op.Rot);
        ht[k] = h[0] * op.Tr[0] + h[1] * op.Tr[1] + h[2] * op.Tr[2];
    }
    for (int i = 0; i < na; ++i) {
        const Atom_Type& at = atoms.Atoms[i];
        int p = at.Table_Index[0] - 1;
        if (p < 0 || p >= static_cast<int>(species.Xcoef.size())) continue;  // no species: no scattering
        float c, s;
        const Phase_Atom_Type pa = Phase_Atom(at);
        Phase_Sums(hr.data(), ht.data(), nops, pa, centric, c, s);
        // Not for an "aniso" atom: its Biso is the isotropic equivalent of its betas
        // (the keyword and SHELX readers set it to 8 pi^2 Ueq), whose factor T already sits
        // in C and S; occ exp(-Biso SN) on top would damp it twice, plainly wrong FN, FX and FE.
        float tp = Thermal_Occupancy(pa.Aniso, at.Occ, at.Biso, sn);
        const Xray_Form_Type& x = species.Xcoef[p];
        float f0 = x.c;
        for (int n = 0; n < 4; ++n) f0 += x.a[n] * std::exp(-x.b[n] * sn);
        float br = species.Br[p], bi = species.Bi[p];
        nr += tp * (br * c - bi * s);
        ni += tp * (bi * c + br * s);
        float f = f0 + species.Delta_Fp[p], fpp = species.Delta_Fpp[p];
        xr += tp * (f * c - fpp * s);
        xi += tp * (fpp * c + f * s);
        float g = static_cast<float>(x.Z) - f0;
        er += tp * g * c;
        ei += tp * g * s;
    }
    float m = (centric ? 2.0f : 1.0f) * static_cast<float>(group.NumLat);
    fn = {m * nr, m * ni};
    fx = {m * xr, m * xi};
    fe = {m * er, m * ei};
}

}  // namespace odx
