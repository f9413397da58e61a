#pragma once
// Records of many items of a listing formatted on the engine's threads and written in
// the items' order: the same bytes as formatting and writing them one after another.
#include <functional>
#include <string>
#include <vector>

namespace korvane {

// Items 1..count: lines_of(i, lines) appends the records of item i (it must only read
// the run state); they go to unit in item order.
void Write_Lines_In_Order(int unit, int count, const std::function<void(int, std::vector<std::string>&)>& lines_of);

// The records of items 1..count formatted on the engine's threads, item i's at [i-1],
// for a listing that writes other records between them.
std::vector<std::vector<std::string>> Lines_Of_Items(int count,
                                                     const std::function<void(int, std::vector<std::string>&)>& lines_of);

}  // namespace korvane
