#pragma once
// What the run uses of a pattern's instrumental resolution file: the file, the kind of
// resolution function and the instrumental parameters, by kind of data (constant
// wavelength, time of flight, energy dispersive) and of function (analytic, tables
// against angle or d-spacing). Analytic time-of-flight coefficients that d-spacing
// tables replace are set to 0 here.
//
// Called by the set-up driver at its step 5, for every pattern whose Res is not 0, in
// pattern order.
namespace korvane {

void Write_Resolution_Report(int pattern);

}  // namespace korvane
