#pragma once
// State of the general-mathematics module: the error flag and message that its
// operations set on failure, and the tolerance of every approximate test.

#include <cstddef>
#include <string>

namespace odx {

inline constexpr std::size_t Math_Message_Length = 150;
inline constexpr float Math_Epsilon_Default = 1.0e-5f;

inline bool Math_Error_Flag = false;
// Stored blank-padded to 150 characters, as the module always fills it.
inline std::string Math_Error_Message = std::string(Math_Message_Length, ' ');
inline float Math_Epsilon = Math_Epsilon_Default;

// Clears the error state: flag false, message 150 blanks.
inline void Reset_Math_Error() {
    Math_Error_Flag = false;
    Math_Error_Message.assign(Math_Message_Length, ' ');
}

// Sets the flag and stores the message cut or padded to 150 characters.
inline void Set_Math_Error(const std::string& message) {
    Math_Error_Flag = true;
    Math_Error_Message = message.substr(0, Math_Message_Length);
    Math_Error_Message.resize(Math_Message_Length, ' ');
}

// New tolerance, taken as given (no check of sign or size).
inline void Set_Epsilon_Math(float eps) { Math_Epsilon = eps; }

// Back to the default 1.0e-5, not to the value before the last change.
inline void Reset_Epsilon_Math() { Math_Epsilon = Math_Epsilon_Default; }

}  // namespace odx
