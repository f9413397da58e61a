// Console body of the library's user messages.
#include "messages/console/console_messages.h"
#include "messages/messages.h"
#include "runtime/channels.h"
#include "runtime/system.h"
#include "text/fixed_text.h"

namespace odx {

namespace {

// Waits for one keyboard line; the end of the input ends the program.
void wait_for_line() {
    rt::flush(rt::screen_unit);
    std::string answer;
    const rt::IoResult r = rt::read_record(rt::keyboard_unit, answer);
    if (!r.ok()) rt::stop_program(1, r.end_of_file() ? "End of file on the keyboard" : r.message);
}

}  // namespace

void Show_Info(std::string_view text, std::optional<int> unit) {
    rt::write_record(unit.value_or(rt::screen_unit), ftext::cat({" => ", text}));
}

void Show_Error(std::string_view text, std::optional<int> unit, std::optional<std::string_view> routine,
                std::optional<bool> stop) {
    const int u = unit.value_or(rt::screen_unit);
    if (routine) rt::write_record(u, ftext::cat({" => Error in Subroutine: ", ftext::trim_right(*routine)}));
    rt::write_record(u, ftext::cat({" => Message Error: ", ftext::trim_right(text)}));
    if (stop && *stop) {
        rt::write_record(u, " => Fatal error: the program stops here.");
        rt::write_record(rt::screen_unit, "");
        rt::write_record(rt::screen_unit, " => Press <enter> to finish ");
        wait_for_line();
        // Status 1, not 0: a fatal error ending as a success would tell the shell or the
        // script that ran the program that it worked.
        rt::stop_program(1);
    }
}

void Wait_Message(std::optional<std::string_view> text) {
    rt::write_record(rt::screen_unit, " ");
    if (text) rt::write_partial(rt::screen_unit, *text);
    wait_for_line();
}

void Write_Screen_Message(std::string_view text) {
    std::string line;
    if (ftext::is_blank(text)) line = "  ";
    else if (text[0] == '=' || (text.size() > 1 && text[1] == '=')) line = ftext::trim_right(text);
    else line = ftext::cat({" =>", ftext::trim_right(text)});
    rt::write_record(rt::screen_unit, line);
}

void Write_Screen_Line(std::string_view text) { rt::write_record(rt::screen_unit, ftext::trim_right(text)); }

}  // namespace odx
