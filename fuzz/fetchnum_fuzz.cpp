// Fetchnum's instruction file: lines joined at '&' into commands as the program joins
// them, each command parsed into the options of a run.
#include <cstdint>
#include <string>

#include "fetchnum/fetchnum_options.h"
#include "fuzz_support.h"

// Options is reset once per input, then each finished command is parsed into it; text still
// pending after a last line with '&' is not parsed.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool once = (fuzz::install_program_handlers(), true);
    (void)once;
    const auto lines = fuzz::lines_of(fuzz::text_of(data, size));
    fuzz::run_in_scratch({}, [&] {
        fetchnum::Options = {};
        std::string command;
        for (std::string line : lines) {
            line = line.substr(0, 1024);
            // A line of blanks only has no first non-blank, so its whole length is erased; the
            // empty line still ends a pending command.
            line.erase(0, line.find_first_not_of(' ') == std::string::npos ? line.size() : line.find_first_not_of(' '));
            if (!line.empty() && (line[0] == '!' || line[0] == '#')) {
                // A comment line between continued lines also drops the part joined so far.
                command.clear();
                continue;
            }
            if (const auto amp = line.find('&'); amp != std::string::npos) {
                // Text after '&' is dropped: "a &b" followed by "c" gives " a  c".
                command = (command + " " + line.substr(0, amp)).substr(0, 1024);
                continue;
            }
            command = (command + " " + line).substr(0, 1024);
            int error = 0;
            fetchnum::Read_Command_Options(command, error);
            command.clear();
        }
    });
    return 0;
}
