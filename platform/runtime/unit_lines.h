#pragma once
// Where a text unit stands in its file, in lines: messages about a damaged file name it.
namespace rt {

// Lines of a text unit up to its next record: the number of the record read last (0
// before the first); -1 when unknown (a unit not open, a pipe).
long long line_number(int unit);

}  // namespace rt
