#pragma once
// Keywords of the writers of input files and of the data-collection report.
#include <string>

namespace tavrex {

// Identification of a writer keyword line; false when the keyword is none of them.
bool identify_writer_tool(const std::string& keyword, int argument_count);
// Runs the writer of an identified keyword; false when the keyword is none of them.
bool run_writer_tool(const std::string& keyword);

}  // namespace tavrex
