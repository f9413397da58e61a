// The outside programs are started without a command interpreter: the setting is split into
// the program and its options as the shell splits words, and the document name is added as
// one argument, whole, whatever characters it holds. The setting comes from the settings file
// and the name from the user's files; through a shell a ";", "&", "$(...)" or quote in either
// would be read as further commands. The exit status is not examined.
#include "tavrex/cif_archive/tavrex_report_launch.h"

#include <string>
#include <vector>

#include "runtime/system.h"
#include "tavrex/core/tavrex_messages.h"
#include "tavrex/core/tavrex_state.h"
#include "tavrex/cif_archive/tavrex_writers_common.h"

namespace tavrex {

namespace {

// A blank setting leaves the document alone on the command line: it is run as the command,
// which fails for a document or an address, unreported.
void launch(std::string_view setting, std::string_view argument) {
    std::vector<std::string> command = setting_words(setting);
    command.push_back(trim_right(argument));
    (void)run_outside_program(command);
}

}  // namespace

std::vector<std::string> setting_words(std::string_view setting) { return rt::command_words(setting, "\"'"); }

bool setting_program_exists(std::string_view setting) {
    const std::vector<std::string> words = setting_words(setting);
    return !words.empty() && words[0] != "?" && rt::file_exists(words[0]);
}

void launch_browser(std::string_view target) {
    writer_trace("launch_browser");
    launch(external_applications.BROWSER, target);
}

void laucnh_pdflatex(std::string_view latex_file) {
    writer_trace("laucnh_pdflatex");
    launch(external_applications.PDFLATEX, latex_file);
}

}  // namespace tavrex
