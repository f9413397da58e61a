#pragma once
// A persistent pool of worker threads for loops whose iterations write disjoint outputs.
// Each task runs exactly once; the caller's thread takes tasks as well, and the call
// returns when all have run. The order in which tasks run is not fixed, so a task must
// not depend on another one's result.
#include <functional>

namespace odx {

// Threads of the machine (at least 1).
int Hardware_Threads();

// body(t) for t = 0 .. tasks - 1 on at most `threads` threads (the caller included);
// threads <= 1 runs them in order on the caller. Calls from inside a task run inline.
void Run_Tasks(int tasks, int threads, const std::function<void(int)>& body);

}  // namespace odx
