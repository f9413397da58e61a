/*
 * Lets a test compare the output of a channel writer as plain lines, by way of a scratch file.
 */
#include "test_support/channel_capture.h"

#include <gtest/gtest.h>

#include <cstdio>

#include <unistd.h>

#include "runtime/channels.h"
#include "test_support/text_files.h"

namespace odx_test {

std::vector<std::string> capture(const std::function<void(int unit)>& writer, const std::string& stem, int unit) {
    const std::string name = std::to_string(::getpid()) + "_" + stem;
    EXPECT_TRUE(rt::open_write(unit, name).ok()) << "cannot open a scratch channel on " << name;
    writer(unit);
    // The channel is closed before the file is read back, so that the lines are complete.
    rt::close(unit);
    std::vector<std::string> lines = file_lines(name);
    std::remove(name.c_str());
    return lines;
}

}  // namespace odx_test
