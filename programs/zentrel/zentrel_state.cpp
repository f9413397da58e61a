/*
 * Passes texts and questions to whichever box the program has set, with a fallback for each that
 * is unset.
 */
#include "zentrel/zentrel_state.h"

#include "runtime/channels.h"

namespace zentrel {

void Show_Zentrel_Error(std::string_view text) {
    if (Error_Box)
        Error_Box(text);
    else
        rt::write_record(rt::screen_unit, text);
}

void Show_Zentrel_Information(std::string_view text) {
    if (Info_Box) Info_Box(text);
}

bool Ask_Zentrel_Yes_No(std::string_view title, std::string_view text) {
    return Yes_No_Box ? Yes_No_Box(title, text) : false;
}

bool Ask_Zentrel_Question(std::string_view text) {
    // With neither box set the answer is No, since Ask_Zentrel_Yes_No then returns false.
    return Question_Box ? Question_Box(text) : Ask_Zentrel_Yes_No("", text);
}

void Update_Recent_Files_Menu() {
    if (Recent_Files_Changed) Recent_Files_Changed();
}

}  // namespace zentrel
