// Fixed-layout files of constant-step diffractometers: counters, monitors, counting
// times and standard deviations.
#include "data/data_reading.h"

namespace korvane::data {

void Read_Counter_Pairs(int) { Stop_Reading(" Invalid INSTR parameter"); }
void Read_Detector_400(int) { Stop_Reading(" Invalid INSTR parameter"); }
void Read_Multiset_Numor(int) { Stop_Reading(" Invalid INSTR parameter"); }
void Read_Intensity_Sigma_Lines(int) { Stop_Reading(" Invalid INSTR parameter"); }
void Read_Dead_Time_Sets(int) { Stop_Reading(" Invalid INSTR parameter"); }
void Read_Headed_Monitors(int) { Stop_Reading(" Invalid INSTR parameter"); }
void Read_Headed_Counters(int) { Stop_Reading(" Invalid INSTR parameter"); }
void Read_X_Y_Sigma_Triples(int) { Stop_Reading(" Invalid INSTR parameter"); }
void Read_Two_Blocks(int) { Stop_Reading(" Invalid INSTR parameter"); }
void Read_Variable_Time(int) { Stop_Reading(" Invalid INSTR parameter"); }
void Read_Socabim(int) { Stop_Reading(" Invalid INSTR parameter"); }
void Read_Panalytical(int) { Stop_Reading(" Invalid INSTR parameter"); }

}  // namespace korvane::data
