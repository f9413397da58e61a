// Integrated intensities of a single crystal (the .int file of a phase). Input: the first
// byte picks the intensity kind of the phase (Irf 1 to 4, -4 flipping ratios) and the
// observation test; the rest is the file.
#include <cstdint>
#include <string>
#include <vector>

#include "cell/cell_type.h"
#include "data/integrated_intensity_file.h"
#include "data/observed_data.h"
#include "data/reflection_lists.h"
#include "files/run_files.h"
#include "fuzz_support.h"
#include "runtime/channels.h"
#include "spacegroups/set_spacegroup.h"
#include "state/dimensions.h"
#include "state/distance_limits.h"
#include "state/pattern_records.h"
#include "state/refinement_arrays.h"
#include "state/run_flags.h"
#include "state/run_log.h"

namespace {

using namespace korvane;

constexpr int rows = 3000;

std::vector<Dyn_Array<float>*> reals() { return {&FOBS, &SIGM, &ASFA, &BSFA, &GAM}; }
std::vector<Dyn_Array<int>*> ints() { return {&IREFS, &MLT, &IHKL, &ICOD}; }

// Sets the two size limits first, because the allocations below take MaxREFLX as their extent. The
// first failure skips the remaining allocations, and the false result is kept in once, so every
// input then returns at once.
bool allocate() {
    MaxREFLX = rows;
    MaxPOINT = rows;
    bool ok = Allocate_Array(REFS, 4, MaxREFLX, Profile_Values_Per_Reflection, 1) &&
              Allocate_Array(extraSXinfo, 60, MaxREFLX, 1);
    for (auto* a : ints()) ok = ok && Allocate_Array(*a, 4, MaxREFLX, 1);
    for (auto* a : reals()) ok = ok && Allocate_Array(*a, 4, MaxREFLX, 1);
    return ok;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool once = [] {
        fuzz::install_stop_handler();
        rt::open_write(7, fuzz::scratch_dir() + "/run.out");
        return allocate();
    }();
    if (!once || size < 1) return 0;
    // Channel 7 stays open for the whole process, so it is rewound here. The records below are
    // reset for the same reason: the result of one input must not depend on the one before.
    rt::rewind(7);
    NREFL = {};
    Engine_Error_Flag = false;
    Pattern_Records[0] = Pattern_Record{};
    Observed_Patterns[0] = Observed_Pattern{};
    Phase_Dlim[0][0] = 0.0f;
    // Bit 4 picks the observation test and the whole byte modulo 5 the kind: 0x13 (19) gives a
    // factor of 3.0 and kinds[4], which is -4.
    Intensity_Sigma_Factor[0][0] = (data[0] >> 4) & 1 ? 3.0f : 0.0f;
    Phase_Record& ph = Phase_Records[0];
    ph = Phase_Record{};
    // Cell and group are the same for every input, so they are built once and copied into the
    // phase after its reset.
    static const odx::Cell_Type cell = [] {
        odx::Cell_Type c;
        odx::Define_Cell({15.8489f, 5.5008f, 23.118f}, {90.0f, 96.916f, 90.0f}, c);
        return c;
    }();
    static const odx::Space_Group_Type group = [] {
        odx::Space_Group_Type g;
        odx::Set_SpaceGroup("P 21/c", g);
        return g;
    }();
    ph.Cell = cell;
    ph.Space_Group = group;
    constexpr int kinds[] = {1, 2, 3, 4, -4};
    ph.Pattern[0].Irf = kinds[data[0] % 5];
    CODFIL = {};
    CODFIL[0] = fuzz::scratch_dir() + "/nosuchcode";
    const std::string path = fuzz::write_scratch("case.int", fuzz::text_of(data + 1, size - 1));
    // Cuts the four characters of ".int", leaving the path without its extension.
    CODFIL[1] = path.substr(0, path.size() - 4);
    try {
        Read_Intensity_File(1, 1);
    } catch (const fuzz::Stopped&) {
    }
    // A stop can leave the reader before it closes its channel, and the next input needs it free.
    if (rt::is_open(15)) rt::close(15);   // the intensity file's channel
    return 0;
}
