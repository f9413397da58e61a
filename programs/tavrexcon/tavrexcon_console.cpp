/*
 * Carries the console dialogue over runtime units for screen, log and keyboard. A prompt is
 * written without a line end, flushed, then followed by a read; a failed read ends the program
 * with status 1, so callers have no error to check. Menu answers build on the text prompt, and a
 * rejected space group is reported on the screen only.
 */
#include "tavrexcon/tavrexcon_console.h"
#include "text/fixed_text.h"

#include <unistd.h>

#include <cstdio>

#include "messages/console/console_messages.h"
#include "runtime/channels.h"
#include "runtime/format.h"
#include "runtime/system.h"
#include "spacegroups/set_spacegroup.h"
#include "spacegroups/symmetry_operators.h"

namespace tavrexcon {

namespace ftext = odx::ftext;

void Clear_Screen() {
    // A terminal control sequence does the work of clear_screen_command ("cls" or
    // "clear") without a command interpreter.
    if (isatty(STDOUT_FILENO)) rt::write_partial(rt::screen_unit, "\033[H\033[2J");
}

void put(std::string_view line) { rt::write_record(rt::screen_unit, line); }
void put_log(std::string_view line) { rt::write_record(log_unit, line); }
void both(std::string_view line) {
    put(line);
    put_log(line);
}
void put_list(std::string_view text) { rt::write_list(rt::screen_unit, std::string(text)); }

std::string ask(std::string_view prompt, std::size_t length) {
    rt::write_partial(rt::screen_unit, prompt);
    // Without a line end the prompt could stay buffered while the read waits.
    rt::flush(rt::screen_unit);
    std::string line;
    // An unreadable keyboard stops the run with the run time's own report.
    if (const rt::IoResult r = rt::read_record(rt::keyboard_unit, line); !r.ok()) rt::stop_program(1, r.message);
    return ftext::pad(line, length);
}

int ask_integer(std::string_view prompt) {
    rt::write_partial(rt::screen_unit, prompt);
    rt::flush(rt::screen_unit);
    int n = 0;
    if (const rt::IoResult r = rt::read_list(rt::keyboard_unit, n); !r.ok()) rt::stop_program(1, r.message);
    return n;
}

void wait() { odx::Wait_Message(" => Press <enter> to continue ..."); }



std::string menu_answer() {
    const std::string a = ask(" OPTION: ", 2);
    // A typed "123" was already cut to "12" by the length of 2.
    return ftext::is_blank(a) ? std::string() : ftext::adjustl(a);
}

void put_block(std::initializer_list<const char*> lines) {
    for (const char* l : lines) put(l);
}


// The outcome arrives in library globals, so the flag is tested right after the call. On failure
// the pause consumes one more input line.
bool group_of_text(const std::string& text, odx::Space_Group_Type& spg) {
    odx::Set_SpaceGroup(ftext::adjustl(text), spg);
    if (!odx::Symmetry_Error_Flag) return true;
    put(ftext::trimmed(odx::Symmetry_Error_Message));
    wait();
    return false;
}

}  // namespace tavrexcon
