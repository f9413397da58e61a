#include "patterns/xrdml_document.h"

#include <expat.h>

#include <algorithm>
#include <limits>

namespace odx {

namespace {

// An element name without a namespace prefix.
std::string_view local_name(const XML_Char* name) {
    std::string_view s(name);
    const std::size_t colon = s.rfind(':');
    return colon == std::string_view::npos ? s : s.substr(colon + 1);
}

std::string_view attribute(const XML_Char** atts, std::string_view key) {
    for (int i = 0; atts[i] != nullptr; i += 2)
        if (local_name(atts[i]) == key) return atts[i + 1];
    return {};
}

struct Parse_State {
    XML_Parser parser = nullptr;
    Xrdml_Document doc;
    Xrdml_Text* target = nullptr;  // the element whose text is being gathered
    int target_depth = 0;
    int depth = 0;
    // The wavelengths: the first run of sibling elements kAlpha1, kAlpha2, kBeta and
    // ratioKAlpha2KAlpha1 in this order; any other element between them starts again.
    int group_depth = 0, group_next = 0;
    bool group_done = false;
    Xrdml_Text group[4];
    int positions_depth = 0;   // inside the first scan's 2theta <positions>
};

void gather(Parse_State& s, Xrdml_Text& t) {
    if (t.found) return;  // the first occurrence holds
    t.found = true;
    t.line = static_cast<long long>(XML_GetCurrentLineNumber(s.parser));
    s.target = &t;
    s.target_depth = s.depth;
}

void XMLCALL on_start(void* data, const XML_Char* name, const XML_Char** atts) {
    auto& s = *static_cast<Parse_State*>(data);
    ++s.depth;
    const std::string_view e = local_name(name);
    static constexpr std::string_view group_names[4] = {"kAlpha1", "kAlpha2", "kBeta", "ratioKAlpha2KAlpha1"};
    if (!s.group_done && s.target == nullptr) {
        if (e == group_names[0]) {
            for (Xrdml_Text& t : s.group) t = Xrdml_Text{};
            s.group_depth = s.depth;
            s.group_next = 0;
        }
        // kBeta is optional: the ratio may follow kAlpha2 directly.
        if (s.group_depth == s.depth && s.group_next == 2 && e == group_names[3]) s.group_next = 3;
        if (s.group_depth == s.depth && s.group_next < 4 && e == group_names[s.group_next]) {
            gather(s, s.group[s.group_next++]);
            return;
        }
        if (s.group_depth == s.depth) s.group_depth = 0;  // another element between them
    }
    if (e == "positions" && attribute(atts, "axis") == "2Theta" && !s.doc.positions_found) {
        s.doc.positions_found = true;
        s.positions_depth = s.depth;
    } else if (s.positions_depth > 0 && (e == "startPosition" || e == "endPosition")) {
        gather(s, e == "startPosition" ? s.doc.start : s.doc.end);
    } else if (e == "intensities" && attribute(atts, "unit") == "counts" && !s.doc.counts_closed) {
        s.doc.counts.emplace_back();
        gather(s, s.doc.counts.back());
    }
}

void XMLCALL on_end(void* data, const XML_Char* name) {
    auto& s = *static_cast<Parse_State*>(data);
    // Only the scans of the first measurement are summed: a later one may have been taken
    // at another setting.
    if (local_name(name) == "xrdMeasurement") s.doc.counts_closed = true;
    if (s.target != nullptr && s.depth == s.target_depth) {
        s.target->closed = true;
        s.target = nullptr;
    }
    if (s.depth == s.positions_depth) s.positions_depth = 0;
    if (!s.group_done && s.group_depth == s.depth && s.group_next == 4 && s.group[3].closed) {
        s.group_done = true;
        s.doc.alpha1 = s.group[0];
        s.doc.alpha2 = s.group[1];
        s.doc.beta = s.group[2];
        s.doc.ratio = s.group[3];
    }
    --s.depth;
}

void XMLCALL on_text(void* data, const XML_Char* text, int length) {
    auto& s = *static_cast<Parse_State*>(data);
    if (s.target == nullptr) return;
    // Line ends and tabs inside a list of numbers are blanks; where each line begins is kept.
    Xrdml_Text& t = *s.target;
    long long line = static_cast<long long>(XML_GetCurrentLineNumber(s.parser));
    if (t.line_starts.empty() || t.line_starts.back().second != line) t.line_starts.emplace_back(t.text.size(), line);
    for (int i = 0; i < length; ++i) {
        const char c = text[i];
        t.text.push_back(c == '\n' || c == '\r' || c == '\t' ? ' ' : c);
        if (c == '\n') t.line_starts.emplace_back(t.text.size(), ++line);
    }
}

}  // namespace

long long Xrdml_Text::line_at(std::size_t offset) const {
    long long at = line;
    for (const auto& [start, l] : line_starts) {
        if (start > offset) break;
        at = l;
    }
    return at;
}

Xrdml_Document Parse_Xrdml(std::string_view xml) {
    Parse_State s;
    s.parser = XML_ParserCreate(nullptr);
    if (s.parser == nullptr) {
        s.doc.error = "no memory for the XML parser";
        return s.doc;
    }
    XML_SetUserData(s.parser, &s);
    XML_SetElementHandler(s.parser, on_start, on_end);
    XML_SetCharacterDataHandler(s.parser, on_text);
    // Fed in pieces: a length beyond int is no limit of the file.
    constexpr std::size_t piece = std::numeric_limits<int>::max() / 2;
    bool ok = true;
    for (std::size_t at = 0; ok;) {
        const std::size_t n = std::min(piece, xml.size() - at);
        const bool last = at + n == xml.size();
        ok = XML_Parse(s.parser, xml.data() + at, static_cast<int>(n), last ? 1 : 0) == XML_STATUS_OK;
        at += n;
        if (last) break;
    }
    if (!ok) {
        const XML_Error code = XML_GetErrorCode(s.parser);
        s.doc.error = XML_ErrorString(code);
        s.doc.error_at_end = code == XML_ERROR_NO_ELEMENTS || code == XML_ERROR_UNCLOSED_TOKEN ||
                             code == XML_ERROR_PARTIAL_CHAR;
        s.doc.error_line = static_cast<long long>(XML_GetCurrentLineNumber(s.parser));
    }
    XML_ParserFree(s.parser);
    return s.doc;
}

}  // namespace odx
