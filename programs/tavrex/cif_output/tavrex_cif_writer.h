#pragma once
// The CIF section writer of the calculator: named sections of CIF items, loop headers
// and rows, framed comment boxes and fixed text blocks, on the CIF output channel 41.
#include <array>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace tavrex {

// Writes the section of the keyword (exact case, trailing blanks ignored); an unknown
// keyword writes one empty line.
void write_CIF_file(std::string_view section);

// Comment boxes 78 columns wide and single lines.
void write_CIF_section_header(std::string_view title, int unit = 41);
void write_CIF_centred_box_line(std::string_view text, int unit = 41);
void write_CIF_box_line(std::string_view text, int unit = 41);
void write_line_to_unit(int unit, std::string_view text);

// Reads the file open on the CIF output channel, lets edit change its lines and, when edit
// returns true, writes them back; the channel is left open for appending. False when the
// channel is not open on a named file or edit changed nothing.
bool rewrite_CIF_output_file(const std::function<bool(std::vector<std::string>&)>& edit);

// Takes out of the last data block on the CIF output channel the items written by the section
// (the cell of "CELL_PARAM" or "CELL_PARAM_ESD", the group of "SPACE_GROUP") so that a new cell
// or group replaces the one written before; a data block names each item once.
void drop_CIF_section_items(std::string_view section);

// Cell item i (1 a ... 6 gamma, 7 volume) with its standard deviation in units of the
// last decimal written.
void write_CIF_cell_parameter(int i);
void format_cell_esd(int i, std::string& esd_text, std::string& format_with_esd, std::string& format_without_esd);

// The ten comment lines that open every CIF the calculator creates; set_CIF_header_text
// fills them.
inline std::array<std::string, 10> CIF_header_lines;
inline std::array<std::string, 10>& CIF_banner() { return CIF_header_lines; }
void set_CIF_header_text();

// The atom-site loops that tavrex.cif holds already: each is written once per file.
inline bool atom_sites_in_CIF_output = false, atom_aniso_in_CIF_output = false;
inline bool theta_range_in_CIF_output = false;

// Bond rows of the connectivity calculation written by DIST_values (132 characters each),
// and the count of rows stored during the current CONN keyword (0 at each CONN keyword).
inline std::vector<std::string> bond_CIF_lines;
inline int bond_CIF_line_count = 0;

// Contact texts of the AUTHOR section.
struct CIF_contact_type {
    std::string surname = "Tavrex", first_name = "Team";
    std::string mail = "tavrex@crystallography.example";
    std::array<std::string, 6> address{"Crystallography centre", "Institute of structural chemistry",
                                       "Diffraction laboratory", "Building 10, science campus",
                                       "1 rue de la Cristallographie", "00000 Cit\\'e, France"};
    std::string phone = "+00 0 00 00 00 00", fax = "+00 0 00 00 00 01";
};
inline const CIF_contact_type CIF_contact{};

}  // namespace tavrex
