#include "run/export_files.h"

#include "export/cif_report.h"
#include "report/end_of_run.h"

namespace korvane {

void Install_Export_Writers() {
    End_Of_Run_Writers.cif_report = [](const std::string& file, int nph, int pattern) {
        Write_CIF_Report(file, nph, pattern);
    };
    End_Of_Run_Writers.cif_powder_section = [](const std::string& file, int pattern) {
        Write_CIF_Powder_Section(file, pattern);
    };
}

}  // namespace korvane
