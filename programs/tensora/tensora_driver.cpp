// Driver of a Tensora run: input file from the code, output files, reading and the
// analysis of every site.
#include "tensora/tensora_driver.h"

#include <cmath>
#include <string>

#include "runtime/channels.h"
#include "runtime/format.h"
#include "runtime/system.h"
#include "tensora/tensora_reader.h"
#include "tensora/tensora_site_analysis.h"
#include "tensora/tensora_state.h"
#include "text/findfmt.h"
#include "text/fixed_text.h"

namespace tensora {

namespace ft = odx::ftext;

namespace {

// Turns one input file into two outputs, a listing and a block file meant for pasting, with
// progress and errors on the screen. The main routine resets the shared run state, settles the
// file names, opens the input before the outputs, has the input read and then takes the sites one
// after the other. The site steps are called for their effects and hand no result back to the
// loop, so their order has to be kept. The exits in the main routine go through rt::stop_program,
// with 1 when the run cannot go on and 0 at its normal end.
void both(const std::string& text) {
    rt::write_record(rt::screen_unit, text);
    rt::write_record(Listing_Unit, text);
}

// The polar flag switches the heading, the formula sentence and the symbol d or m. The closing
// lines depend on k: equivalent to -k and nearly zero, equivalent to -k but not zero, or a real
// pair (k,-k). The argument s counts from 1 and must be a site whose atoms are already in State.
void explanatory_text(int s) {
    const auto& S = State;
    const int u = Listing_Unit;
    const bool polar = S.polar_flag == 1;
    const std::string dashes = " " + std::string(124, '-');
    const std::string seven(7, ' ');
    rt::write(u, "(a)", "");
    rt::write_record(u, dashes);
    rt::write_record(u, polar ? "                     General information relating the calculated basis functions with the displacement vectors"
                              : "                     General information relating the calculated basis functions with the magnetic structure");
    rt::write_record(u, dashes);
    rt::write(u, "(a)", "");
    rt::write_record(u, "       The fundamental hypothesis of the representational analysis is that the vectorial Fourier coefficients are ");
    rt::write_record(u, "       LINEAR COMBINATIONS of Basis Functions, in a simplified form: Sk(j) = Sum{n}{C(n).BsV(n,j)}");
    std::string labels = "       The index 'j' labels the sublatices (j=1,2,...na) of the current site: ";
    const auto si = static_cast<std::size_t>(s - 1);
    for (int j = 0; j < S.site_n_atoms[si]; ++j) labels += ft::trimmed(S.site_atom_label[si][static_cast<std::size_t>(j)]) + " ";
    rt::write_record(u, labels);
    rt::write_record(u, "       The simplified notation for C(n) used below, is given by the symbols: u,v,w,p,q ....(may be complex!)");
    rt::write_record(u, "       The Fourier coefficients are written as: Sk(j) = u BsV(1,j)+ v BsV(2,j)+ w BsV(3,j)+ p BsV(4,j)+ q BsV(5,j)+ ...");
    rt::write_record(u, "       The atomic components of the basis functions BsV(n,j) are 3D constant vectors (may be complex) written as row matrices");
    rt::write_record(u, "       BsV(n,j) represents the basis vector 'n' attached to the atom 'j' ");
    rt::write_record(u, "       BsV(n,1:na) represents the basis vectors 'n' of the atoms 1 up to na (row of na 3D-vectors) ");
    const std::string what = polar ? "d" : "m";
    rt::write_record(u, polar ? "       The displacement vectors should be calculated from the Fourier coefficients using the general formula: "
                              : "       The magnetic moments should be calculated from the Fourier coefficients using the general formula: ");
    rt::write_record(u, seven);
    rt::write_record(u, "                                 " + what + "(L,j) = Sum{k}{ Sk(j) exp[-2pi.i.k.R(L)] }");
    rt::write_record(u, seven);
    rt::write_record(u, "       or for a single pair (k,-k)");
    rt::write_record(u, seven);
    rt::write_record(u, "                                 " + what + "(L,j) = Sk(j) exp{-2pi.i.k.R(L)} +  Sk*(j) exp{2pi.i.k.R(L)}");
    rt::write_record(u, seven);
    rt::write_record(u, "       Where R(L) is the LATTICE translation giving the vector position of the cell labelled 'L':  R(L) = L1 a + L2 b + L3 c ");
    rt::write_record(u, std::string(12, ' '));
    rt::write_record(u, "       If the lattice is CENTRED the expression of R(L) contains also fractional indices (L1,L2,L3) ");
    rt::write_record(u, "       The components of " + what + "(L,j), Sk(j) and BsV(n,j) are given with respect to a frame with unit vectors along a,b,c");
    rt::write_record(u, seven);
    const auto& k = S.k_vector;
    if (S.k_equiv_minus_k) {
        rt::write(u, "(a,f8.5,a,f8.5,a,f8.5,a)", "       In the present case k = (", k[0], ",", k[1], ",", k[2],
                  ") is equivalent to -k and all Sk(j) should be real");
        // The squared length is compared, so the limit 0.001 corresponds to a |k| of about 0.032,
        // not to 0.001 for a component.
        if (k[0] * k[0] + k[1] * k[1] + k[2] * k[2] < 0.001f) {
            rt::write_record(u, "       The magnetic moments are equal to the Fourier coefficients Sk(j):  m(L,j) = Sk(j) for all L  ");
        } else {
            // This is a reference into State, so the exponents stay there after the text is
            // written.
            auto& n = State.sign_exponents;
            for (int i = 0; i < 3; ++i) {
                // When k is equivalent to -k, 2k is a reciprocal lattice vector, so
                // exp(-2pi.i.k.R) reduces to a sign with 2k as exponents. The cast cuts towards
                // zero; the half is therefore added away from zero. k = (0.5, 0, -0.5) gives 1.5,
                // 0.5 and -1.5 before the cast and 1, 0, -1 after it.
                const float x = 2.0f * k[i];
                n[static_cast<std::size_t>(i)] = static_cast<int>(x < 0.0f ? x - 0.5f : x + 0.5f);
            }
            // A negative exponent needs two columns.
            auto e = [](int v) { return v < 0 ? rt::format("(i2)", v) : rt::format("(i1)", v); };
            rt::write_record(u, "       Up to a sign, the magnetic moments are identified to the Fourier coefficients Sk(j):  m(L,j) = Sk(j)(-1)^{" +
                                    e(n[0]) + " L1 + " + e(n[1]) + " L2 + " + e(n[2]) + " L3 }");
        }
    } else {
        rt::write(u, "(a,f8.5,a,f8.5,a,f8.5,a)", "       We consider only the propagation vector pair (k,-k) with k = (", k[0], ",", k[1],
                  ",", k[2], ")");
    }
}

}  // namespace

// Only the first argument is looked at. The order of the steps is input name, input file, output
// files, reading, sites: each needs what the one before it has set.
void Tensora_Main(const std::vector<std::string>& args) {
    // A run starts from a state of its own, whatever ran before it in the process.
    Reset_Run_State();
    auto& S = State;
    const int scr = rt::screen_unit;
    rt::write(scr, "(a)", "");
    rt::write(scr, "(a)", "");
    rt::write(scr, "(a)", "");
    rt::write(scr, "(a)", "   +++++++++++++++++++++++++++++++++++++++++++++++++++");
    rt::write(scr, "(a)", "   +++ PROGRAM:Tensora (Version 5.00, July 2016)  +++");
    rt::write(scr, "(a)", "   ");
    rt::write(scr, "(a)", "   +++++++++++++++++++++++++++++++++++++++++++++++++++");
    rt::write(scr, "(a)", "");
    rt::write(scr, "(a)", "");

    // The code, from the argument or typed, holds at most 40 characters.
    constexpr std::size_t code_length = 40;
    S.cmd_argument = args.empty() ? std::string() : ft::trimmed(std::string_view(args[0]).substr(0, 132));
    // An argument made of blanks counts as none and leads to the prompt.
    if (!ft::is_blank(S.cmd_argument)) {
        S.file_code = ft::trimmed(std::string_view(S.cmd_argument).substr(0, code_length));
    } else {
        rt::write_partial(scr, " => Code of the Input file (XX for XX.opr or XX.smb): ");
        std::string line;
        // A failed read, such as the end of the keyboard input, is treated as an empty line, so no
        // partly read text is taken for a code.
        if (!rt::read_record(rt::keyboard_unit, line).ok()) line.clear();
        S.file_code = ft::trimmed(std::string_view(line).substr(0, code_length));
    }
    // Whatever follows an exclamation mark is a remark: "run1 ! test" becomes "run1". The cut to
    // 40 characters has been made before this, so the remark counts towards that length.
    if (const auto p = S.file_code.find('!'); p != std::string::npos) S.file_code = ft::trimmed(S.file_code.substr(0, p));
    bool opened = false;
    const bool by_code = S.file_code.find('.') == std::string::npos;  // <code>.cfl, else <code>.smb
    // Used where the file exists but cannot be opened; the status number helps to tell this from a
    // missing file, which is reported without one.
    auto open_failed = [&](const rt::IoResult& r) {
        rt::write_list(scr, "  IER: ", r.iostat);
        rt::write_record(scr, " => Error opening the input file of code: " + ft::trimmed(S.file_code));
        rt::stop_program(1);
    };
    if (!by_code) {
        // A code with a dot is a complete file name. It has to be copied before file_code is
        // shortened, because the outputs use the shortened one. The cut is at the first dot:
        // "a.b.smb" is read under its full name, but the outputs are a.tsr and a.kv.
        S.input_file = ft::adjustl(S.file_code);
        S.file_code = S.file_code.substr(0, S.file_code.find('.'));
    } else {
        S.input_file = ft::trimmed(S.file_code) + ".cfl";
        if (rt::file_exists(S.input_file)) {
            const rt::IoResult r = rt::open_read(Input_Unit, S.input_file);
            if (!r.ok()) open_failed(r);
            opened = true;
        } else {
            // Existence is not tested here; the common test below does that for this name and for
            // a name given with its extension.
            S.input_file = ft::trimmed(S.file_code) + ".smb";
        }
    }
    if (!opened) {
        if (!rt::file_exists(S.input_file)) {
            rt::write_record(scr, "  => Error opening the input file of code: " + ft::trimmed(S.file_code));
            rt::stop_program(1);
        }
        const rt::IoResult r = rt::open_read(Input_Unit, S.input_file);
        if (!r.ok()) open_failed(r);
    }
    int n_lines = 0;
    // The count is taken by file name, apart from the unit that is already open, and is handed to
    // the reader below.
    odx::Count_File_Lines(S.input_file, n_lines);

    S.listing_file = ft::trimmed(S.file_code) + ".tsr";
    // Both outputs replace those of the last run as they are opened: a run that stops on its
    // input leaves its own listing, with the reason, and no earlier result.
    const std::string block_file = ft::trimmed(S.file_code) + ".kv";
    // The outputs are opened after the input, so a mistyped code stops the run before files of
    // earlier results are replaced.
    for (const auto& [unit, name] : {std::pair<int, std::string>{Listing_Unit, S.listing_file}, {Block_Unit, block_file}}) {
        const rt::IoResult r = rt::open_write(unit, name);
        if (!r.ok()) {
            rt::write_record(scr, " => Error opening the output file " + name + ": " + r.message);
            rt::stop_program(1);
        }
    }
    const int kv = Block_Unit;
    rt::write(kv, "(a)", "   -------------------------------");
    rt::write(kv, "(a)", "   Output of Tensora for Korvane");
    rt::write(kv, "(a)", "   -------------------------------");
    rt::write(kv, "(a)", "   The group of lines starting with the symbol of space groups and ");
    rt::write(kv, "(a)", "   finishing with the last keyword BASI, may be pasted into the PCR file");
    rt::write(kv, "(a)", "  ");

    // The tests on have_kvec, have_atoms and too_many_sites must stay after this call, since State
    // was reset at the start of the run.
    Read_Tensora_Input(n_lines);
    // Without a k-vector nothing is calculated: the run fails with its listing (banner and
    // echo lines) and the block-file header.
    if (!S.have_kvec) {
        both(" => Calculation of IRreps omitted ... no KVEC keyword given! ");
        rt::stop_program(1);
    }
    if (S.have_atoms) {
        for (int s = 1; s <= S.n_sites; ++s) {
            // Decompose_Site_Representation gets no site number, so it has to follow the call for
            // the same site directly. The explanatory text, written only with full output, stands
            // in the listing just before the basis functions it explains.
            Site_Representations(s);
            Decompose_Site_Representation();
            if (S.full_output) explanatory_text(s);
            Basis_Functions_Projection(s);
        }
    } else if (S.too_many_sites) {
        // Tested after have_atoms, so this message appears only when that flag is off. Neither
        // this case nor missing atoms is a failure: the run still reaches the normal end with
        // status 0.
        both(" => Calculation of basis functions omitted ... too many atoms given! ");
    } else {
        both(" => Calculation of basis functions omitted ... no ATOM keywords given! ");
    }
    rt::write_record(scr, " => Normal End ... Results in file: " + ft::trimmed(S.listing_file));
    rt::stop_program(0);
}

}  // namespace tensora
