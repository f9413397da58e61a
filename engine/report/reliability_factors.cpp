/*
 * Measures how well a calculated powder pattern matches the observed one and turns the figures
 * into listing lines. One pass over the points builds weighted sums for two point sets, the
 * non-excluded points and the Bragg points among them, and the simple R factors follow at once.
 * Pattern_Agreement_Stats later adds the expected values and chi-square from what that pass left
 * in the same Pattern_Reliability, so the pass must come first. Lines are built as strings before
 * any are written, and a negative unit switches its listing off.
 */
#include "report/reliability_factors.h"

#include <algorithm>
#include <cmath>

#include "runtime/channels.h"
#include "runtime/format.h"
#include "state/run_log.h"

namespace korvane {

// A region becomes an inclusive range of 1-based point numbers, stored at n - 1. With npts = 100,
// a region covering points 95 to 120 sets elements 94 to 99. A region wholly outside the pattern
// gives lo > hi and marks nothing, and overlapping regions set the same flag again.
std::vector<char> Excluded_Point_Flags(const Point_Grid& grid, int npts, std::span<const Excluded_Region> regions) {
    std::vector<char> excluded(static_cast<std::size_t>(std::max(npts, 0)), 0);
    for (const Excluded_Region& r : regions) {
        const int lo = std::max(Point_Index(grid, r.Low), 1);
        const int hi = std::min(Point_Index(grid, r.High), npts);  // a region edge past npts would read past the pattern points
        for (int n = lo; n <= hi; ++n) excluded[static_cast<std::size_t>(n - 1)] = 1;
    }
    return excluded;
}

// With max_reflx = 500, the codes 0, 7 and 500 give the flags 0, 1 and 0.
std::vector<char> Bragg_Point_Flags(std::span<const int> kr, int max_reflx) {
    std::vector<char> bragg(kr.size(), 0);
    for (std::size_t i = 0; i < kr.size(); ++i) bragg[i] = (kr[i] != 0 && kr[i] != max_reflx) ? 1 : 0;
    return bragg;
}

namespace {

// One point's terms of the sums, formed once for every set the point is in.
struct Point_Terms {
    // Terms_Of_Point fills these by position, so a field moved or inserted here must move in its
    // return list too.
    double Ydif, Yobs, Ycal, wYobsSQ, Residual, Ynet, wYnetSQ, Deviance, Inverse, DW;
};

// For y = 110, var = 110, yc = 100 and b = 20 the difference is 10, its weighted square 100/110 =
// 0.909, the net count 90 and the deviance term 110 ln 1.1 - 10 = 0.484. The variance is used as a
// divisor, so it must not be zero.
Point_Terms Terms_Of_Point(double y, double var, double yc, double b, double dw_term) {
    const double d = y - yc;
    const double ynet = y - b;
    double t = 0.0;
    // The logarithm needs both values away from zero; otherwise the point adds nothing to the
    // deviance.
    if (std::fabs(yc) > 1.0e-10 && std::fabs(y) > 1.0e-10) t = y * std::log(std::fabs(y / yc)) - d;
    return {std::fabs(d), y, yc, y * y / var, d * d / var, ynet, ynet * ynet / var, t, 1.0 / yc, dw_term};
}

// A new sum needs a line here and another in the subtraction in Serial_Correlation_Sums, or set B
// would lack it.
void Add_Point(Reliability_Sums& s, const Point_Terms& p) {
    s.SumYdif += p.Ydif;
    s.SumYobs += p.Yobs;
    s.SumYcal += p.Ycal;
    s.SumwYobsSQ += p.wYobsSQ;
    s.Residual += p.Residual;
    s.SumYnet += p.Ynet;
    s.SumwYnetSQ += p.wYnetSQ;
    s.Deviance_Sum += p.Deviance;
    s.Inverse_Sum += p.Inverse;
    s.DW_Numerator += p.DW;
}

// The net factors keep the numerators and change only the denominators. With SumYdif = 50, SumYobs
// = 1000 and SumYnet = 400, Rp is 5 and Rp_Net is 12.5, so a high background flatters the plain
// factor.
void Form_Plain_Results(Reliability_Results& r) {
    const Reliability_Sums& s = r.Sums;
    r.Rp = 100.0 * s.SumYdif / s.SumYobs;
    r.Rwp = 100.0 * std::sqrt(s.Residual / s.SumwYobsSQ);
    r.Rp_Net = 100.0 * s.SumYdif / s.SumYnet;
    r.Rwp_Net = 100.0 * std::sqrt(s.Residual / s.SumwYnetSQ);
    r.DW = s.DW_Numerator / s.Residual;
    r.Deviance = 2.0 * s.Deviance_Sum;
}

}  // namespace

void Serial_Correlation_Sums(const Reliability_Points& pts, Pattern_Reliability& rel) {
    Reliability_Sums all, non_bragg;
    bool have_previous = false;
    double e_previous = 0.0;
    const std::size_t n = pts.Y.size();
    for (std::size_t i = 0; i < n; ++i) {
        // Skipping before e_previous is updated means the first point after an excluded gap is
        // compared with the last kept point before it.
        if (pts.Excluded[i]) continue;
        const double y = pts.Y[i], var = pts.VAR[i], b = pts.BK[i];
        const double yc = b + pts.YC[i];
        const double e = (y - yc) / std::sqrt(var);
        // The first kept point has no predecessor and adds zero to the Durbin-Watson numerator.
        const double dw = have_previous ? (e - e_previous) * (e - e_previous) : 0.0;
        have_previous = true;
        e_previous = e;
        const Point_Terms terms = Terms_Of_Point(y, var, yc, b, dw);
        Add_Point(all, terms);
        if (!pts.Bragg[i]) Add_Point(non_bragg, terms);
    }
    // A kept point is either Bragg or not, so set B is the total less the non-Bragg part. Its
    // Durbin-Watson terms were formed along the full sequence of kept points, so a Bragg point may
    // be compared with a non-Bragg neighbour.
    Reliability_Sums bragg = all;
    bragg.SumYdif -= non_bragg.SumYdif;
    bragg.SumYobs -= non_bragg.SumYobs;
    bragg.SumYcal -= non_bragg.SumYcal;
    bragg.SumwYobsSQ -= non_bragg.SumwYobsSQ;
    bragg.Residual -= non_bragg.Residual;
    bragg.SumYnet -= non_bragg.SumYnet;
    bragg.SumwYnetSQ -= non_bragg.SumwYnetSQ;
    bragg.Deviance_Sum -= non_bragg.Deviance_Sum;
    bragg.Inverse_Sum -= non_bragg.Inverse_Sum;
    bragg.DW_Numerator -= non_bragg.DW_Numerator;
    rel.Set[0].Sums = all;
    rel.Set[1].Sums = bragg;
    Form_Plain_Results(rel.Set[0]);
    Form_Plain_Results(rel.Set[1]);
}

// Walks the Bragg points and looks for runs of residuals of one sign. S and Vp hold the previous
// used point's residual and variance, and a step books that previous point, not the current one. A
// gathers the amplitude of the open run and T the squares already settled. Residuals in a run are
// partly added before squaring, which makes the total larger than the plain sum of squares and so
// raises the factor.
double Serial_Correlation_Scor(const Reliability_Points& pts, double residual_b) {
    constexpr double two_pi = 6.283185307179586;
    double S = 0.0, Vp = 1.0, A = 0.0, T = 0.0;
    bool in_run = false;
    for (std::size_t i = 1; i < pts.Y.size(); ++i) {
        // A skipped point leaves S and Vp alone, so a run can continue across the gap.
        if (pts.Excluded[i] || !pts.Bragg[i]) continue;
        const double var = pts.VAR[i];
        const double r = double(pts.Y[i]) - pts.BK[i] - pts.YC[i];
        // A change of sign or a zero residual ends the run: its amplitude is squared into T and
        // the previous point starts a new amplitude by itself. The first used point also comes
        // here, because S is still 0, and the starting Vp = 1 keeps that division defined.
        if (S * r <= 0.0) {
            T += A * A;
            A = std::fabs(S) / std::sqrt(Vp);
            in_run = false;
        } else {
            // On entering a run, the amplitude left from before belongs to an earlier point and
            // must be settled first, or it would be added coherently to this run.
            if (!in_run) {
                in_run = true;
                T += A * A;
                A = 0.0;
            }
            const double q = S * S / Vp;
            // The weight u grows from 0 towards 1 with the size of the two residuals. For two
            // neighbours of one sigma each, sqrt(2 pi * 2) = 3.545 gives u = 3.545/5.545 = 0.639:
            // A gains 0.639 and T gains 1 - 0.409 = 0.591. Taken alone that point still counts
            // 0.409 + 0.591 = 1; only summing A along a run adds more.
            double u = std::sqrt(two_pi * (r * r / var + q));
            u = u / (u + 2.0);
            A += std::sqrt(q) * u;
            T += q * (1.0 - u * u);
        }
        S = r;
        Vp = var;
    }
    // The last open amplitude is still unsettled here, so it is added before dividing.
    return std::sqrt((T + A * A) / residual_b);
}

// Needs the sums, Rwp and Deviance from Serial_Correlation_Sums; both sets are charged with the
// same p_prime.
void Pattern_Agreement_Stats(Pattern_Reliability& rel, int n_a, int n_b, int p_prime) {
    const int counts[2] = {n_a, n_b};
    for (int k = 0; k < 2; ++k) {
        Reliability_Results& r = rel.Set[static_cast<std::size_t>(k)];
        const Reliability_Sums& s = r.Sums;
        const double n = counts[k];
        r.N = counts[k];
        r.N_Minus_P = counts[k] - p_prime;
        // The absolute value keeps the square roots below real when parameters outnumber points:
        // 10 points and 15 parameters list -5 but use f = 5.
        r.f = std::abs(r.N_Minus_P);
        r.Rexp = 100.0 * std::sqrt(r.f / s.SumwYobsSQ);
        r.Rexp_Net = 100.0 * std::sqrt(r.f / s.SumwYnetSQ);
        // The weighted intensity sum cancels in the ratio, leaving Residual/f. The net version
        // reduces to the same quantity, so the two agree apart from rounding.
        r.Chi2 = (r.Rwp / r.Rexp) * (r.Rwp / r.Rexp);
        r.Chi2_Net = (r.Rwp_Net / r.Rexp_Net) * (r.Rwp_Net / r.Rexp_Net);
        // For n = 1000 and p_prime = 20 this is 2 (999/980 - 3.0902/sqrt(1002)) = 1.844.
        r.DW_Exp = 2.0 * ((n - 1.0) / r.f - 3.0902 / std::sqrt(n + 2.0));
        r.Dev_Star = r.Deviance / (s.Inverse_Sum / 6.0 + r.f);
        r.GoF_Index = std::sqrt(s.Residual / n);
        r.N_Sigma = (r.Chi2 - 1.0) * std::sqrt(r.f / 2.0);
    }
}

std::string Scor_Summary_Line(double scor) { return rt::format("(A,F7.4)", " => Scor:", float(scor)); }

std::vector<std::string> Scor_Listing_Lines(double scor) {
    return {"", rt::format("(A,F7.4)", "   Standard deviations have to be multiplied by:", float(scor)),
            "   (correlated residuals) See references:",
            "   -J.F. Berar & P. Lelann, J. Appl. Cryst. 24, 1-5 (1991)",
            "   -J.F. Berar, Acc. in Pow. Diff. II, NIST Sp.Pub. 846, 63 (1992)"};
}

namespace {

// An all-blank text has to return early, since substr with npos as its start would throw.
std::string Trimmed(const std::string& s) {
    const auto b = s.find_first_not_of(' ');
    if (b == std::string::npos) return "";
    return s.substr(b, s.find_last_not_of(' ') - b + 1);
}

// Appends one set's lines to the lists in out. The order of the appends is the order of the
// printed records, so moving a block changes the listing.
void Set_Lines(const Reliability_Results& r, const Reliability_Listing_Context& ctx, bool set_a, bool detail,
               bool summary, bool archive, Reliability_Listing& out) {
    const int p = ctx.Pattern;
    const char* header = set_a ? " ==> RELIABILITY FACTORS WITH ALL NON-EXCLUDED POINTS FOR PATTERN:"
                               : " ==> RELIABILITY FACTORS FOR POINTS WITH BRAGG CONTRIBUTIONS FOR PATTERN:";
    const std::string head = rt::format("(A,I3)", header, p);
    const std::string rline = rt::format("(A,2G10.3,A,G10.3,A,F8.4,A,I3)", " => R-Factors: ", float(r.Rp),
                                         float(r.Rwp), " Chi2:", float(r.Chi2), " DW-Stat.:", float(r.DW),
                                         "   Patt#:", p);
    const std::string eline = rt::format("(A,G10.3,26X,F8.4)", " => Expected :          ", float(r.Rexp),
                                         float(r.DW_Exp));
    if (detail) {
        out.Out.insert(out.Out.end(),
                       {"", head, "", rline, eline,
                        rt::format("(A,G10.3,A,G11.4)", " => Deviance :", float(r.Deviance), "     Dev*: ",
                                   float(r.Dev_Star)),
                        rt::format("(A,G9.2,A)", " => GoF-index:", float(r.GoF_Index), "     Sqrt(Residual/N)")});
    }
    // The run log gets set A only, whatever detail and summary say. These two lines take positions
    // 0 and 1, and the net factors further down take position 2.
    if (set_a) {
        out.Log.push_back(rline);
        out.Log.push_back(eline);
    }
    if (summary) {
        out.Sum.insert(out.Sum.end(),
                       {"", head, "", rt::format("(A,I3,A,I3)", "  => Cycle:", ctx.Cycle, " => MaxCycle:", ctx.NCY)});
    }
    // I5 like every count of the listing; the .rpa record keeps N-P' in full (I8).
    const std::string npc = rt::format("(A,I5)", " => N-P+C: ", r.N_Minus_P);
    if (detail) out.Out.push_back(npc);
    if (summary) out.Sum.push_back(npc);
    const Reliability_Sums& s = r.Sums;
    if (detail) {
        out.Out.insert(out.Out.end(),
                       {"", " =>    SumYdif       SumYobs      SumYcal      SumwYobsSQ     Residual    Condition",
                        rt::format("(6G14.4)", float(s.SumYdif), float(s.SumYobs), float(s.SumYcal),
                                   float(s.SumwYobsSQ), float(s.Residual), ctx.Condition),
                        ""});
        out.Out.insert(out.Out.end(),
                       {"",
                        rt::format("(A,3G10.3,G11.4)", " => Conventional Rietveld Rp,Rwp,Re and Chi2: ",
                                   float(r.Rp_Net), float(r.Rwp_Net), float(r.Rexp_Net), float(r.Chi2_Net)),
                        " => (Values obtained using Ynet, but true sigma(y))",
                        rt::format("(A,2G14.4)", " =>  SumYnet, Sum(w Ynet**2): ", float(s.SumYnet),
                                   float(s.SumwYnetSQ)),
                        ""});
    }
    // Write_Reliability_Factors puts the conventional heading before log index 2, so this must
    // stay the third log line.
    if (set_a) {
        out.Log.push_back(rt::format("(A,G10.3,A,G10.3,A,F8.2,A,G10.3)", " => Rp:", float(r.Rp_Net), " Rwp:",
                                     float(r.Rwp_Net), " Rexp:", float(r.Rexp_Net),
                                     "                        Chi2:", float(r.Chi2_Net)));
    }
    if (summary) {
        const char* four = "(A,G10.3,A,G10.3,A,F8.2,A,G10.3)";
        out.Sum.push_back(rt::format("(A,I3)", " =>  R-factors (not corrected for background) for Pattern:", p));
        out.Sum.push_back(rt::format(four, " => Rp:", float(r.Rp), " Rwp:", float(r.Rwp), " Rexp:", float(r.Rexp),
                                     " Chi2:", float(r.Chi2)) +
                          "  " + Trimmed(ctx.Refinement_Kind) + " refinement");
        out.Sum.push_back(rt::format("(A,I3)", " => Conventional Rietveld R-factors for Pattern:", p));
        out.Sum.push_back(rt::format(four, " => Rp:", float(r.Rp_Net), " Rwp:", float(r.Rwp_Net), " Rexp:",
                                     float(r.Rexp_Net), " Chi2:", float(r.Chi2_Net)));
        out.Sum.push_back(rt::format("(A,G10.3,A,G11.4)", " => Deviance: ", float(r.Deviance), "     Dev*  : ",
                                     float(r.Dev_Star)));
        out.Sum.push_back(rt::format("(A,F9.4,A,F10.4)", " => DW-Stat.: ", float(r.DW), "     DW-exp: ",
                                     float(r.DW_Exp)));
        // Records of the two sets differ by their tag, such as RFAR for set A and RFBR for set B.
        if (archive) {
            out.Rpa.push_back(rt::format("(A,4G11.4)", set_a ? "RFAR " : "RFBR ", float(r.Rp), float(r.Rwp),
                                         float(r.Rexp), float(r.Chi2)));
            out.Rpa.push_back(rt::format("(A,4G11.4,I8)", set_a ? "RFAC " : "RFBC ", float(r.Rp_Net),
                                         float(r.Rwp_Net), float(r.Rexp_Net), float(r.Chi2_Net), r.N_Minus_P));
            out.Rpa.push_back(rt::format("(A,4G11.4)", set_a ? "DEVA " : "DEVB ", float(r.Deviance),
                                         float(r.Dev_Star), float(r.DW), float(r.DW_Exp)));
        }
    }
    const std::string nsig =
        rt::format(set_a ? "(A,F8.3)" : "(A,F12.3)", " => N-sigma of the GoF: ", float(r.N_Sigma));
    if (detail) out.Out.push_back(nsig);
    if (summary) out.Sum.push_back(nsig);
}

}  // namespace

Reliability_Listing Reliability_Listing_Lines(const Pattern_Reliability& rel, const Reliability_Listing_Context& ctx,
                                              bool detail, bool summary, bool archive) {
    Reliability_Listing out;
    Set_Lines(rel.Set[0], ctx, true, detail, summary, archive, out);
    Set_Lines(rel.Set[1], ctx, false, detail, summary, archive, out);
    return out;
}

void Write_Reliability_Factors(const Pattern_Reliability& rel, const Reliability_Listing_Context& ctx,
                               const Reliability_Listing_Units& units) {
    // A negative unit becomes a false flag here, which leaves its list empty, so the loops below
    // never write to a closed destination.
    const Reliability_Listing l =
        Reliability_Listing_Lines(rel, ctx, units.Out >= 0, units.Sum >= 0, units.Rpa >= 0);
    for (const std::string& s : l.Out) rt::write_record(units.Out, s);
    // Run-log lines in their order: R factors, expected values, then the conventional ones.
    for (std::size_t i = 0; i < l.Log.size(); ++i) {
        if (i == 2) Write_Message_Value(" Conventional Rietveld R-factors for Pattern:", ctx.Pattern, 0.0f, 1);
        Write_Message(l.Log[i]);
    }
    for (const std::string& s : l.Sum) rt::write_record(units.Sum, s);
    for (const std::string& s : l.Rpa) rt::write_record(units.Rpa, s);
}

// The sums are refreshed on each call, while Scor waits for the last cycle or the final pass.
void Serial_Correlation_Factor(const Reliability_Points& pts, int cycle, int pass_code, int ncy,
                               Pattern_Reliability& rel, int out_unit, int sum_unit) {
    Serial_Correlation_Sums(pts, rel);
    // Cleared before the early return, so a Scor left from an earlier call is not taken for this
    // cycle's value.
    rel.Scor_Computed = false;
    if (cycle != ncy && pass_code != 123) return;
    // Set[1] is the Bragg set, whose Residual was filled by the call above.
    rel.Scor = Serial_Correlation_Scor(pts, rel.Set[1].Sums.Residual);
    rel.Scor_Computed = true;
    if (sum_unit >= 0) rt::write_record(sum_unit, Scor_Summary_Line(rel.Scor));
    if (out_unit >= 0)
        for (const std::string& s : Scor_Listing_Lines(rel.Scor)) rt::write_record(out_unit, s);
}

}  // namespace korvane
