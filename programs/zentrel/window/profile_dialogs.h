#pragma once
// The dialogs of the Profiles menu over the whole list of loaded profiles: deleting the
// checked ones (40037), sorting the store by temperature or a typed key (40025), and
// choosing the profiles and the curves of a profile file that are drawn (40023).

#include <array>
#include <string>
#include <vector>

namespace zentrel {

// Runs the command when it is one of these; false otherwise.
bool Profile_List_Command(int id);

void Delete_Profiles_Dialog();
void Sort_Profiles_Dialog();
// Fills the grid of the sorting dialog from the store, with the custom keys in column 4.
void Fill_Sort_Grid(const std::vector<float>& custom);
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
// The dialogs of these: selection (one entry per slot, 1 checked) and, with manual false,
// the typed operation applied; ierr 0, or -1 with "Cancelled" or the reason.
void Select_Offset_Align_Profiles(bool& manual, std::vector<int>& selection, int& ierr, std::string& message);
void Select_Scale_X_Profiles(bool& manual, std::vector<int>& selection, int& ierr, std::string& message);
void Select_Scale_Y_Profiles(bool& manual, std::vector<int>& selection, int& ierr, std::string& message);
// Excluded regions: the administration dialog (40034) and the insertion (40151); the
// insertion also serves a band drawn with the mouse over several profiles once the hook
// is installed.
bool Region_Command(int id);
void Excluded_Regions_Dialog();
void Fill_Excluded_Regions_Tree();
// The interval between x1 and x2 (in either order) proposed; ierr 0 when it was appended
// to every checked profile with room, else -1 with "Cancelled" or the reason.
void Add_Excluded_Region(float x1, float x2, int& ierr, std::string& message);
void Install_Region_Hooks();
// The x and y steps of the last cascade.
inline std::array<float, 2> Cascade_Step{};

}  // namespace zentrel
