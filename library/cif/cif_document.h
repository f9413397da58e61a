#pragma once
// One CIF document layer for every CIF reader of the library: the tokens of the CIF 1.1
// syntax, and the document they make (data blocks, global blocks, save frames, single
// items and loops), each piece with the line it stands on, so that readers can name the
// line of what they refuse.
//
// Lines are numbered from 1 (line 1 is lines[0] of the text given). The layer reports
// what breaks the syntax as problems and still builds what it can: a reader chooses
// which problems stop it.
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace odx {

// ---- Tokens ----

enum class Cif_Token_Kind {
    Value,    // a bare word, a quoted string or a text field
    Tag,      // _name
    Loop,     // loop_
    Data,     // data_name (the name in text)
    Save,     // save_name opens a frame, save_ alone closes it (text empty)
    Global,   // global_
    Stop,     // stop_ (reserved, refused by the parser)
};

struct Cif_Token {
    Cif_Token_Kind kind = Cif_Token_Kind::Value;
    std::string text;   // without quotes; a text field without its two ";" lines' semicolons
    int line = 0;       // line where the token begins
    int column = 0;     // 0-based position of its first character (of the quote when quoted)
    char quote = 0;     // 0 bare, '\'' or '"' quoted, ';' text field
};

struct Cif_Problem {
    int line = 0;
    std::string message;
};

// Tokens of lines (comments dropped). A quote closes only where a blank or the end of
// the line follows it, so quotes inside a word stay in the word ('O'Neil' is O'Neil).
// A ";" in column 1 opens a text field that runs to the next line beginning with ";";
// its value is the text between, lines joined by '\n' (the rest of the opening line
// first, when it is not blank). first_line is the number of lines[0].
std::vector<Cif_Token> Cif_Tokens(std::span<const std::string> lines, std::vector<Cif_Problem>& problems,
                                  int first_line = 1);

// ---- Values ----

struct Cif_Value {
    std::string text;
    int line = 0;
    int column = 0;
    char quote = 0;  // as in Cif_Token
    // "?" and "." written bare: unknown and inapplicable values.
    bool unknown() const { return quote == 0 && text == "?"; }
    bool inapplicable() const { return quote == 0 && text == "."; }
    bool missing() const { return unknown() || inapplicable(); }
    // The value as it was written on its line: quoted strings with their quotes.
    std::string written() const;
};

// A number with its standard uncertainty in parentheses, in units of the last digit:
// 5.4310(2) gives 5.431 and 0.0002. False for "?", "." and for a text that is no number
// (value and sigma are then 0).
bool Cif_Number(std::string_view text, float& value, float& sigma);
inline bool Cif_Number(const Cif_Value& v, float& value, float& sigma) { return Cif_Number(v.text, value, sigma); }

// ---- Document ----

struct Cif_Item {
    std::string tag;  // as written
    int line = 0;     // line of the tag
    Cif_Value value;  // value.line 0 when the tag has no value
};

// Columns of a loop found by a table of tags (see Cif_Loop::find): at[k] is the column of
// the k-th name, -1 when the loop lacks it; missing is the first name without the "?" of
// an optional tag that the loop lacks (-1 when it has them all), tag that name in full.
struct Cif_Columns {
    std::vector<int> at;
    int missing = -1;
    std::string missing_tag;

    bool ok() const { return missing < 0; }
    int operator[](std::size_t k) const { return at[k]; }
    bool has(std::size_t k) const { return at[k] >= 0; }
};

struct Cif_Loop {
    std::vector<std::string> tags;  // as written
    std::vector<int> tag_lines;
    std::vector<Cif_Value> values;  // packets one after the other
    int line = 0;                   // line of "loop_"
    int end_line = 0;               // line of the last tag or value

    int columns() const { return static_cast<int>(tags.size()); }
    int rows() const { return tags.empty() ? 0 : static_cast<int>(values.size() / tags.size()); }
    bool complete() const { return !tags.empty() && values.size() % tags.size() == 0; }
    // Column of the tag (exact name, any case), -1 when the loop has none.
    int column(std::string_view tag) const;
    // Column of the first tag that begins with prefix (any case), -1 when none does.
    int column_with_prefix(std::string_view prefix) const;
    // Columns of the tags prefix + name for a table of names (any case, the first column
    // of each); a name begun with "?" is optional: find("_atom_site_", {"label",
    // "?type_symbol", "fract_x"}).
    Cif_Columns find(std::string_view prefix, std::initializer_list<std::string_view> names) const;
    // Value of row r (0-based) in column c; nullptr beyond the values (a short last row).
    const Cif_Value* at(int r, int c) const;
    // Rows as files written line by line hold them: the values of a line make a row,
    // joined with the next lines while they are fewer than the tags, so a row may hold
    // more values than tags (a trailing note) or fewer (a last row cut short).
    std::vector<std::vector<const Cif_Value*>> line_rows() const;
};

// The items and loops of a block or a save frame, in file order.
struct Cif_Content {
    std::vector<Cif_Item> items;
    std::vector<Cif_Loop> loops;
    struct Entry {
        bool loop = false;
        int index = 0;  // into items or loops
    };
    std::vector<Entry> order;

    const Cif_Item* item(std::string_view tag) const;  // exact name, any case
    const Cif_Loop* loop_with(std::string_view tag) const;
    const Cif_Loop* loop_with_prefix(std::string_view prefix) const;
    // The value of a single item, or the first value of the loop column of that tag.
    const Cif_Value* value(std::string_view tag) const;
};

struct Cif_Frame : Cif_Content {
    std::string name;
    int line = 0;      // line of "save_name"
    int end_line = 0;  // line of the closing "save_"
};

struct Cif_Block : Cif_Content {
    std::string name;    // after "data_"; empty for a global block or the lines before any block
    int line = 0;        // line of "data_name" or "global_"; 0 for the lines before any block
    int end_line = 0;    // last line of the block
    bool global = false;
    std::vector<Cif_Frame> frames;

    const Cif_Frame* frame(std::string_view name) const;  // any case
};

struct Cif_Document {
    // In file order. Items or loops before the first "data_" make a block of their own,
    // without a name and at line 0, so that files without any block header still read.
    std::vector<Cif_Block> blocks;
    std::vector<Cif_Problem> problems;

    // The n-th data block (1-based; global blocks and the headless block not counted).
    const Cif_Block* data_block(int n) const;
    const Cif_Block* block(std::string_view name) const;  // any case
    int data_block_count() const;
};

// The document of lines (first_line as in Cif_Tokens). Problems reported: a loop without
// tags, a loop whose values do not fill its last row (line of the last value), a tag
// without a value, a value without a tag, a repeated tag or block name, a save frame
// not closed or nested, a quote or text field not closed, stop_.
Cif_Document Parse_Cif(std::span<const std::string> lines, int first_line = 1);

// A file name that names a directory: readers say so instead of "file not found" or
// "contains nothing". The message is " The file <name> is a directory, not a file".
bool Is_Directory(std::string_view file_name);
std::string Directory_Message(std::string_view file_name);

}  // namespace odx
