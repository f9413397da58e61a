/*
 * Keeps the program's one Kit_Model, which holds the call journal, the scripted events and
 * answers, the windows and dialogs, and a virtual clock. model() creates it on first use and fills
 * it from two environment variables, and set_event_script checks each script line and sorts it
 * into the event, file, colour or answer list. compose_window paints that state into a Raster in
 * layers, taking dialog pictures from draw_dialog and the shared measures from the window state.
 * write_png and read_png move such rasters to and from disk.
 */
#include "gui/kit_model.h"

#include <zlib.h>

#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <iterator>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <chrono>
#include <thread>

#include "gui/backend.h"
#include "gui/kit_child_status.h"
#include "gui/kit_resources.h"
#include "runtime/system.h"

namespace gui {

namespace {

#include "gui/kit_font.inc"

// Escapes the quote, the backslash and the control characters listed, so a value stays on one
// journal line and its closing quote can be told from one inside it. Other bytes pass unchanged.
std::string quoted(std::string_view s) {
    std::string q = "\"";
    for (char c : s) {
        switch (c) {
            case '"': q += "\\\""; break;
            case '\0': q += "\\0"; break;
            case '\\': q += "\\\\"; break;
            case '\r': q += "\\r"; break;
            case '\n': q += "\\n"; break;
            case '\t': q += "\\t"; break;
            default: q += c;
        }
    }
    q += '"';
    return q;
}

// Digits with an optional leading minus; a plus sign, a blank or a lone "-" is refused. Length is
// not limited, so a text accepted here may still be too large for an int.
bool is_integer_text(std::string_view s) {
    if (s.empty()) return false;
    std::size_t i = (s[0] == '-') ? 1 : 0;
    if (i == s.size()) return false;
    for (; i < s.size(); ++i)
        if (s[i] < '0' || s[i] > '9') return false;
    return true;
}

// The value of an integer text; false when it is not one or does not fit an int.
bool integer_value(std::string_view s, int& v) {
    if (!is_integer_text(s)) return false;
    // 99999999999 passes the test above but is out of range here, which from_chars reports through
    // ec while it leaves v alone.
    const auto r = std::from_chars(s.data(), s.data() + s.size(), v);
    return r.ec == std::errc() && r.ptr == s.data() + s.size();
}

// Keys whose values are texts (always quoted in a line, even when they look numeric).
bool is_text_key(std::string_view key) {
    return key == "message" || key == "title" || key == "filename" || key == "text" || key == "filter" ||
           key == "name" || key == "caption" || key == "error" || key == "colour" || key == "directory" ||
           // the operating-system layer
           key == "command" || key == "program" || key == "mask" || key == "names" || key == "from" ||
           key == "to" || key == "modified" || key == "variable" || key == "file" || key == "document";
}

// Splits at runs of white space and never yields an empty word, which is what lets
// set_event_script read w[0][0].
std::vector<std::string> split_words(std::string_view line) {
    std::vector<std::string> w;
    std::istringstream in{std::string(line)};
    std::string s;
    while (in >> s) w.push_back(s);
    return w;
}

// strtod must use up the whole text. It takes more than integers, 1.5 and 1e3 among them, so a
// word that passes is not necessarily an int.
bool is_number(const std::string& s) {
    if (s.empty()) return false;
    char* end = nullptr;
    std::strtod(s.c_str(), &end);
    return end && *end == '\0';
}

// Whether a script item has the words its verb needs.
bool valid_item(const Script_Item& it) {
    const auto n = it.words.size();
    // Tests the words from "from" up to but not including "to", and stops quietly at the last
    // word. It does not notice missing words, so the conditions below check n as well.
    auto numbers = [&](std::size_t from, std::size_t to) {
        for (std::size_t i = from; i < to && i < n; ++i)
            if (!is_number(it.words[i])) return false;
        return true;
    };
    const std::string& v = it.verb;
    if (v == "command") return (n == 1 || n == 2) && numbers(0, n);
    if (v == "button" || v == "timer" || v == "expose") return n == 1 && numbers(0, 1);
    if (v == "mousedown" || v == "mouseup") return (n == 4 || n == 5) && numbers(0, n);
    if (v == "mousemove") return (n == 3 || n == 4) && numbers(0, n);
    if (v == "resize") return n == 3 && numbers(0, 3);
    if (v == "close") return n == 0 || (n == 1 && numbers(0, 1));
    if (v == "field") return n >= 1 && numbers(0, 1);
    if (v == "file") return n >= 1;
    // The word must yield at least one answer because set_event_script takes element 0 of the
    // parsed list.
    if (v == "answer") return n == 1 && !parse_answers(it.words[0]).empty();
    if (v == "snapshot" || v == "dialogsnapshot") return n == 2 && numbers(0, 1);
    if (v == "tab" || v == "focus") return n == 2 && numbers(0, 2);
    if (v == "key") {
        // A known key name comes first, then ctrl and shift in any order. A number is accepted
        // only as the last word, so "ctrl 2" may follow the name but "2 ctrl" may not.
        if (n < 1 || key_code(it.words[0]) == 0) return false;
        for (std::size_t i = 1; i < n; ++i)
            if (it.words[i] != "ctrl" && it.words[i] != "shift" && !(i + 1 == n && is_number(it.words[i]))) return false;
        return true;
    }
    if (v == "files") return n >= 1;
    if (v == "tree" || v == "trackbar") return n == 2 && numbers(0, 2);
    if (v == "grid") return n == 4 && numbers(0, 3) && it.words[3] == "check";
    if (v == "colour") return (n == 1 && it.words[0] == "cancel") || (n == 3 && numbers(0, 3));
    if (v == "edit") return n >= 1 && numbers(0, 1);
    if (v == "editsave") return n == 1 && numbers(0, 1);
    // The number test is split in two to step over the direction at index 1.
    if (v == "wheel") return n == 4 && numbers(0, 1) && (it.words[1] == "up" || it.words[1] == "down") && numbers(2, 4);
    // An unknown verb is refused, so a new one needs its own line above before a script can use
    // it.
    return false;
}

}  // namespace

// ---- Journal -------------------------------------------------------------------------

bool Journal_Entry::has(std::string_view key) const {
    // Tells a missing key from one with an empty value, which arg() cannot, as it returns an empty
    // text for both.
    for (const auto& a : args)
        if (a.first == key) return true;
    return false;
}

std::string Journal_Entry::arg(std::string_view key) const {
    for (const auto& a : args)
        if (a.first == key) return a.second;
    return {};
}

int Journal_Entry::int_arg(std::string_view key, int absent) const {
    // A value that is no integer or overflows is passed over like a missing key, and the search
    // goes on to a later argument of the same name.
    for (const auto& a : args)
        if (int v = 0; a.first == key && integer_value(a.second, v)) return v;
    return absent;
}

std::string Journal_Entry::line() const {
    std::string s = call;
    for (const auto& a : args) {
        s += ' ';
        s += a.first;
        s += '=';
        // Integers stay bare unless the key is a text key: item=12 but text="12". Everything else
        // is quoted, including 1.5 and an empty value.
        s += is_text_key(a.first) || !is_integer_text(a.second) ? quoted(a.second) : a.second;
    }
    return s;
}

// ---- Scripts -------------------------------------------------------------------------

std::vector<int> parse_answers(std::string_view text) {
    // Unknown words and negative numbers are dropped without notice: "Yes, 7;-1 maybe" gives
    // CommonYes and 7.
    std::vector<int> out;
    std::size_t i = 0;
    while (i < text.size()) {
        while (i < text.size() && (text[i] == ',' || text[i] == ' ' || text[i] == ';')) ++i;
        std::size_t j = i;
        while (j < text.size() && text[j] != ',' && text[j] != ' ' && text[j] != ';') ++j;
        // Separators at the end of the text leave an empty word, which matches no branch below.
        std::string word(text.substr(i, j - i));
        for (char& c : word)
            if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
        if (word == "ok" || word == "yes")
            out.push_back(CommonYes);
        else if (word == "no")
            out.push_back(CommonNo);
        else if (word == "cancel")
            out.push_back(CommonCancel);
        else if (int v = 0; integer_value(word, v) && word[0] != '-')
            out.push_back(v);
        i = j;
    }
    return out;
}

// Replaces the event, file and colour lists but adds to the answers, so answers queued earlier are
// used up first if taken from the front. A bad line is skipped and the good ones are kept; the
// result is then false and error_line, when given, holds the first bad line. It is not written
// when all lines are good.
bool set_event_script(std::string_view text, int* error_line) {
    Kit_Model& m = model();
    m.script.clear();
    m.file_answers.clear();
    m.colour_answers.clear();
    bool ok = true;
    std::istringstream in{std::string(text)};
    std::string line;
    int number = 0;
    while (std::getline(in, line)) {
        ++number;
        // getline removes only the newline. A carriage return left over from a Windows file would
        // end up in texts cut from the raw line.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        std::vector<std::string> w = split_words(line);
        // Blank lines and comments are no error, but they have been counted, so reported numbers
        // match the file.
        if (w.empty() || w[0][0] == '#') continue;
        Script_Item it;
        it.line = number;
        // in <dialog> <item>: the item goes to that dialog.
        static const char* const for_dialogs[] = {"button", "field", "tab", "tree", "trackbar", "grid", "focus"};
        // "in 12 button 3" becomes dialog 12, verb button and the word 3. If the verb is not in
        // the list the line keeps its "in" and is refused below.
        if (w[0] == "in" && w.size() >= 3 && is_number(w[1]) &&
            std::find(std::begin(for_dialogs), std::end(for_dialogs), w[2]) != std::end(for_dialogs)) {
            it.dialog = std::atoi(w[1].c_str());
            w.erase(w.begin(), w.begin() + 2);
            // Emptying the words sends a dialog number below 1 to the same refusal.
            if (it.dialog <= 0) w.clear();
        }
        if (w.empty() || w[0] == "in") {
            // ok is still true only at the first bad line, so later ones do not overwrite the
            // number.
            if (ok && error_line) *error_line = number;
            ok = false;
            continue;
        }
        it.verb = w[0];
        it.words.assign(w.begin() + 1, w.end());
        // Splitting has lost the blanks, so the text is cut again from the raw line: "edit 3  a
        // b" gives the words "3" and " a  b". The search for the number starts behind the verb.
        if (it.verb == "edit" && it.words.size() > 1) {
            // The typed text keeps its blanks: everything after the window number and one blank.
            std::size_t at = line.find(it.words[0], line.find("edit") + 4) + it.words[0].size();
            if (at < line.size()) ++at;
            it.words = {it.words[0], line.substr(at)};
        }
        if ((it.verb == "file" || it.verb == "files") && !it.words.empty()) {
            // A path keeps its blanks: everything after the verb.
            const std::size_t at = line.find(it.words[0]);
            it.words = {line.substr(at)};
            // Blanks after the path are not part of it; those inside it stay.
            while (!it.words[0].empty() && (it.words[0].back() == ' ' || it.words[0].back() == '\t'))
                it.words[0].pop_back();
        }
        if (!valid_item(it)) {
            if (ok && error_line) *error_line = number;
            ok = false;
            continue;
        }
        // Order is kept within each list but not between them: a file answer does not remember
        // which events stood around it.
        if (it.verb == "file" || it.verb == "files")
            m.file_answers.push_back(it);
        else if (it.verb == "colour")
            m.colour_answers.push_back(it);
        else if (it.verb == "answer")
            m.answers.push_back(parse_answers(it.words[0])[0]);
        else
            m.script.push_back(it);
    }
    // Set even when the script was empty or had bad lines.
    m.scripted = true;
    return ok;
}

Kit_Model& model() {
    static Kit_Model m;
    static bool loaded = false;
    if (!loaded) {
        // Must be set before the loading starts: set_event_script calls model() again, and without
        // the flag that call would load again without end.
        loaded = true;
        const std::string answers = rt::get_env(answers_variable);
        // Queued before the script is read, so these come ahead of the script's own "answer"
        // lines.
        for (int b : parse_answers(answers)) m.answers.push_back(b);
        if (!answers.empty()) m.scripted = true;
        const std::string events = rt::get_env(events_variable);
        if (!events.empty()) {
            std::ifstream in(events);
            std::stringstream text;
            text << in.rdbuf();
            int bad = 0;
            if (!set_event_script(text.str(), &bad))
                std::fprintf(stderr, "%s: item not understood at line %d of %s\n", events_variable, bad,
                             events.c_str());
        }
    }
    return m;
}

void reset_model() {
    // Swapped rather than assigned from a temporary: g++ 12 reports a false
    // maybe-uninitialized on the move assignment of the nested strings.
    Kit_Model fresh;
    // model() loads the environment if that has not happened yet, and its loaded flag outlives the
    // swap. After a reset the model is therefore empty and the two variables are not read again.
    std::swap(model(), fresh);
}

bool clock_is_virtual() { return backend().name == headless_backend().name; }

double kit_clock() {
    if (clock_is_virtual()) return model().virtual_time;
    using namespace std::chrono;
    // Fixed by the first call that gets here, so real time counts from about zero at that call and
    // not from program start. steady_clock does not jump when the system time is set.
    static const steady_clock::time_point start = steady_clock::now();
    return duration<double>(steady_clock::now() - start).count();
}

void kit_sleep(double seconds) {
    // Besides saving a pointless wait, this keeps a negative value from turning the virtual time
    // back.
    if (seconds <= 0.0) return;
    if (clock_is_virtual()) model().virtual_time += seconds;
    else std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
}

// Refers to the live list, which changes as calls are added or cleared; journal_calls returns
// copies that do not.
const std::vector<Journal_Entry>& journal() { return model().journal; }

void clear_journal() { model().journal.clear(); }

std::vector<Journal_Entry> journal_calls(std::string_view call) {
    std::vector<Journal_Entry> out;
    for (const auto& e : model().journal)
        if (e.call == call) out.push_back(e);
    return out;
}

// Replaces the answers still waiting, where push_answer adds one behind them. Both mark the model
// as scripted.
void set_answers(const std::vector<int>& buttons) {
    model().answers.assign(buttons.begin(), buttons.end());
    model().scripted = true;
}

void push_answer(int button) {
    model().answers.push_back(button);
    model().scripted = true;
}

void set_screen_size(int width, int height) {
    model().screen_width = width;
    model().screen_height = height;
}

void post_message(int type, const Win_Message& message) { model().queue.push_back({type, message}); }

// Null for an unknown handle. The pointer leads into the model, so it must not be kept beyond the
// life of that window's entry.
Window_State* find_window(int handle) {
    auto& w = model().windows;
    auto it = w.find(handle);
    return it == w.end() ? nullptr : &it->second;
}

// With duplicate ids the first field wins. The pointer goes stale once fields are added or
// removed, as they live in a vector.
Field_State* Dialog_State::field(int id) {
    for (Field_State& f : fields)
        if (f.t.id == id) return &f;
    return nullptr;
}

// A bar takes up space only when it has content. compose_window adds the same heights to its own
// top, so a change here has to be made there too.
int Main_Window_State::client_top() const {
    return (menu.empty() ? 0 : menu_bar_height) + (toolbar.empty() ? 0 : toolbar_height);
}

int Main_Window_State::client_height() const {
    // Bars taller than the window would make this zero or negative; the result is held at 1 or
    // more.
    const int h = options.height - client_top() - (status.empty() ? 0 : status_bar_height);
    return h < 1 ? 1 : h;
}

// ---- Rasters ---------------------------------------------------------------------------

void Raster::resize(int w, int h) {
    // At least one pixel each way, even for zero or negative sizes. The old picture is not kept:
    // all pixels become white.
    width = w < 1 ? 1 : w;
    height = h < 1 ? 1 : h;
    pixels.assign(static_cast<std::size_t>(width) * height, 0xFFFFFFu);
}

// Packs the whole picture in memory before the file is opened, so a failed compression leaves an
// existing file untouched.
bool write_png(const Raster& r, const std::string& path) {
    std::vector<unsigned char> raw;
    // Each row is one filter byte and three bytes per pixel: 10 by 4 pixels take 4 * 31 = 124
    // bytes.
    raw.reserve(static_cast<std::size_t>(r.height) * (1 + 3 * r.width));
    for (int y = 0; y < r.height; ++y) {
        raw.push_back(0);  // no filter
        for (int x = 0; x < r.width; ++x) {
            const std::uint32_t p = r.at(x, y);
            // A pixel is 0xRRGGBB and PNG wants red first: 0xD4D0C8 is written as D4, D0, C8.
            raw.push_back(static_cast<unsigned char>(p >> 16));
            raw.push_back(static_cast<unsigned char>(p >> 8));
            raw.push_back(static_cast<unsigned char>(p));
        }
    }
    // Room for the worst case. compress2 then overwrites size with the length really used, hence
    // the resize after it.
    uLongf size = compressBound(static_cast<uLong>(raw.size()));
    std::vector<unsigned char> packed(size);
    if (compress2(packed.data(), &size, raw.data(), static_cast<uLong>(raw.size()), 6) != Z_OK) return false;
    packed.resize(size);

    std::ofstream out(path, std::ios::binary);
    if (!out) return false;
    // PNG numbers are stored high byte first; shifting gives that order on any machine.
    auto be32 = [](std::vector<unsigned char>& v, std::uint32_t x) {
        for (int s = 24; s >= 0; s -= 8) v.push_back(static_cast<unsigned char>(x >> s));
    };
    auto chunk = [&](const char* type, const std::vector<unsigned char>& data) {
        std::vector<unsigned char> c;
        // The length counts the data alone, without type or checksum.
        be32(c, static_cast<std::uint32_t>(data.size()));
        c.insert(c.end(), type, type + 4);
        c.insert(c.end(), data.begin(), data.end());
        // The checksum covers type and data but not the length, so it starts 4 bytes in.
        const uLong crc = crc32(crc32(0L, Z_NULL, 0), c.data() + 4, static_cast<uInt>(c.size() - 4));
        be32(c, static_cast<std::uint32_t>(crc));
        out.write(reinterpret_cast<const char*>(c.data()), static_cast<std::streamsize>(c.size()));
    };
    static const unsigned char signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    out.write(reinterpret_cast<const char*>(signature), 8);
    std::vector<unsigned char> ihdr;
    be32(ihdr, static_cast<std::uint32_t>(r.width));
    be32(ihdr, static_cast<std::uint32_t>(r.height));
    ihdr.insert(ihdr.end(), {8, 2, 0, 0, 0});  // 8-bit RGB
    chunk("IHDR", ihdr);
    chunk("IDAT", packed);
    chunk("IEND", {});
    return static_cast<bool>(out);
}

// Reads 8-bit RGB or RGBA without interlacing. r is emptied at the start and filled only at the
// very end, so after a failure it holds no half-read picture.
bool read_png(const std::string& path, Raster& r) {
    r = Raster{};
    std::ifstream in(path, std::ios::binary);
    std::vector<unsigned char> f((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    static const unsigned char signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    if (f.size() < 8 || !std::equal(signature, signature + 8, f.begin())) return false;
    auto be32 = [&](std::size_t at) {
        return static_cast<std::uint32_t>(f[at]) << 24 | static_cast<std::uint32_t>(f[at + 1]) << 16 |
               static_cast<std::uint32_t>(f[at + 2]) << 8 | f[at + 3];
    };
    std::uint32_t width = 0, height = 0;
    int channels = 0;
    std::vector<unsigned char> packed;
    // 12 bytes is the smallest chunk: length, type and checksum around no data.
    for (std::size_t at = 8; at + 12 <= f.size();) {
        const std::uint32_t n = be32(at);
        // The loop test guarantees at least 12 bytes from here on, so the subtraction cannot wrap.
        if (n > f.size() - at - 12) return false;
        const std::string type(f.begin() + static_cast<std::ptrdiff_t>(at + 4), f.begin() + static_cast<std::ptrdiff_t>(at + 8));
        const std::size_t data = at + 8;
        // 13 bytes are needed because the interlace byte is read at data + 12.
        if (type == "IHDR" && n >= 13) {
            width = be32(data);
            height = be32(data + 4);
            const int depth = f[data + 8], colour = f[data + 9], interlace = f[data + 12];
            if (depth != 8 || (colour != 2 && colour != 6) || interlace != 0) return false;
            channels = colour == 2 ? 3 : 4;
        } else if (type == "IDAT") {
            // The compressed stream may be spread over several IDAT chunks, so they are joined
            // before unpacking.
            packed.insert(packed.end(), f.begin() + static_cast<std::ptrdiff_t>(data),
                          f.begin() + static_cast<std::ptrdiff_t>(data + n));
        }
        // Steps over the data and the 4 checksum bytes.
        at = data + n + 4;
    }
    // channels is still 0 when no IHDR was met. The upper limit also lets both sizes be cast to
    // int further down.
    if (!channels || width == 0 || height == 0 || width > 32768 || height > 32768) return false;
    const std::size_t stride = static_cast<std::size_t>(width) * channels;
    std::vector<unsigned char> raw((stride + 1) * height);
    uLongf size = static_cast<uLongf>(raw.size());
    // The unpacked length must match exactly: 10 by 4 pixels of RGBA need 4 * 41 = 164 bytes.
    // Otherwise the row offsets below would not hold.
    if (uncompress(raw.data(), &size, packed.data(), static_cast<uLong>(packed.size())) != Z_OK || size != raw.size())
        return false;
    // Undo the row filters.
    std::vector<unsigned char> prev(stride, 0), cur(stride);
    Raster out;
    out.resize(static_cast<int>(width), static_cast<int>(height));
    for (std::uint32_t y = 0; y < height; ++y) {
        const unsigned char* row = &raw[y * (stride + 1)];
        const int filter = row[0];
        for (std::size_t i = 0; i < stride; ++i) {
            // a is the same channel of the pixel to the left, b of the one above and c of the one
            // above left. Neighbours outside the picture count as 0, which is why prev starts
            // zeroed. Going left to right matters, as a must already be restored.
            const int a = i >= static_cast<std::size_t>(channels) ? cur[i - channels] : 0, b = prev[i],
                      c = i >= static_cast<std::size_t>(channels) ? prev[i - channels] : 0;
            int v = row[1 + i];
            switch (filter) {
                case 0: break;
                case 1: v += a; break;
                case 2: v += b; break;
                case 3: v += (a + b) / 2; break;
                case 4: {
                    // The Paeth filter takes the neighbour nearest to a + b - c, preferring a,
                    // then b, on a tie. With a = 10, b = 20, c = 12, p is 18 and the distances are
                    // 8, 2 and 6, so b is added.
                    const int p = a + b - c, pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
                    v += (pa <= pb && pa <= pc) ? a : pb <= pc ? b : c;
                    break;
                }
                default: return false;
            }
            // Filter sums are meant modulo 256, which the cast does: 200 + 100 becomes 44.
            cur[i] = static_cast<unsigned char>(v);
        }
        for (std::uint32_t x = 0; x < width; ++x) {
            // Steps by channels but reads three bytes, so the alpha of an RGBA picture is dropped.
            const unsigned char* p = &cur[x * channels];
            out.pixels[static_cast<std::size_t>(y) * width + x] =
                static_cast<std::uint32_t>(p[0]) << 16 | static_cast<std::uint32_t>(p[1]) << 8 | p[2];
        }
        // The finished row becomes the row above. The old one may be reused as cur because each
        // byte is written before it is read.
        prev.swap(cur);
    }
    r = std::move(out);
    return true;
}

// Sets only the ink pixels, leaves the background alone and drops what falls outside the raster.
// Each byte takes one cell, and bytes outside 32 to 126 show as '?', so a newline does not break
// the line and a UTF-8 character of two bytes gives two marks. With vertical set, the text climbs
// from y.
void draw_text(Raster& r, int x, int y, std::string_view text, std::uint32_t colour, bool vertical) {
    int pos = 0;
    for (char ch : text) {
        const int c = static_cast<unsigned char>(ch);
        const int glyph = (c >= 32 && c < 127) ? c - 32 : '?' - 32;
        for (int row = 0; row < font_height; ++row) {
            const unsigned bits = font_rows[glyph][row];
            for (int col = 0; col < font_width; ++col) {
                // The highest of the font_width bits is the leftmost column.
                if (!(bits >> (font_width - 1 - col) & 1u)) continue;
                // Vertical text reads upward: the glyph's rows run left to right.
                const int px = vertical ? x + row : x + pos + col;
                const int py = vertical ? y - pos - col : y + row;
                if (px >= 0 && py >= 0 && px < r.width && py < r.height)
                    r.pixels[static_cast<std::size_t>(py) * r.width + px] = colour;
            }
        }
        pos += font_width;
    }
}

namespace {

void fill(Raster& r, int x0, int y0, int w, int h, std::uint32_t c) {
    for (int y = std::max(0, y0); y < std::min(r.height, y0 + h); ++y)
        for (int x = std::max(0, x0); x < std::min(r.width, x0 + w); ++x)
            r.pixels[static_cast<std::size_t>(y) * r.width + x] = c;
}

// Copies the part that w by h, the source and the target have in common, without scaling. A source
// of 80 columns in a window of 100 leaves the last 20 as they were.
void blit(Raster& to, const Raster& from, int x0, int y0, int w, int h) {
    for (int y = 0; y < h && y < from.height; ++y)
        for (int x = 0; x < w && x < from.width; ++x) {
            const int tx = x0 + x, ty = y0 + y;
            if (tx >= 0 && ty >= 0 && tx < to.width && ty < to.height)
                to.pixels[static_cast<std::size_t>(ty) * to.width + tx] = from.at(x, y);
        }
}

// The editor's text as shown: the last lines that fit.
void draw_editor(Raster& r, const Window_State& w, int x0, int y0) {
    fill(r, x0, y0, w.width, w.height, 0xFFFFFF);
    std::vector<std::string> lines;
    std::string cur;
    for (char c : w.text) {
        if (c == '\n') {
            lines.push_back(cur);
            cur.clear();
        } else if (c != '\r') {
            cur += c;
        }
    }
    // Text that ends in a newline gets no extra empty line: "a\nb\n" shows two lines. Empty lines
    // further up are kept.
    if (!cur.empty()) lines.push_back(cur);
    // The 4 stands for 2 pixels of margin above and below. If 10 lines fit and there are 25,
    // drawing starts at index 15.
    const int fit = std::max(1, (w.height - 4) / font_cell_height);
    const std::size_t first = lines.size() > static_cast<std::size_t>(fit) ? lines.size() - fit : 0;
    const int columns = std::max(1, (w.width - 4) / font_cell_width);
    // draw_text cuts only at the edge of its raster, so a window-sized one keeps the text from
    // spilling over neighbours when not even one line or column fits.
    Raster clip;
    clip.resize(w.width, w.height);
    for (std::size_t i = first; i < lines.size(); ++i)
        draw_text(clip, 2, 2 + static_cast<int>(i - first) * font_cell_height,
                  lines[i].substr(0, static_cast<std::size_t>(columns)), 0x000000);
    blit(r, clip, x0, y0, w.width, w.height);
}

}  // namespace

std::string menu_label(std::string_view text) {
    // Drops what follows a tab; without a tab, find returns npos and the whole text stays.
    // "&Open\tCtrl+O" gives "Open". A single "&" at the very end is kept.
    text = text.substr(0, text.find('\t'));
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '&' && i + 1 < text.size()) ++i;  // "&x" underlines x; "&&" is one "&"
        out += text[i];
    }
    return out;
}

// For the root window this is the full picture with bars, dialogs and children; for any other
// handle just that window's content. An unknown handle or a main window that is not open gives the
// default Raster.
Raster compose_window(int handle) {
    const Kit_Model& m = model();
    Raster r;
    if (handle != root_window) {
        auto it = m.windows.find(handle);
        if (it == m.windows.end()) return r;
        const Window_State& w = it->second;
        if (w.editor) {
            r.resize(w.width, w.height);
            draw_editor(r, w, 0, 0);
            return r;
        }
        return w.surface.raster;
    }
    if (!m.main.open) return r;
    r.resize(m.main.options.width, m.main.options.height);
    fill(r, 0, 0, r.width, r.height, 0xD4D0C8);
    // The row where the client area begins, moved down by each bar. Children are placed relative
    // to it.
    int top = 0;
    if (!m.main.menu.empty()) {
        int x = 6;
        for (const Menu_Item& it : m.main.menu) {
            const std::string shown = menu_label(it.text);
            draw_text(r, x, 6, shown, 0x000000);
            // Two cells of space follow each label, so "File" moves x on by 6 cells.
            x += static_cast<int>(shown.size() + 2) * font_cell_width;
        }
        top += menu_bar_height;
    }
    if (!m.main.toolbar.empty()) {
        int x = 4;
        for (const Toolbar_Button& b : m.main.toolbar) {
            // One blank cell on each side of the text.
            const int w = static_cast<int>(b.text.size() + 2) * font_cell_width;
            fill(r, x, top + 3, w, toolbar_height - 6, b.checked ? 0xB0B0B0 : 0xE8E8E8);
            draw_text(r, x + font_cell_width, top + 8, b.text, b.enabled ? 0x000000 : 0x808080);
            x += w + 4;
        }
        top += toolbar_height;
    }
    if (m.main.client_dialog) {
        const Raster d = draw_dialog(m.main.client_dialog);
        blit(r, d, 0, top, d.width, d.height);
    }
    // Children are painted in map order, so a later one covers an earlier one where they overlap.
    for (const auto& [h, w] : m.windows) {
        if (w.pane_dialog) {
            const Raster d = draw_dialog(w.pane_dialog);
            // The pane lies to the left of its window: x = 200 with a pane of 150 starts at column
            // 50.
            blit(r, d, w.x - w.pane_width, top + w.y, w.pane_width, w.height);
        }
        // A child's own menu, toolbar and status bar.
        if (w.bars_top || w.bars_bottom) {
            // w.y is the top of the child's content, and its own bars sit in the bars_top rows
            // above that.
            int y = top + w.y - w.bars_top;
            fill(r, w.x, y, w.width, w.bars_top, 0xD4D0C8);
            if (!w.menu.empty()) {
                int x = w.x + 6;
                for (const Menu_Item& it : w.menu) {
                    const std::string shown = menu_label(it.text);
                    draw_text(r, x, y + 6, shown, 0x000000);
                    x += static_cast<int>(shown.size() + 2) * font_cell_width;
                }
                y += menu_bar_height;
            }
            int x = w.x + 4;
            for (const Toolbar_Button& b : w.toolbar) {
                const int bw = static_cast<int>(b.text.size() + 2) * font_cell_width;
                fill(r, x, y + 3, bw, toolbar_height - 6, b.checked ? 0xB0B0B0 : 0xE8E8E8);
                draw_text(r, x + font_cell_width, y + 8, b.text, b.enabled ? 0x000000 : 0x808080);
                x += bw + 4;
            }
            if (!w.status.empty()) {
                const int sy = top + w.y + w.height;
                fill(r, w.x, sy, w.width, w.bars_bottom, 0xE0E0E0);
                // Each pair is used as the offset from the window's left edge and the width of a
                // part, and is read by the index of its text, so there must be one for each status
                // text.
                const std::vector<std::pair<int, int>> parts = child_status_geometry(w);
                for (std::size_t i = 0; i < w.status.size(); ++i) {
                    // Drawn in a raster of its own so that a long text ends with its part. The 6
                    // is 4 pixels of margin on the left and 2 on the right.
                    Raster p;
                    p.resize(std::max(1, parts[i].second - 6), std::max(1, w.bars_bottom - 4));
                    fill(p, 0, 0, p.width, p.height, 0xE0E0E0);
                    draw_text(p, 0, 2, w.status[i], 0x000000);
                    blit(r, p, w.x + parts[i].first + 4, sy + 2, p.width, p.height);
                    // Dividers stand between parts, so the first one has none.
                    if (i > 0) fill(r, w.x + parts[i].first, sy + 1, 1, w.bars_bottom - 2, 0xA0A0A0);
                }
            }
        }
        if (w.editor)
            draw_editor(r, w, w.x, top + w.y);
        else
            blit(r, w.surface.raster, w.x, top + w.y, w.width, w.height);
    }
    // Painted after the children, so the status bar stays visible when a child reaches down over
    // it.
    if (!m.main.status.empty()) {
        const int y = r.height - status_bar_height;
        fill(r, 0, y, r.width, status_bar_height, 0xE0E0E0);
        const auto parts = m.main.status_geometry();
        for (std::size_t i = 0; i < m.main.status.size(); ++i) {
            Raster part;
            part.resize(std::max(1, parts[i].second - 6), status_bar_height - 4);
            fill(part, 0, 0, part.width, part.height, 0xE0E0E0);
            draw_text(part, 0, 2, m.main.status[i], 0x000000);
            blit(r, part, parts[i].first + 4, y + 2, part.width, part.height);
            if (i > 0) fill(r, parts[i].first, y + 2, 1, status_bar_height - 4, 0x808080);
        }
    }
    return r;
}

}  // namespace gui
