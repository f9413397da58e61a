// Job record of the powder-pattern calculator and its keyword file.
#include "diffrasim/diffrasim_job.h"

#include <algorithm>
#include <string>
#include <vector>

#include "atoms/cfl_writer.h"
#include "atoms/file_lines.h"
#include "atoms/structure_input.h"
#include "math/degree_trigonometry.h"
#include "messages/messages.h"
#include "runtime/channels.h"
#include "runtime/format.h"
#include "text/fixed_text.h"
#include "text/string_utilities.h"

namespace diffrasim {

namespace ft = odx::ftext;

namespace {

// Carries the global Job between disk and memory. Read_Job_File has the structure reader fill
// cell, group and atoms, then, for a CFL file, scans the same lines for instrument keywords;
// Write_Job_File turns the record back into such lines, and Write_Job_Template writes an example
// using the current instrument values. A keyword absent from the file leaves its field as it was,
// so Set_Default_Job belongs before a read, and Base_Name must be set before one too, because a
// blank POWFILE entry is completed from it. Failures are shown to the user and left in Job_Status.
constexpr int job_unit = 11;

// Columns from `first` (1-based) to `last` of a line, blank beyond its end.
std::string columns(const std::string& line, std::size_t first, std::size_t last = std::string::npos) {
    // Lines shorter than `first` give an empty string; without this test substr would throw once
    // first - 1 passes the end.
    if (line.size() < first) return {};
    const std::size_t n = last == std::string::npos ? std::string::npos : last - first + 1;
    return line.substr(first - 1, n);
}

// List-directed read of the values of a keyword; false when one is missing or bad.
template <class... A>
bool read_values(const std::string& text, A&... a) {
    return rt::read_list_from(text, a...).ok();
}

std::string without_directory(const std::string& name) {
    const std::size_t p = name.find_last_of('/');
    return p == std::string::npos ? name : name.substr(p + 1);
}

// A value in its field Fw.d. One too wide for the field is written in a field just wide
// enough, with a blank before it: asterisks would read back as the keyword's default (a
// size of 1e9 would come back as 4900) and silently change the saved job.
std::string real_field(float v, int w, int d) {
    // A value that fits keeps its column: 1.56 in F12.5 gives five blanks and 1.56000. Only a
    // result holding asterisks goes on to the F80 form.
    const std::string t = rt::format("(F" + std::to_string(w) + "." + std::to_string(d) + ")", v);
    if (t.find('*') == std::string::npos) return t;
    return " " + ft::trimmed(ft::adjustl(rt::format("(F80." + std::to_string(d) + ")", v)));
}

template <class... V>
std::string real_fields(int w, int d, V... v) {
    // The fold joins the fields in argument order, so the order of the arguments is the order in
    // the file.
    return (real_field(v, w, d) + ...);
}

// The range: first and last 2theta as F12.2, the step as F12.4 (as the dialog shows it);
// with two decimals a step of 0.002 would be written as 0.00, a job without a pattern.
std::string pattern_fields() {
    // First angle, step, last angle: the PATTERN branch of Read_Job_File takes the three numbers
    // in this order.
    return real_field(Job.Theta2_Min, 12, 2) + real_field(Job.Theta2_Step, 12, 4) + real_field(Job.Theta2_Max, 12, 2);
}

std::string integer_field(int v, int w) {
    // 12345 in I4 would be four asterisks; it is written as a blank and 12345 instead, which a
    // list-directed read still accepts.
    const std::string t = rt::format("(I" + std::to_string(w) + ")", v);
    return t.find('*') == std::string::npos ? t : " " + std::to_string(v);
}

}  // namespace

float Job_Stl_Max(const Pattern_Job_Type& job) {
    // The extra 10 degrees take in reflections just past the last angle, whose tails reach back
    // into the range. With the defaults, (140 + 10) / 2 = 75 and sin(75) / 1.56 = 0.619. The cap
    // at 90 matters from 2theta 170 upward, since the sine would fall again beyond it. Lambda must
    // not be zero.
    const float half = std::min((job.Theta2_Max + 10.0f) / 2.0f, 90.0f);
    return odx::Sin_Deg(half) / job.Lambda;
}

// Copies the start values from a fresh record field by field, so they are kept in one place, the
// member initialisers of Pattern_Job_Type. Structure, super-cell settings, list flags and
// Job_Status are not touched.
void Set_Default_Job() {
    Job.Job_File.clear();
    Job.Base_Name.clear();
    Job.Pattern_File.clear();
    Job.Work_Directory.clear();
    const Pattern_Job_Type defaults;
    Job.Title = defaults.Title;
    Job.Radiation = defaults.Radiation;
    Job.Lambda = defaults.Lambda;
    Job.U = defaults.U;
    Job.V = defaults.V;
    Job.W = defaults.W;
    Job.X = defaults.X;
    Job.Size_L = defaults.Size_L;
    Job.Size_G = defaults.Size_G;
    Job.Theta2_Min = defaults.Theta2_Min;
    Job.Theta2_Max = defaults.Theta2_Max;
    Job.Theta2_Step = defaults.Theta2_Step;
    Job.Background = defaults.Background;
    // Comes last because it is derived from the Lambda and Theta2_Max just set.
    Job.Stl_Max = Job_Stl_Max(Job);
}

void Read_Job_File() {
    Job.Job_Status = 0;
    if (ft::is_blank(Job.Job_File)) {
        // No file name means that the program is to end, which is kept apart from the error status
        // 1.
        Job.Job_Status = -1;
        return;
    }
    const std::string name = ft::trimmed(Job.Job_File);
    const std::size_t dot = name.find_last_of('.');
    const std::size_t slash = name.find_last_of('/');
    // A dot counts as the start of an extension only behind the last slash: in "../run/job" the
    // last dot belongs to the directory, so the name is taken as having none.
    if (dot != std::string::npos && (slash == std::string::npos || dot > slash)) {
        const std::string ext = odx::Lower_Case(name.substr(dot + 1, 3));
        if (ext == "cif") {
            Job.Job_Format = "CIF";
        } else if (ext == "cfl") {
            Job.Job_Format = "CFL";
        } else {
            odx::Show_Error("Extention file unknown!");
            Job.Job_Status = 1;
            return;
        }
    } else if (rt::file_exists(name + ".cif")) {
        // Without an extension the CIF file is tried first, so it wins when both exist. Job_File
        // then holds the completed name, which is the one opened below.
        Job.Job_File = name + ".cif";
        Job.Job_Format = "CIF";
    } else if (rt::file_exists(name + ".cfl")) {
        Job.Job_File = name + ".cfl";
        Job.Job_Format = "CFL";
    } else {
        odx::Show_Error("Extention file unknown!");
        Job.Job_Status = 1;
        return;
    }

    Job.Job_Lines = {};
    // The error flag is shared state of the structure reader; it is cleared here so that the test
    // after the call reports this read and not an earlier one.
    odx::Structure_File_Error_Flag = false;
    odx::Structure_File_Error_Message.clear();
    if (Job.Job_Format == "CFL") {
        // The CFL call also hands back the lines of the file, which the keyword scan below needs.
        // A CIF job has no such scan and keeps its present instrument values.
        odx::Structure_From_Lines(Job.Job_File, Job.Cell, Job.Group, Job.Atoms, "CFL", std::nullopt, nullptr,
                                  &Job.Job_Lines);
    } else {
        odx::Structure_From_Lines(Job.Job_File, Job.Cell, Job.Group, Job.Atoms, "CIF");
    }
    if (odx::Structure_File_Error_Flag) {
        const std::string message = ft::fit(odx::Structure_File_Error_Message, 150);
        odx::Show_Error(message);
        Job.Job_Status = 1;
        return;
    }

    if (Job.Job_Format == "CFL") {
        for (int i = 0; i < Job.Job_Lines.N_Lines && i < static_cast<int>(Job.Job_Lines.Line.size()); ++i) {
            const std::string line = ft::adjustl(Job.Job_Lines.Line[i]);
            const std::string upper = odx::Upper_Case(line);
            // The scan ends at the first atom line, so keywords placed after the atoms have no
            // effect.
            if (upper.compare(0, 4, "ATOM") == 0) break;
            // The key is whatever stands in the first seven columns, so a shorter keyword needs
            // blanks up to column 7. Matching uses the upper-case copy, while values are cut from
            // `line` to keep the case of titles and file names.
            const std::string key = ft::trimmed(columns(upper, 1, 7));
            if (key == "TITLE") {
                Job.Title = ft::fit(ft::adjustl(columns(line, 6)), 140);
            } else if (key == "SUPCEL") {
                int na = 0, nb = 0, nc = 0;
                std::string flag;
                // All four values are needed: without the flag the read fails and no super-cell is
                // requested. The flag is compared in its original case, so only a capital Y
                // counts.
                if (read_values(columns(line, 7, 80), na, nb, nc, flag)) {
                    Job.Super_Cell_Repeats = {na, nb, nc};
                    Job.Super_Cell_Wanted = true;
                    if (!flag.empty() && flag[0] == 'Y') Job.Atoms_List_Wanted = true;
                }
            } else if (key == "UVWX") {
                float u = 0, v = 0, w = 0, x = 0;
                const Pattern_Job_Type d;
                if (read_values(columns(line, 7, 80), u, v, w, x)) {
                    Job.U = u, Job.V = v, Job.W = w, Job.X = x;
                } else {
                    // One bad value puts back all four defaults, so a partly read set is never
                    // used.
                    Job.U = d.U, Job.V = d.V, Job.W = d.W, Job.X = d.X;
                }
            } else if (key == "REFLIST") {
                Job.Reflection_List_Wanted = true;
            } else if (key == "RANDOMB") {
                float box = 0;
                // The fallback of 0.5 belongs to a RANDOMB line with an unreadable value; without
                // such a line the field is left alone.
                Job.Random_Box = read_values(columns(line, 8, 80), box) ? box : 0.5f;
            } else if (key == "LAMBDA") {
                float lambda = 0;
                Job.Lambda = read_values(columns(line, 7, 80), lambda) ? lambda : 1.56f;
            } else if (key == "BACKGD") {
                float bg = 0;
                Job.Background = read_values(columns(line, 7, 80), bg) ? bg : 20.0f;
            } else if (key == "JOBTYPE") {
                const std::string kind = ft::adjustl(columns(line, 8));
                // Only the first letter decides, so "neutrons" and "Neutrons" both give 1; an
                // empty value or another letter gives X-rays.
                Job.Radiation = (!kind.empty() && (kind[0] == 'N' || kind[0] == 'n')) ? 1 : 0;
            } else if (key == "PATTERN") {
                float t1 = 0, step = 0, t2 = 0;
                if (read_values(columns(line, 8, 80), t1, step, t2)) {
                    Job.Theta2_Min = t1, Job.Theta2_Step = step, Job.Theta2_Max = t2;
                } else {
                    Job.Theta2_Min = 1.0f, Job.Theta2_Step = 0.05f, Job.Theta2_Max = 140.0f;
                }
            } else if (key == "SIZE_LG") {
                float sl = 0, sg = 0;
                if (read_values(columns(line, 8, 80), sl, sg)) {
                    Job.Size_L = sl, Job.Size_G = sg;
                } else {
                    Job.Size_L = 4900.0f, Job.Size_G = 4900.0f;
                }
            } else if (key == "POWFILE") {
                Job.Pattern_File = ft::adjustl(columns(line, 8));  // whole: a name cut short names another file
                if (ft::is_blank(Job.Pattern_File)) Job.Pattern_File = ft::trimmed(Job.Base_Name) + "_diffrasim.dat";
            }
        }
    }
    // Lambda and the last angle may have changed above, and Calculate_Pattern uses the stored
    // limit without working it out again.
    Job.Stl_Max = Job_Stl_Max(Job);
}

void Write_Job_File() {
    // A job that already has a base name is saved under it without asking.
    if (ft::is_blank(Job.Base_Name)) {
        std::string chosen;
        if (!Ask_Job_File_Name("Powder Pattern Calculation File|*.cfl;*.cif|", "", "Powder Pattern Calculation", chosen) ||
            ft::is_blank(chosen))
            return;
        Job.Job_File = without_directory(ft::trimmed(ft::adjustl(chosen)));
        const std::size_t dot = Job.Job_File.find_last_of('.');
        Job.Base_Name = dot == std::string::npos ? Job.Job_File : Job.Job_File.substr(0, dot);
    }
    // The extension is fixed, so saving a job read from a CIF file creates a CFL file beside it
    // and leaves the CIF file as it is.
    const std::string name = ft::trimmed(Job.Base_Name) + ".cfl";
    if (!rt::open_write(job_unit, name).ok()) {
        odx::Show_Error("Error opening the file " + name);
        Job.Job_Status = 1;
        return;
    }
    const auto& c = Job.Cell;
    const int u = job_unit;
    // Two blanks follow the keyword because the reader compares seven columns; with one, the first
    // letter of the title would become part of the key.
    rt::write_record(u, "Title  " + ft::trimmed(Job.Title));
    rt::write_record(u, "Cell " + real_fields(10, 4, c.lengths[0], c.lengths[1], c.lengths[2]) +
                            real_fields(10, 2, c.angles[0], c.angles[1], c.angles[2]));
    // A group whose symbol builds it again by its symbol; one in a setting off the table
    // (a CIF file's operators with a shifted origin) by its operators.
    if (odx::CFL_Symbol_Reads_Back(Job.Group)) {
        rt::write_record(u, "Spgr " + ft::trimmed(ft::fit(Job.Group.SPG_Symb, 20)));
    } else {
        // Takes the smaller of the multiplicity and the number of stored symbols, so the loop
        // cannot run past the symbols.
        const int n = std::min<int>(Job.Group.Multip, static_cast<int>(Job.Group.SymopSymb.size()));
        for (int i = 0; i < n; ++i)
            rt::write_record(u, "Symm  " + odx::Remove_Blanks(ft::trimmed(Job.Group.SymopSymb[static_cast<std::size_t>(i)])));
    }
    rt::write_record(u, Job.Radiation == 1 ? "Jobtype   Neutrons" : "Jobtype   X-rays");
    rt::write_record(u, "Lambda " + real_field(Job.Lambda, 12, 5));
    rt::write_record(u, "UVWX " + real_fields(15, 5, Job.U, Job.V, Job.W, Job.X));
    rt::write_record(u, "Pattern " + pattern_fields());
    rt::write_record(u, "Backgd " + real_field(Job.Background, 12, 3));
    rt::write_record(u, "Size_LG " + real_fields(10, 2, Job.Size_L, Job.Size_G));
    // The keyword has no value: its presence alone switches the list on when the file is read.
    if (Job.Reflection_List_Wanted) rt::write_record(u, "Reflist ");
    if (Job.Super_Cell_Wanted) {
        const auto& r = Job.Super_Cell_Repeats;
        // The Y or N is written in both cases because the reader rejects the line without it.
        // Repeats 2, 2, 2 become "   2   2   2    N".
        rt::write_record(u, "SupCel " + integer_field(r[0], 4) + integer_field(r[1], 4) + integer_field(r[2], 4) +
                                (Job.Atoms_List_Wanted ? "    Y" : "    N"));
        rt::write_record(u, "RandomB " + real_field(Job.Random_Box, 12, 3));
    }
    // Atoms have to come last, since Read_Job_File stops looking for keywords at the first of
    // them.
    for (int i = 0; i < Job.Atoms.N_Atoms; ++i) {
        const auto& a = Job.Atoms.Atoms[i];
        // The record's fields are 20 and 2 characters wide.
        rt::write_record(u, rt::format("(a,a8,a4)", "Atom ", ft::pad(a.Label, 20), ft::pad(a.Chem_Symbol, 2)) +
                                real_fields(14, 4, a.Coords[0], a.Coords[1], a.Coords[2]) + real_fields(12, 4, a.Biso, a.Occ));
    }
    rt::close(u);
}

void Write_Job_Template() {
    std::string chosen;
    if (!Ask_Job_File_Name("CFL file|*.cfl;*.cif|", "SrTiO3_Template.cfl", "Saving Template for Powder Pattern Calculation",
                           chosen) ||
        ft::is_blank(chosen))
        return;
    chosen = ft::trimmed(ft::adjustl(chosen));
    Job.Job_File = without_directory(chosen);
    // Up to the last ".", as an opened job: the name before the first one would be another
    // file, which a later Save would replace.
    const std::size_t dot = Job.Job_File.rfind('.');
    Job.Base_Name = dot == std::string::npos ? std::string() : Job.Job_File.substr(0, dot);
    // "SrTiO3_Template.cfl" leads to "SrTiO3_Template_diffrasim.dat"; the POWfile line below
    // stores the name so that a later read finds it again.
    Job.Pattern_File = Job.Base_Name + "_diffrasim.dat";
    if (!rt::open_write(job_unit, chosen).ok()) {
        odx::Show_Error("Error opening the file " + chosen);
        Job.Job_Status = 1;
        return;
    }
    const int u = job_unit;
    // Title, structure and radiation are fixed text, and only the instrument values come from Job.
    // The example's cell and atoms are not put into Job here; that takes a Read_Job_File of the
    // new file.
    rt::write_record(u, "Title  Powder diffraction pattern calculation for SrTiO3");
    rt::write_record(u, "Cell     3.900   3.900  3.900   90.0  90.0  90.0");
    rt::write_record(u, "Spgr  P m -3 m");
    rt::write_record(u, "Jobtype   neutrons");
    rt::write_record(u, "Lambda " + real_field(Job.Lambda, 12, 5));
    rt::write_record(u, "UVWX " + real_fields(15, 5, Job.U, Job.V, Job.W, Job.X));
    rt::write_record(u, "Pattern " + pattern_fields());
    rt::write_record(u, "Backgd " + real_field(Job.Background, 12, 3));
    rt::write_record(u, "Size_LG " + real_fields(10, 2, Job.Size_L, Job.Size_G));
    rt::write_record(u, "POWfile " + ft::trimmed(Job.Pattern_File));
    rt::write_record(u, "Atom   Sr   Sr   0.5000  0.5000  0.5000  0.4400   1.000");
    rt::write_record(u, "Atom   Ti   Ti   0.0000  0.0000  0.0000  0.3400   1.000");
    // The occupancies 1, 1 and 3 are in the ratio of the site multiplicities in P m -3 m: one Sr,
    // one Ti and three O per cell.
    rt::write_record(u, "Atom   O    O    0.5000  0.0000  0.0000  0.5300   3.000");
    rt::flush(u);
    rt::close(u);
}

}  // namespace diffrasim
