#pragma once
// Point-by-point files of a finished run: the background or difference pattern (.bac),
// the simulated pattern with counting noise (.sim), the numerical time-of-flight
// resolution table (TOF_irf_file.irf) and the return of the calculated pattern to the
// scale of counting-time data before the profile files.
#include <array>

#include "state/run_flags.h"

namespace korvane {

inline constexpr int Bac_File_Unit = 12;
inline constexpr int Sim_File_Unit = 14;

// Seed of the counting noise of simulated patterns; 0 first: seeded from the clock.
inline std::array<int, 8> Run_Random_Seed{};

// The .bac file of pattern p for its Ppl (2 background, 3 difference, 4 difference plus
// background in the free-XY layout); YC must not hold the background yet. A file that
// cannot be opened stops the run with the opener's message.
void Write_Background_File(int p);

// Draws Poisson counts for Y (which holds the calculated pattern) and writes them to the
// .sim file of pattern p.
void Write_Simulated_Pattern(int p);

// The time-of-flight resolution table: the flag of each pattern, the open unit and the
// rows of the current bank.
struct TOF_Table_State {
    std::array<bool, Max_Patterns> Flag{};
    int Unit = -1;  // not open
    int Rows = 0;
    float Last_D = 0.0f;
};
inline TOF_Table_State TOF_Table;

// Sets the flags of time-of-flight patterns without resolution file and, when one is
// set, opens the table and writes its first lines.
void Open_TOF_Table();
// Bank header of pattern p (when flagged).
void TOF_Table_Bank_Header(int p);
// One row (d, Gaussian variance, gamma, alpha, beta, shift) unless d is within 0.001
// of the last row of the bank.
void TOF_Table_Row(int p, float d, float sigma2, float gamma, float alpha, float beta, float shift);
// The shift column of reflection row (0-based) of phase ph in pattern p: the position
// minus Dtt1 d for profile 10, else 0, plus the Shift slot of a special reflection (its
// individual parameters start at the slot held in ICOD).
float TOF_Table_Shift(int p, int ph, int row, int npr, float position, float d);
// End lines of the bank of pattern p (when flagged).
void TOF_Table_Bank_End(int p);
void Close_TOF_Table();

// Counting-time data (Ins -11): the raw counts and counting factors of pattern p read
// again from its ".dat" file into Y and VAR, and YC put on their scale. False when the
// file cannot be opened (nothing changed).
bool Reread_Counting_Time_Data(int p);

}  // namespace korvane
