#include "structure_factors/single_reflection_sf.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "reflections/reflection_records.h"
#include "structure_factors/structure_factor_kernels.h"

namespace odx {

using namespace sfac_detail;

namespace {

struct Atom_Sums {
    float a = 0.0f, b = 0.0f;
    std::array<float, 9> da{}, db{};
};

// Operator sums of one atom over the images hr[k] with h.t in ht[k]; the nine derivative
// sums (h', then h'_m h'_n) only when asked.
template <bool Translation_First>
Atom_Sums Operator_Sums(const Phase_Atom_Type& at, const Vec3i* hr, const float* ht, int nops, bool centric,
                        bool with_deriv) {
    Atom_Sums s;
    if (!with_deriv) {
        Phase_Sums<Translation_First>(hr, ht, nops, at, centric, s.a, s.b);
        return s;
    }
    for (int k = 0; k < nops; ++k) {
        float h1 = static_cast<float>(hr[k][0]), h2 = static_cast<float>(hr[k][1]),
              h3 = static_cast<float>(hr[k][2]);
        float sn, c;
        Cycle_Sin_Cos(Image_Phase<Translation_First>(at, h1, h2, h3, ht[k]), sn, c);
        if (at.Aniso) {
            float t = Aniso_Factor(at, h1, h2, h3);
            c *= t;
            sn *= t;
        }
        s.a += c;
        if (!centric) s.b += sn;
        const std::array<float, 9> q{h1, h2, h3, h1 * h1, h2 * h2, h3 * h3, h1 * h2, h1 * h3, h2 * h3};
        for (int n = 0; n < 3; ++n) s.da[n] += q[n] * sn;
        for (int n = 3; n < 9; ++n) s.da[n] += q[n] * c;
        if (!centric) {
            for (int n = 0; n < 3; ++n) s.db[n] += q[n] * c;
            for (int n = 3; n < 9; ++n) s.db[n] += q[n] * sn;
        }
    }
    return s;
}

void Add(std::span<float> deriv, int code, float mult, float d) {
    // a code outside 1..size would write outside deriv
    if (code <= 0 || code > static_cast<int>(deriv.size())) return;
    deriv[code - 1] += (mult >= 0.0f ? 1.0f : -1.0f) * d;
}

// Steps shared by both members: totals, SF2, FC and the derivatives.
void Finish(bool powder, float sn, const Atom_List_Type& atoms, const std::vector<Atom_Sums>& sums,
            const std::vector<float>& ffp, const std::vector<float>& fppp, float& sf2, std::span<float> deriv,
            std::complex<float>* fc) {
    int na = static_cast<int>(sums.size());
    float s1 = 0.0f, s2 = 0.0f, s3 = 0.0f, s4 = 0.0f;
    for (int i = 0; i < na; ++i) {
        s1 += ffp[i] * sums[i].a;
        s2 += fppp[i] * sums[i].b;
        s3 += fppp[i] * sums[i].a;
        s4 += ffp[i] * sums[i].b;
    }
    float fr = s1 - s2, fi = s3 + s4;
    sf2 = powder ? s1 * s1 + s2 * s2 + s3 * s3 + s4 * s4 : fr * fr + fi * fi;
    if (fc) *fc = {fr, fi};
    if (deriv.empty()) return;
    const float tpi = 6.283185307179586f;
    for (int i = 0; i < na; ++i) {
        const Atom_Type& at = atoms.Atoms[i];
        const Atom_Sums& s = sums[i];
        float f = ffp[i], g = fppp[i];
        for (int n = 0; n < 3; ++n) {
            float d =
                powder
                    ? 2.0f * tpi * ((-s1 * s.da[n] + s4 * s.db[n]) * f + (-s3 * s.da[n] + s2 * s.db[n]) * g)
                    : 2.0f * tpi * (-fr * (f * s.da[n] + g * s.db[n]) - fi * (g * s.da[n] - f * s.db[n]));
            Add(deriv, at.Coords_Code[n], at.Coords_Mult[n], d);
        }
        float core = powder ? (s1 * s.a + s4 * s.b) * f + (s3 * s.a + s2 * s.b) * g
                            : fr * (f * s.a - g * s.b) + fi * (f * s.b + g * s.a);
        if (at.Occ_Code != 0) Add(deriv, at.Occ_Code, at.Occ_Mult, 2.0f * core / at.Occ);
        // Biso of an anisotropic atom is the equivalent of its betas and does not
        // enter SF2 (see Thermal_Occupancy); a -2 SN term here would be a plainly wrong,
        // nonzero derivative of SF2 by a parameter it does not depend on.
        if (!Is_Anisotropic(at)) Add(deriv, at.Biso_Code, at.Biso_Mult, -2.0f * sn * core);
        for (int m = 0; m < 6; ++m) {
            int n = 3 + m;
            float d = powder ? -2.0f * ((s1 * s.da[n] + s4 * s.db[n]) * f + (s3 * s.da[n] + s2 * s.db[n]) * g)
                             : 2.0f * (-fr * (f * s.da[n] - g * s.db[n]) - fi * (f * s.db[n] + g * s.da[n]));
            if (m >= 3) d *= 2.0f;
            Add(deriv, at.U_Code[m], at.U_Mult[m], d);
        }
    }
}

}  // namespace

void Single_Reflection_Structure_Factor(char mode, char rad, const Vec3i& h, float sn,
                                        const Atom_List_Type& atoms, const Space_Group_Type& group,
                                        float& sf2, std::span<float> deriv, std::complex<float>* fc) {
    const Structure_Factor_Data_Type& d = Sfac;
    bool powder = mode == 'P' || mode == 'p';
    bool centric = group.Centred == 2;
    float f1 = centric ? 2.0f : 1.0f;
    float f2 = group.NumLat > 1 ? static_cast<float>(group.NumLat) : 1.0f;
    int na = Atom_Count(atoms);
    int nops = std::min<int>(std::max(group.NumOps, 0), static_cast<int>(group.SymOp.size()));

    // Images of h under the reduced operators, shared by every atom.
    std::vector<Vec3i> hr(nops);
    std::vector<float> ht(nops);
    for (int k = 0; k < nops; ++k) {
        const Symmetry_Operator_Type& op = group.SymOp[k];
        hr[k] = Rotate_Reflection(h, op.Rot);
        ht[k] = static_cast<float>(h[0]) * op.Tr[0] + static_cast<float>(h[1]) * op.Tr[1] +
                static_cast<float>(h[2]) * op.Tr[2];
    }

    // Scattering factor per species, then per atom.
    int nsp = std::min({std::max(d.Num_Species, 0), d.Species_A.rows(), d.Species_B.rows(),
                        static_cast<int>(d.Species_C.size()), static_cast<int>(d.Species_Z.size())});
    std::vector<float> fsp(nsp, 0.0f);
    if (rad == 'X' || rad == 'E') {
        for (int k = 0; k < nsp; ++k) {
            const float* a = d.Species_A.row(k);
            const float* b = d.Species_B.row(k);
            float f = d.Species_C[k];
            for (int n = 0; n < 4; ++n) f += a[n] * std::exp(-b[n] * sn);
            if (rad == 'E') f = Electron_Factor(d.Species_Z[k], f, sn, a, b);
            fsp[k] = f;
        }
    }
    std::vector<Atom_Sums> sums(na);
    std::vector<float> ffp(na), fppp(na);
    for (int i = 0; i < na; ++i) {
        const Atom_Type& at = atoms.Atoms[i];
        float ff = 0.0f;
        if (rad == 'N') {
            ff = i < static_cast<int>(d.AFP.size()) ? d.AFP[i] : 0.0f;
        } else if (rad == 'X' || rad == 'E') {
            int k = i < static_cast<int>(d.Atom_Species.size()) ? d.Atom_Species[i] - 1 : -1;
            ff = k >= 0 && k < nsp ? fsp[k] : 0.0f;
            if (rad == 'X' && i < static_cast<int>(d.AFP.size())) ff += d.AFP[i];
        }
        const Phase_Atom_Type pa = Phase_Atom(at);
        sums[i] = Operator_Sums<true>(pa, hr.data(), ht.data(), nops, centric, !deriv.empty());
        // Not for an "aniso" atom: its Biso is the isotropic equivalent of its betas
        // (the keyword and SHELX readers set it to 8 pi^2 Ueq), whose factor T already sits
        // in the sums; occ exp(-Biso SN) on top would damp it twice, a plainly wrong structure factor.
        float tp = Thermal_Occupancy(pa.Aniso, at.Occ, at.Biso, sn);
        float fpp = i < static_cast<int>(d.AFPP.size()) ? d.AFPP[i] : 0.0f;
        ffp[i] = ff * f1 * f2 * tp;
        fppp[i] = fpp * f1 * f2 * tp;
    }
    Finish(powder, sn, atoms, sums, ffp, fppp, sf2, deriv, fc);
}

void Table_Reflection_Structure_Factor(char mode, char rad, int index, float sn, const Atom_List_Type& atoms,
                                       const Space_Group_Type& group, float& sf2, std::span<float> deriv,
                                       std::complex<float>* fc) {
    const Structure_Factor_Data_Type& d = Sfac;
    bool powder = mode == 'P' || mode == 'p';
    bool centric = group.Centred == 2;
    int j = index - 1;
    int na = Atom_Count(atoms);
    if (j < 0 || j >= d.TH.rows() || j >= d.AF0.rows() || j >= d.HR.rows() || j >= d.HTR.rows()) {
        // A reflection outside the tables has no structure factor.
        sf2 = 0.0f;
        if (fc) *fc = {0.0f, 0.0f};
        return;
    }
    na = std::min({na, d.TH.cols(), d.AF0.cols()});  // more atoms than TH or AF0 hold would read past them
    // more operators than HR or HTR hold would read past them
    int nops = std::min(d.HR.cols(), d.HTR.cols());
    std::vector<Atom_Sums> sums(na);
    std::vector<float> ffp(na), fppp(na);
    for (int i = 0; i < na; ++i) {
        float ff = rad == 'N' ? (i < static_cast<int>(d.AFP.size()) ? d.AFP[i] : 0.0f) : d.AF0(j, i);
        sums[i] = Operator_Sums<true>(Phase_Atom(atoms.Atoms[i]), d.HR.row(j), d.HTR.row(j), nops, centric,
                                      !deriv.empty());
        float fpp = i < static_cast<int>(d.AFPP.size()) ? d.AFPP[i] : 0.0f;
        ffp[i] = ff * d.TH(j, i);
        fppp[i] = fpp * d.TH(j, i);
    }
    Finish(powder, sn, atoms, sums, ffp, fppp, sf2, deriv, fc);
}

}  // namespace odx
