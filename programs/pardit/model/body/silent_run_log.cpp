// The editor's bodies of the engine's run log: the engine routines that the editor
// compiles report through them, and the editor shows none of it (its own errors go to
// its message boxes). A question of the reader is answered blank, which takes the
// defaults; a stop request still ends the program.
#include "runtime/system.h"
#include "state/run_log.h"

namespace korvane {

void Write_Message(std::string_view) {}

void Write_Message_Value(std::string_view, int, float, int) {}

void Stop_Warning(std::string_view, int stop_flag) {
    if (stop_flag != 0) rt::stop_program(0);
}

void Read_Answer_Line(std::string& answer, std::size_t) { answer.clear(); }

void Update_Pattern_Graph(int&) {}
void Check_Stop_Request(int&) {}

}  // namespace korvane
