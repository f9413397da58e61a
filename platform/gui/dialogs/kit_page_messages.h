#pragma once
// Message kinds switched off and on for one dialog (a page of a program's editor, say):
// while a kind is off for a dialog, its messages of that kind (push buttons, field
// changes, tab changes of the dialog or of its tab pages) are dropped as they come
// (journal "WMessageDrop"); the other dialogs' messages still come. WMessageEnable
// (kit_messages.h) switches a kind for every window at once.
//
// Field changes: a change inside one field comes as FieldChanged with that field both as
// the field left (value1) and the field entered (value2); a move of the input focus from
// one field to another comes as FieldChanged with the two fields (script item
// "focus <left> <entered>"; on FLTK the user's click or Tab key, between fields that are
// not buttons or grids, whose cells report themselves), and the text of a real or integer
// field typed in and left is reported by that move only.

namespace gui {

// Switches a kind of message (PushButton, FieldChanged or TabChanged) off or on for the
// current dialog.
void WDialogMessages(int kind, bool on);

}  // namespace gui
