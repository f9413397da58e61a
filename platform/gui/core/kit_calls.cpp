// The helpers of every kit call (kit_calls.h).
#include <cstdio>
#include <string>

#include "gui/core/kit_calls.h"
#include "gui/core/kit_base.h"

namespace gui {

namespace detail {

std::string real_text(double v) {
    char b[32];
    std::snprintf(b, sizeof b, "%.6g", v);
    return b;
}

}  // namespace detail

using detail::Call;

int WInfoError(int code) {
    Kit_Model& m = model();
    const int v = code == ErrorLast ? m.last_error : 0;
    if (code == ErrorLast) m.last_error = ErrNone;
    Call("WInfoError").i("code", code).i("value", v).done();
    return v;
}
}  // namespace gui
