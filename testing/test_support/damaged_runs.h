#pragma once
// A built program run on damaged copies of its input files, in the current folder: a good
// run first, then one run per damage. Each damaged run must end with status 1, show the
// given text (the file and its line) and leave every file of the good run byte for byte,
// with no new file besides its screen.
#include <functional>
#include <string>
#include <vector>

namespace odx_test {

using Text_Change = std::function<std::string(const std::string&)>;

struct Damaged_Input {
    std::string what;     // the damage, for the failure messages
    std::string file;     // the input file damaged, in the folder
    Text_Change damage;   // its damaged text from its good one
    std::string message;  // a text the screen must hold
};

// command runs from the current folder; its screen goes to "screen.txt".
void Expect_Damaged_Runs_Refused(const std::string& command, const std::vector<Damaged_Input>& rows);

// Damages: the first n bytes; the first n lines and the first `chars` characters of the
// next; the first occurrence (or every one) of a text replaced; line n (from 1) replaced.
Text_Change First_Bytes(std::size_t n);
Text_Change Cut_In_Line(int lines, std::size_t chars);
Text_Change Replaced(const std::string& from, const std::string& to);
Text_Change Replaced_All(const std::string& from, const std::string& to);
Text_Change Line_Replaced(int n, const std::string& line);
// Word k (from 1) of line n replaced, the rest of the line kept.
Text_Change Word_Replaced(int n, int k, const std::string& word);

}  // namespace odx_test
