// Diffrasim's job file (.cfl), read as the program reads it.
#include <cstdint>

#include "diffrasim/diffrasim_job.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool once = (fuzz::install_program_handlers(), true);
    (void)once;
    fuzz::run_in_scratch({{"case.cfl", std::string(fuzz::text_of(data, size))}}, [] {
        diffrasim::Set_Default_Job();
        diffrasim::Job.Job_File = "case.cfl";
        diffrasim::Read_Job_File();
    });
    return 0;
}
