#pragma once
// The editor's control-file data: the engine's run state (run flags, pattern, phase and
// atom records, parameter numbers, the refinement arrays) as the reader fills it, plus
// the few things only the editor keeps. The engine's fields that the editor's file
// commands name differently are reached through the accessors below, so that there is
// one copy of every value.
#include <algorithm>
#include <array>
#include <cstdint>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "control_file/refinement_codes.h"
#include "state/atom_records.h"
#include "state/pattern_records.h"
#include "state/phase_records.h"
#include "state/reflection_list_arrays.h"
#include "state/refinement_arrays.h"
#include "state/run_flags.h"

namespace pardit {

// Limits of the editor build.
inline constexpr int Max_Editor_Patterns = 7;
inline constexpr int Max_Editor_Phases = korvane::NPHT;  // 16
inline constexpr int Max_Editor_Atoms = 830;

// Size and last-write time of the control file as it was read or last saved: a newer
// time with another size means that someone else changed the file.
struct File_Stamp_Record {
    std::int64_t Size = -1;   // -1: no file
    std::int64_t Mtime = 0;   // nanoseconds of the file clock
};

struct Pcr_Editor_Record {
    std::string CODEFIL;             // control-file code: path or name without ".pcr"
    File_Stamp_Record File_Stamp;
    bool New_Data_Flag = false;      // made in the editor (New, a template), not read
    // The data file of pattern 1 is known: named by the file (multi-pattern layout),
    // found beside it (code + ".dat", ".int" or ".csv") or set by the user.
    bool Data_File_Known = false;
};
inline Pcr_Editor_Record Editor{};

// One pattern, written without pattern weights and data-file block.
inline bool& Single_Pattern_Layout() { return korvane::Run_Flags.No_NPATT_Line; }
// The flag behind Aut: refinement codes numbered automatically.
inline bool& Automatic_Codes_Flag() { return korvane::Run_Flags.Aut; }
// Sign that the file gave Nba of pattern p (1-based): +1 or -1. The reader and the writer
// take Nba without its sign; between a read and a write the editor holds it signed
// (Sign_Background_Kinds).
inline int& Nba_Sign(int p) { return korvane::Pattern_Records[static_cast<std::size_t>(p - 1)].Background_Sign; }
// Nba of every pattern whose sign is -1 negated: after a read it carries the file's sign,
// before a write it is the magnitude again, and the same call turns one into the other.
void Sign_Background_Kinds();
// "Y" when the file gave Nvk of phase k negative (vectors come as k, -k).
inline std::string& Paired_Vectors_Flag(int k) {
    return korvane::Phase_Records[static_cast<std::size_t>(k - 1)].Minus_K_Flag;
}
// The refinement arrays are allocated (NAMPAR comes first and a failed allocation of
// any later array ends the editor), and the bytes they hold.
inline bool Refinement_Arrays_Allocated() { return korvane::NAMPAR.allocated; }
inline std::int32_t& Allocated_Bytes() { return korvane::Allocated_Memory_Bytes; }
// The cell being read or constrained, with its reciprocal-metric terms (shared with the
// reader's cell step).
inline auto& Work_Cell = korvane::Working_Cell;
// The code stores hold numbers and multipliers rather than code words.
inline bool& Codes_Decoded() { return korvane::Codes_Decoded; }
// The same: the code words are to be rebuilt before the file is written.
inline bool& Code_Words_Pending() { return korvane::Codes_Decoded; }

// The reader's names of the fields above (pattern p and phase k 1-based; data-file
// entry 0 is the control file's code, entry i the data file of pattern i).
inline int& Pattern_Flag(int p) { return korvane::Pattern_Records[static_cast<std::size_t>(p - 1)].Flag; }
inline std::string& Data_File_Name(int i) { return korvane::CODFIL[static_cast<std::size_t>(i)]; }
inline std::string& Data_File_Ext(int i) { return korvane::Data_Extension[static_cast<std::size_t>(i < 1 ? 0 : i - 1)]; }
inline std::string& Irf_File_Name(int p) {
    return korvane::Pattern_Records[static_cast<std::size_t>(p - 1)].Resolution_File_Name;
}
inline float& Plot_From(int p) { return korvane::Pattern_Records[static_cast<std::size_t>(p - 1)].Plot_Range_Min; }
inline float& Plot_To(int p) { return korvane::Pattern_Records[static_cast<std::size_t>(p - 1)].Plot_Range_Max; }
// The cell record of phase k is kept (cleared before every read).
inline bool& Space_Group_Ready(int k) { return korvane::Phase_Records[static_cast<std::size_t>(k - 1)].Cell_Stored; }
// The unit of the debug listing debug_PCR.lst: 111 while it is open, else 0.
int Print_Unit();
// The weighting record of pattern p (Iwg = 3): Wght_Par, its six coefficients, and
// Wght_Refine, their refine switch.
korvane::Weighting_Record& Wght_Record(int p);
std::array<float, 6>& Wght_Par(int p);
bool& Wght_Refine(int p);
// Opt of the global flag line, true when it reads 1.
inline bool& Opt() { return korvane::Run_Flags.Opt_Switch; }
// The error state of the engine's routines in the editor (the resolution-file reader).
bool& Pcr_Error_Flag();
std::string& Pcr_Error_Text();

// Pattern i (1-based) by the reader's names; k counts points, regions, parameters and
// entries from 1.
inline korvane::Pattern_Record& pattern_record(int i) { return korvane::Pattern_Records[static_cast<std::size_t>(i - 1)]; }
inline bool& Vary_Flag(int i) { return pattern_record(i).Vary_Switch; }
inline std::string& Vary_Text(int i) { return pattern_record(i).Vary_Line; }
inline bool& Fix_Flag(int i) { return pattern_record(i).Fix_Switch; }
inline std::string& Fix_Text(int i) { return pattern_record(i).Fix_Line; }
inline float& Glb_Values(int k, int i) { return pattern_record(i).Global_Parameters[static_cast<std::size_t>(k - 1)]; }
inline float& Glb_Codes(int k, int i) { return pattern_record(i).Global_Codes[static_cast<std::size_t>(k - 1)]; }
inline float& Bkg_Position(int k, int i) { return pattern_record(i).Background_Position[static_cast<std::size_t>(k - 1)]; }
inline bool& Bkg_Refined(int i) { return pattern_record(i).Background_Refined; }
inline float& LowT(int k, int i) { return pattern_record(i).Excluded_Low[static_cast<std::size_t>(k - 1)]; }
inline float& HighT(int k, int i) { return pattern_record(i).Excluded_High[static_cast<std::size_t>(k - 1)]; }
// The single-crystal and Laue block of pattern i; s counts the sets from 1 (a name beyond
// those stored is made blank).
inline int& Laue_Sets(int i) { return pattern_record(i).SXtal_Sets; }
inline std::string& Intensity_File_Name(int s, int i) {
    auto& names = pattern_record(i).SX_File_Names;
    if (names.size() < static_cast<std::size_t>(s)) names.resize(static_cast<std::size_t>(s));
    return names[static_cast<std::size_t>(s - 1)];
}
inline float& Lambda_Min(int i) { return pattern_record(i).Lambda_min; }
inline float& Lambda_Max(int i) { return pattern_record(i).Lambda_max; }
inline float& Lambda_Norm(int i) { return pattern_record(i).Lambda_norm; }
inline std::string& Histogram_File_Name(int i) { return pattern_record(i).Flux_Histogram_File; }

// The closing lines: annealing and single-crystal settings, and linear restraint r
// (1-based) with its terms j. These are the editor's names for fields of the run flags
// that the engine reads from the same lines (Negative_Accept, Real_Imag_Coefficients, the
// members of Linear_Restraint): one record serves both readers, reached here by these names.
inline bool& Accept_Negative() { return korvane::Run_Flags.Negative_Accept; }
inline int& Var_RealImag() { return korvane::Run_Flags.Var_Real_Imag; }
inline int& RealImag_Switch(int k) { return korvane::Run_Flags.Real_Imag_Coefficients[static_cast<std::size_t>(k - 1)]; }
// The UB matrix of phase k, row by row.
inline float& UB_Matrix(int row, int column, int k = 1) {
    return korvane::Phase_Records[static_cast<std::size_t>(k - 1)]
        .UB_Matrix[static_cast<std::size_t>(row - 1)][static_cast<std::size_t>(column - 1)];
}
inline korvane::Linear_Restraint& linear_restraint(int r) { return korvane::Run_Flags.Linear_Restraints[static_cast<std::size_t>(r - 1)]; }
inline std::string& Restraint_Identifier(int r) { return linear_restraint(r).Name; }
inline int& Restraint_NCoeff(int r) { return linear_restraint(r).N_Terms; }
inline float& Restraint_Value(int r) { return linear_restraint(r).Value; }
inline float& Restraint_Sigma(int r) { return linear_restraint(r).Sigma; }
inline float& Restraint_Coeff(int j, int r) { return linear_restraint(r).Coefficient[static_cast<std::size_t>(j - 1)]; }
inline int& Restraint_Param(int j, int r) { return linear_restraint(r).Parameter[static_cast<std::size_t>(j - 1)]; }

// The soft restraints of a phase by their fields: atoms, operators, translations and the
// target with its sigma.
inline std::string& At1(korvane::Distance_Restraint& d) { return d.Label_1; }
inline std::string& At2(korvane::Distance_Restraint& d) { return d.Label_2; }
inline int& ITnum(korvane::Distance_Restraint& d) { return d.Symmetry_Code; }
inline float& T1(korvane::Distance_Restraint& d) { return d.Translation[0]; }
inline float& T2(korvane::Distance_Restraint& d) { return d.Translation[1]; }
inline float& T3(korvane::Distance_Restraint& d) { return d.Translation[2]; }
inline float& DIST(korvane::Distance_Restraint& d) { return d.Distance; }
inline float& SIGMA(korvane::Distance_Restraint& d) { return d.Sigma; }
inline std::string& At1(korvane::Angle_Restraint& a) { return a.Label_1; }
inline std::string& At2(korvane::Angle_Restraint& a) { return a.Label_2; }
inline std::string& At3(korvane::Angle_Restraint& a) { return a.Label_3; }
inline int& ITnum1(korvane::Angle_Restraint& a) { return a.Symmetry_Code[0]; }
inline int& ITnum2(korvane::Angle_Restraint& a) { return a.Symmetry_Code[1]; }
// T1 to T6: the translations of atoms 2 and 3 in turn.
inline float& T1(korvane::Angle_Restraint& a) { return a.Translation[0][0]; }
inline float& T2(korvane::Angle_Restraint& a) { return a.Translation[0][1]; }
inline float& T3(korvane::Angle_Restraint& a) { return a.Translation[0][2]; }
inline float& T4(korvane::Angle_Restraint& a) { return a.Translation[1][0]; }
inline float& T5(korvane::Angle_Restraint& a) { return a.Translation[1][1]; }
inline float& T6(korvane::Angle_Restraint& a) { return a.Translation[1][2]; }
inline float& ANGLE(korvane::Angle_Restraint& a) { return a.Angle; }
inline float& SIGMA(korvane::Angle_Restraint& a) { return a.Sigma; }
inline std::string& Mom_Label(korvane::Moment_Restraint& m) { return m.Label; }
inline float& Mom_Value(korvane::Moment_Restraint& m) { return m.Moment; }
inline float& Mom_Sigma(korvane::Moment_Restraint& m) { return m.Sigma; }
// The last slot of phase p's labelled further parameters (97 + Furth).
inline int& Last_Further_Parameter(int p) { return korvane::Phase_Records[static_cast<std::size_t>(p - 1)].Last_Labelled_Slot; }
// The number of polarisation vectors of symmetry-mode phase p.
inline int& N_Vector_Modes(int p) { return korvane::Phase_Records[static_cast<std::size_t>(p - 1)].N_vector_modes; }
// The name of amplitude j of phase p: the label of further-parameter slot 97 + j.
inline std::string& Amplitude_Name(int p, int j) {
    auto& labels = korvane::Phase_Records[static_cast<std::size_t>(p - 1)].Parameter_Labels;
    const auto slot = static_cast<std::size_t>(korvane::Last_Fixed_Slot + j);
    if (labels.size() < slot) labels.resize(std::max(slot, static_cast<std::size_t>(korvane::N_Phase_Slots)));
    return labels[slot - 1];
}
// The components of a mode's polarisation vector.
inline float& Vx(korvane::Mode_Vector& m) { return m.Components[0]; }
inline float& Vy(korvane::Mode_Vector& m) { return m.Components[1]; }
inline float& Vz(korvane::Mode_Vector& m) { return m.Components[2]; }
// The kept user limits (lower, upper) of cell parameter q (1 a ... 6 gamma) of phase j.
inline std::array<float, 2>& Cell_Limits(int j, int q) {
    return korvane::Cell_Limits[static_cast<std::size_t>(j - 1)][static_cast<std::size_t>(q - 1)];
}
// 1 when Ratio was given negative (the second wavelength's flag).
inline int& Second_Wavelength_Flag(int i) { return pattern_record(i).Ratio_Sign; }
inline korvane::Scattering_Factor_Entry& scattering_entry(int k, int i) {
    return pattern_record(i).Scattering_Factors[static_cast<std::size_t>(k - 1)];
}
inline std::string& Scat_Name(int k, int i) { return scattering_entry(k, i).Species; }
inline float& Scat_Value1(int k, int i) { return scattering_entry(k, i).Value1; }
inline float& Scat_Value2(int k, int i) { return scattering_entry(k, i).Value2; }
inline int& Scat_Kind(int k, int i) { return scattering_entry(k, i).Type; }
inline int& Scat_Points(int k, int i) { return scattering_entry(k, i).Table_Count; }
// Point n of an entry's table (Nsc < 0), or its coefficient n (Nsc > 0).
inline float& Scat_Table_X(int n, int k, int i) { return scattering_entry(k, i).Table[static_cast<std::size_t>(n - 1)][0]; }
inline float& Scat_Coeff(int n, int k, int i) {
    auto& e = scattering_entry(k, i);
    return pattern_record(i).Nsc < 0 ? e.Table[static_cast<std::size_t>(n - 1)][1] : e.Coefficients[static_cast<std::size_t>(n - 1)];
}
inline float& Scat_Extra_X(int n, int i) { return pattern_record(i).Scattering_Pairs[static_cast<std::size_t>(n - 1)][0]; }
inline float& Scat_Extra_Y(int n, int i) { return pattern_record(i).Scattering_Pairs[static_cast<std::size_t>(n - 1)][1]; }
// The pattern block's derived values.
inline float& Bank_2Theta(int i) { return pattern_record(i).Bank_Angle; }
inline float& Dtt1_Total(int i) { return pattern_record(i).Total_Dtt1; }
inline float& Dtt2_Total(int i) { return pattern_record(i).Total_Dtt2; }
inline float& Dtt1t_Total(int i) { return pattern_record(i).Total_Dtt1t; }
inline float& Dtt2t_Total(int i) { return pattern_record(i).Total_Dtt2t; }
inline int& N_Back_Profiles(int i) { return pattern_record(i).Additional_Background_Count; }
inline std::string& Back_Profile_Codes(int h, int i) {
    return pattern_record(i).Additional_Background_Codes[static_cast<std::size_t>(h - 1)];
}
inline float& Filtering_Window(int i) { return pattern_record(i).Fourier_Window; }
// The form-factor objects of the file: SASH objects and multipolar objects, numbered in
// reading order (record n-1 is object n).
using SASH_Object = korvane::SASH_Record;
using Multipole_Object = korvane::Multipole_Record;
inline int& N_SASH() { return korvane::SASH_Count; }
inline int& N_Multipole() { return korvane::Multipole_Count; }
// The atom table by the reader's names: the value slots (Atom_Par) and code slots
// (Atom_Code) of atom n (1-based through all phases; slot k is [k-1]), and Dep and Dvek
// of additional moment term t (1-based) of an atom.
inline auto& Atom_Par(int n) { return korvane::Atom_Records[static_cast<std::size_t>(n - 1)].Atom_Parameter_Table; }
inline auto& Atom_Code(int n) { return korvane::Atom_Records[static_cast<std::size_t>(n - 1)].Atom_Code_Table; }
inline int& Dep(korvane::Atom_Record& a, int t) { return a.Mag[static_cast<std::size_t>(t)]; }
inline int& Dvek(korvane::Atom_Record& a, int t) { return a.Vek[static_cast<std::size_t>(t)]; }
// The cell transformation of phase p (|Jdi| = 2): rows of the matrix and the origin shift.
inline odx::Mat3& Cell_Transf_Matrix(int p) { return korvane::Cell_Transformation[static_cast<std::size_t>(p - 1)].M; }
inline odx::Vec3& Cell_Transf_Origin(int p) {
    return korvane::Cell_Transformation[static_cast<std::size_t>(p - 1)].Origin_Shift;
}
// Per phase p and propagation vector v: 1 when a magnetic atom names v (Kvec_Magnetic_Flag),
// and 1 for the vectors of the additional moment terms, entry 0 for the phase itself
// (Dep_Vector_Flag).
inline int& Kvec_Magnetic_Flag(int p, int v) {
    return korvane::Magnetic_K_Flags[static_cast<std::size_t>(p - 1)][static_cast<std::size_t>(v)];
}
inline int& Dep_Vector_Flag(int p, int v) {
    return korvane::Dependent_K_Flags[static_cast<std::size_t>(p - 1)][static_cast<std::size_t>(v)];
}
// What the resolution file of pattern i gave.
bool& Irf_Gave_Wave(int i);
bool& Irf_Gave_Rpolarz(int i);
float& Irf_Zero(int i);
float& Irf_Dtt1(int i);
float& Irf_Dtt2(int i);
float& Irf_2Theta(int i);
float& Irf_Dtt1t(int i);
float& Irf_Dtt2t(int i);

// The texts of the stops that the engine's routines compiled into the editor asked for,
// the last ones kept, and whether one was asked for (the editor then refuses what it was
// doing and says why). Their run-log lines are not kept.
inline constexpr std::size_t Engine_Message_Limit = 40;
inline std::vector<std::string> Engine_Message_Lines;
inline bool Engine_Stop_Requested = false;
// Unset in the editor, so that the engine's run-log lines have no effect; a test sets it
// to see the lines the engine's routines write.
inline void (*Run_Log_Observer)(std::string_view line) = nullptr;
// An engine line as a box shows it: without its leading "=>" mark and blanks.
std::string Engine_Line_Text(std::string_view line);
// The lines kept since the last call, and the stop request, taken and cleared.
std::vector<std::string> Take_Engine_Messages(bool& stop_requested);

// True when the dimension file that the next read of a control file takes is accepted;
// otherwise false with the engine's lines that refuse it. The dimensions in use and the
// arrays stay as they were either way.
bool Dimension_File_Accepted(std::vector<std::string>& refusal);

// The stamp of a file now (Size -1 when it does not exist).
File_Stamp_Record Stamp_Of(const std::string& path);

// Reads the dimension file and allocates the refinement arrays when they are not
// allocated yet; a new file, an import and the template keep the first allocation.
void Allocate_Refinement_Arrays_Once();
// Resets the whole model to the values of a new control file: every record back to its
// starting values, Pcr 1, and the refinement arrays that are allocated cleared (it
// allocates none). The pattern list (NPATT, the pattern flags and weights), the old-layout
// switch, the title, the file names, Opt and the simulated-annealing settings are left as
// they are.
void Init_Pcr_Data();
// The names, title and pattern list that Init_Pcr_Data leaves alone, as for a file not yet
// named: no title, one pattern in the single-pattern layout, no data, resolution or
// other file names. The shell calls it before a new file and before a read.
void Clear_Control_File_Names();

}  // namespace pardit
