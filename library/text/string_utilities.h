#pragma once
// The string module: its error state, case conversion, blank removal, word cutting
// and splitting, substring counting and replacement, and the texts before or after
// a separator, the folder of a path and the extension of a file name.
//
// Texts are std::string without significant trailing blanks; a trailing blank that a
// caller passes in a substring or keyword is kept where an operation searches with
// the argument's whole length.
#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace odx {

// ---- Module error state ----
// One pair for the whole process, unguarded: the text readers that set it run on the
// caller's thread, never inside the engine's parallel kernels.
inline constexpr std::size_t String_Message_Length = 150;
inline bool String_Error_Flag = false;
// Blank-padded to 150 characters, as the module always fills it.
inline std::string String_Error_Message = std::string(String_Message_Length, ' ');

// Flag false, message 150 blanks.
void Reset_String_Error();
// Flag true, message cut or padded to 150 characters.
void Set_String_Error(std::string_view message);

// ---- Case and blanks ----
// a..z to A..Z (or the reverse); every other byte, accented letters included, unchanged.
std::string Upper_Case(std::string_view text);
std::string Lower_Case(std::string_view text);
void Upper_Case_Inplace(std::string& text);
void Lower_Case_Inplace(std::string& text);
// The non-blank characters of the text in their order (tabs kept).
std::string Remove_Blanks(std::string_view text);

// True when every one of the first n1 texts of set1 equals one of the first n2 of set2
// (trailing blanks ignored); false when the counts or the declared entry lengths of the
// two lists differ (texts of one field width, as Split_Words fills them, by default),
// true for a count of 0 or less.
bool Equal_String_Sets(std::span<const std::string> set1, int n1, std::span<const std::string> set2, int n2,
                       std::size_t entry_length1 = std::string::npos,
                       std::size_t entry_length2 = std::string::npos);

// ---- Words ----
// Removes the first blank-delimited word of the line, leaving the rest left-adjusted.
// Outputs (each may be null): length of the rest, the word, the word's length.
void Cut_First_Word(std::string& line, int* rest_length, std::string* word, int* word_length);
inline void Cut_First_Word(std::string& line) { Cut_First_Word(line, nullptr, nullptr, nullptr); }
inline void Cut_First_Word(std::string& line, int& rest_length) { Cut_First_Word(line, &rest_length, nullptr, nullptr); }
inline void Cut_First_Word(std::string& line, int& rest_length, std::string& word) {
    Cut_First_Word(line, &rest_length, &word, nullptr);
}
inline void Cut_First_Word(std::string& line, int& rest_length, std::string& word, int& word_length) {
    Cut_First_Word(line, &rest_length, &word, &word_length);
}

// Splits the line into words (a double-quoted group is one word, without its quotes).
// The capacity is dire.size(); each word is cut to entry_length characters.
// Resets the error state first; "Non balanced quotes!" and "Dimension of DIRE exceeded"
// (count = capacity + 1) end the splitting.
void Split_Words(std::string_view line, std::vector<std::string>& dire, int& count,
                 std::size_t entry_length = std::string::npos);

// ---- Substrings ----
// Occurrences of the trimmed substring; two occurrences may share one character.
int Count_Substring(std::string_view text, std::string_view substring);
// The trimmed text before the last occurrence of the trimmed substring (the whole
// trimmed text when it does not occur).
std::string Text_Before_Last(std::string_view text, std::string_view substring);
// Replaces every occurrence of old_text (with its trailing blanks, if the caller passes
// any) by new_text. warning receives a notice when a segment had to be cut.
void Replace_Substring(std::string& text, std::string_view old_text, std::string_view new_text,
                       std::string& warning);

// ---- Text after a separator, folder and extension ----
// The text after the last occurrence of the trimmed separator; one character, the
// separator's first, is skipped. The whole text when the separator does not occur.
std::string Text_After_Last(std::string_view text, std::string_view separator);
// The path up to, not including, its last path separator of this platform ('/' here, a
// backslash on Windows).
std::string Path_Folder(std::string_view path);
// The extension after the last dot, with or without the dot; blank without a dot.
std::string File_Extension(std::string_view name, bool keep_dot = true);

// The path separator of this platform.
#ifdef _WIN32
inline constexpr char Path_Separator = '\\';
#else
inline constexpr char Path_Separator = '/';
#endif

}  // namespace odx
