#pragma once
// Fields of a dialog laid out from a program's resource text, found by their identifiers.
#include <gtest/gtest.h>

#include "gui/core/kit_base.h"

namespace odx_test {

// The field with the identifier; a test failure and an empty field when the dialog has none.
inline const gui::Field_Template& field_of(const gui::Dialog_Template& d, int id) {
    for (const gui::Field_Template& f : d.fields)
        if (f.id == id) return f;
    static const gui::Field_Template none;
    ADD_FAILURE() << "no field " << id << " in dialog " << d.id;
    return none;
}

}  // namespace odx_test
