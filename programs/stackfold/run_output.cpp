// Output file names of a run, the banner and the end prompt.
#include <string>

#include "runtime/channels.h"
#include "runtime/format.h"
#include "runtime/system.h"
#include "stackfold/stacking_engine.h"

namespace stackfold {

int First_Word_Length(std::string_view text) {
    const auto blank = text.find(' ');
    if (blank != std::string_view::npos) return int(blank);
    return int(text.size());
}

void Make_Output_File_Name(const std::string& input, std::string& output, const std::string& extension, bool& ok,
                           bool replace) {
    ok = false;
    std::string in = input;
    while (!in.empty() && in.back() == ' ') in.pop_back();
    const auto dot = in.rfind('.');
    std::string stem = dot == std::string::npos ? in : in.substr(0, dot);
    while (!stem.empty() && stem.back() == ' ') stem.pop_back();
    std::string ext = extension;
    while (!ext.empty() && ext.back() == ' ') ext.pop_back();
    // Names are taken whole: cut to a fixed width, the outputs of one code (listing,
    // pattern, profile, viewer files) would lose their extensions and write one file.
    if (replace) {
        output = stem + ext;
        ok = true;
        return;
    }
    for (int n = 1; n <= 999; ++n) {
        const std::string candidate = stem + std::to_string(n) + ext;
        if (!rt::file_exists(candidate)) {
            output = candidate;
            ok = true;
            return;
        }
    }
    // Every number is taken: the name keeps its stem and the caller is told.
    output = stem + "999" + ext;
}

void Write_Banner(int unit) {
    const std::string rule = " " + std::string(54, '_');
    const char* lines[] = {
        rule.c_str(),
        "",
        "               _______ Stackfold 2016 _______",
        rule.c_str(),
        rule.c_str(),
        "",
        "        A computer program based on Zarnak for",
        "          refining faulted layered structures",
        "",
        // The credits: the authors of the layer-stacking method, then of this program.
        "      The Zarnak method and program: its authors",
        "                 and their institutes",
        "",
        "       Stackfold: the developers of the Korvane",
        "      crystallographic suite and their institutes",
        "",
        "                   [version: July. 2016]",
        rule.c_str(),
    };
    for (const char* l : lines) rt::write(unit, "(a)", std::string(l));
}

// The code is the exit status: 1 on every abnormal way out, so that a script or front end
// running the program never takes a failed run for a success.
void Wait_Enter_And_Stop(int code) {
    rt::write(6, "(a)", "");
    rt::write(6, "(a)", " => Press <Enter> to finish ...");
    std::string line;
    rt::read_record(5, line);
    rt::stop_program(code);
}

}  // namespace stackfold
