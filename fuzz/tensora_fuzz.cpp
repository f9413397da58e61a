// Tensora's input (.smb), read as the program reads it into the run state (the
// representations and basis functions that follow are left out to keep the driver fast).
#include <cstdint>
#include <string>

#include "fuzz_support.h"
#include "runtime/channels.h"
#include "tensora/tensora_reader.h"
#include "tensora/tensora_state.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool once = (fuzz::install_program_handlers(), true);
    (void)once;
    const std::string text(fuzz::text_of(data, size));
    const int n_lines = int(fuzz::lines_of(text).size());
    fuzz::run_in_scratch({{"case.smb", text}}, [&] {
        using namespace tensora;
        Reset_Run_State();
        State.input_file = "case.smb";
        State.file_code = "case";
        if (!rt::open_read(Input_Unit, "case.smb").ok() || !rt::open_write(Listing_Unit, "case.tsr").ok() ||
            !rt::open_write(Block_Unit, "case.kv").ok())
            return;
        Read_Tensora_Input(n_lines);
    });
    return 0;
}
