#pragma once
// The end of a console run that the user should see: a prompt, one line read, stop.

namespace ardvell {

// An empty line and " => Press <enter> to finish ", one line read from standard input
// (its content ignored), then a stop with the status (0: the run did its work).
[[noreturn]] void Finish_Prompt(int status = 0);

}  // namespace ardvell
