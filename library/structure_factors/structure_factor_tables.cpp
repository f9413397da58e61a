#include "structure_factors/structure_factor_tables.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <string>

#include "runtime/format.h"
#include "scattering/anomalous_table.h"
#include "scattering/xray_form_table.h"
#include "text/string_utilities.h"

namespace odx {

using namespace sfac_detail;

namespace sfac_detail {

float Aniso_Factor(const Atom_Type& atom, float h1, float h2, float h3) {
    if (atom.Thermal_Kind != "aniso") return 1.0f;
    const auto& b = atom.U;
    return std::exp(-(b[0] * h1 * h1 + b[1] * h2 * h2 + b[2] * h3 * h3 + 2.0f * b[3] * h1 * h2 +
                      2.0f * b[4] * h1 * h3 + 2.0f * b[5] * h2 * h3));
}

float Electron_Factor(float z, float fx, float s2, const std::array<float, 4>& a,
                      const std::array<float, 4>& b) {
    if (s2 <= 0.0f) return Mott_Bethe_Constant * (a[0] * b[0] + a[1] * b[1] + a[2] * b[2] + a[3] * b[3]);
    return Mott_Bethe_Constant * (z - fx) / s2;
}

}  // namespace sfac_detail

namespace {

void Blank(int unit) {
    rt::write_record(unit, "");
}
void Line(int unit, std::string_view text) {
    rt::write(unit, "(A)", std::string(text));
}

template <class T>
bool Allocate(std::vector<std::vector<T>>& table, std::size_t rows, std::size_t cols, const char* message) {
    table.clear();
    table.shrink_to_fit();
    try {
        table.assign(cols, std::vector<T>(rows, T{}));
    } catch (const std::bad_alloc&) {
        table.clear();
        Set_Error(message);
        return false;
    }
    return true;
}

bool Allocate(std::vector<float>& v, std::size_t n, const char* message) {
    v.clear();
    v.shrink_to_fit();
    try {
        v.assign(n, 0.0f);
    } catch (const std::bad_alloc&) {
        v.clear();
        Set_Error(message);
        return false;
    }
    return true;
}

int Count(int n) {
    return std::max(n, 0);
}
// Counts bounded by the records actually held.
int Count(const Reflection_List_Type& r) {
    return std::min<int>(Count(r.Num_Reflections), static_cast<int>(r.Reflections.size()));
}
int Count(const Atom_List_Type& a) {
    return std::min<int>(Count(a.N_Atoms), static_cast<int>(a.Atoms.size()));
}

// Species of the atom list by lower-case scattering symbol; reports the last missing one.
struct Xray_Species {
    std::vector<int> entry;    // per atom, -1 when missing
    std::vector<int> species;  // table index of each species
    std::vector<int> first_atom;
    bool missing = false;
    std::string missing_key;
};

Xray_Species Find_Species(const Atom_List_Type& atoms) {
    Xray_Species sp;
    int na = Count(atoms);
    sp.entry.assign(na, -1);
    for (int i = 0; i < na; ++i) {
        std::string key = Pad(Lower_Case(atoms.Atoms[i].Scatt_Symbol), 4);
        int t = Find_Xray_Entry(key);
        if (t < 0) {
            sp.missing = true;
            sp.missing_key = key;
            continue;
        }
        sp.entry[i] = t;
        bool known = false;
        for (int e : sp.species) known = known || e == t;
        if (!known) {
            sp.species.push_back(t);
            sp.first_atom.push_back(i);
        }
    }
    return sp;
}

void Species_Lines(int unit, const Atom_List_Type& atoms, const Xray_Species& sp, bool electron) {
    Blank(unit);
    if (electron)
        Line(unit, "   ATOMIC SCATTERING FACTOR COEFFICIENTS: {A(i),B(i),I=1,4},C  and Atomic Number ");
    else
        Line(unit, "   ATOMIC SCATTERING FACTOR COEFFICIENTS: {A(i),B(i),I=1,4},C  Dfp  Dfpp ");
    Blank(unit);
    rt::write(unit, "(A,I3)", std::string("   Number of chemically different species: "),
              static_cast<int>(sp.species.size()));
    Blank(unit);
    if (electron)
        Line(
            unit,
            "   Atom     a1       b1       a2       b2       a3       b3       a4       b4        c       Z");
    else
        Line(unit,
             "   Atom     a1       b1       a2       b2       a3       b3       a4       b4        c      "
             "Dfp     Dfpp");
    for (std::size_t s = 0; s < sp.species.size(); ++s) {
        const Xray_Form_Type& x = Xray_Form_Table[sp.species[s]];
        int i = sp.first_atom[s];
        std::string sym = Pad(atoms.Atoms[i].Chem_Symbol, 2);
        if (electron)
            rt::write(unit, "(5X,A2,9F9.5,I7)", sym, x.a[0], x.b[0], x.a[1], x.b[1], x.a[2], x.b[2], x.a[3],
                      x.b[3], x.c, x.Z);
        else
            rt::write(unit, "(5X,A2,11F9.5)", sym, x.a[0], x.b[0], x.a[1], x.b[1], x.a[2], x.b[2], x.a[3],
                      x.b[3], x.c, AFP[i], AFPP[i]);
    }
    Blank(unit);
    Blank(unit);
    Blank(unit);
}

void Scale(std::vector<std::vector<float>>& t, float f) {
    for (auto& col : t)
        for (float& v : col) v *= f;
}
void Scale(std::vector<float>& t, float f) {
    for (float& v : t) v *= f;
}

}  // namespace

void Set_Structure_Factor_Tables(const Reflection_List_Type& reflections, const Atom_List_Type& atoms,
                                 const Space_Group_Type& group, std::optional<std::string_view> mode,
                                 std::optional<float> lambda, std::optional<int> unit) {
    Structure_Factor_Error_Flag = false;
    std::size_t na = Count(atoms), nr = Count(reflections), no = Count(group.NumOps);
    if (!Allocate(AF0, na, nr, "Error on memory for AF0")) return;
    if (!Allocate(AFP, na, "Error on memory for AFP")) return;
    if (!Allocate(AFPP, na, "Error on memory for AFPP")) return;
    if (!Allocate(HR, no, nr, "Error on memory for HR")) return;
    if (!Allocate(HTR, no, nr, "Error on memory for HTR")) return;
    if (!Allocate(TH, na, nr, "Error on memory for TH")) return;
    if (!Allocate(Aj, na, nr, "Error in Memory for Aj(h)")) return;
    if (!Allocate(Bj, na, nr, "Error in Memory for Bj(h)")) return;
    Fill_Scattering_Tables(reflections, atoms, group, mode, lambda, unit);
    if (!Structure_Factor_Error_Flag) Scattering_Tables_Ready = true;
}

void Prepare_Structure_Factor_Tables(const Reflection_List_Type& reflections, const Atom_List_Type& atoms,
                                     const Space_Group_Type& group, std::optional<std::string_view> mode,
                                     std::optional<float> lambda, std::optional<int> unit) {
    Set_Structure_Factor_Tables(reflections, atoms, group, mode, lambda, unit);
    if (!Structure_Factor_Error_Flag) Fill_TH_Table(reflections, atoms);
}

void Fill_TH_Table(const Reflection_List_Type& reflections, const Atom_List_Type& atoms) {
    int nr = std::min<int>(Count(reflections), static_cast<int>(TH.size()));
    for (int j = 0; j < nr; ++j) {
        float s = reflections.Reflections[j].S;
        float s2 = s * s;
        int na = std::min<int>(Count(atoms), static_cast<int>(TH[j].size()));
        for (int i = 0; i < na; ++i) TH[j][i] = atoms.Atoms[i].Occ * std::exp(-atoms.Atoms[i].Biso * s2);
    }
}

void Fill_HR_HTR_Tables(const Reflection_List_Type& reflections, const Space_Group_Type& group) {
    int nr = std::min<int>({Count(reflections), static_cast<int>(HR.size()), static_cast<int>(HTR.size())});
    for (int j = 0; j < nr; ++j) {
        const Vec3i& h = reflections.Reflections[j].Hkl;
        int no = std::min<int>({Count(group.NumOps), static_cast<int>(HR[j].size()),
                                static_cast<int>(HTR[j].size()), static_cast<int>(group.SymOp.size())});
        for (int k = 0; k < no; ++k) {
            // Operator 1 is the identity; the reduced set is the first NumOps operators.
            const Symmetry_Operator_Type& op = group.SymOp[k];
            HR[j][k] = Rotate_Reflection(h, op.Rot);
            HTR[j][k] = static_cast<float>(h[0]) * op.Tr[0] + static_cast<float>(h[1]) * op.Tr[1] +
                        static_cast<float>(h[2]) * op.Tr[2];
        }
    }
}

void Fill_AB_Tables(const Reflection_List_Type& reflections, const Atom_List_Type& atoms,
                    const Space_Group_Type& group) {
    for (auto& c : Aj) std::fill(c.begin(), c.end(), 0.0f);
    for (auto& c : Bj) std::fill(c.begin(), c.end(), 0.0f);
    int nr = std::min<int>({Count(reflections), static_cast<int>(Aj.size()), static_cast<int>(Bj.size()),
                            static_cast<int>(HR.size()), static_cast<int>(HTR.size())});
    bool centric = group.Centred == 2;
    for (int j = 0; j < nr; ++j) {
        int na =
            std::min<int>({Count(atoms), static_cast<int>(Aj[j].size()), static_cast<int>(Bj[j].size())});
        int no = std::min<int>(static_cast<int>(HR[j].size()), static_cast<int>(HTR[j].size()));
        for (int i = 0; i < na; ++i) {
            const Atom_Type& at = atoms.Atoms[i];
            float a = 0.0f, b = 0.0f;
            for (int k = 0; k < no; ++k) {
                float h1 = static_cast<float>(HR[j][k][0]), h2 = static_cast<float>(HR[j][k][1]),
                      h3 = static_cast<float>(HR[j][k][2]);
                float phi =
                    Two_Pi_Times(h1 * at.Coords[0] + h2 * at.Coords[1] + h3 * at.Coords[2] + HTR[j][k]);
                float t = Aniso_Factor(at, h1, h2, h3);
                a += t * std::cos(phi);
                if (!centric) b += t * std::sin(phi);
            }
            Aj[j][i] = a;
            if (!centric) Bj[j][i] = b;
        }
    }
}

void Fill_Scattering_Tables(const Reflection_List_Type& reflections, const Atom_List_Type& atoms,
                            const Space_Group_Type& group, std::optional<std::string_view> mode,
                            std::optional<float> lambda, std::optional<int> unit) {
    std::string key = mode ? Radiation_Key(*mode) : std::string("XRA");
    Fill_HR_HTR_Tables(reflections, group);
    float f1 = group.Centred == 2 ? 2.0f : 1.0f;
    float f2 = group.NumLat > 1 ? static_cast<float>(group.NumLat) : 1.0f;
    if (key == "XRA") {
        Fill_Xray_Table(reflections, atoms, lambda, unit);
        if (f1 != 1.0f) {
            Scale(AF0, f1);
            Scale(AFPP, f1);
        }
        if (f2 != 1.0f) {
            Scale(AF0, f2);
            Scale(AFPP, f2);
        }
    } else if (key == "ELE") {
        Fill_Electron_Table(reflections, atoms, unit);
        if (f1 != 1.0f) Scale(AF0, f1);
        if (f2 != 1.0f) Scale(AF0, f2);
        if (f1 != 1.0f || f2 != 1.0f) std::fill(AFPP.begin(), AFPP.end(), 0.0f);
    } else if (key == "NUC" || key == "NEU") {
        Set_Fermi_Lengths(atoms, unit);
        if (f1 != 1.0f) Scale(AFP, f1);
        if (f2 != 1.0f) Scale(AFP, f2);
    }
}

void Fill_Xray_Table(const Reflection_List_Type& reflections, const Atom_List_Type& atoms,
                     std::optional<float> lambda, std::optional<int> unit) {
    Structure_Factor_Error_Flag = false;
    Fill_Xray_Form_Table();
    int na = Count(atoms);
    if (static_cast<int>(AFP.size()) < na) AFP.resize(na, 0.0f);
    if (static_cast<int>(AFPP.size()) < na) AFPP.resize(na, 0.0f);
    Xray_Species sp = Find_Species(atoms);
    if (unit) {
        Blank(*unit);
        Line(*unit, "  INFORMATION FROM TABULATED X-RAY SCATTERING FACTORS");
        Line(*unit, "  " + std::string(51, '='));
        Blank(*unit);
    }
    if (lambda) {
        Fill_Anomalous_Table();
        int k = Nearest_Anode(*lambda);
        for (int i = 0; i < na; ++i) {
            int t = Find_Anomalous_Entry(Lower_Case(atoms.Atoms[i].Chem_Symbol));
            if (t < 0) continue;
            AFP[i] = Anomalous_Dispersion_Table[t].Fp[k];
            AFPP[i] = Anomalous_Dispersion_Table[t].Fpp[k];
        }
        Remove_Anomalous_Table();
    } else if (unit) {
        Line(*unit, "  Missed lambda, anomalous dipersion corrections not applied   ");
        Line(*unit, "  The default wavelength is that of Cu-Kalpha1 spectral line  ");
    }
    if (sp.missing) {
        Set_Error("The Species " + sp.missing_key + " was not found");
    } else {
        int nr = std::min<int>(Count(reflections), static_cast<int>(AF0.size()));
        for (int j = 0; j < nr; ++j) {
            float s = reflections.Reflections[j].S;
            int n = std::min<int>(na, static_cast<int>(AF0[j].size()));
            for (int i = 0; i < n; ++i) {
                const Xray_Form_Type& x = Xray_Form_Table[sp.entry[i]];
                AF0[j][i] = Xray_Form_Factor(s, x.a, x.b, x.c) + AFP[i];
            }
        }
    }
    if (unit) Species_Lines(*unit, atoms, sp, false);
    Remove_Xray_Form_Table();
}

void Fill_Electron_Table(const Reflection_List_Type& reflections, const Atom_List_Type& atoms,
                         std::optional<int> unit) {
    Structure_Factor_Error_Flag = false;
    Fill_Xray_Form_Table();
    int na = Count(atoms);
    if (static_cast<int>(AFP.size()) < na) AFP.resize(na, 0.0f);
    Xray_Species sp = Find_Species(atoms);
    if (unit) {
        Blank(*unit);
        Line(*unit, "  INFORMATION FROM TABULATED X-RAY SCATTERING FACTORS (For Electron Diffraction)");
        Line(*unit, "  " + std::string(78, '='));
        Blank(*unit);
    }
    if (sp.missing) {
        Set_Error("The Species " + sp.missing_key + " was not found");
    } else {
        int nr = std::min<int>(Count(reflections), static_cast<int>(AF0.size()));
        for (int j = 0; j < nr; ++j) {
            float s = reflections.Reflections[j].S;
            float s2 = s * s;
            int n = std::min<int>(na, static_cast<int>(AF0[j].size()));
            for (int i = 0; i < n; ++i) {
                const Xray_Form_Type& x = Xray_Form_Table[sp.entry[i]];
                float f0 = Xray_Form_Factor(s, x.a, x.b, x.c);
                AF0[j][i] = Electron_Factor(static_cast<float>(x.Z), f0 + AFP[i], s2, x.a, x.b);
            }
        }
    }
    if (unit) Species_Lines(*unit, atoms, sp, true);
    Remove_Xray_Form_Table();
}

}  // namespace odx
