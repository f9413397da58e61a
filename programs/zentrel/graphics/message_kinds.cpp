#include "zentrel/graphics/message_kinds.h"

#include <array>

#include "gui/kit.h"

namespace zentrel {

namespace {

// Indexed by the kit's message kind; all on, as the kit starts.
std::array<bool, 32> Kind_On = [] {
    std::array<bool, 32> a{};
    a.fill(true);
    return a;
}();

}  // namespace

void Switch_Messages(int kind, bool on) {
    gui::WMessageEnable(kind, on);
    if (kind >= 0 && kind < int(Kind_On.size())) Kind_On[std::size_t(kind)] = on;  // a kind outside Kind_On would write past it
}

bool Messages_On(int kind) { return kind < 0 || kind >= int(Kind_On.size()) || Kind_On[std::size_t(kind)]; }  // a kind outside Kind_On would read past it

}  // namespace zentrel
