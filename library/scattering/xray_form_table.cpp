#include "scattering/xray_form_table.h"

#include "scattering/table_rows.h"
#include "text/fixed_text.h"

namespace odx {

void Fill_Xray_Form_Table() {
    Xray_Form_Table.resize(Num_Xray_Form);
    for (int i = 0; i < Num_Xray_Form; ++i) {
        const scattering_rows::Xray_Row& r = scattering_rows::xray_rows[i];
        Xray_Form_Type& e = Xray_Form_Table[static_cast<std::size_t>(i)];
        e.Symbol = ftext::fit(r.symbol, 4);
        e.Z = r.z;
        for (std::size_t k = 0; k < 4; ++k) {
            e.a[k] = r.a[k];
            e.b[k] = r.b[k];
        }
        e.c = r.c;
    }
}

void Remove_Xray_Form_Table() { std::vector<Xray_Form_Type>().swap(Xray_Form_Table); }

namespace {

bool letter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool digit(char c) { return c >= '0' && c <= '9'; }
char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

std::string lowered(std::string_view s) {
    std::string t(s);
    for (char& c : t) c = lower(c);
    return t;
}

int row_of(std::string_view key) {
    if (key.empty() || key.size() > 4) return -1;
    for (std::size_t t = 0; t < Xray_Form_Table.size(); ++t)
        if (Xray_Form_Table[t].Symbol == key) return static_cast<int>(t);
    return -1;
}

}  // namespace

std::string Xray_Species_Key(std::string_view species) {
    const std::string_view s = ftext::strip(species, " \t");
    std::size_t n = 0;
    while (n < s.size() && n < 2 && letter(s[n])) ++n;
    if (n == 0 || n == s.size()) return lowered(s);
    // The charge: digits then a sign ("2+"), a sign then digits ("+2"), or a sign alone.
    const std::string_view q = s.substr(n);
    std::string digits;
    char sign = 0;
    std::size_t k = 0;
    if (q[0] == '+' || q[0] == '-') {
        sign = q[0];
        for (k = 1; k < q.size() && digit(q[k]); ++k) digits += q[k];
    } else {
        for (; k < q.size() && digit(q[k]); ++k) digits += q[k];
        if (k < q.size() && (q[k] == '+' || q[k] == '-')) sign = q[k++];
    }
    if (sign == 0 || k != q.size()) return lowered(s);
    if (digits.empty()) digits = "1";
    while (digits.size() > 1 && digits[0] == '0') digits.erase(0, 1);
    if (digits == "0") return lowered(s.substr(0, n));
    return lowered(s.substr(0, n)) + sign + digits;
}

std::string Xray_Species_Element(std::string_view species) {
    const std::string_view s = ftext::strip(species, " \t");
    if (s.empty() || !letter(s[0])) return {};
    // Two letters only where the pair is a tabulated element ("Os", not "O" of "OS1").
    if (s.size() >= 2 && letter(s[1])) {
        const std::string two = lowered(s.substr(0, 2));
        if (Xray_Form_Table.empty() || row_of(two) >= 0) return two;
    }
    return lowered(s.substr(0, 1));
}

int Find_Xray_Species(std::string_view species, bool* neutral) {
    if (neutral) *neutral = false;
    const std::string own = lowered(ftext::strip(species, " \t"));
    if (int t = row_of(own); t >= 0) return t;
    const std::string key = Xray_Species_Key(species);
    if (int t = row_of(key); t >= 0) return t;
    const std::string element = Xray_Species_Element(species);
    const int t = row_of(element);
    if (t >= 0 && neutral) *neutral = true;
    return t;
}

}  // namespace odx
