/*
 * Builds a CIF document from a flat list of tokens and answers look-ups on it. Parse_Cif fetches
 * the tokens and hands them to Builder, which walks them once by index and files items and loops
 * under the open save frame or else the latest block. Syntax faults are added to the document's
 * problems and building goes on, so a caller has to look there to learn whether the text was
 * sound. Value texts are moved out of the tokens, which are spent afterwards. Look-ups ignore
 * case, return the first match and hand out pointers into the document's own vectors, valid only
 * while it lives unchanged.
 */
#include "cif/cif_document.h"

#include <algorithm>
#include <set>

#include "text/string_utilities.h"

namespace odx {

namespace {

// The casts to unsigned char matter: tolower is undefined for negative values, which plain char
// can hold for bytes above 127.
bool same_ci(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;  // a shorter b would be read past its end
    for (std::size_t k = 0; k < a.size(); ++k)
        if (std::tolower(static_cast<unsigned char>(a[k])) != std::tolower(static_cast<unsigned char>(b[k])))
            return false;
    return true;
}

// An empty prefix matches every text.
bool prefix_ci(std::string_view text, std::string_view prefix) {
    return text.size() >= prefix.size() && same_ci(text.substr(0, prefix.size()), prefix);
}

// Takes the text out of the token, so the token's text must not be read afterwards. Line, column
// and quote are plain copies.
Cif_Value value_of(Cif_Token&& t) { return Cif_Value{std::move(t.text), t.line, t.column, t.quote}; }

// Builds the blocks of a document from its tokens.
class Builder {
public:
    Builder(std::vector<Cif_Token>& tokens, Cif_Document& doc) : tokens_(tokens), doc_(doc) {}

    void run() {
        std::size_t i = 0;
        // Every branch moves i forward by at least one token, which guarantees that the walk ends.
        while (i < tokens_.size()) {
            Cif_Token& t = tokens_[i];
            switch (t.kind) {
                case Cif_Token_Kind::Data: open_block(t.text, t.line, false); ++i; break;
                case Cif_Token_Kind::Global: open_block({}, t.line, true); ++i; break;
                case Cif_Token_Kind::Save: save(t); ++i; break;
                case Cif_Token_Kind::Stop: problem(t.line, "stop_ is reserved and not allowed here"); ++i; break;
                case Cif_Token_Kind::Loop: i = loop(i); break;
                case Cif_Token_Kind::Tag: i = item(i); break;
                case Cif_Token_Kind::Value:
                    // The stray value is only reported, not stored. The temporary Cif_Value is
                    // there for written(), which puts the quotes back for the message.
                    problem(t.line, "value " + Cif_Value{t.text, t.line, t.column, t.quote}.written() + " without a tag");
                    note_line(t.line);
                    ++i;
                    break;
            }
        }
        close_frame(true);
    }

private:
    std::vector<Cif_Token>& tokens_;
    Cif_Document& doc_;
    // True only while the last frame of the last block is open. content() and note_line() rely on
    // this when they call frames.back().
    bool in_frame_ = false;
    // Lower-case names seen in the whole document, whereas the tag sets below start afresh with
    // each block or frame.
    std::set<std::string> block_names_;
    std::set<std::string> block_tags_, frame_tags_;

    void problem(int line, std::string message) { doc_.problems.push_back({line, std::move(message)}); }

    // The reference is good only until the next block is added, since growing the vector may move
    // the blocks.
    Cif_Block& block() {
        if (doc_.blocks.empty()) doc_.blocks.emplace_back();  // lines before any block header
        return doc_.blocks.back();
    }
    Cif_Content& content() {
        Cif_Block& b = block();
        if (in_frame_) return b.frames.back();
        return b;
    }
    // Line numbers only ever raise end_line. An open frame is extended together with the block
    // that holds it.
    void note_line(int line) {
        Cif_Block& b = block();
        if (line > b.end_line) b.end_line = line;
        if (in_frame_ && line > b.frames.back().end_line) b.frames.back().end_line = line;
    }

    void open_block(const std::string& name, int line, bool global) {
        // Must come before the new block is added: close_frame() finds the open frame through the
        // last block.
        close_frame(true);
        if (!global) {
            // Names are compared in lower case, so data_A and data_a clash. The second block is
            // reported but still added.
            if (name.empty()) problem(line, "data block without a name");
            else if (!block_names_.insert(Lower_Case(name)).second)
                problem(line, "data block name data_" + name + " used twice");
        }
        Cif_Block b;
        b.name = name;
        b.line = line;
        b.end_line = line;
        b.global = global;
        doc_.blocks.push_back(std::move(b));
        block_tags_.clear();
    }

    // at_end is true when a new block or the end of the text cuts the frame off, which is a
    // problem to report. A nested frame passes false because save() has already reported it.
    void close_frame(bool at_end) {
        if (!in_frame_) return;
        if (at_end) {
            const Cif_Frame& f = doc_.blocks.back().frames.back();
            problem(f.line, "save frame save_" + f.name + " not closed by save_");
        }
        in_frame_ = false;
        frame_tags_.clear();
    }

    // An empty text is the closing save_, any other text opens a frame. Frames do not nest: one
    // opened inside another ends the first and becomes its neighbour in the same block.
    void save(const Cif_Token& t) {
        if (t.text.empty()) {
            // The closing line is set here because in_frame_ is cleared before note_line() runs,
            // which then extends the block alone.
            if (!in_frame_) problem(t.line, "save_ without an open save frame");
            else block().frames.back().end_line = t.line;
            in_frame_ = false;
            frame_tags_.clear();
            note_line(t.line);
            return;
        }
        if (in_frame_) {
            problem(t.line, "save frame save_" + t.text + " inside another save frame");
            close_frame(false);
        }
        Cif_Block& b = block();
        for (const Cif_Frame& f : b.frames)
            if (same_ci(f.name, t.text)) problem(t.line, "save frame name save_" + t.text + " used twice");
        Cif_Frame f;
        f.name = t.text;
        f.line = t.line;
        f.end_line = t.line;
        b.frames.push_back(std::move(f));
        in_frame_ = true;
        frame_tags_.clear();
        note_line(t.line);
    }

    // Single items and loop tags share one set, so a tag given once in each way counts as
    // repeated. A frame has its own set and may reuse the tags of its block.
    void new_tag(const std::string& tag, int line) {
        std::set<std::string>& tags = in_frame_ ? frame_tags_ : block_tags_;
        if (!tags.insert(Lower_Case(tag)).second) problem(line, "tag " + tag + " given twice");
    }

    // Returns the index after the tag and its value, or after the tag alone when no value follows.
    // In that case the item is kept with value.line at 0, the mark by which Cif_Content::value()
    // knows that there is none.
    std::size_t item(std::size_t i) {
        Cif_Token& t = tokens_[i];
        Cif_Item it;
        it.tag = t.text;
        it.line = t.line;
        new_tag(it.tag, it.line);
        note_line(t.line);
        if (i + 1 < tokens_.size() && tokens_[i + 1].kind == Cif_Token_Kind::Value) {
            it.value = value_of(std::move(tokens_[i + 1]));
            note_line(it.value.line);
            i += 2;
        } else {
            problem(t.line, "tag " + it.tag + " has no value");
            ++i;
        }
        Cif_Content& c = content();
        // The index is taken before the push, so it is the place the item is about to get.
        c.order.push_back({false, static_cast<int>(c.items.size())});
        c.items.push_back(std::move(it));
        return i;
    }

    // Takes the run of tags, then the run of values, and returns the index of the first token that
    // is neither. A tag after the values therefore starts a new item.
    std::size_t loop(std::size_t i) {
        Cif_Loop l;
        l.line = tokens_[i].line;
        l.end_line = l.line;
        note_line(l.line);
        ++i;
        for (; i < tokens_.size() && tokens_[i].kind == Cif_Token_Kind::Tag; ++i) {
            l.tags.push_back(tokens_[i].text);
            l.tag_lines.push_back(tokens_[i].line);
            new_tag(tokens_[i].text, tokens_[i].line);
            l.end_line = tokens_[i].line;
        }
        for (; i < tokens_.size() && tokens_[i].kind == Cif_Token_Kind::Value; ++i) {
            l.end_line = tokens_[i].line;
            l.values.push_back(value_of(std::move(tokens_[i])));
        }
        note_line(l.end_line);
        // At most one of these problems is reported per loop, and the order matters: the later
        // branches use tags[0] and divide by the number of tags. Seven values under three tags
        // give "7 values do not fill rows of 3 (1 left in the last row)". The loop is stored in
        // every case.
        if (l.tags.empty()) {
            problem(l.line, "loop_ without tags");
        } else if (l.values.empty()) {
            problem(l.line, "loop of " + l.tags[0] + " has no values");
        } else if (!l.complete()) {
            const std::size_t nc = l.tags.size();
            problem(l.values.back().line, "loop of " + l.tags[0] + ": " + std::to_string(l.values.size()) +
                                              " values do not fill rows of " + std::to_string(nc) + " (" +
                                              std::to_string(l.values.size() % nc) + " left in the last row)");
        }
        Cif_Content& c = content();
        c.order.push_back({true, static_cast<int>(c.loops.size())});
        c.loops.push_back(std::move(l));
        return i;
    }
};

}  // namespace

int Cif_Loop::column(std::string_view tag) const {
    for (std::size_t k = 0; k < tags.size(); ++k)
        if (same_ci(tags[k], tag)) return static_cast<int>(k);
    return -1;
}

int Cif_Loop::column_with_prefix(std::string_view prefix) const {
    for (std::size_t k = 0; k < tags.size(); ++k)
        if (prefix_ci(tags[k], prefix)) return static_cast<int>(k);
    return -1;
}

// at receives one entry per name, found or not, so its positions match those of names. For a loop
// with only _atom_site_label, the prefix "_atom_site_" and the names "label", "?type_symbol",
// "fract_x" give at = {0, -1, -1}, missing = 2 and missing_tag = "_atom_site_fract_x".
Cif_Columns Cif_Loop::find(std::string_view prefix, std::initializer_list<std::string_view> names) const {
    Cif_Columns c;
    c.at.reserve(names.size());
    for (std::string_view name : names) {
        // front() of an empty name would read past it
        const bool optional = !name.empty() && name.front() == '?';
        if (optional) name.remove_prefix(1);
        std::string tag(prefix);
        tag += name;
        c.at.push_back(column(tag));
        if (c.at.back() < 0 && !optional && c.missing < 0) {
            c.missing = static_cast<int>(c.at.size()) - 1;
            c.missing_tag = std::move(tag);
        }
    }
    return c;
}

const Cif_Value* Cif_Loop::at(int r, int c) const {
    // c is checked against the columns because a larger one would land on a value of the next row.
    // With 3 tags and 7 values, at(2, 0) is values[6], while at(2, 1) would be values[7] and gives
    // nullptr.
    if (r < 0 || c < 0 || c >= columns()) return nullptr;
    const std::size_t k = static_cast<std::size_t>(r) * tags.size() + static_cast<std::size_t>(c);
    return k < values.size() ? &values[k] : nullptr;
}

// The rows point into values and must not outlive the loop. With 3 tags and lines of 2, 1 and 4
// values, the first two lines join into a row of 3 and the last makes a row of 4.
std::vector<std::vector<const Cif_Value*>> Cif_Loop::line_rows() const {
    std::vector<std::vector<const Cif_Value*>> rows;
    std::vector<const Cif_Value*> row;
    const std::size_t nc = std::max<std::size_t>(tags.size(), 1);
    for (std::size_t k = 0; k < values.size(); ++k) {
        row.push_back(&values[k]);
        const bool line_ends = k + 1 == values.size() || values[k + 1].line != values[k].line;
        // A row ends only at a line end, even when it already has enough values. The clear()
        // brings the moved-from vector back to a known empty state.
        if (line_ends && row.size() >= nc) rows.push_back(std::move(row)), row.clear();
    }
    // What is left here never reached the number of tags: the last row cut short.
    if (!row.empty()) rows.push_back(std::move(row));
    return rows;
}

const Cif_Item* Cif_Content::item(std::string_view tag) const {
    for (const Cif_Item& it : items)
        if (same_ci(it.tag, tag)) return &it;
    return nullptr;
}

const Cif_Loop* Cif_Content::loop_with(std::string_view tag) const {
    for (const Cif_Loop& l : loops)
        if (l.column(tag) >= 0) return &l;
    return nullptr;
}

const Cif_Loop* Cif_Content::loop_with_prefix(std::string_view prefix) const {
    for (const Cif_Loop& l : loops)
        if (l.column_with_prefix(prefix) >= 0) return &l;
    return nullptr;
}

// A single item takes precedence over a loop. When the item has no value the answer is nullptr,
// and the loops are not tried.
const Cif_Value* Cif_Content::value(std::string_view tag) const {
    if (const Cif_Item* it = item(tag)) return it->value.line > 0 ? &it->value : nullptr;
    if (const Cif_Loop* l = loop_with(tag)) return l->at(0, l->column(tag));
    return nullptr;
}

const Cif_Frame* Cif_Block::frame(std::string_view frame_name) const {
    for (const Cif_Frame& f : frames)
        if (same_ci(f.name, frame_name)) return &f;
    return nullptr;
}

const Cif_Block* Cif_Document::data_block(int n) const {
    int k = 0;
    for (const Cif_Block& b : blocks)
        if (!b.global && b.line > 0 && ++k == n) return &b;
    return nullptr;
}

const Cif_Block* Cif_Document::block(std::string_view name) const {
    for (const Cif_Block& b : blocks)
        if (!b.global && b.line > 0 && same_ci(b.name, name)) return &b;
    return nullptr;
}

int Cif_Document::data_block_count() const {
    int k = 0;
    for (const Cif_Block& b : blocks)
        if (!b.global && b.line > 0) ++k;
    return k;
}

Cif_Document Parse_Cif(std::span<const std::string> lines, int first_line) {
    Cif_Document doc;
    std::vector<Cif_Token> tokens = Cif_Tokens(lines, doc.problems, first_line);
    Builder(tokens, doc).run();
    // The tokenizer's problems all come before those of Builder, so they are sorted by line. The
    // stable sort keeps that order for problems on the same line.
    std::stable_sort(doc.problems.begin(), doc.problems.end(),
                     [](const Cif_Problem& a, const Cif_Problem& b) { return a.line < b.line; });
    return doc;
}

}  // namespace odx
