// Job record of the powder-pattern calculator and its keyword file.
#include "diffrasim/diffrasim_job.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <iostream>
#include <limits>
#include <map>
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
#include "text/number_reading.h"
#include "text/string_utilities.h"

namespace diffrasim {

namespace ft = odx::ftext;

namespace {

constexpr int job_unit = 11;

// Columns from `first` (1-based) to `last` of a line, blank beyond its end.
std::string columns(const std::string& line, std::size_t first, std::size_t last = std::string::npos) {
    if (line.size() < first) return {};
    const std::size_t n = last == std::string::npos ? std::string::npos : last - first + 1;
    return line.substr(first - 1, n);
}

// List-directed read of the values of a keyword; false when one is missing or bad.
template <class... A>
bool read_values(const std::string& text, A&... a) {
    return rt::read_list_from(text, a...).ok();
}

// A keyword value outside its physical range: the error names the job file, the line and
// the value; false so that the caller stops reading.
bool in_range(int line_number, const std::string& line, float value, float low, float high) {
    if (std::isfinite(value) && value >= low && value <= high) return true;
    odx::Show_Error(ft::fit("Value out of range (" + rt::format_list_value(value) + ") in the job file " +
                                ft::trimmed(Job.Job_File) + ", line " + std::to_string(line_number) + ": " + ft::trimmed(line),
                            150));
    Job.Job_Status = 1;
    return false;
}

// The first `count` values of a keyword: true, with the value as a real takes it, when one
// of them is a number beyond the range of a real (1e39), which the list-directed read refuses
// like letters. Such a value is damaged, not absent: no default stands in for it.
bool damaged_value(const std::string& text, int count, float& value) {
    std::string word;
    int seen = 0;
    for (const char c : text + " ") {
        if (c != ' ' && c != ',' && c != '\t') {
            word += c;
            continue;
        }
        if (word.empty()) continue;
        std::string number = word;
        for (char& d : number)
            if (d == 'd' || d == 'D') d = 'e';
        char* end = nullptr;
        const double v = std::strtod(number.c_str(), &end);
        if (end != number.c_str() && *end == '\0' && !(std::fabs(v) <= std::numeric_limits<float>::max())) {
            value = static_cast<float>(v);
            return true;
        }
        word.clear();
        if (++seen == count) break;
    }
    return false;
}

std::string without_directory(const std::string& name) {
    const std::size_t p = name.find_last_of('/');
    return p == std::string::npos ? name : name.substr(p + 1);
}

// How a value of the job file is read back: keyword values list-directed, cell and atom
// values by the structure reader's number parser.
enum class Reader { Keyword, Structure };

bool reads_back(const std::string& text, float v, Reader reader) {
    float got = 0.0f;
    if (reader == Reader::Keyword) {
        if (!rt::read_list_from(text, got).ok()) return false;
    } else {
        std::vector<float> values, sigmas;
        int n = 0;
        odx::Read_Numbers_Sigma(text, values, sigmas, n);
        if (n != 1 || values.empty()) return false;
        got = values[0];
    }
    return got == v;
}

// A value of the job file in its field Fw.d, given as many more decimals as it needs to
// read back to the same number (so at the precision it was read or typed), widened so that
// a blank always stands before it; a value too large for a fixed field, or too small for
// nine decimals, takes an exponent form with the digits it needs.
std::string job_value(float v, int w, int d, Reader reader) {
    // The number in the edit descriptor, right-justified in w characters or in one more
    // than it takes.
    const auto in_field = [&](const std::string& descriptor) {
        const std::string t = ft::adjustl(rt::format("(" + descriptor + ")", v));
        const std::size_t n = ft::trimmed(t).size();
        return std::string(std::max<std::size_t>(static_cast<std::size_t>(w), n + 1) - n, ' ') + ft::trimmed(t);
    };
    const auto fixed = [&](int dd) { return in_field("F40." + std::to_string(dd)); };
    const auto exponent = [&](int dd) { return in_field("ES40." + std::to_string(dd)); };
    if (!std::isfinite(v)) return fixed(d);
    if (std::fabs(v) < 1.0e7f)
        for (int dd = d; dd <= 9; ++dd)
            if (std::string t = fixed(dd); reads_back(t, v, reader)) return t;
    for (int dd = 1; dd <= 9; ++dd)
        if (std::string t = exponent(dd); reads_back(t, v, reader)) return t;
    return exponent(9);
}

template <class... V>
std::string job_values(int w, int d, Reader reader, V... v) {
    return (job_value(v, w, d, reader) + ...);
}

// The comment lines of the job file last read, each kept after the keyword line it followed
// (or before the first line): `anchors` names the lines the writer writes, in the words of
// `line_anchor`; a comment after a line not written again goes after the last one that is.
std::string line_anchor(const std::string& line, int& atom) {
    const std::string word = odx::Upper_Case(ft::adjustl(line).substr(0, ft::adjustl(line).find_first_of(" \t")));
    if (word == "ATOM") return "ATOM#" + std::to_string(++atom);
    return word;
}

bool is_comment(const std::string& line) {
    const std::string l = ft::adjustl(line);
    return !l.empty() && (l[0] == '!' || l[0] == '#');
}

std::map<std::string, std::vector<std::string>> job_comments(const std::vector<std::string>& anchors) {
    std::map<std::string, std::vector<std::string>> comments;
    if (Job.Job_Format != "CFL") return comments;
    std::string current;  // before the first line written
    int atom = 0;
    const int n = std::min<int>(Job.Job_Lines.N_Lines, static_cast<int>(Job.Job_Lines.Line.size()));
    for (int i = 0; i < n; ++i) {
        const std::string& line = Job.Job_Lines.Line[i];
        if (is_comment(line)) {
            comments[current].push_back(ft::trimmed(line));
        } else if (!ft::is_blank(line)) {
            const std::string a = line_anchor(line, atom);
            if (std::find(anchors.begin(), anchors.end(), a) != anchors.end()) current = a;
        }
    }
    return comments;
}

}  // namespace

float Job_Stl_Max(const Pattern_Job_Type& job) {
    const float half = std::min((job.Theta2_Max + 10.0f) / 2.0f, 90.0f);
    return odx::Sin_Deg(half) / job.Lambda;
}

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
    Job.Stl_Max = Job_Stl_Max(Job);
}

void Read_Job_File() {
    Job.Job_Status = 0;
    if (ft::is_blank(Job.Job_File)) {
        Job.Job_Status = -1;
        return;
    }
    const std::string name = ft::trimmed(Job.Job_File);
    const std::size_t dot = name.find_last_of('.');
    const std::size_t slash = name.find_last_of('/');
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
    odx::Structure_File_Error_Flag = false;
    odx::Structure_File_Error_Message.clear();
    if (Job.Job_Format == "CFL") {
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
            const int n = i + 1;
            auto ok = [&](float v, float low, float high) { return in_range(n, line, v, low, high); };
            if (upper.compare(0, 4, "ATOM") == 0) break;
            const std::string key = ft::trimmed(columns(upper, 1, 7));
            if (key == "TITLE") {
                Job.Title = ft::fit(ft::adjustl(columns(line, 6)), 140);
            } else if (key == "SUPCEL") {
                int na = 0, nb = 0, nc = 0;
                std::string flag;
                if (read_values(columns(line, 7, 80), na, nb, nc, flag)) {
                    // Repeats as the listing's fields hold them.
                    for (const int r : {na, nb, nc})
                        if (!ok(static_cast<float>(r), 1.0f, 999.0f)) return;
                    Job.Super_Cell_Repeats = {na, nb, nc};
                    Job.Super_Cell_Wanted = true;
                    if (!flag.empty() && flag[0] == 'Y') Job.Atoms_List_Wanted = true;
                }
            } else if (key == "UVWX") {
                float u = 0, v = 0, w = 0, x = 0;
                if (read_values(columns(line, 7, 80), u, v, w, x)) {
                    if (!ok(u, -1.0e4f, 1.0e4f) || !ok(v, -1.0e4f, 1.0e4f) || !ok(w, -1.0e4f, 1.0e4f) || !ok(x, -1.0e4f, 1.0e4f))
                        return;
                    Job.U = u, Job.V = v, Job.W = w, Job.X = x;
                } else {
                    if (float bad = 0; damaged_value(columns(line, 7, 80), 4, bad) && !ok(bad, 0.0f, 0.0f)) return;
                    const Pattern_Job_Type d;
                    Job.U = d.U, Job.V = d.V, Job.W = d.W, Job.X = d.X;
                }
            } else if (key == "REFLIST") {
                Job.Reflection_List_Wanted = true;
            } else if (key == "RANDOMB") {
                float box = 0;
                if (float bad = 0; damaged_value(columns(line, 8, 80), 1, bad) && !ok(bad, 0.0f, 0.0f)) return;
                Job.Random_Box = read_values(columns(line, 8, 80), box) ? box : 0.5f;
                if (!ok(Job.Random_Box, 0.0f, 1.0e3f)) return;
            } else if (key == "LAMBDA") {
                float lambda = 0;
                if (float bad = 0; damaged_value(columns(line, 7, 80), 1, bad) && !ok(bad, 0.0f, 0.0f)) return;
                Job.Lambda = read_values(columns(line, 7, 80), lambda) ? lambda : 1.56f;
                if (!ok(Job.Lambda, 1.0e-3f, 100.0f)) return;
            } else if (key == "BACKGD") {
                float bg = 0;
                if (float bad = 0; damaged_value(columns(line, 7, 80), 1, bad) && !ok(bad, 0.0f, 0.0f)) return;
                Job.Background = read_values(columns(line, 7, 80), bg) ? bg : 20.0f;
                if (!ok(Job.Background, 0.0f, 1.0e9f)) return;
            } else if (key == "JOBTYPE") {
                const std::string kind = ft::adjustl(columns(line, 8));
                Job.Radiation = (!kind.empty() && (kind[0] == 'N' || kind[0] == 'n')) ? 1 : 0;
            } else if (key == "PATTERN") {
                float t1 = 0, step = 0, t2 = 0;
                if (read_values(columns(line, 8, 80), t1, step, t2)) {
                    if (!ok(t1, 0.0f, 180.0f) || !ok(step, 1.0e-5f, 180.0f) || !ok(t2, t1, 180.0f)) return;
                    Job.Theta2_Min = t1, Job.Theta2_Step = step, Job.Theta2_Max = t2;
                } else {
                    if (float bad = 0; damaged_value(columns(line, 8, 80), 3, bad) && !ok(bad, 0.0f, 0.0f)) return;
                    Job.Theta2_Min = 1.0f, Job.Theta2_Step = 0.05f, Job.Theta2_Max = 140.0f;
                }
            } else if (key == "SIZE_LG") {
                float sl = 0, sg = 0;
                if (read_values(columns(line, 8, 80), sl, sg)) {
                    if (!ok(sl, 1.0e-3f, 1.0e30f) || !ok(sg, 1.0e-3f, 1.0e30f)) return;
                    Job.Size_L = sl, Job.Size_G = sg;
                } else {
                    if (float bad = 0; damaged_value(columns(line, 8, 80), 2, bad) && !ok(bad, 0.0f, 0.0f)) return;
                    Job.Size_L = 4900.0f, Job.Size_G = 4900.0f;
                }
            } else if (key == "POWFILE") {
                Job.Pattern_File = ft::adjustl(columns(line, 8));  // whole: a name cut short names another file
                if (ft::is_blank(Job.Pattern_File)) Job.Pattern_File = ft::trimmed(Job.Base_Name) + "_diffrasim.dat";
            }
        }
    }
    Job.Stl_Max = Job_Stl_Max(Job);
}

void Write_Job_File() {
    if (ft::is_blank(Job.Base_Name)) {
        rt::write_partial(rt::screen_unit, " => Name of the Powder Pattern Calculation File (*.cfl): ");
        std::string answer;
        if (!rt::read_record(rt::keyboard_unit, answer).ok() || ft::is_blank(answer)) return;
        answer = ft::adjustl(answer);
        Job.Job_File = without_directory(answer);
        const std::size_t dot = answer.find_last_of('.');
        Job.Base_Name = dot == std::string::npos ? answer : answer.substr(0, dot);
    }
    const std::string name = ft::trimmed(Job.Base_Name) + ".cfl";
    if (!rt::open_write(job_unit, name).ok()) {
        odx::Show_Error("Error opening the file " + name);
        Job.Job_Status = 1;
        return;
    }
    const auto& c = Job.Cell;
    std::vector<std::pair<std::string, std::string>> lines{
        {"TITLE", "Title  " + ft::trimmed(Job.Title)},
        {"CELL", "Cell " + job_values(10, 4, Reader::Structure, c.lengths[0], c.lengths[1], c.lengths[2]) +
                     job_values(10, 2, Reader::Structure, c.angles[0], c.angles[1], c.angles[2])},
    };
    // A group whose symbol builds it again by its symbol; one in a setting off the table
    // (a CIF file's operators with a shifted origin) by its operators.
    if (odx::CFL_Symbol_Reads_Back(Job.Group)) {
        lines.push_back({"SPGR", "Spgr " + ft::trimmed(ft::fit(Job.Group.SPG_Symb, 20))});
    } else {
        const int n = std::min<int>(Job.Group.Multip, static_cast<int>(Job.Group.SymopSymb.size()));
        for (int i = 0; i < n; ++i)
            lines.push_back({i + 1 == n ? "SYMM" : "SYMM#" + std::to_string(i + 1),
                             "Symm  " + odx::Remove_Blanks(ft::trimmed(Job.Group.SymopSymb[static_cast<std::size_t>(i)]))});
    }
    lines.insert(lines.end(), {
        {"JOBTYPE", Job.Radiation == 1 ? "Jobtype   Neutrons" : "Jobtype   X-rays"},
        {"LAMBDA", "Lambda " + job_value(Job.Lambda, 12, 5, Reader::Keyword)},
        {"UVWX", "UVWX " + job_values(15, 5, Reader::Keyword, Job.U, Job.V, Job.W, Job.X)},
        {"PATTERN", "Pattern " + job_values(12, 2, Reader::Keyword, Job.Theta2_Min, Job.Theta2_Step, Job.Theta2_Max)},
        {"BACKGD", "Backgd " + job_value(Job.Background, 12, 3, Reader::Keyword)},
        {"SIZE_LG", "Size_LG " + job_values(10, 2, Reader::Keyword, Job.Size_L, Job.Size_G)},
    });
    // The output file the job names, so that it is the same when the file is read again.
    if (!ft::is_blank(Job.Pattern_File)) lines.push_back({"POWFILE", "Powfile " + ft::trimmed(Job.Pattern_File)});
    if (Job.Reflection_List_Wanted) lines.push_back({"REFLIST", "Reflist "});
    if (Job.Super_Cell_Wanted) {
        lines.push_back({"SUPCEL", rt::format("(a,3i4,a)", "SupCel ", Job.Super_Cell_Repeats,
                                              Job.Atoms_List_Wanted ? "    Y" : "    N")});
        lines.push_back({"RANDOMB", "RandomB " + job_value(Job.Random_Box, 12, 3, Reader::Keyword)});
    }
    for (int i = 0; i < Job.Atoms.N_Atoms; ++i) {
        const auto& a = Job.Atoms.Atoms[i];
        // The record's fields are 20 and 2 characters wide.
        lines.push_back({"ATOM#" + std::to_string(i + 1),
                         rt::format("(a,a8,a4)", "Atom ", ft::pad(a.Label, 20), ft::pad(a.Chem_Symbol, 2)) +
                             job_values(14, 4, Reader::Structure, a.Coords[0], a.Coords[1], a.Coords[2]) + job_values(12, 4, Reader::Structure, a.Biso, a.Occ)});
    }
    std::vector<std::string> anchors;
    for (const auto& l : lines) anchors.push_back(l.first);
    auto comments = job_comments(anchors);
    for (const std::string& t : comments[""]) rt::write_record(job_unit, t);
    for (const auto& [anchor, text] : lines) {
        rt::write_record(job_unit, text);
        for (const std::string& t : comments[anchor]) rt::write_record(job_unit, t);
    }
    rt::close(job_unit);
}

void Write_Job_Template(const std::string& name) {
    const std::string chosen = ft::is_blank(name) ? std::string("SrTiO3_Template.cfl") : ft::adjustl(name);
    Job.Job_File = without_directory(chosen);
    // Up to the last ".", as an opened job: the name before the first one would be another
    // file, which a later Save would replace.
    const std::size_t dot = Job.Job_File.rfind('.');
    Job.Base_Name = dot == std::string::npos ? std::string() : Job.Job_File.substr(0, dot);
    Job.Pattern_File = Job.Base_Name + "_diffrasim.dat";
    if (!rt::open_write(job_unit, chosen).ok()) {
        odx::Show_Error("Error opening the file " + chosen);
        Job.Job_Status = 1;
        return;
    }
    rt::write_record(job_unit, "Title  Powder diffraction pattern calculation for SrTiO3");
    rt::write_record(job_unit, "Cell     3.900   3.900  3.900   90.0  90.0  90.0");
    rt::write_record(job_unit, "Spgr  P m -3 m");
    rt::write_record(job_unit, "Jobtype   neutrons");
    rt::write_record(job_unit, "Lambda " + job_value(Job.Lambda, 12, 5, Reader::Keyword));
    rt::write_record(job_unit, "UVWX " + job_values(15, 5, Reader::Keyword, Job.U, Job.V, Job.W, Job.X));
    rt::write_record(job_unit, "Pattern " + job_values(12, 2, Reader::Keyword, Job.Theta2_Min, Job.Theta2_Step, Job.Theta2_Max));
    rt::write_record(job_unit, "Backgd " + job_value(Job.Background, 12, 3, Reader::Keyword));
    rt::write_record(job_unit, "Size_LG " + job_values(10, 2, Reader::Keyword, Job.Size_L, Job.Size_G));
    rt::write_record(job_unit, "POWfile " + ft::trimmed(Job.Pattern_File));
    rt::write_record(job_unit, "Atom   Sr   Sr   0.5000  0.5000  0.5000  0.4400   1.000");
    rt::write_record(job_unit, "Atom   Ti   Ti   0.0000  0.0000  0.0000  0.3400   1.000");
    rt::write_record(job_unit, "Atom   O    O    0.5000  0.0000  0.0000  0.5300   3.000");
    rt::flush(job_unit);
    rt::close(job_unit);
}

}  // namespace diffrasim
