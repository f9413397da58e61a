// Parsing of a Fetchnum command into its retrieval options, and the usage text.
#include "fetchnum/fetchnum_options.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "math/date_time_stamp.h"
#include "messages/messages.h"
#include "numors/numor_directories.h"
#include "runtime/channels.h"
#include "runtime/format.h"
#include "text/fixed_text.h"
#include "text/number_reading.h"
#include "text/string_utilities.h"
#include "text/transformation_text.h"

namespace fetchnum {

namespace ftext = odx::ftext;

namespace {

// The numbers of one piece of option text, each held both as a real and as an integer at the same
// index. Callers test count first and then take the form they need: i for numors, detectors and
// cells, v for angles, times and temperatures.
struct Numbers {
    std::vector<float> v;
    std::vector<int> i;
    int count = 0;
};

// Gives GETNUM two vectors of 12 zeroed entries to fill. A count of 0 is the ordinary answer for
// text that holds no numbers, and the callers use it to tell an option word from a negative value
// or to notice a missing argument.
Numbers numbers_of(const std::string& text) {
    Numbers n;
    n.v.assign(12, 0.0f);
    n.i.assign(12, 0);
    odx::GETNUM(text, n.v, n.i, n.count);
    return n;
}

// A leading and a trailing double quote blanked, the text left-adjusted and trimmed.
std::string unquoted(std::string t) {
    // The blanks go first, so that a quote standing behind them becomes the front character and is
    // found by the next test.
    t = ftext::adjustl(t);
    if (!t.empty() && t.front() == '"') t.front() = ' ';
    t = ftext::adjustl(t);
    // The emptiness test is needed again: a text of a single quote has become empty by now, and
    // back() on an empty string is undefined.
    if (!t.empty() && t.back() == '"') t.back() = ' ';
    return ftext::adjustl(t);
}

// Sets the error and returns false, so a caller can refuse and leave in one statement; callers
// without a result cast the value to void. An empty message refuses silently, and the user then
// sees only the usage text and the command that run_command prints.
bool refuse(int& error, const std::string& message) {
    if (!message.empty()) odx::Show_Error(message);
    error = 1;
    return false;
}

// Options is one object shared by all commands of a run, so what one command of an instruction
// file set must not leak into the next. Only the fields listed here start afresh: others, such as
// zero_shift, the two-theta limits and the excluded detectors and cells, are left by this function
// as an earlier command set them.
void reset_command_fields(Retrieval_Options& o) {
    o.instrument.clear();
    o.powder = true;
    // Zero blocks after parsing is how Read_Command_Options recognises a command without usable
    // numors.
    o.n_blocks = 0;
    o.blocks = {};
    // run_command divides the numor range by the step and advances by it, so the default has to be
    // 1 and not 0.
    o.step = 1;
    o.skip = false;
    o.skip_period = 0;
    o.info_only = false;
    o.year = o.cycle = 0;
    o.year_cycle_valid = false;
    o.add = false;
    o.add_block = 0;
    o.add_dt = 0.0f;
    o.temperature_label = false;
    o.detector = 0;
    o.format = 1;
    o.format_given = false;
    o.normalisation = -1.0f;
    o.data_directory.clear();
    o.calibration_file.clear();
    o.code.clear();
}

// A matrix file that is missing or unreadable does not refuse the command: a message is shown and
// parsing goes on, which is why this function has no error argument. An option without a file name
// falls back to ubfrom.raf.
void read_ub_file(Retrieval_Options& o, std::string name) {
    name = ftext::adjustl(name);  // whole: a path cut short names another file
    if (name.empty()) name = "ubfrom.raf";
    o.ub_file = name;
    if (!rt::file_exists(name)) {
        odx::Show_Error("  The UB-matrix file does not exist!, Numor UB-matrix will be used ... ");
        return;
    }
    constexpr int unit = 31;
    if (!rt::open_read(unit, name).ok()) {
        odx::Show_Error("  Error reading the UB-matrix!, Numor UB-matrix will be used ... ");
        o.ub_read = false;
        return;
    }
    // The rows go into a local matrix, one list read for each row, and are copied to the options
    // only when all three succeeded. A file that fails at its second row therefore leaves no
    // half-replaced matrix in o.ub.
    odx::Mat3 ub{};
    bool ok = true;
    for (int r = 0; r < 3 && ok; ++r) ok = rt::read_list(unit, ub[r][0], ub[r][1], ub[r][2]).ok();
    if (!ok) {
        odx::Show_Error("  Error reading the UB-matrix!, Numor UB-matrix will be used ... ");
        o.ub_read = false;
    } else {
        o.ub = ub;
        float wave = 0.0f;
        // The wavelength after the matrix is optional. If it cannot be read, the matrix still
        // counts as read and the wavelength fields stay as they were.
        if (rt::read_list(unit, wave).ok()) {
            o.ub_wavelength = wave;
            o.wavelength_read = true;
        }
        o.ub_read = true;
    }
    rt::close(unit);
}

// -num with its numbers; the text after the option for a skip period.
bool read_numor_blocks(Retrieval_Options& o, const Numbers& n, const std::string& following, int& error) {
    const int c = n.count;
    // An option without numbers is refused without a message of its own.
    if (c == 0) return refuse(error, "");
    // Returning true here adds no block, so a command whose only numors were 11 or more numbers is
    // refused at the end of parsing for having none.
    if (c > 10) return true;  // passed over
    // Three numbers mean a range and a step; from four on they are taken in pairs, so 5, 7 or 9
    // would leave one number without a partner.
    if (c == 5 || c == 7 || c == 9) return refuse(error, "The number of blocks for Numors are wrong!");
    // The ends may be given in either order: 12387 12341 becomes the block 12341 to 12387.
    // run_command tests first <= n <= last, which a reversed block would never satisfy.
    auto block = [&](int a, int b) { return Numor_Block{std::min(a, b), std::max(a, b)}; };
    if (c == 1) {
        o.n_blocks = 1;
        o.blocks[0] = {n.i[0], n.i[0]};
        o.step = 1;
    } else if (c == 2) {
        o.n_blocks = 1;
        o.blocks[0] = block(n.i[0], n.i[1]);
        o.step = 1;
        // A negative third value ("-3") is a segment of its own: the skip period.
        std::string word = following;
        // The following text starts at the next dash. For "-num 100 110 -3 -add" the word cut off
        // is "-3", which gives a skip period of 3, and run_command then passes over 102, 105 and
        // 108. When the next word is an option such as "-add", it holds no number and no skip is
        // set.
        std::string first;
        int rest = 0;
        odx::Cut_First_Word(word, &rest, &first, nullptr);
        const Numbers s = numbers_of(first);
        if (!first.empty() && s.count == 1) {
            o.skip = true;
            o.skip_period = std::abs(s.i[0]);
        }
    } else if (c == 3) {
        o.n_blocks = 1;
        o.blocks[0] = block(n.i[0], n.i[1]);
        // Only a third number without a minus sign arrives here, since a dash begins a new
        // segment: "100 110 2" reads 100, 102 and so on to 110.
        o.step = n.i[2];
    } else {
        // The numbers 10 20 30 40 make two blocks, 10 to 20 and 30 to 40; the largest accepted
        // count, 10, makes five.
        o.n_blocks = c / 2;
        for (int b = 0; b < o.n_blocks; ++b) o.blocks[std::size_t(b)] = block(n.i[std::size_t(2 * b)], n.i[std::size_t(2 * b + 1)]);
    }
    // Checked after all the forms above have filled the blocks, so one test covers each of them.
    for (int b = 0; b < o.n_blocks; ++b) {
        if (o.blocks[std::size_t(b)].first < 1 || o.blocks[std::size_t(b)].last < 1) return refuse(error, "Numors numbers are not valid!");
    }
    // A zero step would make run_command divide by zero when it sizes its arrays.
    if (o.step <= 0) return refuse(error, "The step between Numors has to be a positive number!");
    // The period is the divisor of a remainder in run_command, so a third value of "-0" has to
    // stop here.
    if (o.skip && o.skip_period == 0) return refuse(error, "The period of skipped Numors can not be zero!");
    return true;
}

// A bare -add only sets the flag and leaves add_dt and add_block at the zeros of the reset. With
// an argument, the letter selects the criterion and exactly one number must follow it.
bool read_add(Retrieval_Options& o, std::string text, int& error) {
    text = ftext::adjustl(text);
    o.add = true;
    if (text.empty()) return true;
    std::string word;
    int rest = 0;
    odx::Cut_First_Word(text, &rest, &word, nullptr);
    // Only the first character of the word decides, in either case. A number without its letter,
    // as in "-add 5", matches neither branch and is refused.
    const char c = word.empty() ? ' ' : word[0];
    // The letter has already been cut from the text, so for "T 0.5" only "0.5" is searched for
    // numbers.
    const Numbers n = numbers_of(text);
    if (c == 'T' || c == 't') {
        if (n.count != 1) return refuse(error, "The correct format for 'add' is: -add T dT ");
        // Kept at 0.01 or more, so "-add T 0" still gives a positive range that differs from the 0
        // of a bare -add.
        o.add_dt = std::max(0.01f, n.v[0]);
    } else if (c == 'N' || c == 'n') {
        if (n.count != 1) return refuse(error, "The correct format for 'add' is: -add N n ");
        // A block length of 0 is raised to 1.
        o.add_block = n.i[0] > 0 ? n.i[0] : 1;
    } else {
        return refuse(error, "The correct format for 'add' is: -add T dT  or -add N n");
    }
    return true;
}

}  // namespace

// Splits the command at its dashes and applies the options from left to right, a later one
// overwriting an earlier one that sets the same field. The first refusal stops the parsing with
// Options only partly filled, so the caller must test error before using them, as run_command
// does.
void Read_Command_Options(const std::string& command, int& error) {
    Retrieval_Options& o = Options;
    error = 0;
    reset_command_fields(o);
    // A command cut to its 1024 characters would name another folder or file.
    if (ftext::trim_right(command).size() > 1024) return void(refuse(error, "The command is longer than 1024 characters"));
    // After the length test this can drop nothing but trailing blanks.
    const std::string cmd = command.substr(0, 1024);
    std::vector<int> pos;
    int np = 0;
    odx::Char_Positions(cmd, '-', pos, np);
    if (np == 0) {
        refuse(error, "Not valid arguments on the command line");
        return;
    }
    if (np > 50) {
        refuse(error, "Too many options on the command line (at most 50 '-' outside quotes)!");
        return;
    }
    // A segment runs from its dash to just before the next one. The positions count from 1, hence
    // the subtraction. "-ins PWB -num 100 110 -3" gives three segments, the last being "-3".
    for (int s = 0; s < np; ++s) {
        const std::size_t from = std::size_t(pos[std::size_t(s)] - 1);
        const std::size_t to = s + 1 < np ? std::size_t(pos[std::size_t(s + 1)] - 1) : cmd.size();
        std::string segment = ftext::adjustl(cmd.substr(from, to - from));
        // Runs to the end of the command, not just to the next dash; read_numor_blocks takes its
        // first word as a possible skip period.
        const std::string following = s + 1 < np ? cmd.substr(to) : std::string();
        // The skip period of -num also arrives here as a segment, after read_numor_blocks has
        // already used it.
        if (numbers_of(segment).count >= 1) continue;  // a negative number, no option
        std::string rest = segment, word;
        int rl = 0;
        odx::Cut_First_Word(rest, &rl, &word, nullptr);
        // Options are matched in lower case and as whole words: "-INS" is accepted, "-instr" is
        // refused as unknown.
        word = odx::Lower_Case(word.substr(0, 10));
        const Numbers n = numbers_of(rest);
        if (word == "-inf") {
            o.info_only = true;
        } else if (word == "-ins") {
            // Four characters; a blank among them ends the code ("PWB x" is PWB).
            const std::string code = ftext::adjustl(ftext::adjustl(rest).substr(0, 4));
            if (code.empty()) return void(refuse(error, "The instrument name is empty!"));
            o.instrument = code;
            const std::string up = odx::Upper_Case(code);
            // A code in neither list leaves o.powder as it stands, which is true after the reset.
            if (up == "PWA" || up == "PWB" || up == "PWC" || up == "LQA" || up == "PWD") o.powder = true;
            if (up == "SCK" || up == "SCB" || up == "SCD") o.powder = false;
        } else if (word == "-num") {
            if (!read_numor_blocks(o, n, following, error)) return;
        } else if (word == "-dir") {
            std::string path = ftext::adjustl(rest);
            // Unlike unquoted, this removes a closing quote only when there was an opening one.
            if (!path.empty() && path.front() == '"') {
                path.front() = ' ';
                path = ftext::adjustl(path);
                if (!path.empty() && path.back() == '"') path.back() = ' ';
                path = ftext::adjustl(path);
            }
            // run_command appends the numor name directly to the directory, so "/data/pwb" has to
            // become "/data/pwb/". Either kind of slash at the end is accepted.
            if (!path.empty() && path.back() != '/' && path.back() != '\\') path += '/';
            if (!odx::Folder_Present(path)) return void(refuse(error, "  The Directory " + path + "  doesn't exist!"));
            o.data_directory = path;
            odx::Set_Instrument_Data_Directory(path);
        } else if (word == "-mat") {
            read_ub_file(o, rest);
        } else if (word == "-ver") {
        } else if (word == "-add") {
            if (!read_add(o, rest, error)) return;
        } else if (word == "-cal") {
            const std::string path = unquoted(rest).substr(0, 1024);
            if (!rt::file_exists(path)) return void(refuse(error, "  The calibration file is not found in " + path));
            o.calibration_file = path;
        } else if (word == "-zer") {
            if (n.count != 1) return void(refuse(error, ""));
            o.zero_shift = n.v[0];
        } else if (word == "-ang") {
            o.angular_positions = true;
        } else if (word == "-prm") {
            o.permutation = true;
        } else if (word == "-fmt") {
            if (n.count != 1) return void(refuse(error, "Code not valid for Output Format!"));
            o.format = n.i[0];
            // Tells an explicit "-fmt 1" from the default format, which is also 1.
            o.format_given = true;
        } else if (word == "-yc") {
            if (n.count != 2) return void(refuse(error, ""));
            o.year = n.i[0];
            o.cycle = n.i[1];
            // Values out of range do not refuse the command: "2010 7" only leaves the flag false,
            // and the heading of the information file then omits cycle and year.
            o.year_cycle_valid = o.year >= 1973 && o.cycle >= 1 && o.cycle <= 6;
        } else if (word == "-dex") {
            if (n.count < 2) return void(refuse(error, ""));
            // All numbers are checked before the first is marked, so a refused list changes
            // nothing in the table. The range also keeps the index d - 1 within 0 to 127.
            for (int k = 0; k < n.count; ++k) {
                const int d = n.i[std::size_t(k)];
                if (d < 1 || d > 128) return void(refuse(error, "Detector numbers after -dex have to be between 1 and 128!"));
            }
            for (int k = 0; k < n.count; ++k) o.excluded_detectors[std::size_t(n.i[std::size_t(k)] - 1)] = true;
        } else if (word == "-cex") {
            if (n.count < 1) return void(refuse(error, ""));
            // The same two passes as for the detectors, with cell c kept at index c - 1.
            for (int k = 0; k < n.count; ++k) {
                const int c = n.i[std::size_t(k)];
                if (c < 1 || c > 6400) return void(refuse(error, "Cell numbers after -cex have to be between 1 and 6400!"));
            }
            for (int k = 0; k < n.count; ++k) o.excluded_cells[std::size_t(n.i[std::size_t(k)] - 1)] = true;
        } else if (word == "-cod") {
            // The quotes go before the cut to 40 characters, so they do not count towards the
            // length.
            const std::string code = unquoted(rest).substr(0, 40);
            if (code.empty()) return void(refuse(error, "The Codefile is empty!"));
            o.code = code;
        } else if (word == "-nor") {
            if (n.count != 1) return void(refuse(error, "A value for Monitor normalization should be given!"));
            o.normalisation = n.v[0];
            // The sign records the kind of normalisation: "-nor 1000" stores 1000 here, while
            // "-tor 60" stores -60; normalisation itself holds the value as typed in both cases.
            o.signed_normalisation = n.v[0];
        } else if (word == "-tor") {
            if (n.count != 1) return void(refuse(error, "A value for Time normalization should be given!"));
            o.normalisation = n.v[0];
            o.signed_normalisation = -n.v[0];
        } else if (word == "-xmin") {
            if (n.count != 1) return void(refuse(error, "A value for minimum two-theta should be given!"));
            o.xmin = n.v[0];
            o.xmin_given = true;
            rt::write(rt::screen_unit, "(a,f8.3,a)", " => Minimum Twotheta output: ", o.xmin, " degrees");
        } else if (word == "-xmax") {
            if (n.count != 1) return void(refuse(error, "A value for maximum two-theta should be given!"));
            o.xmax = n.v[0];
            o.xmax_given = true;
            rt::write(rt::screen_unit, "(a,f8.3,a)", " => Maximum Twotheta output: ", o.xmax, " degrees");
        } else if (word == "-per") {
            if (n.count != 1) {
                return void(refuse(error, "The instruction -per needs a value for percentage of contributing vertical cells for PWC!"));
            }
            o.vertical_percentage = n.v[0];
        } else if (word == "-lab") {
            // The whole remaining text has to be the single letter, so "T 5" is refused as well.
            const std::string a = ftext::adjustl(rest);
            if (a != "T" && a != "t") return void(refuse(error, "At the moment the only option is -label T"));
            o.temperature_label = true;
        } else if (word == "-det") {
            if (n.count != 1) return void(refuse(error, "Need the number of detector!"));
            o.detector = n.i[0];
        } else {
            return void(refuse(error, " Command line: " + std::string(ftext::trim_right(segment))));
        }
    }
    // The mandatory options can be tested only after the loop, because they may come in any order.
    // The reset clears all three, so each command of an instruction file must give its own -ins,
    // -num and -dir.
    if (ftext::adjustl(o.instrument).empty()) return void(refuse(error, "Instrument name was not provided!"));
    if (o.n_blocks == 0) return void(refuse(error, "No numors were written!"));
    if (ftext::adjustl(o.data_directory).empty())
        return void(refuse(error, "Directory Data for Numors for Windows System have to be written!"));
    // Done last, since the instrument may be named after other options; output names then always
    // have a prefix.
    if (ftext::adjustl(o.code).empty()) o.code = ftext::adjustl(o.instrument);
}

// Shown when the program starts without arguments and again when run_command meets a refused
// command. The text is written by hand and not derived from the parser, so a changed option in
// Read_Command_Options needs a matching change here.
void Write_Usage() {
    // The array takes its length from its entries and the loop below follows it, so lines can be
    // added or removed without adjusting a count.
    static const char* const lines[] = {
        "",
        "  FETCHNUM PROGRAM",
        "  ================",
        "  The program FETCHNUM can be used for retrieving information on the KVQ DataBase or for",
        "  creating corrected files from powder diffraction instruments (PWA, PWB, PWC,...)",
        "  The invocation of the program without arguments produces this information.",
        "  The minimal information for running the program is to provide as arguments the name of",
        "  the instrument and the numors.",
        "  List of possible arguments",
        "  If '-fil myfile' is provided as argument, the arguments containing the instructions",
        "  are written in myfile. In such a case the list of arguments can be extended over",
        "  several lines if each line ends with an ampersand '&', which is considered as a",
        "  continuation character. The arguments then finish with the first line without &.",
        "  Mandatory arguments",
        "  -ins   instrument_name     : Instrument name (PWB, PWA,...)",
        "  -num   num1  [num2 [step]] : Numors from num1 to num2 every step numors. ",
        "                               If step < 0 the multiples of |nstep| are skipped",
        "         n1 n2 ... [n9 n10]  : Up to 5 blocks of range in Numors (2 blocks is the minimum)",
        "  -dir   pathdir             : The program search the data in directory 'pathdir' ",
        "  (Optionals):",
        "  -add                       : Adds all Numors",
        "  -add N n                   : Adds blocks of n Numors between num1 and num2",
        "  -add T dT                  : Adds Numors with temperatures within a range of +/- dT ",
        "  -cal   calib_file          : Calibration file (efficiencies and positions of detectors)",
        "  -zer   zero_shift          : Zero shift added to every 2theta value",
        "  -xmin  2theta_min          : Minimum 2theta written in the output files",
        "  -xmax  2theta_max          : Maximum 2theta written in the output files",
        "  -ang                       : Uses the angular positions of the calibration file",
        "  -prm                       : Permutes the cells according to the calibration file",
        "  -cod   codefile            : Prefix of the names of the output files",
        "                             : If not given, the instrument name is used for naming the files",
        "  -det   num_det             : Output of a single detector",
        "  -fil   file_name           : File containing the directives for run fetchnum program",
        "  -fmt   format              : 0 Convert the Numors to INSTR=0 ",
        "                             : 1 Convert the Numors to XYSigma Format (this is the default value)",
        "                             : 2 Convert the Numors to INSTR=5 Format (appropriate for PWB/PWD)",
        "  -inf                       : Only the headers of the Numors are read and listed",
        "                             : in the file 'info_data_inst.inf'",
        "  -lab   T                   : Appends the Temperature(in 0.01K) to the name of the files ",
        "  -nor   monitor             : Normalisation of the counts to the given monitor",
        "  -tor   time                : Normalisation of the counts to the given counting time",
        "  -dex   d1 d2 ...           : Detectors excluded from the output",
        "  -cex   c1 c2 ...           : Cells excluded from the output",
        "  -per   Value               : Percentage of vertical cells to add for integration (PWC)",
        "                             : (if not given, Value=100, then all the 128 cells contribute)",
        "                             : Example: -per 31.25 means 128*0.3125=40 central cells contribute",
        "  -yc    year cycle          : Year (4 digits) and cycle(1-4) integer numbers (needs KVQ DataBase)",
        "  -mat   [file_name]         : File with the UB matrix (and wavelength) for single crystals",
        "                             : If file_name is not given, 'ubfrom.raf' is assumed",
        "  Examples of use of this program:",
        "",
        "  1) PWB numors 12341 to 12387 of a local data directory, all added and written",
        "     in the format INSTR=0 with the code ymn2:",
        "",
        "  fetchnum -ins PWB -num 12341 12387 -dir /data/pwb -add -fmt 0 -cod ymn2",
        "",
        "  2) PWC numors 85544 to 85553 of a network data directory, all added and written",
        "     in the XYSigma format with the code test:",
        "",
        "  fetchnum -ins PWC -num 85544 85553 -dir //server/data/pwc -add -fmt 1 -cod test",
        "",
        "  3) The instructions read from a file:",
        "",
        "  fetchnum  -fil run_pwd",
        "",
        "  The content of the file 'run_pwd' in the last example is formed by the four lines below:",
        " -ins PWD -dir \"C:\\Disk-D\\Data\\xxx\\yyyy\\PWD\" -num 897965  897972 -add &",
        " -fmt 1 -cod \"Feoxal\"  -tor 60.0 -zer 2.53       &",
        " -cal \"C:\\Disk-D\\Data\\xxx\\yyyy\\PWD\\calib_pwd.cal\"      &",
        " -cex 867 868 869 870 871 872   2543 2544 2545 2546 2547 2548 2549 2550 2551  2552",
        "",
    };
    for (const char* l : lines) rt::write_record(rt::screen_unit, l);
}

}  // namespace fetchnum
