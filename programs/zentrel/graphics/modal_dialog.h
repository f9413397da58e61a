#pragma once
// A modal dialog of Zentrel: shown, then the messages are read until one of its push
// buttons is pressed; the other windows' input meanwhile is dropped.

namespace zentrel {

// Shows the loaded dialog and returns the push button that ended it (2, Cancel, when the
// dialog or the main window was closed). The dialog stays loaded.
// Centred: shown in the middle of the screen rather than where the kit puts it.
int Run_Modal_Dialog(int dialog, bool centred = false);

}  // namespace zentrel
