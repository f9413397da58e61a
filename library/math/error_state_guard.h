#pragma once
// Keeps a module's error state (flag and message) as it was across calls that may set
// it: a caller that only probes an operation, or uses it for a side result, must not
// leave an error behind that its own caller would take for its own.
#include <string>
#include <utility>

namespace odx {

class Error_State_Guard {
public:
    Error_State_Guard(bool& flag, std::string& message)
        : flag_(flag), message_(message), saved_flag_(flag), saved_message_(message) {}
    ~Error_State_Guard() {
        flag_ = saved_flag_;
        message_ = std::move(saved_message_);
    }
    Error_State_Guard(const Error_State_Guard&) = delete;
    Error_State_Guard& operator=(const Error_State_Guard&) = delete;

private:
    bool& flag_;
    std::string& message_;
    bool saved_flag_;
    std::string saved_message_;
};

}  // namespace odx
