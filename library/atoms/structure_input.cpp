#include "atoms/structure_input.h"

#include <algorithm>
#include <vector>

#include "atoms/cfl_structure.h"
#include "atoms/cif_structure.h"
#include "atoms/pcr_phase_reader.h"
#include "atoms/shelx_reader.h"
#include "text/findfmt.h"
#include "text/fixed_text.h"
#include "text/string_utilities.h"

namespace odx {

void Structure_From_Lines(std::string_view file_name, Cell_Type& cell, Space_Group_Type& spg, Atom_List_Type& atoms,
                          std::optional<std::string_view> mode, std::optional<int> phase, Job_Info_Type* job,
                          File_Lines_Type* buffer, std::optional<char> frame) {
    if (job) Reset_Job_Info(*job);
    atoms = Atom_List_Type{};
    Init_SpaceGroup(spg);
    Reset_File_Input_Error();

    std::string m = "   ";
    if (mode) {
        std::string t(mode->substr(0, std::min<std::size_t>(3, mode->size())));
        t.resize(3, ' ');
        m = Lower_Case(t);
    }
    // The fixed-column readers work on 132-character lines. A CIF is free-form and its
    // lines may run past column 132: cut there, a long formula would lose its last
    // elements (an atom labelled Sc1 would be taken for sulphur when scandium stood past
    // the cut) and a long loop row its last values, so a CIF's lines are kept whole.
    const bool free_form = m == "cif";
    const std::size_t width = free_form ? std::string::npos : Structure_Line_Length;

    std::vector<std::string> work;
    if (buffer && buffer->N_Lines != 0) {
        const int n = std::min<int>(buffer->N_Lines, static_cast<int>(buffer->Line.size()));
        work.reserve(static_cast<std::size_t>(std::max(n, 0)));
        for (int i = 0; i < n; ++i) work.push_back(ftext::fit(buffer->Line[static_cast<std::size_t>(i)], width));
    } else {
        const std::string name(ftext::trim_right(file_name));
        int count = 0;
        Count_File_Lines(name, count);
        if (count <= 0) {
            Set_File_Input_Error(ftext::cat({"The file ", name, " contains nothing"}));
            return;
        }
        Read_File_Lines(name, count, work, width);
        work.resize(static_cast<std::size_t>(count));
        if (buffer) {
            buffer->N_Lines = count;
            buffer->Line.clear();
            buffer->Line.reserve(work.size());
            for (const std::string& l : work) buffer->Line.push_back(ftext::fit(l, File_Line_Length));
        }
    }

    const int n = static_cast<int>(work.size());
    if (m == "cif") {
        Read_CIF_Structure(work, n, cell, spg, atoms, frame, phase);
    } else if (m == "pcr") {
        Read_PCR_Phase_Structure(work, n, cell, spg, atoms, frame, phase);
    } else if (m == "shx") {
        Read_SHELX_Structure(work, n, cell, spg, atoms, frame);
    } else {
        Read_CFL_Structure(work, n, cell, spg, atoms, frame, phase, job);
    }
}

}  // namespace odx
