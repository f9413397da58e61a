#pragma once
// Opening a profile file into the pattern store.
#include <string_view>

namespace zentrel {

// Reads the file into slot nperfiles + 1, sets the plot's x-space from it, keeps at most
// one profile file in the main window (asking before the shown one is replaced) and puts
// the name at the top of the recent-files list. Failures are shown in the error box.
void Open_Prf_File(std::string_view name);

}  // namespace zentrel
