// wtensora: the front end of Tensora.
#include "runtime/channels.h"
#include "wtensora/wtensora.h"

int main(int argc, char** argv) {
    wtensora::Wtensora_Main(argc, argv);
    rt::close_all();
    return 0;
}
