#pragma once
// Operations that only the console body of the library's messages has; the shared
// ones (Show_Info, Show_Error) are declared in messages/messages.h.
#include <optional>
#include <string_view>

namespace odx {

// A line of one blank on the screen, the text (when given) without a line end, then
// one keyboard line, read and discarded.
void Wait_Message(std::optional<std::string_view> text = std::nullopt);
// One screen line: two blanks for a blank text, the text unchanged when its first or
// second character is "=", otherwise " =>" directly followed by the text.
void Write_Screen_Message(std::string_view text);
// The text as one screen line.
void Write_Screen_Line(std::string_view text);

}  // namespace odx
