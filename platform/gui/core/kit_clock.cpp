// The kit's clock: real time with a user, a virtual clock on the headless backend.
#include <chrono>
#include <thread>

#include "gui/core/backend.h"
#include "gui/core/kit_model.h"

namespace gui {

bool clock_is_virtual() { return backend().name == "headless"; }

double kit_clock() {
    if (clock_is_virtual()) return model().virtual_time;
    using namespace std::chrono;
    static const steady_clock::time_point start = steady_clock::now();
    return duration<double>(steady_clock::now() - start).count();
}

void kit_sleep(double seconds) {
    if (seconds <= 0.0) return;
    if (clock_is_virtual()) model().virtual_time += seconds;
    else std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
}

}  // namespace gui
