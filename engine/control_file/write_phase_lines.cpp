// Phase header of the control file: Bragg R comments, name, COMMANDS block with the
// refined magnetic-domain populations, phase control lines, contributions, bond-valence
// request, space group, user symmetry with its magnetic matrices and time reversal.
#include <algorithm>
#include <cctype>
#include <cmath>

#include "control_file/read_control_file.h"
#include "control_file/write_pcr_lines.h"
#include "spacegroups/reference_rotations.h"
#include "state/run_flags.h"

namespace korvane::pcr_write {

namespace {

const std::string rule = "!" + std::string(79, '-');

// Jbt -6 as well: the reader takes the magnetic space group of such a phase as a block of
// lines, so a space-group line written in its place would not read back.
bool kept_lines_case(const Phase_Record& r) { return (std::abs(r.Jbt) == 10 && r.Isy == 2) || r.Jbt == -6; }

std::string upper(std::string s) {
    for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

// A MAGDOM line gets the current populations and codes of its domain after the ":";
// the rewritten line replaces the kept one.
void command_lines(int j) {
    Phase_Record& r = Phase(j);
    if (r.Phase_Command_Lines.empty()) return;
    Magnetic_Domain_Set* set = nullptr;
    if (r.Domain_Set_Number >= 1 && r.Domain_Set_Number <= Max_Domain_Sets)
        set = &Magnetic_Domain_Sets[static_cast<std::size_t>(r.Domain_Set_Number - 1)];
    // The last domain is the reference: its population is the complement of the others
    // and is not refined.
    if (set != nullptr && set->Domain_Count >= 1 && set->Domain_Count <= Max_Domains)
        set->Code[static_cast<std::size_t>(set->Domain_Count - 1)][set->Two_Populations ? 1 : 0] = 0.0f;
    Line("COMMANDS");
    int d = 0;
    for (std::string& text : r.Phase_Command_Lines) {
        std::string out = text;
        const std::string u = upper(text);
        const auto colon = text.find(':');
        if (set != nullptr && u.find("MAGDOM") != std::string::npos && colon != std::string::npos &&
            d < Max_Domains) {
            const auto k = static_cast<std::size_t>(d++);
            const std::string tag = set->Twin ? "TWIN" : "    ";
            out = text.substr(0, colon + 1);
            if (set->Two_Populations)
                out += rt::format("(2F10.5,2F8.2,4X,a)", set->Population[k][0], set->Population[k][1], set->Code[k][0],
                                  set->Code[k][1], tag);
            else
                out += rt::format("(F10.5,F8.2,4X,a)", set->Population[k][0], set->Code[k][0], tag);
            text = out;
        }
        Line(Trim(out));
    }
    Line("END COMMANDS");
}

// A phase given with negative Nvk holds the given vectors followed by their opposites.
int written_nvk(const Phase_Record& r) { return r.Minus_K_Flag == "Y" ? -(r.Nvk / 2) : r.Nvk; }

void control_lines(int j) {
    Phase_Record& r = Phase(j);
    // The editor's magnetic phases give their moment-restraint count in the third field.
    const bool moments = Editor_Reading_Rules && (std::abs(r.Jbt) == 1 || std::abs(r.Jbt) == 5);
    const int third = moments ? r.Moment_Restraint_Count : r.Ang;
    if (Out.single) {
        const Phase_Pattern_Record& pp = r.Pattern[0];
        const auto& pr = pp.Orientation_Axes[0];
        Line(std::string(moments ? "!Nat Dis Mom" : "!Nat Dis Ang") + " Pr1 Pr2 Pr3 Jbt Irf Isy Str Furth       ATZ    Nvk Npr More");
        Fmt("(3I4,3F4.1,5I4,F15.3,3I4)", r.Nat, r.Dis, third, pr[0], pr[1], pr[2], r.Jbt, pp.Irf, r.Isy, r.Str, r.Furth,
            r.ATZ, written_nvk(r), pp.Npr, r.More);
        Line("!");
        if (r.More != 0) {
            Line("!Jvi Jdi Hel Sol Mom Ter  Brind   RMua    RMub    RMuc   Jtyp  Nsp_Ref Ph_Shift N_Domains");
            Fmt("(6I4,4F8.4,I5,3I7)", r.Jvi, r.Jdi, r.Hel, r.Sol, r.Mom, r.Ter, pp.Brind, pp.RMua, pp.RMub, pp.RMuc, pp.Jtyp,
                pp.Nsp_Ref, pp.Ph_Shift, r.N_Domains);
            Line("!");
        }
        return;
    }
    Line(std::string(moments ? "!Nat Dis Mom" : "!Nat Dis Ang") + " Jbt Isy Str Furth        ATZ     Nvk More");
    Fmt("(7I4,F16.4,2I4)", r.Nat, r.Dis, third, r.Jbt, r.Isy, r.Str, r.Furth, r.ATZ, written_nvk(r), r.More);
    if (r.More != 0) {
        Line("!Jvi Jdi Hel Sol Mom Ter  N_Domains");
        Fmt("(6I4,I7)", r.Jvi, r.Jdi, r.Hel, r.Sol, r.Mom, r.Ter, r.N_Domains);
    }
    const int npatt = Run_Flags.NPATT;
    Fmt("(a,i3,a)", "!Contributions (0/1) of this phase to the", npatt, " patterns");
    std::string flags;
    for (int p = 1; p <= npatt; ++p) flags += rt::format("(i2)", r.Pattern[static_cast<std::size_t>(p - 1)].Contribution);
    Line(flags);
    for (int p = 1; p <= npatt; ++p) {
        Phase_Pattern_Record& pp = r.Pattern[static_cast<std::size_t>(p - 1)];
        if (Editor_Reading_Rules ? pp.Contribution == 0 : pp.Contribution != 1) continue;
        // A profile-matching phase takes its intensities from the pattern: Irf 2 from now on.
        if (std::abs(r.Jbt) == 2) pp.Irf = 2;
        Fmt("(a,i3)", "!Irf Npr Jtyp  Nsp_Ref Ph_Shift for Pattern#", p);
        Fmt("(2I4,I5,2I7)", pp.Irf, pp.Npr, pp.Jtyp, pp.Nsp_Ref, pp.Ph_Shift);
        Fmt("(a,i3)", "! Pr1    Pr2    Pr3   Brind.   Rmua   Rmub   Rmuc     for Pattern#", p);
        const auto& pr = pp.Orientation_Axes[0];
        Fmt("(7F7.3)", pr[0], pr[1], pr[2], pp.Brind, pp.RMua, pp.RMub, pp.RMuc);
    }
    Line("!");
}

void bond_valence_lines(const Phase_Record& r) {
    // Jdi stands on the line written only when More is not 0; without it the reader reads
    // no bond-valence lines and would take these for the space-group line.
    if (r.More == 0 || (r.Jdi != 3 && r.Jdi != 4)) return;
    Line("! Max_dst(dist) (angles)  Bond-Valence Calc.");
    Fmt("(2F12.4,8X,a)", r.Max_dst, r.Max_dst_Angles, Pad(r.BVS_Switch, 3));
    if (Trim(r.BVS_Switch) != "BVS") return;
    Line("!  N_cations   N_anions     Tolerance(%) / Name or cations/ and Anions");
    Fmt("(2(I8,4X),8X,F8.2)", r.N_cations, r.N_anions, r.Tolerance);
    std::string cations, anions;
    for (int k = 0; k < r.N_cations; ++k) cations += Pad(r.Cation_Names[static_cast<std::size_t>(k)], 4) + " ";
    for (int k = 0; k < r.N_anions; ++k) anions += Pad(r.Anion_Names[static_cast<std::size_t>(k)], 4) + " ";
    // The editor writes (16(A,1X)): each name in its four columns, the blank after the last
    // one not written at the end of the record.
    const auto editor_line = [](const std::string& t) { return t.empty() ? t : t.substr(0, t.size() - 1); };
    Line(Editor_Reading_Rules ? editor_line(cations) : cations);
    Line(Editor_Reading_Rules ? editor_line(anions) : anions);
    Line("!");
}

// One operator or magnetic matrix: rows of the reference rotation with their translation
// or phase.
std::vector<int> matrix_of(int index) {
    std::vector<int> m(9, 0);
    if (index == 0 || std::abs(index) > 36) return m;
    const odx::Mat3i& r = odx::Reference_Rotation(std::abs(index));
    const int s = index < 0 ? -1 : 1;
    for (int i = 0; i < 3; ++i)
        for (int k = 0; k < 3; ++k) m[static_cast<std::size_t>(3 * i + k)] = s * r[i][k];
    return m;
}

void time_reversal_block(const Phase_Record& r) {
    Line("! Time Reversal Operations on Crystal Space Group");
    const int n = std::min(r.Cen == 1 ? r.Nsym : r.Nsym + 1, Max_Time_Reversal_Symbols);  // more symbols than the table holds would read past the time-reversal symbols
    std::vector<int> v(r.Time_Reversal_Symbols.begin(), r.Time_Reversal_Symbols.begin() + n);
    Fmt("(25I3)", v);
}

void symmetry_lines(int j) {
    const Phase_Record& r = Phase(j);
    const bool kept = kept_lines_case(r);
    const int a = std::abs(r.Jbt);
    if (kept) {
        for (const std::string& s : r.Symmetry_Lines) Line(Pad(s, 256));
    } else if (r.Magnetic_Symmetry_Below == 1) {
        Line(Pad(r.Space_Group_Symbol, 20) + " Magnetic symmetry below");
    } else if (r.Symbol_Kind == 1) {
        Line("HALL " + Pad(r.Space_Group_Symbol, 20));
    } else {
        Line("!");
        Line(Pad(r.Space_Group_Symbol, 20) +
             (a == 1 || a == 5 ? "     <--Space group symbol for hkl generation" : "     <--Space group symbol"));
    }
    if (r.Isy == 0) {
        // Not for a phase of Jbt -6: the reader takes time-reversal signs only for |Jbt| 10
        // and 15, so the block would stand where it reads the phase's atoms.
        if ((a == 10 || a == 15) && r.Magnetic_Symmetry_Below == 1 && !kept) time_reversal_block(r);
        return;
    }
    // Nothing after the kept lines, not even the time-reversal signs: the reader takes every
    // line up to the atom header into the kept lines, so each write would add one more copy
    // of the block to the file and hand it to the magnetic-group reader.
    if (kept) return;
    if (a == 15) {
        Line("!Nsym Cen Laue DepMat MagMat");
        Fmt("(5I4)", r.Nsym, r.Cen, r.Laue, r.DepMat, r.MagMat);
    } else if (r.Isy == -2) {
        Line("! Nsym   Cen  Laue Ireps N_Bas");
        Fmt("(5I6)", r.Nsym, r.Cen, r.Laue, r.MagMat, r.N_Bas);
        Line("! Real(0)-Imaginary(1) indicator for Ci");
        std::vector<int> v(r.Ci_Kind.begin(), r.Ci_Kind.begin() + std::clamp(r.N_Bas, 0, NBASIS));  // N_Bas past NBASIS would read past Ci_Kind
        Fmt("(12I3)", v);
    } else {
        Line("!Nsym Cen Laue MagMat");
        Fmt("(4I4)", r.Nsym, r.Cen, r.Laue, r.MagMat);
    }
    if (r.Isy != 1) {
        Line("!");
        for (const std::string& s : r.Symmetry_Lines) Line(Trim(s));
        Line("!");
        return;
    }
    if (r.Nsym == 0) return;
    Line("!S11 S12 S13     T1        S21 S22 S23     T2    S31 S32 S33       T3");
    const bool magnetic = a == 1 || a == 5 || a == 10 || a == 15;
    if (r.MagMat != 0) Line("!M11 M12 M13  M21 M22 M23  M31 M32 M33     Ph");
    if (r.DepMat != 0) Line("!D11 D12 D13  D21 D22 D23  D31 D32 D33     Ph");
    for (int k = 0; k < std::min(r.Nsym, N_EQ); ++k) {  // Nsym past N_EQ would read past the operators held
        const Phase_Operator& op = r.Operator_Table[static_cast<std::size_t>(k)];
        const std::vector<int> m = matrix_of(op.Rotation_Index);
        Fmt("(3(3I4,F12.6))", m[0], m[1], m[2], op.Translation[0], m[3], m[4], m[5], op.Translation[1], m[6], m[7], m[8],
            op.Translation[2]);
        if (a == 15)
            for (int d = 0; d < std::min(r.DepMat, NMAGM); ++d)  // DepMat past NMAGM would read past the displacive matrices
                Fmt("(9I4,F12.6)", matrix_of(r.Displacement_Matrix_Index[static_cast<std::size_t>(d)][static_cast<std::size_t>(k)]),
                    r.Displacement_Matrix_Phase[static_cast<std::size_t>(d)][static_cast<std::size_t>(k)]);
        if (magnetic)
            for (int d = 0; d < std::min(r.MagMat, NMAGM); ++d)  // MagMat past NMAGM would read past the magnetic matrices
                Fmt("(9I4,F12.6)", matrix_of(r.Magnetic_Matrix_Index[static_cast<std::size_t>(d)][static_cast<std::size_t>(k)]),
                    r.Magnetic_Matrix_Phase[static_cast<std::size_t>(d)][static_cast<std::size_t>(k)]);
    }
}

}  // namespace

void Write_Phase_Header(int j) {
    const Phase_Record& r = Phase(j);
    Line(rule);
    for (int p = 1; p <= Run_Flags.NPATT; ++p) {
        // The editor takes any flag but 0 as a refined pattern.
        const int flag = Pattern(p).Flag;
        if ((Editor_Reading_Rules ? flag == 0 : flag != 1) || r.Pattern[static_cast<std::size_t>(p - 1)].Contribution == 0)
            continue;
        Fmt("(a,i3,a,i3,a,F8.2)", "!  Data for PHASE number: ", j, "  ==> Current R_Bragg for Pattern#", p, ": ",
            r.Pattern[static_cast<std::size_t>(p - 1)].R_Bragg);
    }
    Line(rule);
    Line(Trim(r.Phase_Name));
    Line("!");
    command_lines(j);
    control_lines(j);
    bond_valence_lines(r);
    symmetry_lines(j);
}

}  // namespace korvane::pcr_write
