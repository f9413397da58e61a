#pragma once
// The run's stopwatch (Report_CPU_Time and Set_Random_Seed are declared in run_log.h;
// one body serves korvcon and korvwin).
namespace korvane {

// Count at mode 1 (milliseconds of a steady clock, modulo 2^32), counts per second, count
// of the last report.
inline int Clock_Start = 0;
inline int Clock_Rate = 0;
inline int Clock_End = 0;

}  // namespace korvane
