// Valsum's keywords of a .cfl, read as the program reads them after the structure
// (the structure part of keyword files has its own driver, cfl; the run itself, such as
// a bond-valence map over a grid, is left out to keep the driver fast).
#include <cstdint>

#include "fuzz_support.h"
#include "valsum/valsum_driver.h"
#include "valsum/valsum_settings.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool once = (fuzz::install_program_handlers(), true);
    (void)once;
    const auto lines = fuzz::lines_of(fuzz::text_of(data, size));
    fuzz::run_in_scratch({}, [&] {
        valsum::Settings = valsum::Valsum_Settings{};
        valsum::Read_Valsum_Keywords(lines);
    });
    return 0;
}
