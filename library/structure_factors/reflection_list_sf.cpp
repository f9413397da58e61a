#include "structure_factors/reflection_list_sf.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "math/degree_trigonometry.h"
#include "runtime/format.h"
#include "structure_factors/structure_factor_kernels.h"
#include "text/string_utilities.h"

namespace odx {

using namespace sfac_detail;

namespace {

std::string Trim(std::string_view s) {
    while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
    return std::string(s);
}

void Store(Reflection_Data_Type& r, float a, float b) {
    r.Fc = std::sqrt(a * a + b * b);
    float ph = Atan2_Deg_sp(b, a);
    if (ph < 0.0f) ph += 360.0f;
    r.Phase = ph;
    r.F_Real = a;
    r.F_Imag = b;
}

void Run_Sums(Reflection_List_Type& reflections, const Atom_List_Type& atoms, const Space_Group_Type& group,
              std::optional<std::string_view> mode) {
    std::string m = mode ? Trim(*mode) : std::string("XRA");
    if (m == "XRA" || m == "ELE")
        Sum_Xray_Structure_Factors(reflections, atoms, group.Centred);
    else if (m == "NUC")
        Sum_Neutron_Structure_Factors(reflections, atoms, group.Centred);
}

// Reflections that the tables cover (a list longer than the tables keeps its old values).
int Rows(const Reflection_List_Type& reflections, const Structure_Factor_Data_Type& d) {
    return std::min({Reflection_Count(reflections), d.TH.rows(), d.AF0.rows(), d.Aj.rows(), d.Bj.rows(),
                     d.HR.rows(), d.HTR.rows()});
}

// Atoms that every table holds.
int Columns(int natoms, std::size_t per_atom, const Structure_Factor_Data_Type& d) {
    return std::min({std::max(natoms, 0), d.TH.cols(), d.AF0.cols(), d.Aj.cols(), d.Bj.cols(),
                     static_cast<int>(per_atom)});
}

// The X-ray (and electron) sums of the rows [begin, end) that the tables cover.
void Xray_Sum_Rows(Reflection_List_Type& reflections, const Atom_List_Type& atoms, int code,
                   const Structure_Factor_Data_Type& d, int begin, int end) {
    const int last = std::min(end, Rows(reflections, d));
    const int na = Columns(atoms.N_Atoms, d.AFPP.size(), d);
    const float* fpp = d.AFPP.data();
    for (int j = std::max(begin, 0); j < last; ++j) {
        const float* th = d.TH.row(j);
        const float* f = d.AF0.row(j);
        const float* aj = d.Aj.row(j);
        const float* bj = d.Bj.row(j);
        float a = 0.0f, b = 0.0f;
        for (int i = 0; i < na; ++i) {
            if (code != 2) {
                a += th[i] * (f[i] * aj[i] - fpp[i] * bj[i]);
                b += th[i] * (f[i] * bj[i] + fpp[i] * aj[i]);
            } else {
                a += th[i] * f[i] * aj[i];
                b += th[i] * fpp[i] * aj[i];
            }
        }
        Store(reflections.Reflections[j], a, b);
    }
}

// The neutron sums of the rows [begin, end) that the tables cover.
void Neutron_Sum_Rows(Reflection_List_Type& reflections, const Atom_List_Type& atoms, int code,
                      const Structure_Factor_Data_Type& d, int begin, int end) {
    const int last = std::min(end, Rows(reflections, d));
    const int na = Columns(atoms.N_Atoms, d.AFP.size(), d);
    const float* fp = d.AFP.data();
    for (int j = std::max(begin, 0); j < last; ++j) {
        const float* th = d.TH.row(j);
        const float* aj = d.Aj.row(j);
        const float* bj = d.Bj.row(j);
        float a = 0.0f, b = 0.0f;
        for (int i = 0; i < na; ++i) {
            a += fp[i] * th[i] * aj[i];
            if (code != 2) b += fp[i] * th[i] * bj[i];
        }
        Reflection_Data_Type& r = reflections.Reflections[j];
        if (code != 2) {
            Store(r, a, b);
        } else {
            r.Fc = std::fabs(a);
            r.Phase = a >= 0.0f ? 0.0f : 180.0f;
            r.F_Real = a;
            r.F_Imag = 0.0f;
        }
    }
}

}  // namespace

void Reflection_List_Structure_Factors(const Atom_List_Type& atoms, const Space_Group_Type& group,
                                       Reflection_List_Type& reflections,
                                       std::optional<std::string_view> mode, std::optional<float> lambda) {
    if (!Sfac.Scattering_Tables_Ready) {
        Set_Structure_Factor_Tables(reflections, atoms, group, mode, lambda);
        if (Structure_Factor_Error_Flag) return;
    }
    // Fill_TH_Table, Fill_AB_Tables and the sums, a few rows at a time: each
    // row's tables are summed while they are still in the cache.
    Structure_Factor_Data_Type& d = Sfac;
    const std::string m = mode ? Trim(*mode) : std::string("XRA");
    const int sums = (m == "XRA" || m == "ELE") ? 1 : m == "NUC" ? 2 : 0;
    const int nr = Reflection_Count(reflections);
    const int nth = std::min(nr, d.TH.rows());
    std::vector<float> s(static_cast<std::size_t>(nth));
    for (int j = 0; j < nth; ++j) s[static_cast<std::size_t>(j)] = reflections.Reflections[static_cast<std::size_t>(j)].S;
    const std::span<const Atom_Type> list(atoms.Atoms.data(), static_cast<std::size_t>(Atom_Count(atoms)));
    const std::vector<Phase_Atom_Type> p = Phase_Atoms(atoms);
    const bool centric = group.Centred == 2;
    const bool covered = std::min({nr, d.HR.rows(), d.HTR.rows(), d.Aj.rows(), d.Bj.rows()}) == d.Aj.rows() &&
                         d.Aj.rows() == d.Bj.rows() && d.Aj.cols() == d.Bj.cols() &&
                         static_cast<int>(p.size()) >= d.Aj.cols();
    if (!covered) std::fill(d.Aj.data.begin(), d.Aj.data.end(), 0.0f);
    if (!covered || centric) std::fill(d.Bj.data.begin(), d.Bj.data.end(), 0.0f);
    constexpr int chunk = 32;
    For_Row_Blocks(nr, [&](int begin, int end) {
        for (int b = begin; b < end; b += chunk) {
            const int e = std::min(end, b + chunk);
            Fill_Thermal_Occupancy_Rows(s, list, b, e, d.TH);
            Fill_Phase_Sum_Rows(d.HR, d.HTR, p, {}, centric, b, e, d.Aj, d.Bj);
            if (sums == 1) Xray_Sum_Rows(reflections, atoms, group.Centred, d, b, e);
            else if (sums == 2) Neutron_Sum_Rows(reflections, atoms, group.Centred, d, b, e);
        }
    });
}

void Update_Structure_Factors(Reflection_List_Type& reflections, const Atom_List_Type& atoms,
                              const Space_Group_Type& group, std::span<const int> list, int nlist,
                              std::optional<std::string_view> part, std::optional<std::string_view> mode) {
    Structure_Factor_Data_Type& d = Sfac;
    std::string code = "CO";
    if (part) {
        std::string_view p = *part;
        std::size_t b = p.find_first_not_of(' ');
        p = b == std::string_view::npos ? std::string_view{} : p.substr(b);
        code = Trim(Upper_Case(p.substr(0, std::min<std::size_t>(2, p.size()))));
    }
    int n = std::min<int>(std::max(nlist, 0), static_cast<int>(list.size()));
    int nr = Rows(reflections, d);
    int na = Columns(atoms.N_Atoms, atoms.Atoms.size(), d);
    // Listed atoms as 0-based columns; numbers outside the tables are dropped.
    std::vector<int> columns;
    for (int l = 0; l < n; ++l)
        if (list[l] >= 1 && list[l] <= na) columns.push_back(list[l] - 1);
    if (code == "CO") {
        if (!columns.empty()) {
            std::vector<Phase_Atom_Type> p = Phase_Atoms(atoms);
            For_Row_Blocks(nr, [&](int begin, int end) {
                Fill_Phase_Sum_Rows(d.HR, d.HTR, p, columns, group.Centred == 2, begin, end, d.Aj, d.Bj);
            });
        }
    } else if (code == "TH") {
        for (int j = 0; j < nr; ++j) {
            float s = reflections.Reflections[j].S;
            float* th = d.TH.row(j);
            for (int i : columns) th[i] = Thermal_Occupancy(atoms.Atoms[i], s * s);
        }
    }
    Run_Sums(reflections, atoms, group, mode);
}

void Sum_Xray_Structure_Factors(Reflection_List_Type& reflections, const Atom_List_Type& atoms, int code,
                                const Structure_Factor_Data_Type& d) {
    const int nr = Rows(reflections, d);
    For_Row_Blocks(nr, [&](int begin, int end) { Xray_Sum_Rows(reflections, atoms, code, d, begin, end); });
}

void Sum_Neutron_Structure_Factors(Reflection_List_Type& reflections, const Atom_List_Type& atoms, int code,
                                   const Structure_Factor_Data_Type& d) {
    const int nr = Rows(reflections, d);
    For_Row_Blocks(nr, [&](int begin, int end) { Neutron_Sum_Rows(reflections, atoms, code, d, begin, end); });
}

void List_Structure_Factors(int unit, const Reflection_List_Type& reflections,
                            std::optional<std::string_view> mode) {
    std::string title = "    LIST OF REFLECTIONS AND STRUCTURE FACTORS(X-RAYS)";
    std::string under = "    =================================================";
    if (mode) {
        std::string m = Trim(*mode);
        if (m == "NUC" || m == "nuc") {
            title = "    LIST OF REFLECTIONS AND STRUCTURE FACTORS(NEUTRONS)";
            under = "    ===================================================";
        } else if (m == "ELE" || m == "ele") {
            title = "    LIST OF REFLECTIONS AND STRUCTURE FACTORS(ELECTRONS)";
            under = "    ====================================================";
        }
        rt::write_record(unit, "");
        rt::write_record(unit, "");
    }
    rt::write(unit, "(A)", title);
    rt::write(unit, "(A)", under);
    rt::write_record(unit, "");
    rt::write(
        unit, "(A)",
        std::string(
            "   H   K   L   Mult    SinTh/Lda       dspc          |Fc|         Phase          F-Real        "
            "F-Imag       |Fc|^2      Num"));
    rt::write_record(unit, "");
    int n = std::max(reflections.Num_Reflections, 0);
    for (int i = 0; i < n && i < static_cast<int>(reflections.Reflections.size()); ++i) {
        const Reflection_Data_Type& r = reflections.Reflections[i];
        // 0 0 0 has no finite d-spacing: its field is filled with asterisks.
        float d = r.S > 0.0f ? 0.5f / r.S : 1.0e30f;
        rt::write(unit, "(3I4,I5,6F14.5,F14.3,I8)", r.Hkl[0], r.Hkl[1], r.Hkl[2], r.Mult, r.S, d, r.Fc,
                  r.Phase, r.F_Real, r.F_Imag, r.Fc * r.Fc, i + 1);
    }
}

}  // namespace odx
