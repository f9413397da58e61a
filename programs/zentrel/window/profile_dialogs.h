#pragma once
// The dialogs of the Profiles menu over the whole list of loaded profiles: deleting the
// checked ones (40037), sorting the store by temperature or a typed key (40025), and
// choosing the profiles and the curves of a profile file that are drawn (40023).

namespace zentrel {

// Runs the command when it is one of these; false otherwise.
bool Profile_List_Command(int id);

void Delete_Profiles_Dialog();
void Sort_Profiles_Dialog();
void ShowProfile_Config();

}  // namespace zentrel
