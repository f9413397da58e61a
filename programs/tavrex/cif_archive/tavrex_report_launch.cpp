// The outside programs are started directly, without a command interpreter: the
// document name reaches them whole, whatever characters it holds.
#include "tavrex/cif_archive/tavrex_report_launch.h"

#include <string>

#include "runtime/system.h"
#include "tavrex/core/tavrex_messages.h"
#include "tavrex/core/tavrex_state.h"
#include "tavrex/cif_archive/tavrex_writers_common.h"

namespace tavrex {

namespace {

std::string program_of_setting(std::string_view setting) {
    std::string p = trim_right(adjust_left(setting));
    if (p.size() >= 2 && p.front() == '"' && p.back() == '"') p = p.substr(1, p.size() - 2);
    return p;
}

void launch(std::string_view setting, std::string_view argument, const char* what) {
    std::string program = program_of_setting(setting);
    if (program.empty() || program == "?" || run_outside_program({program, trim_right(argument)}) < 0)
        framed_message("  Unable to start the " + std::string(what) + " " + (program.empty() ? "?" : program) + " .");
}

}  // namespace

void launch_browser(std::string_view target) {
    writer_trace("launch_browser");
    launch(external_applications.BROWSER, target, "browser");
}

void laucnh_pdflatex(std::string_view latex_file) {
    writer_trace("laucnh_pdflatex");
    launch(external_applications.PDFLATEX, latex_file, "pdflatex program");
}

}  // namespace tavrex
