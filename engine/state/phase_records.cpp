#include "state/phase_records.h"

#include <algorithm>


namespace korvane {

void Reset_Phase_Records() {
    Phase_Records.For_Every_Slot([](Phase_Record& phase) {
        phase = Phase_Record{};
        phase.Max_dst = 2.5f;
        phase.Max_Amplitude = 2.0f;
        phase.Max_Magnetic_Amplitude = 2.0f;
        phase.Last_Labelled_Slot = Last_Fixed_Slot;
    });
    // 16 phases x 80 patterns of slots: the pages go back to the system as zero pages,
    // so that the slots of phases and patterns a run never uses stay out of memory.
    Reset_Zero_Page_Table(Phase_Pattern_Parameters);
    // Starting profile of phase 1 on pattern 1: scale and U V W X.
    auto& start = Phase_Pattern_Parameters[0][0].Value;
    start[0] = 0.001f;
    start[2] = 0.004133f;
    start[3] = -0.007618f;
    start[4] = 0.006255f;
    start[14] = 0.018961f;

    Magnetic_Domain_Sets.fill(Magnetic_Domain_Set{});
    Content_Table = Content_Table_Record{};
    Reset_Zero_Page_Table(BASR);
    Reset_Zero_Page_Table(BASI);
    Irreps_Total = 0;
    Polarisation_Vectors.clear();
    Magnetic_Polarisation_Vectors.clear();
    std::fill(Special_Reflection_Table.begin(), Special_Reflection_Table.end(), Special_Reflection_Entry{});
    Working_Cell = Working_Cell_Record{};
    Restraints_Present = false;
    Domains_Present = false;
    Integrated_Intensity_Phase_Seen = false;
}

}  // namespace korvane
