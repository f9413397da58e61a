// korvcon: the console build of the refinement engine.
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "console/console_main.h"

namespace {

// The last step of the program's exit, after every handler registered during the run
// (the units' own close at exit among them, and the destructors of statics made during
// the run, which this handler must not touch): the C streams flushed, then the process
// ends here, without destroying the run state (megabytes of records, whose pages the
// system frees at once). Not under the sanitizers, whose leak check runs at exit.
void end_without_destructors(int status, void*) {
    std::fflush(nullptr);
    _exit(status);
}

}  // namespace

int main(int argc, char** argv) {
#if !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
    on_exit(end_without_destructors, nullptr);
#endif
    std::vector<std::string> arguments;
    for (int i = 1; i < argc; ++i) arguments.emplace_back(argv[i]);
    korvane::Console_Main(arguments);
}
