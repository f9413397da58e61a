#include "control_file/read_soft_restraints.h"

#include <algorithm>

#include "control_file/pcr_lines.h"
#include "control_file/read_control_file.h"
#include "state/atom_records.h"
#include "state/phase_records.h"
#include "text/fixed_text.h"

namespace korvane {

namespace {

bool same_label(const std::string& a, const std::string& b) {
    return odx::ftext::trimmed(a) == odx::ftext::trimmed(b);
}

}  // namespace

void Read_Soft_Restraints(int phase) {
    // A phase outside the table would read and write past the phase records.
    if (phase < 1 || phase > NPHT) return;
    Phase_Record& rec = Phase_Records[static_cast<std::size_t>(phase - 1)];
    const int moments = Editor_Reading_Rules ? rec.Moment_Restraint_Count : rec.Mom;
    if (std::max({rec.Dis, rec.Ang, moments}) > NCONST) {
        Set_Pcr_Error({rt::format_whole("(a,i3,a,i4)", " Too many soft constraints in phase ", phase,
                                  "! Max.num. of slack constraints per phase: ", NCONST)});
        return;
    }
    int offset = 0;
    for (int q = 1; q < phase; ++q) offset += Phase_Records[static_cast<std::size_t>(q - 1)].Nat;
    const int first = offset + 1;
    // Atoms past the atom table would be read beyond its end.
    const int last = std::min(offset + rec.Nat, NATS);

    if (rec.Dis > 0) {
        rec.Distance_Restraints.assign(static_cast<std::size_t>(rec.Dis), {});
        // Labels in fields of six for the editor too: the engine writes distance lines with
        // atom labels of up to six characters, and fields of four would refuse those files.
        for (Distance_Restraint& d : rec.Distance_Restraints) {
            if (!Read_Pcr_Record("66ifffff", d.Label_1, d.Label_2, d.Symmetry_Code, d.Translation, d.Distance, d.Sigma))
                return;
            if (d.Sigma < 1.0e-8f) d.Sigma = 1.0e-5f;
        }
        std::vector<std::array<bool, 2>> found(rec.Distance_Restraints.size());
        for (int n = first; n <= last; ++n) {
            const std::string& label = Atom_Records[static_cast<std::size_t>(n - 1)].Atom;
            for (std::size_t r = 0; r < found.size(); ++r) {
                if (found[r][0] && found[r][1]) continue;
                Distance_Restraint& d = rec.Distance_Restraints[r];
                if (same_label(label, d.Label_1)) d.Atom_1 = n, found[r][0] = true;
                if (same_label(label, d.Label_2)) d.Atom_2 = n, found[r][1] = true;
            }
        }
    }
    if (rec.Ang > 0) {
        rec.Angle_Restraints.assign(static_cast<std::size_t>(rec.Ang), {});
        // The engine takes labels in fields of six, as the atom table holds them: fields of
        // four would stop the reading of any file whose angle restraints name a longer
        // label. The editor keeps the four its angle grid gives them.
        const char* angle_line = Editor_Reading_Rules ? "444iiffffffff" : "666iiffffffff";
        for (Angle_Restraint& a : rec.Angle_Restraints) {
            if (!Read_Pcr_Record(angle_line, a.Label_1, a.Label_2, a.Label_3, a.Symmetry_Code, a.Translation[0],
                                 a.Translation[1], a.Angle, a.Sigma))
                return;
            if (a.Sigma < 1.0e-7f) a.Sigma = 1.0e-4f;
        }
        std::vector<std::array<bool, 3>> found(rec.Angle_Restraints.size());
        for (int n = first; n <= last; ++n) {
            const std::string& label = Atom_Records[static_cast<std::size_t>(n - 1)].Atom;
            for (std::size_t r = 0; r < found.size(); ++r) {
                if (found[r][0] && found[r][1] && found[r][2]) continue;
                Angle_Restraint& a = rec.Angle_Restraints[r];
                if (same_label(label, a.Label_1)) a.Atom_1 = n, found[r][0] = true;
                if (same_label(label, a.Label_2)) a.Atom_2 = n, found[r][1] = true;
                if (same_label(label, a.Label_3)) a.Atom_3 = n, found[r][2] = true;
            }
        }
    }
    if (moments > 0) {
        rec.Moment_Restraints.assign(static_cast<std::size_t>(moments), {});
        // The moment's atom label in a field of six for the editor too: a field of two would
        // refuse the engine's own lines for any label longer than an element symbol (Fe1).
        for (Moment_Restraint& m : rec.Moment_Restraints)
            if (!Read_Pcr_Record("6ff", m.Label, m.Moment, m.Sigma)) return;
    }
}

}  // namespace korvane
