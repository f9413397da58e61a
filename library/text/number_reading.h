#pragma once
// Numbers from text: every word of a line as a number (GETNUM), values with standard
// deviations in parentheses (1.234(5)), the width of a record format, and the keyword
// readers over a file held as a list of lines.
//
// The number lists grow when a line holds more numbers than they have entries; on
// entry their existing entries are set to zero. Line numbers count from 1.
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace odx {

// Every blank-separated word of the line as a real and its integer part. Its own
// parser: digits, "." and "-" with an optional exponent "E" ("+" and "D" are refused).
// Resets the string error state first.
void GETNUM(std::string_view line, std::vector<float>& vet, std::vector<int>& ivet, int& count);

// Values, each with an optional standard deviation in parentheses; text after "!"
// (or else "#") is ignored. Resets the string error state first.
void Read_Numbers_Sigma(std::string_view line, std::vector<float>& values, std::vector<float>& sigmas, int& count);

// Width in characters of a record described by a simple format such as (3I4,2X,F10.3).
// Sets the string error state on failure, without resetting it first.
void NumCol_from_NumFmt(std::string_view format, int& ncol);

// The keyword readers search lines first_line..min(last_line, lines.size()) for the
// keyword (left-adjusted, lower-cased, with any trailing blanks it carries), passing
// over blank lines and lines starting with "!" or the comment character.
void Text_After_Keyword(std::span<const std::string> lines, int& first_line, int last_line, std::string_view keyword,
                        std::string& text, std::optional<char> comment = std::nullopt);

void Text_And_Numbers_After_Keyword(std::span<const std::string> lines, int& first_line, int last_line,
                                    std::string_view keyword, std::string& text, std::vector<float>* vet,
                                    std::vector<int>* ivet, int* count, std::optional<char> comment = std::nullopt);
inline void Text_And_Numbers_After_Keyword(std::span<const std::string> lines, int& first_line, int last_line,
                                           std::string_view keyword, std::string& text, std::vector<float>& vet,
                                           std::vector<int>& ivet, int& count,
                                           std::optional<char> comment = std::nullopt) {
    Text_And_Numbers_After_Keyword(lines, first_line, last_line, keyword, text, &vet, &ivet, &count, comment);
}

void Numbers_After_Keyword(std::span<const std::string> lines, int& first_line, int last_line,
                           std::string_view keyword, std::vector<float>& vet, std::vector<int>& ivet, int& count,
                           std::optional<char> comment = std::nullopt, std::string* text = nullptr);

void Numbers_Sigma_After_Keyword(std::span<const std::string> lines, int& first_line, int last_line,
                                 std::string_view keyword, std::vector<float>& values, std::vector<float>& sigmas,
                                 int& count, std::optional<char> comment = std::nullopt);

}  // namespace odx
