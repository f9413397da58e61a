#include "structure_factors/reflection_list_sf.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <new>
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
    while (!s.empty() && s.back() == ' ') s.remove_suffix(1);  // back() of an empty text would read before it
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
    // rows beyond the shortest table would be read or written past it
    return std::min({Reflection_Count(reflections), d.TH.rows(), d.AF0.rows(), d.Aj.rows(), d.Bj.rows(),
                     d.HR.rows(), d.HTR.rows()});
}

// Atoms that every table holds.
int Columns(int natoms, std::size_t per_atom, const Structure_Factor_Data_Type& d) {
    // columns beyond the narrowest table would be read or written past it
    return std::min({std::max(natoms, 0), d.TH.cols(), d.AF0.cols(), d.Aj.cols(), d.Bj.cols(),
                     static_cast<int>(per_atom)});
}

// The X-ray (and electron) sums of the rows [begin, end) that the tables cover.
void Xray_Sum_Rows(Reflection_List_Type& reflections, const Atom_List_Type& atoms, int code,
                   const Structure_Factor_Data_Type& d, int begin, int end) {
    // rows outside the tables would be read or written past them
    const int first = std::max(begin, 0), last = std::min(end, Rows(reflections, d));
    if (first >= last) return;
    const int na = Columns(atoms.N_Atoms, d.AFPP.size(), d);
    std::vector<float> a(static_cast<std::size_t>(last - first)), b(a.size());
    sfac_detail::Xray_Sum_Rows(d.TH, d.AF0, d.Aj, d.Bj, d.AFPP.data(), na, code == 2, first, last, a.data(),
                               b.data());
    for (int j = first; j < last; ++j) Store(reflections.Reflections[j], a[j - first], b[j - first]);
}

// The neutron sums of the rows [begin, end) that the tables cover.
void Neutron_Sum_Rows(Reflection_List_Type& reflections, const Atom_List_Type& atoms, int code,
                      const Structure_Factor_Data_Type& d, int begin, int end) {
    // rows outside the tables would be read or written past them
    const int first = std::max(begin, 0), last = std::min(end, Rows(reflections, d));
    if (first >= last) return;
    const int na = Columns(atoms.N_Atoms, d.AFP.size(), d);
    std::vector<float> a(static_cast<std::size_t>(last - first)), b(a.size());
    sfac_detail::Neutron_Sum_Rows(d.TH, d.Aj, d.Bj, d.AFP.data(), na, code == 2, first, last, a.data(),
                                  b.data());
    for (int j = first; j < last; ++j) {
        Reflection_Data_Type& r = reflections.Reflections[j];
        if (code != 2) {
            Store(r, a[j - first], b[j - first]);
        } else {
            r.Fc = std::fabs(a[j - first]);
            r.Phase = a[j - first] >= 0.0f ? 0.0f : 180.0f;
            r.F_Real = a[j - first];
            r.F_Imag = 0.0f;
        }
    }
}

// Zeroes the rows [begin, end) of a table where they hold anything else (reading is
// cheaper than writing them again).
void Clear_Rows(Matrix<float>& t, int begin, int end) {
    // rows outside t would be written past it
    for (int j = std::max(begin, 0); j < std::min(end, t.rows()); ++j) {
        float* row = t.row(j);
        // any bit set: not +0
        std::uint32_t bits = 0;
        for (int i = 0; i < t.cols(); ++i) bits |= std::bit_cast<std::uint32_t>(row[i]);
        if (bits != 0) std::fill(row, row + t.cols(), 0.0f);
    }
}

// What the rows of Sfac.TH that the list sums wrote were made from (valid while
// Filled_TH marks the table): the columns, and the s of each row.
struct Thermal_Fill {
    std::size_t entries = 0;
    std::vector<float> occ, biso, s;
    std::vector<int> key;
};

// The same bits (a NaN equals itself, -0 differs from +0).
template <class T>
bool Same_Bits(const std::vector<T>& a, const std::vector<T>& b) {
    return a.size() == b.size() && (a.empty() || std::memcmp(a.data(), b.data(), sizeof(T) * a.size()) == 0);
}
bool Same_Columns(const Thermal_Fill& f, const Thermal_Columns& c, std::size_t entries) {
    return f.entries == entries && Same_Bits(f.occ, c.Occ) && Same_Bits(f.biso, c.Biso) && Same_Bits(f.key, c.Key);
}
Thermal_Fill Last_Thermal_Fill;

// The exponentials exp(-Biso_d s^2) of the distinct Biso at each reflection that the
// last list sums formed, and the s of each row (a few Biso only: a row of them is far
// smaller than a row of TH).
struct Exp_Fill {
    std::vector<float> biso, s, e;
};
Exp_Fill Last_Exp_Fill;
constexpr std::size_t Kept_Exponentials = 32;  // Biso at most

// What the phase sums of Sfac.Aj (and of Sfac.Bj, acentric) that the list sums wrote
// were made from (valid while Filled_Aj marks the table).
struct Phase_Fill {
    std::size_t entries = 0;
    int nops = 0;
    bool centric = false;
    std::vector<Phase_Atom_Type> atoms;
};
Phase_Fill Last_Phase_Fill;

bool Same_Bits(float a, float b) {
    return std::bit_cast<std::uint32_t>(a) == std::bit_cast<std::uint32_t>(b);
}
// The same phase sums at every reflection.
bool Same_Phase_Atom(const Phase_Atom_Type& a, const Phase_Atom_Type& b) {
    if (a.Aniso != b.Aniso) return false;
    for (int k = 0; k < 3; ++k)
        if (!Same_Bits(a.X[k], b.X[k])) return false;
    for (int k = 0; a.Aniso && k < 6; ++k)
        if (!Same_Bits(a.Beta[k], b.Beta[k])) return false;
    return true;
}

// Columns of the phase sums to write: none (empty, *all false) when the tables hold
// them; all (empty, *all true) when they are not kept or the changed ones cover more
// than half the cache lines of a row; else the changed ones.
std::vector<int> Changed_Phase_Columns(const std::vector<Phase_Atom_Type>& p, std::size_t entries, int nops,
                                       bool centric, const Matrix<float>& aj, bool& all) {
    all = true;
    const Phase_Fill& f = Last_Phase_Fill;
    if (Filled_Aj.load(std::memory_order_relaxed) != aj.data.data() || f.entries != entries || f.nops != nops ||
        f.centric != centric || f.atoms.size() != p.size())
        return {};
    std::vector<int> changed;
    for (std::size_t i = 0; i < p.size(); ++i)
        if (!Same_Phase_Atom(p[i], f.atoms[i])) changed.push_back(static_cast<int>(i));
    constexpr int line = 16;  // floats of a 64-byte line
    int lines = 0, last = -1;
    for (int i : changed) {
        if (i / line != last) ++lines;
        last = i / line;
    }
    all = 2 * lines > (static_cast<int>(p.size()) + line - 1) / line;
    if (all) changed.clear();
    return changed;
}

}  // namespace

void Reflection_List_Structure_Factors(const Atom_List_Type& atoms, const Space_Group_Type& group,
                                       Reflection_List_Type& reflections,
                                       std::optional<std::string_view> mode, std::optional<float> lambda) {
    if (!Sfac.Scattering_Tables_Ready) {
        Set_Structure_Factor_Tables(reflections, atoms, group, mode, lambda);
        if (Structure_Factor_Error_Flag) return;
    }
    // Fill_TH_Table, Fill_AB_Tables and the sums, row by row (a few rows at a time
    // for tables of unequal shapes): each row's tables are summed while they are
    // still in the cache.
    Structure_Factor_Data_Type& d = Sfac;
    const std::string m = mode ? Trim(*mode) : std::string("XRA");
    const int sums = (m == "XRA" || m == "ELE") ? 1 : m == "NUC" ? 2 : 0;
    const int nr = Reflection_Count(reflections);
    const int nth = std::min(nr, d.TH.rows());  // more reflections than TH holds would be written past it
    // s of the rows, taken by each block for its own rows
    const std::unique_ptr<float[]> s_rows(new float[static_cast<std::size_t>(std::max(nth, 1))]);
    const std::span<float> s(s_rows.get(), static_cast<std::size_t>(nth));
    const auto take_s = [&](int begin, int end) {
        // rows beyond nth would be written past s
        for (int j = std::max(begin, 0); j < std::min(end, nth); ++j)
            s[static_cast<std::size_t>(j)] = reflections.Reflections[static_cast<std::size_t>(j)].S;
    };
    const std::span<const Atom_Type> list(atoms.Atoms.data(), static_cast<std::size_t>(Atom_Count(atoms)));
    const Thermal_Columns thermal = Make_Thermal_Columns(list);
    const std::vector<Phase_Atom_Type> p = Phase_Atoms(atoms);
    // more atoms than Aj and Bj hold would be written past them
    const Phase_Columns columns =
        Make_Phase_Columns(p, {}, std::min({static_cast<int>(p.size()), d.Aj.cols(), d.Bj.cols()}));
    const bool centric = group.Centred == 2;
    const bool covered = std::min({nr, d.HR.rows(), d.HTR.rows(), d.Aj.rows(), d.Bj.rows()}) == d.Aj.rows() &&
                         d.Aj.rows() == d.Bj.rows() && d.Aj.cols() == d.Bj.cols() &&
                         static_cast<int>(p.size()) >= d.Aj.cols();
    if (!covered) {
        Phase_Written(d.Aj);
        std::fill(d.Aj.data.begin(), d.Aj.data.end(), 0.0f);
        std::fill(d.Bj.data.begin(), d.Bj.data.end(), 0.0f);
    }
    // Centric sums leave Bj zero: it is cleared where it may hold anything else.
    const bool clear_bj = centric && covered && !Bj_Known_Zero(d.Bj);
    if (!centric) Bj_Written(d.Bj);
    // Tables of one shape (the set-up makes them so): one pass per row.
    const int na = static_cast<int>(p.size());
    const std::size_t per_atom = sums == 1 ? d.AFPP.size() : d.AFP.size();
    const bool one_shape = covered && sums != 0 && nr == d.Aj.rows() && d.TH.rows() == nr && d.AF0.rows() == nr &&
                           d.TH.cols() == na && d.AF0.cols() == na && d.Aj.cols() == na &&
                           static_cast<int>(thermal.Occ.size()) == na && per_atom >= static_cast<std::size_t>(na);
    if (one_shape) {
        List_Tables l;
        l.Phase = &columns;
        l.Thermal = &thermal;
        l.S = s;
        l.HR = &d.HR;
        l.HTR = &d.HTR;
        l.AF0 = sums == 1 ? &d.AF0 : nullptr;
        if (sums == 1 && Classed_AF0.load(std::memory_order_relaxed) == d.AF0.data.data() &&
            AF0_Classes.Of.size() == static_cast<std::size_t>(na) && AF0_Classes.Values.rows() == nr) {
            l.AF0_Values = &AF0_Classes.Values;
            l.AF0_Class = AF0_Classes.Of.data();
        }
        l.F2 = sums == 1 ? d.AFPP.data() : d.AFP.data();
        l.Atoms = na;
        l.Centric = centric;
        l.TH = &d.TH;
        l.Aj = &d.Aj;
        l.Bj = &d.Bj;
        // A TH row is written again unless it holds the fill of the same displacements,
        // occupancies and s
        const std::size_t entries = d.TH.data.size();
        l.TH_Same_Columns = Filled_TH.load(std::memory_order_relaxed) == d.TH.data.data() &&
                            Same_Columns(Last_Thermal_Fill, thermal, entries) &&
                            Last_Thermal_Fill.s.size() == static_cast<std::size_t>(nr);
        Filled_TH.store(nullptr, std::memory_order_relaxed);
        if (!l.TH_Same_Columns)
            Last_Thermal_Fill = {entries, thermal.Occ, thermal.Biso, std::vector<float>(static_cast<std::size_t>(nr)),
                                 thermal.Key};
        l.TH_S = Last_Thermal_Fill.s.data();
        const std::size_t nb = thermal.Biso.size();
        if (nb > 0 && nb <= Kept_Exponentials) {
            Exp_Fill& x = Last_Exp_Fill;
            l.E_Kept = Same_Bits(x.biso, thermal.Biso) && x.s.size() == static_cast<std::size_t>(nr) &&
                       x.e.size() == static_cast<std::size_t>(nr) * nb;
            if (!l.E_Kept) {
                x = Exp_Fill();
                try {
                    x.s.assign(static_cast<std::size_t>(nr), 0.0f);
                    x.e.assign(static_cast<std::size_t>(nr) * nb, 0.0f);
                    x.biso = thermal.Biso;
                } catch (const std::bad_alloc&) {
                    x = Exp_Fill();  // formed again at every row
                }
            }
            if (!x.e.empty()) {
                l.E_Rows = x.e.data();
                l.E_S = x.s.data();
            }
        }
        // Aj and Bj: only the columns of atoms that moved since the last fill
        const int nops = std::min(d.HR.cols(), d.HTR.cols());
        bool all_phases = true;
        const std::vector<int> changed = Changed_Phase_Columns(p, d.Aj.data.size(), nops, centric, d.Aj, all_phases);
        l.Write_Phase = all_phases || !changed.empty();
        l.Phase_Changed = changed;
        Filled_Aj.store(nullptr, std::memory_order_relaxed);
        const bool neutron_centric = sums == 2 && group.Centred == 2;
        For_Row_Blocks(nr, [&](int begin, int end) {
            take_s(begin, end);
            if (clear_bj) Clear_Rows(d.Bj, begin, end);
            std::vector<float> a(static_cast<std::size_t>(end - begin)), b(a.size());
            List_Rows(l, begin, end, a.data(), b.data());
            for (int j = begin; j < end; ++j) {
                Reflection_Data_Type& r = reflections.Reflections[static_cast<std::size_t>(j)];
                const float x = a[static_cast<std::size_t>(j - begin)], y = b[static_cast<std::size_t>(j - begin)];
                if (!neutron_centric) {
                    Store(r, x, y);
                } else {
                    r.Fc = std::fabs(x);
                    r.Phase = x >= 0.0f ? 0.0f : 180.0f;
                    r.F_Real = x;
                    r.F_Imag = 0.0f;
                }
            }
        });
        if (centric) Zero_Bj.store(d.Bj.data.data(), std::memory_order_relaxed);
        Filled_TH.store(d.TH.data.data(), std::memory_order_relaxed);
        Last_Phase_Fill = {d.Aj.data.size(), nops, centric, p};
        Filled_Aj.store(d.Aj.data.data(), std::memory_order_relaxed);
        return;
    }
    constexpr int chunk = 32;
    For_Row_Blocks(nr, [&](int begin, int end) {
        take_s(begin, end);
        for (int b = begin; b < end; b += chunk) {
            const int e = std::min(end, b + chunk);  // the last chunk would run past end
            Thermal_Occupancy_Rows(thermal, s, b, e, d.TH);
            if (clear_bj) Clear_Rows(d.Bj, b, e);
            Phase_Sum_Rows(columns, d.HR, d.HTR, centric, b, e, d.Aj, d.Bj);
            if (sums == 1) Xray_Sum_Rows(reflections, atoms, group.Centred, d, b, e);
            else if (sums == 2) Neutron_Sum_Rows(reflections, atoms, group.Centred, d, b, e);
        }
    });
    if (centric) Zero_Bj.store(d.Bj.data.data(), std::memory_order_relaxed);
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
        TH_Written(d.TH);
        // the thermal kind of each listed atom decided once
        std::vector<char> aniso;
        for (int i : columns) aniso.push_back(Is_Anisotropic(atoms.Atoms[i]) ? 1 : 0);
        for (int j = 0; j < nr; ++j) {
            float s = reflections.Reflections[j].S;
            float* th = d.TH.row(j);
            for (std::size_t l = 0; l < columns.size(); ++l) {
                const Atom_Type& at = atoms.Atoms[columns[l]];
                th[columns[l]] = Thermal_Occupancy(aniso[l] != 0, at.Occ, at.Biso, s * s);
            }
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
