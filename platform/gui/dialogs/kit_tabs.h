#pragma once
// One page of a tab switched off and on. A disabled page keeps its place among the tab's
// headers, drawn greyed; the user cannot show it (a script item "tab" for it is dropped
// with the journal line "WMessageDrop", and on FLTK a click on its header leaves the page
// shown as it was), while WDialogSetTab still shows it.
#include <string_view>


namespace gui {

// The state of a page (its page dialog's id) of a tab field of the current dialog:
// FieldDisabled or FieldEnabled.
void WDialogTabState(int field, int page, int state);
// The state of a page, FieldEnabled for a page that is not disabled (-1 when the tab has
// no such page).
int WInfoTabState(int field, int page);

}  // namespace gui
