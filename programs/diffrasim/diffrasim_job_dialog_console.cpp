// The console program's body of the job files' save dialog: a prompt on the screen.
#include "diffrasim/diffrasim_job.h"

#include "runtime/channels.h"
#include "text/fixed_text.h"

namespace diffrasim {

namespace ft = odx::ftext;

// The title and the suggested name are shown; the answer typed is the name, and an empty
// answer (or the end of the input) takes the suggested one. Nothing suggested and nothing
// typed is a dialog left.
bool Ask_Job_File_Name(const std::string& /*filter*/, const std::string& suggested, const std::string& title,
                       std::string& name) {
    rt::write_partial(rt::screen_unit, " => " + title + (suggested.empty() ? "" : " [" + suggested + "]") + ": ");
    std::string answer;
    if (!rt::read_record(rt::keyboard_unit, answer).ok()) answer.clear();
    answer = ft::trimmed(ft::adjustl(answer));
    name = answer.empty() ? suggested : answer;
    return !name.empty();
}

}  // namespace diffrasim
