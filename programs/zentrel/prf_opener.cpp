/*
 * Loads one profile file into a new last slot of the pattern store, which stays in use only when
 * no profile was loaded before; otherwise its contents may replace the active profile and the slot
 * is given back. nperfiles is both the count and the index of that last slot, so it must go back
 * down whenever the slot is cleared.
 */
#include "zentrel/prf_opener.h"

#include <string>

#include "runtime/system.h"
#include "text/fixed_text.h"
#include "zentrel/profile_file_reader.h"
#include "zentrel/xspace.h"
#include "zentrel/zentrel_state.h"

namespace zentrel {

namespace ftext = odx::ftext;

void Open_Prf_File(std::string_view name_in) {
    // The name whole: cut to 250 characters, a longer path would open another file or none
    // (a wrong file read, or a failed open of a file that exists).
    std::string name = ftext::trimmed(name_in);
    // A file dialog ends its one name with a NUL; several names are NUL-separated.
    if (const auto nul = name.find('\0'); nul != std::string::npos && nul + 2 == name.size()) name.resize(nul);
    if (name.find('\0') != std::string::npos) {
        Show_Zentrel_Error("Trying to select more than one file!");
        return;
    }
    // Every slot taken: the file cannot be added.
    if (nperfiles >= Max_Store_Slots + (ProfilePRFloaded ? 1 : 0)) {
        Show_Zentrel_Error("The maximum number of profiles has been attained!");
        return;
    }

    // With a profile loaded, this may reach Max_Store_Slots + 1, since that extra slot is only
    // borrowed.
    ++nperfiles;
    int ierr = -1;
    std::string message;
    odx::Diffraction_Pattern& pattern = Store_Pattern[std::size_t(nperfiles)];
    Prf_Profile& profile = Store_Profile[std::size_t(nperfiles)];
    Read_Prf_File(name, pattern, profile, ierr, message);
    // A failed read can leave both records half filled, so they are emptied before the slot is
    // released.
    if (ierr != 0) {
        Show_Zentrel_Error(ftext::trimmed(ftext::fit(message, 200)));
        Clear_Pattern(pattern);
        Clear_Prf_Profile(profile);
        --nperfiles;
        return;
    }

    const std::string variable = ftext::fit(pattern.scattering_variable, 20);
    // A y legend without an x legend is not passed on.
    if (!ftext::is_blank(pattern.x_legend) && !ftext::is_blank(pattern.y_legend))
        Set_XSpace(variable, "PRF", pattern.x_legend, pattern.y_legend);
    else if (!ftext::is_blank(pattern.x_legend))
        Set_XSpace(variable, "PRF", pattern.x_legend);
    else
        Set_XSpace(variable, "PRF");

    if (ProfilePRFloaded) {
        if (ProfilePRFactive == 0) rt::stop_program(1, "Fault /zentl_io_files/Open_Prf_File/37");
        const std::string cr(1, char(13));
        const std::string text = "The main window contain a PRF profile:" + cr + cr +
                                 ftext::trimmed(Store_Profile[std::size_t(ProfilePRFactive)].file_name) + cr + cr +
                                 "Do you want overwrite this profile?";
        if (Ask_Zentrel_Yes_No("Warning", text)) {
            Copy_Pattern(pattern, Store_Pattern[std::size_t(ProfilePRFactive)]);
            Copy_Prf_Profile(profile, Store_Profile[std::size_t(ProfilePRFactive)]);
        }
        // Reached after either answer: the copies above own their data, and a refused profile is
        // dropped here.
        Clear_Pattern(pattern);
        Clear_Prf_Profile(profile);
        --nperfiles;
    }

    int k = 0;
    for (int e = 5; e >= 1; --e)
        if (ftext::trimmed(Recent_Files[std::size_t(e - 1)]) == name) {
            k = e;
            break;
        }
    if (k == 0) {
        // Runs from the bottom up so that no name is overwritten before it has moved; the fifth
        // drops out.
        for (int e = 5; e >= 2; --e) Recent_Files[std::size_t(e - 1)] = Recent_Files[std::size_t(e - 2)];
        Recent_Files[0] = name;
    } else if (k > 1) {
        // A known name trades places with the first: opening C in A B C D E gives C B A D E.
        Recent_Files[std::size_t(k - 1)] = Recent_Files[0];
        Recent_Files[0] = name;
    }
    for (auto& r : Recent_Files) r = ftext::trimmed(r);
    Update_Recent_Files_Menu();
    ProfilePRFloaded = true;
}

}  // namespace zentrel
