// The outside programs are started through the command interpreter: the setting is the
// user's own command line, read by /bin/sh (variables, "~", quotes and options as the shell
// reads them), and the document name or address follows it as one positional argument,
// "$1", never pasted into the shell text, so a ";", "&", "$(...)" or quote in a file name
// stays part of the name. The exit status is not examined.
#include "tavrex/cif_archive/tavrex_report_launch.h"

#include <string>
#include <vector>

#include "runtime/system.h"
#include "tavrex/core/tavrex_messages.h"
#include "tavrex/core/tavrex_state.h"
#include "tavrex/cif_archive/tavrex_writers_common.h"

namespace tavrex {

// A blank command leaves the file alone on the command line: it is run as the command, which
// fails for a document or an address.
int run_command_on_file(std::string_view command, std::string_view file) {
    return run_outside_program({"/bin/sh", "-c", trim_right(command) + " \"$1\"", "sh", trim_right(file)});
}

bool setting_program_exists(std::string_view setting) {
    std::string name = adjust_left(trim_right(setting));
    if (name.size() >= 2 && name.front() == '"' && name.back() == '"') name = name.substr(1, name.size() - 2);
    return !name.empty() && rt::file_exists(name);
}

void launch_browser(std::string_view target) {
    writer_trace("launch_browser");
    (void)run_command_on_file(external_applications.BROWSER, target);
}

void laucnh_pdflatex(std::string_view latex_file) {
    writer_trace("laucnh_pdflatex");
    (void)run_command_on_file(external_applications.PDFLATEX, latex_file);
}

}  // namespace tavrex
