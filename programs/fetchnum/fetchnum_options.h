#pragma once
// The options of one Fetchnum command: which instrument, which numors from where, how they
// are added, corrected and written.
#include <array>
#include <string>

#include "math/vec3_types.h"

namespace fetchnum {

struct Numor_Block {
    int first = 0, last = 0;
};

// Settings of one command. The first group is reset for each command; the second keeps
// its values from one command to the next of an instruction file.
struct Retrieval_Options {
    std::string instrument;  // 4, case as typed
    bool powder = true;
    int n_blocks = 0;
    std::array<Numor_Block, 5> blocks{};
    int step = 1;
    bool skip = false;
    int skip_period = 0;
    bool info_only = false;
    int year = 0, cycle = 0;
    bool year_cycle_valid = false;
    bool add = false;
    int add_block = 0;
    float add_dt = 0.0f;
    bool temperature_label = false;
    int detector = 0;
    int format = 1;
    bool format_given = false;
    float normalisation = -1.0f;
    std::string data_directory;
    std::string calibration_file;
    std::string code;  // 40

    // Carried over between commands.
    float signed_normalisation = 0.0f;
    float zero_shift = 0.0f;
    bool angular_positions = false, permutation = false;
    float xmin = 0.0f, xmax = 0.0f;
    bool xmin_given = false, xmax_given = false;
    float vertical_percentage = 100.0f;
    std::string ub_file;
    odx::Mat3 ub{};
    float ub_wavelength = 0.0f;
    bool ub_read = false, wavelength_read = false;
    std::array<bool, 128> excluded_detectors{};
    std::array<bool, 6400> excluded_cells{};
};

inline Retrieval_Options Options;

// Parses a command into Options; error 0 when accepted, 1 when refused (with a message
// through Show_Error for most refusals).
void Read_Command_Options(const std::string& command, int& error);
// The usage text on the screen.
void Write_Usage();

}  // namespace fetchnum
