// Atom layouts of magnetic phases: the four-line layout, multipolar atoms with their
// species records, and atoms with moments on several propagation vectors.
#include <cmath>
#include <string>
#include <string_view>

#include "control_file/phase_atoms.h"
#include "control_file/phase_reading.h"
#include "control_file/read_control_file.h"
#include "text/fixed_text.h"

namespace korvane::phase_atoms {

using namespace phase_reading;

bool Read_Four_Line_Magnetic_Atoms(const Atom_Reading& r) {
    const bool layered = r.rec->Layer_Axis != 0;
    for (int k = 1; k <= r.nat; ++k) {
        Atom_Record& a = r.atom(k);
        auto& p = a.Atom_Parameter_Table;
        a.N_t = 1;
        if (!Read_Pcr_Record("64iiffffffff", a.Atom, a.Typ, a.Mag[0], a.Vek[0], p[0], p[1], p[2], p[3], p[4], p[5],
                             p[6], p[7]))
            return false;
        Take_Note(a);
        if (r.rec->Nvk == 0) a.Vek[0] = 0;
        if (!Read_Column_Range("ffffffff", a, 1, 8, true)) return false;
        if (!Read_Columns("fffffff", a, {9, 10, 11, 13, 14, 15, 12}, false)) return false;
        if (!Read_Columns("fffffff", a, {9, 10, 11, 13, 14, 15, 12}, true)) return false;
        if (!Flag_Propagation_Vector(r, a)) return false;
        Range_Warnings(a, layered, Coordinate_Head, true);
        if (r.rec->Jbt == 1) Moment_Check(a);
        Beta_Check(a);
    }
    return true;
}

namespace {

bool is_multipole_species(const std::string& typ) {
    return typ == "MULT" || typ == "DIPO" || typ == "QUAD" || typ == "HXAP" || typ == "DISP";
}

bool read_multipole_record(Atom_Record& a) {
    // Refused: a record past the last slot would be written beyond the fixed table (830
    // slots). The editor's model holds 50 of each kind and refuses the 51st.
    if (Multipole_Count >= Max_Form_Factor_Objects()) {
        Set_Pcr_Error({rt::format_whole("(a,i4)", " Too many multipolar species! Maximum number:", Max_Form_Factor_Objects())});
        return false;
    }
    Multipole_Record& m = Multipole_Records[static_cast<std::size_t>(Multipole_Count)];
    m = Multipole_Record{};
    ++Multipole_Count;
    a.Spc = Multipole_Count;
    if (!Read_Pcr_Record("iiiiii", m.Radial_Exponents)) return false;
    if (!Read_Pcr_Record("ffff", m.Rotation_Angle, m.Rotation_Axis[0], m.Rotation_Axis[1], m.Rotation_Axis[2])) {
        if (odx::FindFMT_Status == -1) return false;
        // The frame may be given by atoms instead: two integers and four labels.
        // Matching the line again reads no line of the file: its messages keep the
        // line's own number.
        const int counter = odx::FindFMT_Line_Counter;
        odx::Reset_FindFMT(counter - 1);
        odx::FindFMT_Status = 0;
        int ia = 0, ip = 0;
        std::array<std::string, 4> atoms{};
        odx::FindFMT(0, Pcr_Cursor.Line, "ii6666", Pcr_Cursor.Format);
        odx::FindFMT_Line_Counter = counter;
        if (odx::FindFMT_Status != 0) return false;
        if (!Read_Pcr_Fields(rt::call_in_items(ia, ip, atoms).span())) return false;
        m.Frame_Flag = true;
        // The data line itself (left-adjusted when it was read), trailing blanks cut.
        m.Frame_Text = std::string(odx::ftext::trim_right(std::string_view(Pcr_Cursor.Line).substr(0, 80)));
        m.Rotation_Angle = 0.0f;
        m.Rotation_Axis = {};
    }
    const auto& v = m.Rotation_Axis;
    if (std::abs(v[0]) + std::abs(v[1]) + std::abs(v[2]) <= 1.0e-7f) m.Rotation_Axis = {0.0f, 0.0f, 1.0f};
    return true;
}

}  // namespace

bool Read_Multipole_Atoms(const Atom_Reading& r) {
    for (int k = 1; k <= r.nat; ++k) {
        Atom_Record& a = r.atom(k);
        auto& p = a.Atom_Parameter_Table;
        if (!Read_Pcr_Record("64iifffffii", a.Atom, a.Typ, a.Mag[0], a.Vek[0], p[0], p[1], p[2], p[3], p[4], a.N_t,
                             a.Spc))
            return false;
        if (r.rec->Nvk == 0) a.Vek[0] = 0;
        Take_Note(a);
        Range_Warnings(a, false, Coordinate_Head_Multipole);
        if (!Read_Column_Range("fffff", a, 1, 5, true)) return false;
        if (a.N_t == 1 || a.N_t == 3) {
            if (!Read_Column_Range("fffffff", a, 6, 12, false)) return false;
            if (!Read_Column_Range("fffffff", a, 6, 12, true)) return false;
        }
        if (a.N_t == 2 || a.N_t == 3) {
            // Betas, then their codes line, then the check.
            if (!Read_Column_Range("ffffff", a, 13, 18, false)) return false;
            if (!Read_Column_Range("fffffff", a, 13, 18, true)) return false;
            Beta_Check(a);
        }
        if (a.N_t == 4 || a.N_t == 5 || a.N_t == -5) {
            const int pairs = a.Typ == "MULT" ? 5 : a.Typ == "HXAP" ? 3 : 2;
            if (!Read_Form_Factor_Lines(a, pairs)) return false;
            if (a.Typ == "SASH" && !Read_SASH_Record(a)) return false;
            if (is_multipole_species(a.Typ) && !read_multipole_record(a)) return false;
            if (a.N_t == 5 && !Read_Betas(a)) return false;
        }
        if (!Flag_Propagation_Vector(r, a)) return false;
    }
    return true;
}

bool Read_Multi_K_Atoms(const Atom_Reading& r) {
    const bool layered = r.rec->Layer_Axis != 0;
    const auto ph = static_cast<std::size_t>(r.phase - 1);
    Dependent_K_Flags[ph][0] = 1;
    for (int k = 1; k <= r.nat; ++k) {
        Atom_Record& a = r.atom(k);
        auto& p = a.Atom_Parameter_Table;
        if (!Read_Pcr_Record("44iifffffii", a.Atom, a.Typ, a.Mag[0], a.Vek[0], p[0], p[1], p[2], p[3], p[4], a.N_t,
                             a.Nki))
            return false;
        Take_Note(a);
        // A count of 0 or less reads no moment block; more than fit the atom's slots are refused.
        if (a.Nki > Max_Moment_Blocks) {
            Set_Pcr_Error({rt::format_whole("(a,a,a,i2)", " Too many moment blocks for atom ", a.Atom, "! Maximum number:",
                                      Max_Moment_Blocks)});
            return false;
        }
        Range_Warnings(a, layered, Coordinate_Head);
        if (!Read_Column_Range("fffff", a, 1, 5, true)) return false;
        if (!Flag_Propagation_Vector(r, a)) return false;
        if (a.N_t == 4 || a.N_t == 5) {
            if (!Read_Form_Factor_Lines(a, 2)) return false;
            if (a.N_t == 5 && !Read_Betas(a)) return false;
        } else if (a.N_t == 2) {
            if (!Read_Betas(a)) return false;
        } else if (a.N_t != 0) {
            if (!Read_Column_Range("fffffff", a, 6, 12, false)) return false;
            Moment_Check(a);
            if (!Read_Column_Range("fffffff", a, 6, 12, true)) return false;
        }
        for (int b = 1; b <= a.Nki; ++b) {
            const int first = 12 + 7 * b;
            std::array<float, 7> v{};
            int dep = 0, dvek = 0;
            if (!Read_Pcr_Record("fffffffii", v, dep, dvek)) return false;
            for (int c = 0; c < 7; ++c) p[static_cast<std::size_t>(first - 1 + c)] = v[static_cast<std::size_t>(c)];
            a.Mag[static_cast<std::size_t>(b)] = dep;
            a.Vek[static_cast<std::size_t>(b)] = dvek;
            if (!Read_Column_Range("fffffff", a, first, first + 6, true)) return false;
            if (dep != 0) {
                // A vector beyond those of the phase adds no wave; one outside the table
                // would be flagged past the end of Dependent_K_Flags, so it is refused.
                if (dvek < 0 || dvek > Max_K_Flags) {
                    Set_Pcr_Error({" The propagation vector of a moment block of atom " + a.Atom +
                                   " is not one of the vectors of the phase"});
                    return false;
                }
                Dependent_K_Flags[ph][static_cast<std::size_t>(dvek)] = 1;
            }
        }
    }
    return true;
}

}  // namespace korvane::phase_atoms
