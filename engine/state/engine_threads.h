#pragma once
// The threads of the engine's hot loops and the steady clock that times them.
namespace korvane {

// Threads of the engine's hot loops: KORVANE_THREADS when set (1 gives the plain path,
// 0 or an unreadable value all threads of the machine), otherwise all threads.
int Engine_Threads();
// Overrides the setting (tests and benchmarks); 0 restores it.
void Set_Engine_Threads(int threads);

// Seconds on a steady clock.
double Timing_Clock();

}  // namespace korvane
