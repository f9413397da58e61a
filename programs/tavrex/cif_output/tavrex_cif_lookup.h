#pragma once
// Small questions asked of a CIF open on a channel: the value of one item, the column
// of an item in its loop header, the size of the atom-site loop header, and whether the
// hydrogen atoms were all constrained. Each one rewinds the channel and scans it line by
// line; none opens or closes the file.
#include <string>
#include <string_view>
#include <vector>

namespace tavrex {

// Value of a non-looped item: the rest of its line, or the next line when the name stands
// alone. found is false for a missing item and for a blank or "?" value ("." is found);
// value is written only when the item line is found.
void GET_CHAMP_VALUE(int unit, std::string_view item, std::string& value, bool& found);
// 1-based position of the item among the lines after the "loop_" of its loop; 0 when no
// line holds the item or no "loop_" stands before it.
void GET_CIF_CHAMP_NUMOR(int unit, std::string_view item, int& column);
// Number of "_atom_site_" lines after the "loop_" of the loop holding the item, and the
// line number of that "loop_"; both 0 when the item or the "loop_" is missing.
void GET_CIF_CHAMP_NB(int unit, std::string_view item, int& count, int& loop_line);
// "  > " item (at its passed length) "extracted from " file " [" value "]".
void write_CIF_extraction_note(std::string_view item, std::string_view file, std::string_view value);
// "constr" or "mixed" from the atom-site rows; unchanged when the file has no atom-site loop.
void get_hydrogen_treatment(int unit, std::string& treatment);

// The lines of a channel from its start, each cut to 256 characters (the channel is
// left at its end).
std::vector<std::string> read_all_lines(int unit);
// Free-format tokens of a line: separated by blanks or commas, quotes group and are removed.
std::vector<std::string> free_format_tokens(std::string_view line);

}  // namespace tavrex
