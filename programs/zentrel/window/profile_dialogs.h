#pragma once
// The dialogs of the Profiles menu over the whole list of loaded profiles: deleting the
// checked ones (40037), sorting the store by temperature or a typed key (40025), and
// choosing the profiles and the curves of a profile file that are drawn (40023).

#include <array>
#include <string>

namespace zentrel {

// Runs the command when it is one of these; false otherwise.
bool Profile_List_Command(int id);

void Delete_Profiles_Dialog();
void Sort_Profiles_Dialog();
void ShowProfile_Config();

// The cascade of a series (40141), the normalisation to one monitor (40026) and typed
// plot limits (40036): ierr 0, or -1 with the message ("Cancelled" is not shown).
// Playing a series (40158): the profiles shown one by one, by a timer or step by step.
bool View_Dialog_Command(int id);
void Animate_Patterns_Dialog();
void Cascade_Offset_Dialog(int& ierr, std::string& message);
void Normalize_Monitor_Dialog(int& ierr, std::string& message);
void Plot_Limits_Dialog(int& ierr, std::string& message);
// Offset/align (40149), scaling X (40124) and Y (40115): the chosen profiles moved by
// typed values, or handed to the mouse mode of the plot.
bool Selection_Command(int id);
// Excluded regions: the administration dialog (40034) and the insertion (40151); the
// insertion also serves a band drawn with the mouse over several profiles once the hook
// is installed.
bool Region_Command(int id);
void Excluded_Regions_Dialog();
void Fill_Excluded_Regions_Tree();
void Add_Region_Dialog(float x1, float x2, bool reorder, int& ierr, std::string& message);
void Install_Region_Hooks();
// The x and y steps of the last cascade.
inline std::array<float, 2> Cascade_Step{};

}  // namespace zentrel
