#pragma once
// Listings of the current data: device, beam and anode wavelengths, modulation vector,
// Z, current space group and molecular features (the atom list: tavrex_atom_listing.h),
// with the WRITE_ and list keywords that ask for them.
#include <array>
#include <string>

namespace tavrex {

struct listing_requests_type {
    bool keyword_WRITE_CHEM = false, keyword_WRITE_QVEC = false, keyword_WRITE_SG = false;
    bool keyword_WRITE_WAVE = false, keyword_WRITE_Z = false, keyword_WRITE_DEVICE = false;
    bool keyword_WRITE_BEAM = false, keyword_X_WAVE = false, keyword_WRITE_SUPERCELL = false;
    bool keyword_SHIFT_2TH = false;
    std::array<bool, 7> anode_listed{true, true, true, true, true, true, true};  // Ag Mo Cu Ni Co Fe Cr
};
inline listing_requests_type listing_requests;

void write_device_features();
void write_beam_features();
void write_wave_features();  // in the structure keywords
void write_xrays_wavelength();
void write_QVEC();
void write_Zunit_features();
void write_current_space_group(const std::string& symbol);
void write_molecular_features();

bool identify_listing_keyword(const std::string& keyword, int argument_count);
bool run_listing_keyword(const std::string& keyword);
// The listings of a keyword file run from the menu, in their place of the batch order.
void run_listing_steps_of_keyword_file();

}  // namespace tavrex
