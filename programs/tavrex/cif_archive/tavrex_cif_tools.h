#pragma once
// Files derived from a read structure or CIF: PowderCELL and CaRIne cell files, the
// viewer CIF, the geometry tables of the CIF read last, the SADABS transmission ratio of
// import.cif and the SHELX files embedded in a CIF.
#include <string>
#include <string_view>
#include <vector>

#include "tavrex/chemistry/tavrex_absorption.h"

namespace tavrex {

void CREATE_CEL_FROM_CIF();
void CREATE_ACE_FROM_CIF();

// The viewer CIF beside the file just read: name up to its first ".", "_", kind, "_pml.CIF".
void write_CIF_PYMOL_file(const std::string& input_name, std::string_view kind);
// Writes the viewer CIF named by current_file_name; false when it could not be written.
bool create_CIF_file_for_PYMOL();

// Bond ("BONDS"), angle ("ANGLES"), torsion ("TORSION") or hydrogen-bond ("HTAB") table
// of the CIF named by CIF_file_name, as written there.
void read_CIF_geometry(std::string_view mode);
// Format part for n value texts in columns of 13 characters (mode 0, 100 for angles,
// -100 for torsion angles), without its leading comma.
std::string build_column_format(const std::vector<std::string>& values, int mode);

// struct.cif: what is known before a structure solution (cell, content, measurement,
// crystal, symmetry, programs).
void create_struct_CIF();

// Settings of the pattern simulated after a structure file was read.
struct pattern_settings_type {
    std::string pdp_beam = "x-rays";
    float pdp_wave = 1.5406f;
};
inline pattern_settings_type pattern_settings;
// The powder pattern of the structure just read, with the radiation and range of the
// pattern settings, as the PDP keyword would make it.
void gen_HKL_with_CIF_radiation();

// The _shelx_res_file, _shelx_hkl_file and _shelx_fab_file texts of the CIF named by
// archive_CIF_name into stem_.res, stem_.hkl and stem_.fab.
void extract_SHELX_files_from_CIF();

}  // namespace tavrex
