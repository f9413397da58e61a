/*
 * Prompts, waits for one line and stops the program; a failed read, as at end of input, does not
 * matter.
 */
#include "ardvell/finish_prompt.h"

#include <string>

#include "runtime/channels.h"
#include "runtime/system.h"

namespace ardvell {

void Finish_Prompt(int status) {
    rt::write_record(rt::screen_unit, "");
    rt::write_record(rt::screen_unit, " => Press <enter> to finish ");
    std::string line;
    (void)rt::read_record(rt::keyboard_unit, line);
    rt::stop_program(status);
}

}  // namespace ardvell
