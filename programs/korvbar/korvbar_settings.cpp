/*
 * Keeps the toolbar's settings in the global Toolbar_Settings and carries them to and from the
 * text file korvbar.set. Reading resets the global, sets the platform tag and separator, fills in
 * defaults and then lets the lines of the file replace them; writing turns the same global back
 * into lines the reader accepts. The platform data must come first, because the place of the file
 * and the form of its folders depend on it. A LastDirectory line also reaches beyond the settings,
 * to Current_File and the working directory.
 */
#include "korvbar/korvbar_settings.h"

#include <fstream>

#include "gui/kit.h"
#include "korvbar/korvbar_state.h"
#include "messages/messages.h"
#include "text/fixed_text.h"

namespace korvbar {

namespace {

namespace ft = odx::ftext;


// The width is applied before the trimming, so blanks left at the cut go too and the result may be
// shorter than n.
std::string cut(std::string_view s, std::size_t n) { return ft::trimmed(s.substr(0, std::min(n, s.size()))); }
// Paths and commands are held whole: a folder may be as long as the disk allows.
std::string whole(std::string_view s) { return ft::trimmed(s); }

// substr stops at the end of a short line, so a line shorter than the key compares unequal instead
// of failing. Case counts.
bool begins(std::string_view line, std::string_view key) { return line.substr(0, key.size()) == key; }

// The text after the line's first "=", left-adjusted; the whole line without one.
std::string value_of(std::string_view line) {
    // Splitting at the first "=" leaves later ones in the value: "Prefix = a=b" gives "a=b".
    const std::size_t eq = line.find('=');
    std::string_view v = eq == std::string_view::npos ? line : line.substr(eq + 1);
    return ft::adjustl(v);
}

std::string with_separator(std::string s, char sep) {
    s = ft::trimmed(s);
    // Blank text stays empty instead of becoming a lone separator, which would turn names appended
    // to it into paths from the root.
    if (!s.empty() && s.back() != sep) s += sep;
    return s;
}

// Platform_Tag carries the compile-time choice to the run-time tests elsewhere, so this has to run
// before a path is built.
void platform_data(Toolbar_Settings_Type& t) {
#if defined(_WIN32)
    t.Platform_Tag = "WIND";
    t.Directory_Separator = '\\';
#elif defined(__linux__)
    t.Platform_Tag = "LINU";
    t.Directory_Separator = '/';
#else
    t.Platform_Tag = "MACO";
    t.Directory_Separator = '/';
#endif
}

std::string flag_line(std::string_view key, std::string_view comment) {
    // Padding to 14 leaves one blank after the longest key, r_zentrel2006 with its 13 characters.
    // The reader looks at the key alone and ignores the remark.
    return ft::pad(key, 14) + "!" + std::string(comment);
}

}  // namespace

std::string Settings_File_Place() {
    const Toolbar_Settings_Type& t = Toolbar_Settings;
    // Needs the tag, and on WIND the suite folder, to be set already. With an empty suite folder
    // the bare name korvbar.set is left, relative to the working directory.
    if (t.Platform_Tag == "WIND") return t.Suite_Directory + "korvbar.set";
    std::string home;
    gui::IOsVariable("HOME", home);
    return ft::trimmed(home) + t.Directory_Separator + ".qvt" + t.Directory_Separator + "korvbar.set";
}

// Merges one line into Toolbar_Settings and clears nothing beforehand. Keys are matched by their
// opening letters; an r_ line counts by its presence, whatever follows the key, and a line that
// matches no key changes nothing.
void Read_Settings_Line(std::string_view raw) {
    Toolbar_Settings_Type& t = Toolbar_Settings;
    const std::string line = ft::adjustl(raw);
    if (line.empty() || line[0] == '!') return;
    const std::string v = value_of(line);
    // r_zentrel2006 is tested before r_zentrel because the shorter key also begins the longer one;
    // the other way round, a 2006 line would set Run_Zentrel.
    if (begins(line, "r_densmap")) t.Run_Densmap = true;
    else if (begins(line, "r_zentrel2006")) t.Run_Zentrel2006 = true;
    else if (begins(line, "r_zentrel")) t.Run_Zentrel = true;
    else if (begins(line, "r_kaleidon")) t.Run_Kaleidon = true;
    else if (begins(line, "r_vesta")) t.Run_VESTA = true;
    else if (begins(line, "r_korvcon")) {
        t.Run_Korvcon = true;
        t.Engine_Program = "korvcon";
    } else if (begins(line, "Prefi")) {
        // An empty value keeps the default here and for Behav and Brows, whereas an empty Editor,
        // VESTA or viewer value replaces what was there.
        if (!v.empty()) t.Console_Prefix = whole(v);
    } else if (begins(line, "Behav")) {
        if (!v.empty()) t.Behaviour = cut(v, 10);
    } else if (begins(line, "Edito")) t.Editor = whole(v);
    else if (begins(line, "VESTA")) t.VESTA_Path = whole(v);
    else if (begins(line, "Brows")) {
        if (!v.empty()) t.Browser = whole(v);
    } else if (begins(line, "PDFVi")) t.PDF_Viewer = whole(v);
    else if (begins(line, "PSVie")) t.PS_Viewer = whole(v);
    else if (begins(line, "LastD")) {
        // The last session's folder is the working folder again.
        t.Last_Directory = whole(v);
        // An empty value leaves the working folder alone. Otherwise the separator is restored
        // first, since Working_Directory is kept ending with one.
        if (!t.Last_Directory.empty()) {
            t.Last_Directory = with_separator(t.Last_Directory, t.Directory_Separator);
            Current_File.Working_Directory = t.Last_Directory;
            gui::IOsDirChange(t.Last_Directory);
        }
    } else if (begins(line, "Tools")) {
        const std::size_t eq = line.find('=');
        // Tools has three places, so a fourth line is ignored, as is one without "=".
        if (t.Tools_Count >= 3 || eq == std::string::npos) return;
        Tool_Entry& e = t.Tools[t.Tools_Count++];
        // "Tools Defined = calc Text= My Calc" has "=" at 14 and "Text=" at 21, so the six
        // characters between them give the command "calc" and the rest gives the label "My Calc".
        const std::size_t text = line.find("Text=");
        if (text != std::string::npos && text > eq) {
            e.Command = whole(ft::adjustl(std::string_view(line).substr(eq + 1, text - eq - 1)));
            e.Label = cut(ft::adjustl(std::string_view(line).substr(text + 5)), Label_Width);
        } else {
            // Without "Text=" the command doubles as its own label, cut to 20 characters.
            const std::string after = ft::adjustl(std::string_view(line).substr(eq + 1));
            e.Command = whole(after);
            e.Label = cut(after, Label_Width);
        }
    }
}

void Read_Toolbar_Settings() {
    // Fresh values put Tools_Count back to 0 and the run flags to false; otherwise a second read
    // would append to the old tools and keep flags whose lines are gone.
    Toolbar_Settings = Toolbar_Settings_Type{};
    Toolbar_Settings_Type& t = Toolbar_Settings;
    platform_data(t);
    std::string suite;
    gui::IOsVariable("KORVANE", suite);
    t.Suite_Directory = with_separator(whole(suite), t.Directory_Separator);
    t.Dimension_File = t.Suite_Directory + "korvane.dim";
    // Stands on WIND; both other branches replace it.
    t.Console_Prefix = "cmd /t:0e /c";
    if (t.Platform_Tag == "WIND") {
        t.Browser = "C:\\Program Files (x86)\\Mozilla Firefox\\firefox.exe";
        t.Terminal_Program = "cmd.exe";
        t.File_Manager = "explorer.exe";
    } else if (t.Platform_Tag == "LINU") {
        t.Browser = "firefox";
        t.Console_Prefix = "xterm -geometry 140 -bg black -fg green -e";
        t.Terminal_Program = "xterm";
        t.File_Manager = "gnome-open";
    } else {
        t.Editor = "open -e";
        t.Browser = "open";
        t.Console_Prefix = "xterm -geometry 140 -bg white -fg black -e";
    }
    t.Settings_File = whole(Settings_File_Place());
    std::ifstream in(t.Settings_File);
    std::string line;
    // A file that cannot be opened leaves the stream failed, so the loop is skipped and the
    // defaults stand.
    while (in && std::getline(in, line)) {
        // Where the stream does not translate line ends, getline leaves the "\r" of a CRLF file on
        // the line.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        Read_Settings_Line(line);
    }
    const char sep = t.Directory_Separator;
    t.Help_Directory = t.Suite_Directory + (t.Platform_Tag == "WIND" ? "Help" : "Html") + sep;
    t.Docs_Directory = t.Suite_Directory + "Docs" + sep;
}

// Builds the file from the global alone, so remarks or unknown keys added by hand are not carried
// over.
void Write_Toolbar_Settings(std::string_view mode) {
    Toolbar_Settings_Type& t = Toolbar_Settings;
    const std::string place = Settings_File_Place();
    if (t.Platform_Tag != "WIND") {
        std::string home;
        gui::IOsVariable("HOME", home);
        const std::string qvt = ft::trimmed(home) + t.Directory_Separator + ".qvt";
        // Opening an output stream creates no folders, so .qvt has to be there before the file is
        // opened.
        if (!gui::IOsDirExists(qvt)) gui::IOsDirMake(qvt);
    }
    std::string cwd;
    gui::IOsDirName(cwd);
    // The folder saved is the current one at this moment, not the one read at start-up.
    t.Last_Directory = whole(cwd);
    t.Settings_File = whole(place);
    std::ofstream out(place, std::ios::trunc);
    if (!out) {
        // A settings file that cannot be written is said, not passed over.
        odx::Show_Error("The settings file " + place + " cannot be written");
        return;
    }
    // A line is its key written whole ("  Editor = ") and its value without trailing blanks.
    auto put = [&](std::string_view s, std::string_view value = {}) { out << s << ft::trim_right(value) << '\n'; };
    put("! Behaviour of programs after running Korvane from the Toolbar");
    if (t.Run_Densmap) put(flag_line("r_densmap", "Run densmap after Korvane"));
    if (t.Run_Kaleidon) put(flag_line("r_kaleidon", "Run Kaleidon after Korvane"));
    if (t.Run_Zentrel) put(flag_line("r_zentrel", "Run Zentrel after Korvane"));
    if (t.Run_Zentrel2006) put(flag_line("r_zentrel2006", "Run Zentrel -2006 after Korvane"));
    if (t.Run_VESTA) put(flag_line("r_vesta", "Run VESTA after Korvane"));
    if (t.Run_Korvcon) put(flag_line("r_korvcon", "Run korvcon (Korvane console) instead of korvwin"));
    put(" ");
    put("! External ASCII Editor for the Toolbar");
    put("  Editor = ", t.Editor);
    put(" ");
    put("! Executable VESTA program");
    put("  VESTA = ", t.VESTA_Path);
    put(" ");
    put("! Browser program version");
    put("  Browser = ", t.Browser);
    put(" ");
    put("! PDF Viewer program");
    put("  PDFViewer = ", t.PDF_Viewer);
    put(" ");
    put("! PS Viewer program version");
    put("  PSViewer = ", t.PS_Viewer);
    put(" ");
    put("! Behaviour of the toolbar (Always on Top - onTop, or Expose)");
    put("  Behaviour = ", t.Behaviour);
    put(" ");
    put("! Prefix for launching console programs");
    put("  Prefix = ", t.Console_Prefix);
    put(" ");
    if (t.Tools_Count > 0) {
        put("! External Programs");
        for (int i = 0; i < t.Tools_Count; ++i)
            put("  Tools Defined = " + ft::trimmed(t.Tools[i].Command) + " Text= ", t.Tools[i].Label);
        put(" ");
    }
    put("! Last Working Directory");
    put("  LastDirectory = ", t.Last_Directory);
    put(" ");
    out.close();
    // The save at the end of the program passes an empty mode and so stays silent on success.
    if (mode.substr(0, 10) == "dialog_box")
        odx::Show_Info(" Preferences have been saved in " + t.Settings_File + " setting file");
}

}  // namespace korvbar
