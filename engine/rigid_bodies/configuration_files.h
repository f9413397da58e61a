#pragma once
// The kept configurations of a global search written as control-file phase blocks:
// one file per configuration (the run's code, ".so" and the configuration number,
// at most nine), configuration 1 written last so that the model holds it afterwards.
namespace korvane {

void Write_Configuration_Files(int pattern);

}  // namespace korvane
