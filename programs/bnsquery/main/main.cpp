// bnsquery: information on the magnetic space groups of the database.
#include <cstdio>
#include <filesystem>
#include <string>

#include "bnsquery/bns_query.h"
#include "runtime/channels.h"
#include "runtime/system.h"

int main(int argc, char** argv) {
    // The answers are typed (or given with "< file"): a file named on the command line is
    // not read, so the run stops rather than pass it over.
    if (argc > 1) {
        const std::string name = argv[1];
        std::error_code ec;
        if (!std::filesystem::exists(name, ec)) std::printf(" => File not found: %s\n", name.c_str());
        std::printf(" => bnsquery takes no arguments: type the answers, or give them as bnsquery < %s\n", name.c_str());
        return 1;
    }
    // The files of the run replace the old ones together at its end; one that cannot be
    // written makes it a failed run.
    rt::hold_replacements();
    rt::stop_program(bnsquery::BNS_Query_Main());
}
