// Pages of the shell not yet built: they say so.
#include "messages/messages.h"
#include "pardit/shell/shell.h"

namespace pardit {

void Dialog_Scattering_Sets(int&) { odx::Show_Info("Sorry! This option is under construction!"); }

}  // namespace pardit
