// wvalsum: the front end of Valsum.
#include "runtime/channels.h"
#include "wvalsum/wvalsum.h"

int main(int argc, char** argv) {
    wvalsum::Wvalsum_Main(argc, argv);
    rt::close_all();
    return 0;
}
