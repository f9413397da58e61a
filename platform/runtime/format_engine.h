#pragma once
// Internal: parsed formats and the edit routines shared by formatted and
// list-directed records.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/channels.h"

namespace rt::detail {

enum class Op : std::uint8_t {
    I, F, E, D, EN, ES, G, A, L,        // data edit descriptors
    Lit, X, T, TL, TR, Slash, Colon,    // control
    P, S, SP, SS, BN, BZ,
    GroupBegin, GroupEnd, End
};

inline bool is_data(Op op) { return op <= Op::L; }

struct FmtOp {
    Op op = Op::End;
    int rep = 1;      // repeat count (data descriptors, groups, slashes)
    int w = -1;       // width; -1 when absent
    int d = -1;       // decimals (or the minimum digits m of Iw.m); -1 when absent
    int e = -1;       // exponent digits of Ew.dEe; -1 when absent
    int n = 0;        // X/T/TL/TR count, P scale factor, literal offset, group partner index
    int len = 0;      // literal length
};

// A field of a format of plain numbers: its width, and whether it is an I edit (else F
// without decimals).
struct PlainField {
    int w;
    bool integer;
};

struct ParsedFormat {
    std::vector<FmtOp> ops;  // ends with Op::End
    std::string text;        // the literals' characters
    int reversion = 0;       // where format reversion starts
    bool has_data = false;
    IoResult error;          // set when the format text is bad
    // The fields of one pass of a format made only of I edits and of F edits without
    // decimals (in groups, at most 256 fields) that reversion repeats whole; empty for
    // any other format.
    std::vector<PlainField> plain;
};

// Parses a format (cached by its text; the result lives until the cache is cleared).
const ParsedFormat& parsed_format(std::string_view fmt);

// Numeric edits. They append exactly one field to out (w characters unless w == 0).
// While set, an integer too wide for its field is written whole instead of as asterisks.
extern thread_local bool Whole_Integers;
void edit_integer(std::string& out, long long v, int w, int m, bool plus);
// The digits of |x| (ax >= 0) to prec decimals without the point, as std::to_chars(fixed)
// writes them, by exact integer arithmetic: their count, or 0 where that cannot be done.
int fixed_digits_fast(double ax, int prec, char* digs);
// The nsig significant digits of ax > 0 as std::to_chars(scientific, nsig - 1) gives them,
// and the exponent E of d.ddd x 10**E.
int sig_digits(double ax, int nsig, char* digs);
void edit_f(std::string& out, double x, int w, int d, int scale, bool plus, bool g0 = false);
// edit_f without its exact integer route (every field through the digits of the general
// conversion where they do not fit 64 bits).
void edit_f_general(std::string& out, double x, int w, int d, int scale, bool plus, bool g0 = false);
// Fw.d as edit_f writes it with no scale and no plus, by exact integer arithmetic; false
// (out untouched) where that cannot be done.
bool append_f_exact(std::string& out, double x, int w, int d);
void edit_e(std::string& out, double x, int w, int d, int e, int scale, bool plus, char letter, bool g0 = false);
void edit_es(std::string& out, double x, int w, int d, int e, bool plus);
void edit_en(std::string& out, double x, int w, int d, int e, bool plus);
void edit_g(std::string& out, double x, int w, int d, int e, int scale, bool plus, bool single);

// Numeric conversions for input; false when the text is not a number.
bool parse_integer(std::string_view s, long long& v, bool& overflow);
// Reads a real: `implied` decimals apply when there is no point, `scale` when there is no exponent.
bool parse_real(std::string_view s, int implied, int scale, bool single, double& v8, float& v4);

}  // namespace rt::detail
