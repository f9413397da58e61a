#pragma once
// The author and publication blocks of a deposition CIF, and the publication texts.
#include <string>

namespace tavrex {

// The person making the deposition (the settings file replaces the program's own details).
struct CIF_user_type {
    std::string USER_name = "Tavrex", USER_first_name = "Team";
    std::string USER_address = "Crystallography centre, Diffraction laboratory, 00000 Cite";
    std::string USER_mail = "tavrex@crystallography.example";
    std::string USER_web = "https://crystallography.example/tavrex";
};
inline CIF_user_type CIF_user;

// Latin-1 accented letters of the text turned into CIF codes (e acute gives \'e).
void verif_CIF_character(std::string& text);
// The address as a text field, one comma-separated part per line.
void write_CIF_address(int unit, const std::string& address);
// data_global with the AUTHORS DETAILS and PUBLICATION DETAILS parts.
void write_CIF_author(int unit);
// The TEXT block: abstract, comment, refinement and solvent paragraphs.
void write_CIF_text(int unit);

}  // namespace tavrex
