// bnsquery: information on the magnetic space groups of the database.
#include "bnsquery/bns_query.h"
#include "runtime/channels.h"
#include "runtime/system.h"

// The answers are typed (or given with "< file"); the command line is not read.
int main() {
    // The files of the run replace the old ones together at its end; one that cannot be
    // written makes it a failed run.
    rt::hold_replacements();
    rt::stop_program(bnsquery::BNS_Query_Main());
}
