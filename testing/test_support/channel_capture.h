#pragma once
// Runs a writer on a channel opened on a scratch file and hands back what it wrote.
#include <functional>
#include <string>
#include <vector>

namespace odx_test {

// Opens `unit` for writing on a scratch file named after `stem` (in the test's own
// folder, with the process id, as ctest runs the tests of one folder in parallel),
// runs writer(unit), closes the channel and returns the lines; the file is removed.
std::vector<std::string> capture(const std::function<void(int unit)>& writer, const std::string& stem = "listing",
                                 int unit = 47);

}  // namespace odx_test
