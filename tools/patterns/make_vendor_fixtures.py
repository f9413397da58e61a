#!/usr/bin/env python3
"""Writes the small vendor-format fixtures of the pattern readers' tests.

The counts follow a smooth curve with two peaks, so that a misplaced column or a
point read twice shows in the expectations.  Run from the repository root:
    python3 tools/patterns/make_vendor_fixtures.py library/patterns/tests/data
"""
import math
import sys

out = sys.argv[1]


def counts(n, base=120):
    c = []
    for i in range(n):
        t = i / (n - 1)
        v = base + 900 * math.exp(-((t - 0.3) / 0.04) ** 2) + 400 * math.exp(-((t - 0.7) / 0.03) ** 2)
        c.append(int(round(v + 7 * math.sin(3 * i))))
    return c


def write(name, text, crlf=False):
    with open(f"{out}/{name}", "w", newline="") as f:
        f.write(text.replace("\n", "\r\n") if crlf else text)


# Bruker UXD, intensities only, eight a line, with a step count.
c = counts(60)
lines = [
    "; Diffrac Plus V1.01 file converted from raw",
    "_FILEVERSION=1",
    "_SAMPLE='Quartz standard'",
    "_WL1=1.540600",
    "_WL2=1.544390",
    "_WLRATIO=0.500000",
    "; (Data for Range number 1)",
    "_DRIVE='COUPLED'",
    "_STEPTIME=2.000000",
    "_STEPSIZE=0.020000",
    "_STEPMODE='C'",
    "_START=20.000000",
    "_2THETA=20.000000",
    "_STEPCOUNT=60",
    "_COUNTS",
]
for i in range(0, 60, 8):
    lines.append("".join(f"{v:10d}" for v in c[i:i + 8]))
write("quartz_counts.uxd", "\n".join(lines) + "\n", crlf=True)

# Bruker UXD, 2theta and counts per second, tab-separated, with a blank line in the data.
c = counts(25, 30)
lines = [
    "_FILEVERSION=1",
    "_WL1=1.788970",
    "_DRIVE='COUPLED'",
    "_STEPTIME=1.500000",
    "_STEPSIZE=0.050000",
    "_START=35.000000",
    "_2THETACPS",
]
for i, v in enumerate(c):
    lines.append(f"{35 + 0.05 * i:.3f}\t{v / 1.5:.4f}")
    if i == 12:
        lines.append("")
write("cobalt_cps.uxd", "\n".join(lines) + "\n")

# PANalytical XRDML, one scan.
c = counts(41)
write("silicon.xrdml", f"""<?xml version="1.0" encoding="UTF-8"?>
<xrdMeasurements xmlns="http://www.xrdml.com/XRDMeasurement/1.0" status="Completed">
	<sample type="To be analyzed">
		<id>Si</id>
	</sample>
	<xrdMeasurement measurementType="Scan" status="Completed" sampleMode="Reflection">
		<usedWavelength intended="K-Alpha 1">
			<kAlpha1 unit="Angstrom">1.5405980</kAlpha1>
			<kAlpha2 unit="Angstrom">1.5444260</kAlpha2>
			<kBeta unit="Angstrom">1.3922500</kBeta>
			<ratioKAlpha2KAlpha1>0.5000</ratioKAlpha2KAlpha1>
		</usedWavelength>
		<scan appendNumber="0" mode="Continuous" scanAxis="Gonio" status="Completed">
			<dataPoints>
				<positions axis="2Theta" unit="deg">
					<startPosition>27.0000</startPosition>
					<endPosition>29.0000</endPosition>
				</positions>
				<positions axis="Omega" unit="deg">
					<startPosition>13.5000</startPosition>
					<endPosition>14.5000</endPosition>
				</positions>
				<commonCountingTime unit="seconds">1.00</commonCountingTime>
				<intensities unit="counts">{" ".join(str(v) for v in c)}</intensities>
			</dataPoints>
		</scan>
	</xrdMeasurement>
</xrdMeasurements>
""")

# PANalytical CSV export.
c = counts(30)
lines = [
    "[Measurement conditions]",
    "Title 1,Corundum plate",
    "K-Alpha1 wavelength,1.54060",
    "K-Alpha2 wavelength,1.54443",
    "Ratio K-Alpha2/K-Alpha1,0.5",
    "Data angle range,25.0100,25.5900",
    "Scan step size,0.0200",
    "No. of points,30",
    "[Scan points]",
    "Angle,Intensity",
]
for i, v in enumerate(c):
    lines.append(f"{25.01 + 0.02 * i:.4f},{v}")
write("corundum.csv", "\n".join(lines) + "\n", crlf=True)

# Philips UDF: values of the wavelength lines from column 23, eight counts a line.
c = counts(37)
lines = [
    "SampleIdent,Sample5 ,/",
    "Title1,Dat2rit program ,/",
    "Title2,Sample 5 ,/",
    "LabdaAlpha1,          1.54060,/",
    "LabdaAlpha2,          1.54439,/",
    "RatioAlpha21, 0.50000,/",
    "DataAngleRange, 10.0000, 10.7200,/",
    "ScanStepSize, 0.020,/",
    "ScanType,CONTINUOUS,/",
    "ScanStepTime,  1.00,/",
    "RawScan",
]
for i in range(0, 37, 8):
    row = c[i:i + 8]
    lines.append(",".join(f"{v:8d}" for v in row) + ("," if i + 8 < 37 else "/"))
write("sample5.udf", "\n".join(lines) + "\n", crlf=True)

# DMC layout: title, comment line, start step end, ten F8.0 counts a record, then the
# standard deviations.
c = counts(43)
lines = ["DMC  Na2Ca3Al2F14  1.7 K  lambda=2.5667", "  sample in V can, 3 h", "   10.00   0.100   14.20"]
for i in range(0, 43, 10):
    lines.append("".join(f"{v:8d}" for v in c[i:i + 10]))
for i in range(0, 43, 10):
    lines.append("".join(f"{math.sqrt(v):8.2f}" for v in c[i:i + 10]))
write("ncaf_dmc.dat", "\n".join(lines) + "\n")
