#pragma once
// More flags of the file dialog WSelectFile (kit.h):
//   PromptOn        a chosen file that exists is replaced only when the user says so: a
//                   question box (Yes / No, No preset) "<file> exists. Replace it?"; No
//                   leaves the dialog without a choice (CommonCancel);
//   PathMustExist   a chosen file whose folder does not exist is refused (CommonCancel,
//                   ErrFile) after an information box that names the folder;
//   PromptOn        (with LoadDialog) a name typed that names no file is taken only when the
//                   user says so: a question box (Yes / No, Yes preset) "<file> does not
//                   exist. Create it?"; No leaves the dialog without a choice;
//   AppendExt       a name chosen without an extension gets the first pattern's extension
//                   of the filter it was chosen with (none for "*" or "*.*");
//   RememberFilter  the dialog opens on the filter (of the same filter text) that the last
//                   choice was made with; the headless backend takes the first filter whose
//                   patterns match the chosen name as the one used.
// Journal: WSelectFile ... shown=<n> used=<n> (0-based filter indices, with RememberFilter).

#include <string>
#include <vector>

namespace gui {

inline constexpr int PromptOn = 32;
inline constexpr int PathMustExist = 64;
inline constexpr int RememberFilter = 128;
inline constexpr int AppendExt = 512;

// The filters of a filter text "desc|patterns|...": each description with its patterns
// (";"-separated in the text, blanks around them dropped; "*.*" is every file, as the
// programs mean it: numors have no extension).
struct File_Filter {
    std::string description;
    std::vector<std::string> patterns;
};
std::vector<File_Filter> file_filters(const std::string& filter);

// The index (0-based) of the first filter of a filter text "desc|patterns|..." whose
// patterns match the file's name, -1 for none.
int matching_filter(const char* filter, const char* file);

// Where a file dialog opens for the name a program gives it: the folder (a full path) and
// the text of its name field. A blank name opens the current folder; a folder, or a name
// ending in "/", opens that folder with no name; a name whose last part holds wildcards
// ("*.pcr", "/data/*.pcr") opens its folder with no name, the dialog's filter choosing the
// files; a name in a folder that does not exist opens the current folder with that name.
struct File_Dialog_Start {
    std::string folder, name;
};
File_Dialog_Start file_dialog_start(const std::string& given);

}  // namespace gui
