// Symmetry-mode phases: polarisation vectors of the modes and their amplitudes, which
// become labelled parameters of the phase after its 97 fixed slots.
#include <algorithm>
#include <cmath>
#include <string>

#include "control_file/pcr_lines.h"
#include "control_file/phase_atoms.h"
#include "control_file/phase_reading.h"
#include "state/run_flags.h"
#include "text/string_utilities.h"

namespace korvane::phase_atoms {

using namespace phase_reading;

namespace {

constexpr int Max_Amplitudes = N_Phase_Slots - Last_Fixed_Slot;   // 1703

bool read_vectors(const Atom_Reading& r, std::vector<std::vector<Mode_Vector>>& table, int n, bool magnetic) {
    // One column per phase that can be read (1..NPHT): a phase count outside that range
    // would size the table without the column of the phase in hand, written past its end.
    const int nph = std::clamp(Run_Flags.Nph, 1, NPHT);
    if (r.phase == 1) {
        table.assign(static_cast<std::size_t>(nph), std::vector<Mode_Vector>(static_cast<std::size_t>(n)));
    } else {
        const Phase_Record& before = Phase_Records[static_cast<std::size_t>(r.phase - 2)];
        const int previous = magnetic ? before.N_magnetic_vector_modes : before.N_vector_modes;
        // A table without this phase's column (phase 1 had no modes, so none was made) would
        // be written past its end: refused like a count above the first phase's.
        if (n > previous || static_cast<int>(table.size()) < r.phase) {
            // Message lines are blank-padded lines of fixed length: a closing blank of a text is
            // the padding itself and cannot be told apart, so none is stored.
            Set_Pcr_Error({" Allocation problem: The first phase must have the highest number of modes!",
                           " Change the order of phases in order to have N_vector_modes(Phase-1) > N_vector_modes(Phase-n)"});
            return false;
        }
    }
    auto& column = table[static_cast<std::size_t>(r.phase - 1)];
    if (static_cast<int>(column.size()) < n) column.resize(static_cast<std::size_t>(n));
    for (int i = 1; i <= n; ++i) {
        Mode_Vector& v = column[static_cast<std::size_t>(i - 1)];
        if (Editor_Reading_Rules) {
            // A value that does not convert ends that line silently; the next vector follows.
            odx::FindFMT(Pcr_Unit, Pcr_Cursor.Line, "i6cffff", Pcr_Cursor.Format, Pcr_Cursor.Echo_Unit);
            if (odx::FindFMT_Status == 0) {
                (void)rt::read_items_from_record(Pcr_Cursor.Line, Pcr_Cursor.Format,
                                                 rt::call_in_items(v.Nm, v.Atm, v.Irrep, v.Components[0], v.Components[1],
                                                                   v.Components[2], v.Coeff).span());
                continue;
            }
        }
        if (odx::FindFMT_Status != 0 ||
            !Read_Pcr_Record("i6cffff", v.Nm, v.Atm, v.Irrep, v.Components[0], v.Components[1], v.Components[2], v.Coeff)) {
            // The editor's text ends in a blank before the number.
            const std::string text = magnetic ? " Is the number of given magnetic polarisation vectors correct? Reading mag.vec. #"
                                              : " Is the number of given polarisation vectors correct? Reading pol.vec. #";
            Add_Message_Line(rt::format_whole("(a,i6)", Editor_Reading_Rules && !magnetic ? text + " " : text, i));
            return false;
        }
    }
    return true;
}

// The optional "max_amplitude" line.
bool max_amplitude_line(float& limit, bool& given) {
    std::string line;
    if (!Read_Plain_Line(line, 80)) {
        odx::FindFMT_Status = -1;
        odx::FindFMT_Message_Lines.nlines = 1;
        odx::FindFMT_Message_Lines.line[0] = Pcr_End_Of_File_Message();
        return false;
    }
    const std::string lower = odx::Lower_Case(line);
    const auto k = lower.find("max_amplitude");
    if (k == std::string::npos) {
        given = false;
        Step_Back_Pcr(true);
        return true;
    }
    if (!Read_Free(lower.substr(k + 13), limit)) limit = 2.0f;
    given = true;
    odx::Add_To_Line_Counter(1);
    return true;
}

bool read_amplitudes(const Atom_Reading& r, int first, int count, bool magnetic) {
    Phase_Record& rec = *r.rec;
    Phase_Pattern_Slots& slots = Phase_Pattern_Parameters[static_cast<std::size_t>(r.phase - 1)][0];
    if (rec.Parameter_Labels.size() < static_cast<std::size_t>(N_Phase_Slots))
        rec.Parameter_Labels.resize(static_cast<std::size_t>(N_Phase_Slots));
    for (int j = 1; j <= count; ++j) {
        std::string label;
        float value = 0.0f, code = 0.0f;
        if (!Read_Pcr_Record("eff", label, value, code)) {
            const std::string text = magnetic ? " Is the number of given magnetic amplitudes correct? Reading amplitude #"
                                              : " Is the number of given amplitudes correct? Reading amplitude #";
            Add_Message_Line(rt::format_whole("(a,i6)", Editor_Reading_Rules && !magnetic ? text + " " : text, j));
            return false;
        }
        const int slot = Last_Fixed_Slot + first + j;
        if (slot > N_Phase_Slots) {
            Set_Pcr_Error({rt::format_whole("(a,i6)", Editor_Reading_Rules ? " Too many amplitudes ! Maximum number: "
                                                                           : " Too many amplitudes ! Maximum number:",
                                            Max_Amplitudes)});
            return false;
        }
        const auto s = static_cast<std::size_t>(slot - 1);
        rec.Parameter_Labels[s] = label;
        slots.Value[s] = value;
        slots.Code[s] = code;
        if (magnetic && std::abs(value) > 0.001f && std::abs(code) > 0.001f) rec.Magnetic_Amplitudes_Refined = true;
    }
    return true;
}

void decode_flags(std::array<int, Max_Amplitude_Flags>& flags, const std::array<int, 100>& written, int na) {
    if (std::all_of(flags.begin(), flags.end(), [](int f) { return f == 0; })) flags[0] = -3;
    const int t = flags[0];
    if (std::abs(t) <= 2) return;
    // The first NA entries are rewritten, but the table holds 830: for NA of 831 to 1703 the
    // entries past it would be written beyond the phase record's flag array (its next fields
    // overwritten), so the rewriting stops at the table's end and those amplitudes keep no flag.
    const auto n = static_cast<std::size_t>(std::min(na, Max_Amplitude_Flags));
    if (t == na) {
        std::fill_n(flags.begin(), n, 1);
    } else if (t == -na) {
        std::fill_n(flags.begin(), n, 0);
    } else if (t == -3) {
        std::fill_n(flags.begin(), n, -1);
    } else {
        std::fill_n(flags.begin(), n, -1);
        for (int i = 1; i <= t && i < 100; ++i) {
            const int v = written[static_cast<std::size_t>(i)];
            // An amplitude number past the 830 entries would be written beyond the flag table.
            if (v == 0 || std::abs(v) > Max_Amplitude_Flags) continue;
            flags[static_cast<std::size_t>(std::abs(v) - 1)] = v > 0 ? 1 : 0;
        }
    }
}

}  // namespace

bool Read_Symmetry_Modes(const Atom_Reading& r) {
    Phase_Record& rec = *r.rec;
    Symmetry_Modes_Present = true;
    std::string word;
    // The editor's keywords V_MODES and A_MODES are texts of 7 characters. A Jbt -6 phase
    // is read in the engine's layout (8-character keywords, the magnetic mode vectors and
    // amplitudes after the structural ones) by the editor too: read as one structural
    // block, the magnetic lines of such a file would be taken for the selection and
    // amplitude lines and the magnetic modes lost on the next save.
    const std::string keyword = Editor_Reading_Rules && rec.Jbt == 6 ? "7" : "8";
    if (!Read_Pcr_Record(keyword + "i", word, rec.N_vector_modes)) return false;
    if (rec.N_vector_modes < 1) {
        Set_Pcr_Error({" Number of vector modes equal to ZERO !"});  // its closing blank is padding (read_vectors)
        return false;
    }
    if (!read_vectors(r, Polarisation_Vectors, rec.N_vector_modes, false)) return false;
    if (rec.Jbt == -6) {
        if (!Read_Pcr_Record("8i", word, rec.N_magnetic_vector_modes)) return false;
        // A negative count reads no vector, as 0 does; kept negative it would size the
        // vector table's columns below zero (an allocation of an impossible size).
        if (rec.N_magnetic_vector_modes < 0) rec.N_magnetic_vector_modes = 0;
        if (!read_vectors(r, Magnetic_Polarisation_Vectors, rec.N_magnetic_vector_modes, true)) return false;
    }

    // Amplitude flags; a flags line that cannot be read leaves them cleared. A count
    // below 0 reads no flags and no amplitudes.
    int na = 0;
    std::array<int, 100> written{};
    rec.Amplitude_Flags.fill(0);
    if (!Read_Pcr_Record(keyword + Repeat('i', 101), word, na, written)) return false;
    std::copy_n(written.begin(), std::clamp(na, 0, 100), rec.Amplitude_Flags.begin());  // more than 100 flags would write past Amplitude_Flags
    // The engine takes the amplitudes named after the first flag from the whole line; the
    // editor only from the min(NA, 100) flags it keeps, the others being 0.
    std::array<int, 100> kept{};
    std::copy_n(written.begin(), std::clamp(na, 0, 100), kept.begin());  // more than 100 flags would write past the kept flags
    decode_flags(rec.Amplitude_Flags, Editor_Reading_Rules ? kept : written, std::max(na, 0));
    rec.Furth = na;
    rec.N_Amplitudes = na;

    if (!max_amplitude_line(rec.Max_Amplitude, rec.Max_Amplitude_Given)) return false;
    if (!read_amplitudes(r, 0, na, false)) return false;
    rec.Last_Labelled_Slot = Last_Fixed_Slot + na;

    if (rec.Jbt == -6) {
        int nm = 0;
        if (!Read_Pcr_Record("8i", word, nm)) return false;
        // A negative count reads no amplitude; added to Furth it would take the last
        // structural amplitudes out of the phase's labelled slots (their names lost).
        nm = std::max(nm, 0);
        // The magnetic amplitudes take the slots after the NA structural ones: with NA
        // below 0 they would overwrite the phase's fixed parameters.
        if (na < 0 && nm > 0) {
            Set_Pcr_Error({rt::format_whole("(a,i6)", " Negative number of amplitudes before the magnetic amplitudes:", na)});
            return false;
        }
        rec.Furth += nm;
        if (!max_amplitude_line(rec.Max_Magnetic_Amplitude, rec.Max_Magnetic_Amplitude_Given)) return false;
        rec.Magnetic_Amplitudes_Refined = false;
        if (!read_amplitudes(r, na, nm, true)) return false;
        rec.Last_Labelled_Slot = Last_Fixed_Slot + rec.Furth;
    }
    return true;
}

}  // namespace korvane::phase_atoms
