// Spinners of reals.
#include "gui/dialogs/kit_spinner.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>

#include "gui/core/kit_calls.h"
#include "gui/core/kit_model.h"
#include "gui/dialogs/kit_fields.h"
#include "gui/core/kit_base.h"

namespace gui {

using detail::Call;

namespace {

// Turns integer spinners into spinners of reals and keeps their values within their limits. The
// change comes from the two texts of an option or from the public calls on the current dialog.
// Either way the integer range and steps are copied over first, so the pair not being set carries
// on as it was. The calls then put the present value back through one routine, which renews the
// real, the rounded integer and the text together. Real fields use the same limit members, applied
// to what was typed.
bool looks_real(const std::string& w) { return w.find_first_of(".eE") != std::string::npos; }

// The whole text must be a number: "0.5" passes, "0.5x" stops at the x and fails. strtod also
// reads "inf" and "nan", which the finite test turns away.
bool to_real(const std::string& w, double& v) {
    if (w.empty()) return false;
    char* end = nullptr;
    v = std::strtod(w.c_str(), &end);
    return end && *end == '\0' && std::isfinite(v);
}

// An integer spinner becomes one of reals with its range and steps as they were.
void make_real(Field_Template& t) {
    // Without this return a second call would overwrite real limits and steps with the integer
    // ones.
    if (t.real_values) return;
    t.real_values = true;
    t.real_minimum = t.minimum;
    t.real_maximum = t.maximum;
    t.real_step = t.step;
    t.real_big_step = t.big_step;
}

// A null result means the refusal is already on the Call, so callers just skip their work and go
// on to done().
Field_State* spinner(Call& c, int field) {
    Dialog_State* d = nullptr;
    auto it = model().dialogs.find(model().current_dialog);
    if (it != model().dialogs.end()) d = &it->second;
    if (!d) {
        c.refuse(ErrNoDialog, "no current dialog");
        return nullptr;
    }
    Field_State* f = d->field(field);
    if (!f) c.refuse(ErrNoField, "no field " + std::to_string(field));
    else if (f->t.kind != Field_Kind::Spinner) c.refuse(ErrFieldKind, "field " + std::to_string(field) + " is no spinner");
    else return f;
    return nullptr;
}

}  // namespace

namespace detail {

void put_spinner_real(Field_State& f, double value) {
    const Field_Template& t = f.t;
    // A value that is not finite leaves the old one standing. std::clamp needs low <= high, hence
    // the inner max: limits 5 and 2 act as 5 and 5.
    if (std::isfinite(value)) f.real = std::clamp(value, t.real_minimum, std::max(t.real_minimum, t.real_maximum));
    // The clamp to 2.0e9 keeps the rounded value within a 32-bit int; 2.5 rounds to 3.
    f.integer = static_cast<int>(std::lround(std::clamp(f.real, -2.0e9, 2.0e9)));
    f.text = spinner_text(f);
    f.bad_read = false;
}

std::string spinner_text(const Field_State& f) {
    if (!f.t.real_values) return std::to_string(f.integer);
    if (!f.t.format.empty()) return real_in_format(f.real, f.t.format);
    // As many decimals as the small step has (0.1: one, 0.05: two), at most six.
    int decimals = 0;
    // Counts the tenfold steps until s is whole: 0.25, 2.5, 25 gives two decimals. The tolerance
    // absorbs binary rounding, as 0.1 has no exact double.
    for (double s = std::fabs(f.t.real_step); decimals < 6 && std::fabs(s - std::round(s)) > 1e-9 * std::max(1.0, s);
         s *= 10.0)
        ++decimals;
    std::string text = real_in_format(f.real, "(F24." + std::to_string(decimals) + ")");
    if (decimals == 0 && !text.empty() && text.back() == '.') text.pop_back();  // "6." shown as "6"
    return text;
}

bool real_spinner_option(const std::string& option, const std::string& a, const std::string& b, Field_Template& f) {
    // Two integer texts on an integer spinner give false with the template untouched; once the
    // spinner holds reals, "1 10" is taken here too.
    if (!f.real_values && !looks_real(a) && !looks_real(b)) return false;
    double x = 0.0, y = 0.0;
    if (!to_real(a, x) || !to_real(b, y)) return false;
    if (option == "range" ? y < x : (x <= 0.0 || y <= 0.0)) return false;
    // Must come before the two assignments, since it fills the same members from the integer ones.
    make_real(f);
    (option == "range" ? f.real_minimum : f.real_step) = x;
    (option == "range" ? f.real_maximum : f.real_big_step) = y;
    return true;
}

void bound_typed_real(Field_State& f) {
    if (f.t.kind != Field_Kind::Real || !f.t.real_bounded || f.bad_read) return;
    const double kept = std::clamp(f.real, f.t.real_minimum, f.t.real_maximum);
    // A value within the limits keeps its text just as typed.
    if (kept == f.real) return;
    f.real = kept;
    f.text = f.t.format.empty() ? real_text(kept) : real_in_format(kept, f.t.format);
}

}  // namespace detail

void WDialogRangeReal(int field, double minimum, double maximum) {
    Call c("WDialogRangeReal");
    c.i("field", field).r("minimum", minimum).r("maximum", maximum);
    // A real field: its range bounds what is typed into it.
    auto d = model().dialogs.find(model().current_dialog);
    // Looked up without a refusal: a missing dialog or field falls through to spinner(), which
    // reports it.
    Field_State* typed = d == model().dialogs.end() ? nullptr : d->second.field(field);
    if (Field_State* f = typed; f && f->t.kind == Field_Kind::Real) {
        if (!(maximum >= minimum) || !std::isfinite(minimum) || !std::isfinite(maximum)) {
            c.refuse(ErrBadValue, "an empty range");
        } else {
            f->t.real_bounded = true;
            f->t.real_minimum = minimum;
            f->t.real_maximum = maximum;
        }
        c.done();
        return;
    }
    if (Field_State* f = spinner(c, field)) {
        // Written as a negated >= so that NaN is refused too; equal limits pass.
        if (!(maximum >= minimum) || !std::isfinite(minimum) || !std::isfinite(maximum)) {
            c.refuse(ErrBadValue, "an empty range");
        } else {
            make_real(f->t);
            f->t.real_minimum = minimum;
            f->t.real_maximum = maximum;
            detail::put_spinner_real(*f, f->real);
        }
    }
    c.done();
}

void WDialogSpinnerStep(int field, double small_step, double big_step) {
    Call c("WDialogSpinnerStep");
    c.i("field", field).r("small", small_step).r("big", big_step);
    if (Field_State* f = spinner(c, field)) {
        if (!(small_step > 0.0) || !(big_step > 0.0) || !std::isfinite(small_step) || !std::isfinite(big_step)) {
            c.refuse(ErrBadValue, "a step not above 0");
        } else {
            make_real(f->t);
            f->t.real_step = small_step;
            f->t.real_big_step = big_step;
            // The value stays, but without a format its decimals follow the new step: going from 1
            // to 0.25 shows two instead of none.
            detail::put_spinner_real(*f, f->real);
        }
    }
    c.done();
}

}  // namespace gui
