// The editor's bodies of the engine's run log. The engine routines that the editor
// compiles write their run-log lines here, and the editor shows none of them: the
// dimension file's warnings, the lines of a failed allocation or release and the
// reader's warnings all vanish. A stop request of those routines (a file the reader needs
// and cannot open) is kept with its text rather than ending the editor: the command that
// caused it shows that text in a box and the session goes on with the data in hand. A
// question of the reader is answered blank, which takes the defaults.
#include <string>

#include "pardit/model/pcr_data_model.h"
#include "state/run_log.h"
#include "text/fixed_text.h"

namespace korvane {

namespace {

void keep(std::string_view text) {
    auto& lines = pardit::Engine_Message_Lines;
    if (lines.size() >= pardit::Engine_Message_Limit) lines.erase(lines.begin());
    lines.emplace_back(odx::ftext::trim_right(text));
}

}  // namespace

void Write_Message(std::string_view text) {
    if (pardit::Run_Log_Observer) pardit::Run_Log_Observer(text);
}

void Write_Message_Value(std::string_view text, int ivalue, float rvalue, int kind) {
    if (!pardit::Run_Log_Observer) return;
    std::string line(odx::ftext::trim_right(text));
    if (kind == 1 || kind == 3) line += " " + std::to_string(ivalue);
    if (kind == 2 || kind == 3) line += " " + std::to_string(rvalue);
    pardit::Run_Log_Observer(line);
}

// A warning that does not stop has no effect; a stop is kept as a request rather than
// ending the editor, which would lose the user's unsaved work: the geometry page and the
// template read a resolution file into the data in hand, and a control file that fails
// to read is replaced by the data kept from before it.
void Stop_Warning(std::string_view text, int stop_flag) {
    if (stop_flag == 0) return;
    keep(text);
    pardit::Engine_Stop_Requested = true;
}

// The run clock's lines go to the listings only.
void Append_Log_Line(std::string_view) {}

void Log_CPU_Time_Line(std::string_view, bool) {}

void Read_Answer_Line(std::string& answer, std::size_t) { answer.clear(); }

void Update_Pattern_Graph(int&) {}
void Check_Stop_Request(int&) {}

}  // namespace korvane
