#pragma once
// Runs a writer on a channel opened on a scratch file and returns the lines.
#include <cstdio>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include <unistd.h>

#include "runtime/channels.h"

namespace odx_test {

// The scratch name carries the process id: ctest runs tests of one folder in parallel.
inline std::vector<std::string> capture(const std::function<void(int)>& writer, const std::string& stem) {
    const int unit = 47;
    const std::string name = std::to_string(::getpid()) + "_" + stem;
    rt::open_write(unit, name);
    writer(unit);
    rt::close(unit);
    std::vector<std::string> lines;
    std::ifstream in(name);
    for (std::string l; std::getline(in, l);) lines.push_back(l);
    std::remove(name.c_str());
    return lines;
}

}  // namespace odx_test
