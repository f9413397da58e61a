#!/usr/bin/python3
"""Generates programs/tavrex/settings_help/tavrex_manual_text.cpp: the keyword manual of the calculator,
one entry per keyword number of the keyword table. Run from the repository root."""
import sys
sys.path.insert(0, "tools/tavrex_manual")
from rows import ROWS

OUTPUT, INPUT, CALC, IO, EXT = "OUTPUT", "INPUT", "CALCULATION", "INPUT/OUTPUT", "EXTERNAL"
TYPES = {}
for k in ("ABSENT_HKL ACTA APPLY_OP ATOM_LIST CREATE_ACE CREATE_CEL CREATE_CFL CREATE_KVS CREATE_INS CREATE_PCR "
          "CREATE_REPORT CREATE_SOLVE CREATE_TIDY DATA_ATOMIC_DENSITY DATA_ATOMIC_RADIUS DATA_ATOMIC_WEIGHT "
          "DATA_NEUTRONS DATA_XRAYS EDIT EQUIV_HKL EXIT FIND_HKL FIND_HKL_LIST HEADER HEX_RHOMB HKL_NEG HKL_POS INSIDE "
          "LIST_EXTI/LST_EXTI LIST_KEYS/LST_KEYS LIST_LAUE/LST_LAUE LIST_MATR/LST_MATR LIST_SG/LST_SG MAG MAN MAN_HTML "
          "MENDEL MONOCLINIC NEWS NIGGLI OBV_REV P4P PERMUT PLANE REF_ABS_CRYSALIS REF_D8V_CU REF_D8V_MO REF_APEX "
          "REF_DENZO REF_EVAL REF_KCCD REF_SADABS REF_SHELX REF_SIR REF_SUPERFLIP REF_SUPERNOVA REF_X2S REF_XCALIBUR "
          "RHOMB_HEX SAVE_SETTINGS SEARCH_EXTI SEARCH_MONO SEARCH_TETRA SETTING SG_ALL SG_EXTI SG_INFO SG_SUB SHANNON "
          "SITE_INFO TRICLINIC TWIN_HEXA TWIN_PSEUDO_HEXA WEB WRITE_ADP WRITE_BEAM WRITE_CELL WRITE_CHEM WRITE_DEVICE "
          "WRITE_QVEC WRITE_SG WRITE_SUPERCELL WRITE_SYM_OP WRITE_WAVE WRITE_ZUNIT X_WAVE").split():
    TYPES[k] = OUTPUT
for k in ("ATOM BEAM CELL CELL_ESD CHEM CONN CONT DIAG_MAT FCF_FILE FILE HKL HKL_DIFF HKLF5 MATR QVEC READ_CEL "
          "READ_CIF READ_FACES READ_HKLF5 READ_INS READ_NREPORT READ_PCR READ_TIDY_OUT RESET SET SFAC SF_HKL SG "
          "SHIFT_2TH SIZE SUPERCELL SYMM TITL TOLMAN_ANGLE TRANSLATION UNIT WAVE ZUNIT").split():
    TYPES[k] = INPUT
for k in ("ABSORPTION ANG BARY D_HKL D_STAR DIFF DIR_ANG DIST EULER_TO_KAPPA FRIEDEL GEN_HKL GET_TRANS_MAT "
          "KAPPA_TO_EULER MATMUL MERGE Q_HKL REC_ANG REDUCE_CELL RINT SEARCH_SPGR SHELL SORT STAR_K STL THETA "
          "TWO_THETA").split():
    TYPES[k] = CALC
for k in ("THERM", "THERM_SHELX", "TRANSMISSION"):
    TYPES[k] = IO
TYPES["SYST"] = EXT

MANDATORY = {}
for value, keys in [
        ("FILE", "FIND_HKL FIND_HKL_LIST HKL_NEG HKL_POS HKLF5 OBV_REV SEARCH_EXTI SEARCH_MONO SEARCH_SPGR SEARCH_TETRA SHELL SORT"),
        ("FILE, SPGR", "ABSENT_HKL"), ("FILE, SPGR if no symmetry argument", "FRIEDEL MERGE RINT"),
        ("SPGR", "EQUIV_HKL SG_ALL SG_EXTI SG_INFO SG_SUB WRITE_SG"), ("SPGR, ATOM", "SITE_INFO"),
        ("SPGR, ATOM, CELL", "CONN"), ("SPGR, QVEC", "STAR_K"), ("SPGR or SYMM", "WRITE_SYM_OP"),
        ("SYMM, ATOM", "APPLY_OP"), ("ATOM", "TRANSLATION"), ("ATOM or atom list in a .INS/.RES file", "INSIDE"),
        ("CELL", "DIR_ANG HKL REC_ANG REDUCE_CELL SUPERCELL"), ("CELL, SPGR", "GEN_HKL"),
        ("CELL, SUPERCELL", "WRITE_SUPERCELL"), ("CELL, WAVE, CONT / CHEM", "ABSORPTION"),
        ("CELL, WAVE, SPGR, ATOM", "SF_HKL"), ("CELL, UNIT, SFAC", "TRANSMISSION"),
        ("CELL for anisotropic thermal parameters conversion", "THERM THERM_SHELX"),
        ("CELL or FILE .CIF or READ_CIF or READ_INS or READ_PCR", "WRITE_CELL"),
        ("WAVE", "THETA TWO_THETA WRITE_BEAM WRITE_WAVE"), ("ZUNIT", "CHEM WRITE_ZUNIT"), ("UNIT", "SFAC"),
        ("SFAC", "UNIT"), ("CHEM, CONT/ZUNIT, SFAC/UNIT/ZUNIT", "WRITE_CHEM"), ("QVEC", "WRITE_QVEC"), ("HKL", "QVEC"),
        ("HKL, GEN_HKL, GEN_SAT", "SHIFT_2TH"), ("READ_CIF file.cif", "CREATE_ACE CREATE_CEL CREATE_CFL CREATE_INS CREATE_PCR"),
        ("READ_CIF file.cif or READ_INS file.ins", "CREATE_KVS CREATE_TIDY"), ("NO_OUT", "MONOCLINIC"),
        ("no", "HEX_RHOMB RHOMB_HEX TRICLINIC TWIN_HEXA TWIN_PSEUDO_HEXA")]:
    for k in keys.split():
        MANDATORY[k] = value

# Arguments, meaning (lines) and examples (lines) of each entry written here.
A = {
 "ABSENT_HKL": ("[ALL] [OUT] [WRITE] [real n_sig]", ["list of the reflections that should be absent in the", "current space group"], ["ABSENT_HKL"]),
 "ACTA": ("no argument", ["results are written in the TAVREX.CIF file"], ["ACTA"]),
 "APPLY_OP": ("1 characters string", ["apply a symmetry operator to the atoms of the list"], ["APPLY_OP -x,y+1/2,-z"]),
 "ATOM": ("label, species, x, y, z [Biso occ]", ["atom of the asymmetric unit, fractional coordinates", "(fractions such as 1/3 are accepted)"], ["ATOM O1 O 0.25 0.1 1/3"]),
 "ATOM_LIST": ("[CART / CART_A / CART_C] [IN_A]", ["list of the atoms, with their multiplicities when the", "space group is known"], ["ATOM_LIST"]),
 "BARY": ("characters strings (atom labels) or ALL", ["centroid of a group of atoms; a range of labels can", "be given: C1 > C6"], ["BARY C1 C2 C3 C4 C5 C6", "BARY C1 > C6"]),
 "BEAM": ("1 characters string", ["incident beam: X_rays (X_Mo, X_Cu ...), NEUTRONS or", "ELECTRONS, optionally followed by the wavelength"], ["BEAM NEUTRONS 1.5"]),
 "CELL": ("6 reals (a, b, c, alpha, beta, gamma) or a file name", ["unit cell parameters (A, deg.); 1 to 4 values give", "cubic, tetragonal, orthorhombic and monoclinic cells;", "a .P4P, .M50, .CIF, .X, .RMAT, .RED, .INS or .RES file", "name reads the cell from that file"], ["CELL 5.4 5.4 5.4 90 90 90", "CELL 5.1 6.2 7.3 101.5"]),
 "CELL_ESD": ("1, 2, 3 or 6 reals", ["standard deviations of the cell parameters"], ["CELL_ESD 0.001 0.001 0.002 0 0.01 0"]),
 "CHEM": ("characters strings", ["chemical formula of the formula unit, with or without", "blanks between the species"], ["CHEM C6H12O6", "CHEM Fe2 O3"]),
 "CONN": ("atom label, ALL, ALL_X or ONLY_X, [d_max]", ["connectivity of an atom: distances, bond distributions", "and optional angles and bond-valence sums",
          "optional arguments: ANG, BVS, CONDENSED, SELF, NO_X,", "MIN=, MAX=, SHAPE (input file for the SHAPE program),", "VOL (volume of the coordination polyhedron)"], ["CONN Fe1 2.5", "CONN ALL CONDENSED NO_H"]),
 "CONT": ("pairs of species and numbers", ["content of the unit cell"], ["CONT C 24 H 48 O 24"]),
 "DIAG_MAT": ("9 reals", ["eigenvalues and eigenvectors of a 3x3 matrix"], ["DIAG 1 0 0 0 2 0 0 0 3"]),
 "DIFF": ("2 characters strings", ["difference vector between two atoms"], ["DIFF C1 C2"]),
 "DIR_ANG": ("6 reals", ["lengths of two vectors of the direct space and the", "angle between them"], ["DIR_ANG 1 0 0 0 1 0"]),
 "EDIT": ("1 characters string", ["open a file with the editor of the settings"], ["EDIT tavrex.ini"]),
 "EQUIV_HKL": ("3 integers", ["equivalent reflections in the current Laue class"], ["EQUIV_HKL 1 2 3"]),
 "EULER_TO_KAPPA": ("3 reals", ["conversion of Euler angles (omega, chi, phi) to kappa", "angles"], ["EULER_TO_KAPPA 10 40 25"]),
 "EXIT": ("no argument", ["end of the program"], ["EXIT"]),
 "FCF_FILE": ("1 characters string [options]", ["reading of a SHELX .FCF file: R1, wR2 and plots of the", "calculated against the observed intensities"], ["FCF_FILE job.fcf"]),
 "FILE": ("1 characters string [options]", ["reading of a reflection file"], ["FILE job.hkl"]),
 "FIND_HKL": ("3 integers or index letters [EQUIV] [FRIEDEL]", ["search of a reflection in the reflection list"], ["FIND_HKL 1 0 0"]),
 "FIND_HKL_LIST": ("1 integer (rule number) [OUT]", ["reflections that obey or break an extinction rule"], ["FIND_HKL_LIST 4"]),
 "FRIEDEL": ("[crystal system]", ["number of Friedel pairs in the reflection list"], ["FRIEDEL"]),
 "GEN_HKL": ("range of sinTheta/lambda, d or 2theta [OUT] [PAT]", ["generation of the reflection list with structure", "factors; PAT simulates a powder pattern"], ["GEN_HKL 2THETA_min=0 2THETA_max=120 OUT PAT"]),
 "GET_TRANS_MAT": ("[lattice letter]", ["transformation matrix between the current cell and", "its conventional cell"], ["GET_TRANS_MAT"]),
 "HEADER": ("no argument", ["description of the program"], ["HEADER"]),
 "HEX_RHOMB": ("no argument", ["hexagonal to rhombohedral transformation"], ["HEX_RHOMB"]),
 "HKL": ("3 reals", ["d, sinTheta/lambda, Q, theta and 2theta of a reflection"], ["HKL 1 1 0"]),
 "HKL_DIFF": ("2 characters strings (file names)", ["difference between the intensities of two reflection", "files, written in the HKL_diff.hkl file"], ["HKL_DIFF first.hkl second.hkl"]),
 "HKL_NEG": ("[OUT] [WRITE] [real n_sig]", ["reflections with negative intensities"], ["HKL_NEG 3"]),
 "HKL_POS": ("[OUT] [WRITE] [real n_sig]", ["reflections with positive intensities"], ["HKL_POS 3"]),
 "HKLF5": ("9 reals (twin matrix)", ["creation of a SHELX HKLF5 twin reflection file"], ["HKLF5 -1 0 0 0 -1 0 0 0 1"]),
 "INSIDE": ("no argument", ["atoms brought into the unit cell"], ["INSIDE"]),
 "KAPPA_TO_EULER": ("3 reals", ["conversion of kappa angles (omega, kappa, phi) to", "Euler angles"], ["KAPPA_TO_EULER 10 40 25"]),
 "LIST_EXTI/LST_EXTI": ("no argument", ["list of the extinction rules"], ["LST_EXTI"]),
 "LIST_KEYS/LST_KEYS": ("[characters strings]", ["list of the TAVREX keywords"], ["KEYS", "KEYS *HKL"]),
 "LIST_LAUE/LST_LAUE": ("no argument", ["list of the Laue classes"], ["LST_LAUE"]),
 "LIST_MATR/LST_MATR": ("no argument", ["list of the transformation matrices"], ["LST_MATR"]),
 "LIST_SG/LST_SG": ("[selection words]", ["list of the space groups"], ["LST_SG MONOCLINIC"]),
 "MAG": ("1 characters string", ["magnetic features of a 3d or 4f ion (Mn3+, Gd3+ ...)"], ["MAG Mn3+"]),
 "MAN_HTML": ("[BROWSE]", ["create the HTML user's guide"], ["MAN_HTML"]),
 "MATMUL": ("no argument", ["product of two 3x3 matrices; the elements of both", "matrices are typed at the keyboard"], ["MATMUL"]),
 "MATR": ("9 reals or 1 integer", ["transformation matrix of the cell (rows: new axes in", "terms of the old ones) or number of a stored matrix"], ["MATR 0 0 1 1 0 0 0 1 0", "MATR #7"]),
 "MENDEL": ("characters strings [PLOT]", ["atomic features of elements or ions: atomic data,", "neutron and X-ray data, X-ray scattering factor and", "anomalous dispersion coefficients"], ["MENDEL Fe Cu+2"]),
 "MERGE": ("[crystal system]", ["creation of the merged reflection file"], ["MERGE"]),
 "MONOCLINIC": ("no argument", ["monoclinic transformation matrices"], ["MONOCLINIC"]),
 "NEWS": ("[year] [EXPERT_ONLY]", ["list of the new features of TAVREX"], ["NEWS 2016"]),
 "NIGGLI": ("no argument", ["Niggli cell of the current cell"], ["NIGGLI"]),
 "OBV_REV": ("[1 integer: 1 or 2]", ["obverse/reverse twin analysis"], ["OBV_REV"]),
 "P4P": ("[1 characters string]", ["reading of a SAINT .P4P file"], ["P4P job.p4p"]),
 "PAUSE": ("no argument", ["the program waits for the <return> key, in a keyword", "file as at the keyboard"], ["PAUSE"]),
 "PERMUT": ("no argument", ["permutations of the cell axes, with the cell", "parameters in each setting"], ["PERMUT"]),
 "PLANE": ("characters strings (atom labels)", ["equation of the plane through 3 atoms or of the mean", "plane through more atoms"], ["PLANE C1 C2 C3 C4 C5 C6"]),
 "QVEC": ("3 reals", ["propagation (modulation) vector"], ["QVEC 0.5 0 1/3"]),
 "READ_CEL": ("1 characters string [PYMOL]", ["reading of a .CEL file"], ["READ_CEL job.cel"]),
 "READ_CIF": ("1 characters string [PYMOL]", ["reading of a CIF file"], ["READ_CIF job.cif"]),
 "READ_FACES": ("[1 characters string]", ["reading of the crystal faces file"], ["READ_FACES job.faces"]),
 "READ_HKLF5": ("1 characters string [OUT]", ["analysis of a SHELX HKLF5 file"], ["READ_HKLF5 job.hkl"]),
 "READ_INS": ("1 characters string [PYMOL]", ["reading of a SHELX .INS or .RES file"], ["READ_INS job.ins"]),
 "READ_NREPORT": ("[BROWSE]", ["reading of the validation report nreport.html,", "shown as text"], ["READ_NREPORT"]),
 "READ_PCR": ("1 characters string", ["reading of a .PCR file"], ["READ_PCR job.pcr"]),
 "READ_TIDY_OUT": ("[1 characters string]", ["reading of the output file of TIDY"], ["READ_TIDY_OUT tidy.out"]),
 "REC_ANG": ("6 reals", ["lengths of two vectors of the reciprocal space and the", "angle between them"], ["REC_ANG 1 0 0 0 1 0"]),
 "REDUCE_CELL": ("[lattice letter]", ["reduced cells of the current cell"], ["REDUCE_CELL"]),
 "RESET": ("no argument", ["the program is reinitialized: the current data are", "cleared and the setting file is read again"], ["RESET"]),
 "RINT": ("[crystal system]", ["internal R factors of the reflection list"], ["RINT"]),
 "RHOMB_HEX": ("no argument", ["rhombohedral to hexagonal transformation"], ["RHOMB_HEX"]),
 "SAVE_SETTINGS": ("no argument", ["the settings are saved in the tavrex.ini file"], ["SAVE_SETTINGS"]),
 "SEARCH_EXTI": ("[ALL] or [real n_sig [real ratio]]", ["test of the extinction rules on the reflection list"], ["SEARCH_EXTI"]),
 "SEARCH_MONO": ("[up to 2 reals (criteria)]", ["choice of the monoclinic angle by internal agreement"], ["SEARCH_MONO"]),
 "SEARCH_SPGR": ("[crystal system] [option] [n_sig [threshold]]", ["space groups compatible with the reflection list"], ["SEARCH_SPGR MONO"]),
 "SEARCH_TETRA": ("[up to 3 reals (criteria)]", ["choice of the tetragonal axis by internal agreement"], ["SEARCH_TETRA"]),
 "SET": ("2 characters strings", ["path of the BROWSER, EDITOR or PDFLATEX program", "for the current session"], ["SET EDITOR /usr/bin/nano", "SET BROWSER firefox"]),
 "SETTING": ("no argument", ["list of the current settings"], ["SETTING"]),
 "SFAC": ("characters strings", ["species of the unit cell content; the numbers follow on", "the UNIT line"], ["SFAC C H O"]),
 "SF_HKL": ("3 reals", ["structure factor of a reflection"], ["SF_HKL 1 1 0"]),
 "SG": ("characters strings", ["space group (Hermann-Mauguin or Hall symbol, or number)"], ["SPGR P 21/c"]),
 "SG_ALL": ("no argument", ["all the features of the space group"], ["SG_ALL"]),
 "SG_EXTI": ("no argument", ["extinction rules of the space group"], ["SG_EXTI"]),
 "SG_INFO": ("[ALL]", ["features of the space group"], ["SG_INFO"]),
 "SG_SUB": ("no argument", ["subgroups of the space group"], ["SG_SUB"]),
 "SHANNON": ("1 characters string", ["effective ionic radii of an ion for every coordination", "and spin state (Acta Cryst 1976, A32, 751)"], ["SHANNON Fe+2", "SHANNON Pb"]),
 "SHELL": ("kind [min max] [PLOT] [OUT]", ["reflections cut into shells"], ["SHELL 0.1"]),
 "SHIFT_2TH": ("1 to 3 reals", ["zero shift and 2theta correction (cos and sin terms)"], ["SHIFT_2TH 0.01 0 0"]),
 "SITE_INFO": ("[ALL / atom labels] [PCR / PCR_MAG]", ["site symmetry of the atoms"], ["SITE_INFO ALL"]),
 "SIZE": ("3 reals", ["crystal dimensions (mm): volume and equivalent radius"], ["SIZE 0.3 0.2 0.1"]),
 "SORT": ("kind [PLOT] [OUT / OUT_n]", ["sorted reflection file"], ["SORT d"]),
 "STAR_K": ("[TR]", ["star of the propagation vector"], ["STAR_K"]),
 "SUPERCELL": ("3 integers [PCR]", ["atoms of a supercell in space group P 1"], ["SUPERCELL 2 2 1"]),
 "SYMM": ("characters string (operator) or 12 reals", ["symmetry operator"], ["SYMM -x,y+1/2,-z"]),
 "SYST": ("characters string", ["command of the operating system"], ["SYST dir"]),
 "THERM": ("kind and reals", ["conversion of atomic displacement parameters"], ["THERM Uiso 0.02"]),
 "THERM_SHELX": ("kind and reals (as THERM)", ["conversion of SHELX anisotropic parameters"], ["THERM_SHELX U_IJ 0.01 0.02 0.03 0 0 0"]),
 "TITL": ("characters string", ["title of the job"], ["TITL my compound"]),
 "TOLMAN_ANGLE": ("5 atom labels [3 reals]", ["Tolman cone angle of a ligand: metal, centred atom and", "three peripheral atoms, optional van der Waals radii", "(Transition Met. Chem. 20, 533 (1995))"], ["TOLMAN_ANGLE Ni1 P1 H1 H2 H3"]),
 "TRANSLATION": ("3 reals [sign]", ["translation of the atoms"], ["TRANSLATION 0.5 0 0"]),
 "TRANSMISSION": ("reals (dimensions in mm)", ["transmission coefficients for the given dimensions"], ["TRANSMISSION 0.1 0.2"]),
 "UB_MATRIX": ("9 reals [order]", ["orientation matrix: listing and deduced cell; the", "9 elements are read by columns, or by rows when the",
                                     "10th argument is 111213212223313233 or P4P"], ["UB_MATRIX 0.1 0 0 0 0.2 0 0 0 0.3"]),
 "UPDATE": ("no argument", ["download the latest version of TAVREX from its web", "site; the program then stops"], ["UPDATE"]),
 "USER_MAT": ("9 reals", ["user's transformation matrix"], ["USER_MAT 1 0 0 0 1 0 0 0 1"]),
 "TRICLINIC": ("no argument", ["triclinic transformation matrices"], ["TRICLINIC"]),
 "TWIN_HEXA": ("no argument", ["hexagonal twinning matrices"], ["TWIN_HEXA"]),
 "TWIN_PSEUDO_HEXA": ("no argument", ["pseudo-hexagonal twinning matrices"], ["TWIN_PSEUDO_HEXA"]),
 "UNIT": ("reals", ["numbers of atoms of the SFAC species in the unit cell"], ["UNIT 24 48 24"]),
 "WEB": ("1 characters string (name or address)", ["open a web site in the browser of the settings"], ["WEB TAVREX", "WEB www.iucr.org"]),
 "WRITE_ADP": ("[DETAILS]", ["anisotropic displacement parameters"], ["WRITE_ADP"]),
 "WRITE_BEAM": ("no argument", ["features of the incident beam"], ["WRITE_BEAM"]),
 "WRITE_CELL": ("[CART_A / CART_C]", ["cell, reciprocal cell and metric tensors"], ["WRITE_CELL"]),
 "WRITE_CHEM": ("no argument", ["molecular features"], ["WRITE_CHEM"]),
 "WRITE_DEVICE": ("no argument", ["features of the diffractometer"], ["WRITE_DEVICE"]),
 "WRITE_QVEC": ("no argument", ["the propagation vector"], ["WRITE_QVEC"]),
 "WRITE_SG": ("no argument", ["features of the current space group"], ["WRITE_SG"]),
 "WRITE_SUPERCELL": ("no argument", ["features of the supercell"], ["WRITE_SUPERCELL"]),
 "WRITE_SYM_OP": ("[SHELX / ONE_LINE / CONDENSED]", ["symmetry operators of the current space group"], ["WRITE_SYM_OP"]),
 "WRITE_WAVE": ("no argument", ["features of the incident wavelength"], ["WRITE_WAVE"]),
 "WRITE_ZUNIT": ("no argument", ["number of formula units"], ["WRITE_ZUNIT"]),
 "X_WAVE": ("[anode symbols]", ["wavelengths of the X-ray tubes"], ["X_WAVE"]),
 "ZUNIT": ("1 real", ["number of formula units in the unit cell"], ["ZUNIT 4"]),
 "CREATE_REPORT": ("[LONG / EXT / TXT / LATEX] [CIF file name]", ["HTML structural report from a CIF file"], ["CREATE_REPORT"]),
 "CREATE_SOLVE": ("no argument", ["input files for structure solution programs"], ["CREATE_SOLVE"]),
 "CREATE_TIDY": ("no argument", ["input file for TIDY (Acta Cryst. 1984, A40, 169-183)"], ["CREATE_TIDY"]),
 "GEN": None,
}

CONV = {"D_HKL": ("d (A)", "1/d, sinTheta/lambda, Q, theta, 2theta"), "D_STAR": ("1/d (A-1)", "d, sinTheta/lambda, Q, theta, 2theta"),
        "Q_HKL": ("Q = 4pi.sinTheta/lambda (A-1)", "d, 1/d, sinTheta/lambda, theta, 2theta"),
        "STL": ("sinTheta/lambda (A-1)", "d, 1/d, Q, theta, 2theta"), "THETA": ("theta (deg.)", "d, 1/d, sinTheta/lambda, Q"),
        "TWO_THETA": ("2theta (deg.)", "d, 1/d, sinTheta/lambda, Q")}

LABEL_COL = 27

# Output items of the entries written from A.
OUTPUTS = {"EULER_TO_KAPPA": "angles of the kappa goniometer (deg.)",
           "KAPPA_TO_EULER": "Euler angles omega, chi, phi (deg.)"}
# Entries without an example item.
NO_EXAMPLE = ("HEADER", "SAVE_SETTINGS", "LIST_EXTI/LST_EXTI")


# Further items of the entries written from A: (label, value lines), after the meaning.
EXTRA = {
 "FILE": [("output", ["the reading statistics of the reflections; with a",
                      "space group, the numbers of reflections that agree",
                      "with it and that violate its absences"]),
          ("optional arguments", [". PLOT: plot of F2 against sinTheta/lambda",
                                  ". NEG: the negative intensities are kept",
                                  ". OUT_n: every n-th reflection is written",
                                  ". STAT / NO_STAT: statistics of the reflections",
                                  ". FREE: free format (h, k, l, F2, sig only)",
                                  ". SHELX: SHELX format (3I4,2F8.2,I4,6F8.5)",
                                  ". FMT=(format): format of the reflection file"]),
          ("remarks", ["the extension gives the kind of file: HKL, CIF, RAW,",
                       "M91, M95, INT or COL; without extension \".hkl\" is",
                       "added to the name"])],
 "FCF_FILE": [("optional arguments", [". PLOT: F2 calculated against F2 observed",
                                      ". PLOT_STL: their difference against",
                                      "  sinTheta/lambda (plots shown with Zentrel)",
                                      ". OUT_n: every n-th reflection is written"]),
              ("remark", "without extension \".fcf\" is added to the name")],
 "HKL_DIFF": [("remarks", ["F2_1 - F2_2 of the reflections common to the two",
                           "files; the names are taken as typed (no extension",
                           "is added); for instance the magnetic contribution:",
                           "data below minus data above the ordering",
                           "temperature"])],
 "CELL_ESD": [("remarks", ["1 value: a, b and c; 2 values: a = b and c;",
                           "3 values: a, b and c; 6 values: a, b, c and the",
                           "three angles (the angles are 0 unless given);",
                           "the cell is then written with its esds in brackets"])],
 "SEARCH_EXTI": [("output", ["for each of the 33 rules (cf LIST_EXTI): the numbers",
                             "and mean intensities of the forbidden and allowed",
                             "reflections, their ratio and a flag for a weak",
                             "forbidden class"]),
                 ("remarks", ["a class of reflections is taken as extinct when the",
                              "mean F2 of its odd reflections over that of its even",
                              "ones is below the ratio (default 0.03); only the",
                              "reflections with I > n_sig * sig are used, every",
                              "reflection with ALL"])],
 "SEARCH_SPGR": [("optional arguments", [". crystal system: TRIC, MONO (M), ORTHO (O),",
                                         "  TETRA (T), TRIG or RHOMB (R), HEXA (H), CUB (C)",
                                         ". ALL: every group of the crystal system",
                                         ". P: primitive groups only",
                                         ". CENTERED, NOT_P or NO_P: centred groups only",
                                         ". n_sig: reflections with I > n_sig * sig only",
                                         ". threshold: reflections with F2 above this",
                                         "  fraction of the largest F2 only",
                                         ". GET: the most probable group becomes the",
                                         "  current space group"]),
                 ("output", ["the groups of the crystal system that agree with",
                             "the absences, by the number of absences they",
                             "explain: the first is the most probable"])],
 "SEARCH_MONO": [("output", "the internal R factor of each candidate setting"),
                 ("remarks", ["the criteria: the largest difference between the",
                              "monoclinic angle and 90 deg. (default 2.5, also the",
                              "search_mono_criteria setting of tavrex.ini) and the",
                              "ratio of the internal R factors (default 0.2)"])],
 "SEARCH_TETRA": [("output", "the internal R factor of each candidate setting"),
                  ("remarks", ["the criteria bear on the cell lengths (default",
                               "0.5), the angles (default 2.5 deg.) and the ratio",
                               "of the internal R factors (default 0.2)"])],
 "ABSENT_HKL": [("output", ["the observed reflections that the space group",
                            "forbids, their number and mean intensity"]),
                ("optional arguments", [". ALL: every reflection that breaks the rules",
                                        ". n_sig: the reflections with I > n_sig * sig",
                                        ". WRITE: the reflections are written in the",
                                        "  file_ABSENT.hkl file (file: the reflection file)"])],
 "HKL_NEG": [("output", ["the reflections of zero or negative intensity,", "their number and mean intensity"]),
             ("remark", ["with WRITE the reflections are written in the",
                         "file_NEG.hkl file (file: the reflection file)"])],
 "HKL_POS": [("output", ["the reflections that pass the I > n_sig * sig", "criterion, their number and mean intensity"]),
             ("remark", ["with WRITE the reflections are written in the",
                         "file_POS.hkl file (file: the reflection file)"])],
 "FIND_HKL": [("output", ["the reflections found with their intensities, their",
                          "internal agreement and mean intensities"]),
              ("remarks", [". an index given as its letter (H, K or L in its",
                           "  place) is free: FIND_HKL H 0 0 finds every h00",
                           ". EQUIV: the equivalent reflections are searched",
                           ". FRIEDEL: the Friedel mates are searched"])],
 "EQUIV_HKL": [("optional argument", "FRIEDEL: the Friedel mates are listed too"),
               ("remark", "the reflection file is not needed")],
 "ATOM_LIST": [("optional arguments", [". CART: Cartesian coordinates (CART_A: x // a,",
                                       "  CART_C: x // c)",
                                       ". IN_A: the coordinates in A are added"])],
 "RINT": [("output", ["the internal agreement factors R_int and wR_int of",
                      "the equivalent reflections and the completeness",
                      "in the measured angular range"]),
          ("remark", ["a crystal system (TRIC, MONO, ORTHO, TETRA, TRIG,",
                      "HEXA, CUB) makes a group of that system current;",
                      "the wavelength and the cell have to be known too"])],
 "FRIEDEL": [("output", ["for a non-centrosymmetric group: the number of",
                         "Friedel pairs that the measured range should hold,",
                         "of those measured and of those with I > 2 sig"]),
             ("remark", ["a crystal system (TRIC, MONO, ORTHO, TETRA, TRIG,",
                         "HEXA, CUB) makes a group of that system current"])],
 "MERGE": [("output", ["the equivalent reflections merged, the internal R", "factor and the completeness"]),
           ("remark", ["a crystal system makes its group current: TRIC P 1,",
                       "MONO P 2, ORTHO P 2 2 2, TETRA P 4, TRIG P 3,",
                       "HEXA P 6, CUB P 2 3"])],
 "ACTA": [("remark", ["the results of the keywords that follow are written",
                      "in CIF form; ACTA_OFF or CIF_OFF stops it"])],
 "EDIT": [("remark", ["the editor is the EDITOR program of the settings;", "the file has to exist"])],
 "CREATE_SOLVE": [("output", ["the SIR97 input file tavrex_SIR97.in and the",
                              "struct.cif file of the known data"]),
                  ("remark", ["the content has to be given by CHEM; when Z is 1,",
                              "Z is estimated from the cell volume and the", "molecular weight"])],
 "CREATE_TIDY": [("output", "name_tidy.dat (tavrex_tidy.dat without input file)")],
 "P4P": [("remarks", ["without argument the .P4P files of the current",
                      "folder are proposed; without extension \".P4P\" is",
                      "added to the name"]),
         ("output", ["the import.cif file of the data collection: cell,",
                     "crystal system, chemical information and", "measurement items"])],
 "MAN_HTML": [("optional argument", ["BROWSE: the guide is opened in the browser",
                                    "of the tavrex.ini setting file (nothing is opened",
                                    "without a browser)"]),
              ("output", ["the user's guide tavrex.html, in the current folder:",
                          ". the banner and the description of TAVREX",
                          ". the list of the keywords and this manual",
                          ". the command line arguments and the news",
                          ". an example of tavrex.ini, with the user matrices",
                          "  and shortcuts of the current settings",
                          ". examples of .CFL files and download links"]),
              ("remarks", [". the style sheet is the tavrex.css file of the",
                           "  TAVREX folder when it exists, else the built-in one",
                           ". an existing tavrex.html is replaced",
                           ". the command line argument HTML (or HTML_BROWSE)",
                           "  writes the same guide"])],
 "MATR": [("remarks", [". 9 reals: the matrix row by row (fractions such as",
                       "  1/2 are accepted)",
                       ". 3 words: the new axes as combinations of the old",
                       "  ones (for example -C B A)",
                       ". 2 lattice letters: P R, R P, P A, A P, P B, B P,",
                       "  P C, C P, P F, F P, P I, I P, or R_OBV R_REV and",
                       "  R_REV R_OBV",
                       ". I and -I: identity and inversion",
                       ". #n: matrix n of the list (1 to 39; 35 to 39 are",
                       "  the user matrices, cf LST_MATR)",
                       ". UPDATE / NO_UPDATE: the current data are (are",
                       "  not) replaced by the transformed ones"]),
          ("output", ["the cell, the atoms, the reflection file and the",
                      "faces in the new setting, and the space group that",
                      "it gives"])],
 "DIAG_MAT": [("remark", "the matrix row by row; fractions such as 1/3 are accepted")],
 "HKLF5": [("output", ["the file name_hklf5.hkl (name of the reflection",
                       "file), each reflection overlapped by the second",
                       "domain within a tolerance being marked"]),
           ("remark", "the matrix row by row; fractions such as 1/2 are accepted")],
 "READ_HKLF5": [("output", ["the composition of the file: reflections, twin",
                            "domains and groups of overlapping reflections;",
                            "with OUT every group is listed"]),
                ("remark", "without extension \".hkl\" is added to the name")],
 "GET_TRANS_MAT": [("remark", ["the letter (P, A, B, C, I, R or F) gives the lattice",
                               "of the cell to reach"])],
 "REDUCE_CELL": [("optional argument", "lattice letter P (default), A, B, C, I, R or F")],
 "OBV_REV": [("output", ["counts and mean intensities of the obverse",
                         "(-h+k+l=3n) and reverse (h-k+l=3n) reflections, the",
                         "fraction of the reverse domain and an HKLF5 file"]),
             ("remark", "1 (default) or 2 chooses one of the two twin laws")],
 "TRANSLATION": [("output", "the ATOM lines with the new coordinates x' = t + s.x"),
                 ("remark", ["t: the translation; s: the sign, 1, or -1 when a",
                             "fourth real is not > 0; the atoms keep the new",
                             "coordinates when update_parameters is on"])],
 "SHIFT_2TH": [("remark", ["zero shift (deg.), cos(theta) and sin(theta) terms,",
                           "the terms not given are 0"])],
 "SHELL": [("output", ["the range covered by the data and the reflections",
                       "of the shell written in a file; PLOT: F2 against",
                       "the quantity, plotted with Zentrel"]),
           ("remarks", ["kind: d, stl, theta, int or isig; min and max give",
                        "the range; at the keyboard a SHELL replaces the",
                        "previous one, in a keyword file each SHELL adds one"])],
 "SORT": [("output", ["the reflections in increasing sinTheta/lambda, d or",
                      "theta, or in decreasing intensity or I/sig, written",
                      "in a file; PLOT: F2 against the sorting quantity"]),
          ("remarks", ["kind: d, stl, theta, int or isig; at the keyboard a",
                       "SORT replaces the previous one, in a keyword file",
                       "each SORT adds one"])],
 "GEN_HKL": [("remarks", [". range: 2TH, TH, STL, D or Q followed by _MIN= and",
                          "  _MAX= and the values",
                          ". OUT: the reflections are listed",
                          ". PAT (PATTERN, PROFILE, PRF): powder pattern",
                          ". SIZE=: particle size, given after PAT",
                          ". PM2K: the PM2K_hkl.inp input file is written",
                          ". structure factors when atoms and the wavelength",
                          "  are known"])],
 "MENDEL": [("remarks", ["the elements are given by their symbols or atomic",
                          "numbers; PLOT writes the X-ray scattering factor",
                          "f0 against sinTheta/lambda as a plot file"])],
 "X_WAVE": [("remark", "with anode symbols (Ag, Mo, Cu ...) only these are listed")],
 "READ_NREPORT": [("optional argument", "BROWSE: the report is opened in the browser")],
 "NEWS": [("remarks", ["year: the news of that year only (ALL: every year);",
                       "EXPERT_ONLY: the news of the expert mode"])],
 "WRITE_CELL": [("optional arguments", ["CART_A or CART_C: Cartesian frame with a // x or",
                                        "c // x"])],
 "WRITE_CHEM": [("output", ["formula, number of formula units, content of the",
                            "cell, weight, density and number of electrons"]),
                ("remark", "the chemical formula has to be known")],
 "READ_FACES": [("remark", "without argument the file absorb.ins is read")],
 "LIST_SG/LST_SG": [("remarks", [". crystal system: TRIC, MONO, ORTHO, TETRA, TRIG,",
                                 "  HEXA, CUB, or ALL (the seven systems)",
                                 ". CENTRIC or ACENTRIC, ENANTIO, CHIRAL, POLAR:",
                                 "  only these groups are listed",
                                 ". MULT: the general multiplicity is written",
                                 ". P, A, B, C, I, F or R: groups of that lattice",
                                 ". LAUE_1 to LAUE_14: groups of that Laue class"])],
 "SG_INFO": [("optional argument", ["ALL: the operators are listed in full, with the",
                                    "extinction rules"])],
 "WRITE_SYM_OP": [("optional arguments", ["SHELX: the LATT and SYMM cards of SHELX",
                                          "ONE_LINE: all the operators on one line",
                                          "CONDENSED: condensed list"]),
                  ("output", "without argument, the operators with their matrices and kinds")],
 "PLANE": [("output", "the plane equation and the coordinates of the atoms used"),
           ("remark", "up to 20 atoms define a plane")],
 "WEB": [("remarks", [". TAVREX: the web site of TAVREX",
                      ". a name of the [WEB ADDRESS] part of tavrex.ini:",
                      "  the address of that name",
                      ". any other word is opened as the address"])],
 "CREATE_REPORT": [("optional arguments", [". LONG or EXT: long report",
                                           ". TXT: long report, also in text form",
                                           ". LATEX: long report, also in LaTeX form",
                                           ". the CIF file is archive.cif, unless a name is",
                                           "  given together with an option word"])],
 "SUPERCELL": [("remarks", ["the cell becomes the supercell (a zero multiplier",
                            "counts as 1); a second SUPERCELL enlarges the",
                            "enlarged cell again"])],
 "ATOM": [("remarks", ["Biso (default 0) and occupancy (default 1) are", "optional; a standard deviation in brackets is",
                       "dropped; each ATOM adds one atom to the list"])],
 "BEAM": [("remark", ["X followed by an anode (X_Mo, XCU ...) also gives", "the wavelength of that anode"])],
 "TITL": [("remarks", [". the first 80 characters are kept",
                       ". the title is echoed as \". TITL: \" followed by the",
                       "  title; a new TITL replaces the previous one"])],
 "HKL": [("remarks", ["with a space group, the multiplicity of the", "reflection is written, or a warning for a",
                      "systematic absence; with QVEC the two first-order",
                      "satellites are added"])],
 "SF_HKL": [("output", ["the structure factor for X-rays, neutrons or",
                        "electrons (cf BEAM), the multiplicity,",
                        "sinTheta/lambda, d and 2theta"]),
            ("remark", ["at the keyboard an SF_HKL replaces the previous one,", "in a keyword file each SF_HKL adds one"])],
 "SYST": [("remarks", [". the program waits for the end of the command",
                       ". the command is given, as typed, to the command",
                       "  interpreter of the operating system",
                       ". without argument a warning is written"])],
 "RESET": [("remarks", [". the reflection lists and the plot arrays are freed,",
                        "  the space group is cleared and the start values",
                        "  are set again",
                        ". the list of transformation matrices is built",
                        "  again and the tavrex.ini setting file is read",
                        "  again, with its user matrices and shortcuts",
                        ". TAVREX stays in the keyboard or keyword-file mode",
                        "  it was in"])],
 "BARY": [("output", ["the centroid, the vector from each atom to it and,",
                      "when it lies outside the cell, the SHELX MOVE",
                      "instruction that brings it in"]),
          ("remark", ["C1 > C6: the labels from C1 to C6 (same prefix);", "each BARY adds a centroid"])],
 "WRITE_BEAM": [("output", ["the kind of beam (X-rays, neutrons or electrons)",
                            "and the features of the wavelength (cf WRITE_WAVE)"])],
 "WRITE_WAVE": [("output", ["the wavelength and the wave vector 2pi/lambda; for",
                            "neutrons the velocity, energy and temperature, for",
                            "X-rays the energy 12.398/lambda (keV)"])],
 "WRITE_DEVICE": [("output", ["the diffractometer and the laboratory of the", "settings, and the wavelength"])],
 "WRITE_SUPERCELL": [("output", "the multipliers, the parameters and the volume of the supercell")],
 "WRITE_SG": [("output", ["number, Hermann-Mauguin symbol, crystal system,",
                          "Laue class, lattice, general multiplicity and",
                          "centrosymmetry of the current space group"])],
 "SG_ALL": [("output", ["features, full list of the symmetry operators,", "extinction rules and subgroups"])],
 "LIST_KEYS/LST_KEYS": [("remarks", [". without argument every keyword is listed",
                                     ". with \"*\" in the argument: the keywords that hold",
                                     "  the characters before or after the \"*\""])],
 "DIR_ANG": [("remark", "the 6 reals: the components of the vectors u and v")],
 "REC_ANG": [("remark", "the 6 reals: the components of the vectors u* and v*")],
 "QVEC": [("remark", ["fractions such as 1/3 are accepted; with HKL the two",
                      "first-order satellites of each reflection are listed"])],
 "ZUNIT": [("output", "the line \"> Z (num. of molecular unit): \" and the value"),
           ("remarks", [". after CHEM the cell content becomes Z times the",
                        "  formula; the listings give Z truncated to an integer",
                        ". with ACTA the value is also written in the CIF file",
                        ". WRITE_ZUNIT writes the value again"])],
 "READ_PCR": [("output", "the cell, space group and atoms of the control file"),
              ("remark", "without extension \".PCR\" is added to the name")],
 "READ_CEL": [("output", "the cell, space group and atoms of the PowderCELL file"),
              ("remarks", ["without extension \".CEL\" is added to the name;",
                           "PYMOL: a CIF file for the PyMOL viewer is also",
                           "written (name_cel_pml.CIF)"])],
 "READ_TIDY_OUT": [("output", "the standardised structure of TIDY becomes the current one"),
                   ("remark", "without argument the file stidy.out is read")],
 "STAR_K": [("output", ["the vectors given by the rotations of the group",
                        "applied to k, and the distinct arms of the star"]),
            ("remark", ["in expert mode TR also runs the program's own", "calculation before the library one"])],
 "CHEM": [("output", ["molecular weight (with Z), atomic density, density",
                     "(with Z) and absorption coefficient when the cell",
                     "is known"])],
 "SFAC": [("output", ["molecular weight (with Z), atomic density, density",
                     "(with Z) and absorption coefficient when the cell",
                     "is known"])],
 "CONT": [("output", ["molecular weight (with Z), atomic density, density",
                     "(with Z) and absorption coefficient when the cell",
                     "is known"]), ("remark", "the species and their numbers in the cell, in pairs")],
 "APPLY_OP": [("output", ["the new coordinates of every atom for every",
                          "operator of the list; a CIF atom loop with ACTA"])],
 "UB_MATRIX": [("output", "the UB matrix and the cell that follows from it")],
 "TOLMAN_ANGLE": [("output", ["the cone angle, twice the mean of the angles",
                              "X-M-Li, and the Tolman cone angle, each angle",
                              "widened by the van der Waals sphere of Li"])],
 "THERM": [("output", ["U to B or B to U for isotropic values; an",
                       "anisotropic tensor in its U_ij, B_ij and beta_ij",
                       "forms, with the equivalent isotropic values, the",
                       "principal mean-square displacements and their",
                       "directions"]),
           ("remarks", ["kind: BISO, UISO, U_IJ, B_IJ or BETA_IJ, followed by",
                        "the values; the anisotropic kinds need 6 values",
                        "and the cell parameters"])],
 "SYMM": [("output", "the operators as matrices, applied to the atoms"),
          ("remark", ["text form (x, y, z) or matrix form: R11 R12 R13 T1",
                      "R21 R22 R23 T2 R31 R32 R33 T3; each SYMM adds one"])],
 "CELL": [("output", "the volume, the reciprocal cell and the metric tensors"),
          ("remarks", ["a standard deviation in brackets is accepted, as in",
                       "5.4312(3); with a 7th value, the first one is the",
                       "wavelength (A)"])],
 "TRANSMISSION": [("output", ["a table of the dimensions (mm) and of their",
                              "transmission coefficients, after the linear",
                              "absorption coefficient of the crystal"])],
 "DIFF": [("output", "the positions of the two atoms and their difference vector"),
          ("remark", ["with \"_*\" after the second label the differences to",
                      "every image of that atom are listed"])],
 "LIST_LAUE/LST_LAUE": [("output", ["the 14 crystal-system and Laue-class lines; their",
                                    "numbers are the words laue_1 to laue_14 of LST_SG"])],
 "WRITE_ADP": [("output", "the U_ij of the atoms and their r.m.s. displacements"),
               ("optional argument", "DETAILS: the analysis of each tensor in full")],
 "SG_EXTI": [("output", "the reflection conditions of the space group")],
 "SG_SUB": [("output", ["the translationengleiche subgroups: Hermann-Mauguin",
                        "and Hall symbols, index and operators"])],
 "INSIDE": [("output", "the ATOM lines with the coordinates brought into the unit cell"),
            ("remark", "the atoms always keep the new coordinates")],
 "UNIT": [("remark", "the numbers in the order of the species of the SFAC line")],
 "SET": [("remark", ["for the current session; SAVE_SETTINGS writes it", "in tavrex.ini"])],
 "WRITE_QVEC": [("output", ["the three components of the modulation vector",
                             "(\"> Modulation wave vector Qvec = \" and the values)"]),
                ("remark", ["without QVEC the message \"QVEC has to be known for",
                            "WRITE_QVEC keyword\" is written"])],
 "READ_CIF": [("output", ["cell, space group and atoms of the CIF file; with", "a chemical formula, its weight and the density"]),
              ("remarks", ["without extension \".CIF\" is added to the name;",
                           "PYMOL: a CIF file for the PyMOL viewer is also",
                           "written (name_cif_pml.CIF)"])],
 "READ_INS": [("output", ["cell, wavelength, space group (LATT and SYMM),",
                          "species, Z and atoms of the SHELX file"]),
              ("remarks", ["without extension \".INS\" is added to the name;",
                           "PYMOL: a CIF file for the PyMOL viewer is also",
                           "written (name_ins_pml.CIF)"])],
 "SG": [("output", ["the features of the space group (cf SG_INFO); with",
                    "a reflection file, the numbers of reflections that",
                    "agree with the group and that violate it"]),
        ("remark", "the operators of the group replace those given by SYMM")],
 "SIZE": [("output", ["the volume of the crystal (mm3) and the radius of",
                      "the sphere of the same volume (mm)"]),
          ("remarks", [". the sizes, sorted into max, mid and min, are the",
                       "  crystal-size items of the CIF file",
                       ". the equivalent radius R gives the mu*R value of",
                       "  the absorption calculation (cf ABSORPTION)"])],
 "MAG": [("output", ["electronic configuration, ground level, quantum",
                     "numbers, Lande factor and effective moments"])],
 "SHANNON": [("remark", "every ion whose label begins with the given text is listed")],
 "MATMUL": [("output", "the two matrices and their product"),
            ("remark", ["the matrices are typed at the keyboard also when", "MATMUL comes from a keyword file"])],
 "NIGGLI": [("output", ["the Niggli cell and, when the current cell is not",
                        "the Niggli cell, the transformation matrix"]),
            ("remark", "the current cell is left unchanged")],
 "TRICLINIC": [("output", ["the matrices #3 to #7 (axis permutations) and the",
                           "cell that each one gives"])],
 "PERMUT": [("output", ["the matrices #3 to #7 (axis permutations) and the",
                        "cell that each one gives; the current cell is kept"])],
 "TWIN_HEXA": [("output", "the matrices #22 to #26 and the cell that each one gives")],
 "TWIN_PSEUDO_HEXA": [("output", ["the matrices #27 to #34 (pseudo-hexagonal twinning",
                                  "in a monoclinic cell) and the cell of each one"])],
 "MONOCLINIC": [("output", ["the monoclinic settings (matrices #27 to #34) and a",
                            "summary of the three cells; with NO_OUT only the",
                            "summary is written"])],
 "RHOMB_HEX": [("remark", ["the matrix #8 (MAT #8); the current cell becomes the",
                           "hexagonal cell when update_parameters is on"])],
 "HEX_RHOMB": [("remark", ["the matrix #9 (MAT #9); the current cell becomes the",
                           "rhombohedral cell when update_parameters is on"])],
 "LIST_MATR/LST_MATR": [("output", ["the built-in matrices and the user matrices, with",
                                    "their descriptions and their inverse matrices"])],
 "SITE_INFO": [("output", ["site multiplicity and occupancy, site-symmetry",
                           "operators, orbit of the atom and constraints on",
                           "its anisotropic displacement parameters"]),
               ("remarks", ["the equivalent positions of the atoms are generated",
                            "(SUPERCELL then uses them); PCR and PCR_MAG write",
                            "the atoms as lines of a .PCR file (PCR_MAG:",
                            "magnetic)"])],
 "CONN": [("remarks", ["default range 0.5 to 3.0 A (d_min_A and d_max_A of",
                       "the [PARAMETERS] part of tavrex.ini); without atom the",
                       "connectivity of all the atoms is calculated"])],
}
MORE_EXAMPLES_2 = {
 "SHELL": ["SHELL d 0.5 1.0 PLOT"], "SORT": ["SORT stl OUT_50"], "GEN_HKL": ["GEN_HKL D_MIN=0.5 D_MAX=2.0 OUT"],
 "MATR": ["MATR -C B A", "MATR P I"], "OBV_REV": ["OBV_REV 2"], "REDUCE_CELL": ["REDUCE_CELL C"],
 "TRANSLATION": ["TRANSLATION 0.5 0.5 0 -1"], "X_WAVE": ["X_WAVE Mo Cu"], "NEWS": ["NEWS ALL"],
 "WRITE_CELL": ["WRITE_CELL CART_C"], "MENDEL": ["MENDEL 26 PLOT"],
 "READ_CIF": ["READ_CIF job PYMOL"], "READ_INS": ["READ_INS job.res PYMOL"],
 "LIST_SG/LST_SG": ["LST_SG CUB CENTRIC", "LST_SG LAUE_5 MULT"], "SG_INFO": ["SG_INFO ALL"],
 "WRITE_SYM_OP": ["WRITE_SYM_OP SHELX"],
 "CREATE_REPORT": ["CREATE_REPORT LONG", "CREATE_REPORT TXT job.cif"], "CELL": ["CELL 5.4312(3)", "CELL job.p4p"],
 "SYMM": ["SYMM -1 0 0 0 0 1 0 0.5 0 0 -1 0"], "ATOM": ["ATOM Fe1 Fe3+ 0 0 0.3553(1) 0.35"], "BEAM": ["BEAM X_Mo"],
 "HKL": ["HKL 0.5 0 0"], "DIFF": ["DIFF C10 C9_*"], "WRITE_ADP": ["WRITE_ADP DETAILS"],
 "THERM": ["THERM U_IJ 0.01 0.02 0.03 0 0 0"], "BARY": ["BARY ALL"], "CONN": ["CONN O1 MIN=1.8 MAX=2.4 ANG"],
}
# Further examples of the entries written from A.
MORE_EXAMPLES = {
 "FILE": ["FILE job PLOT STAT", "FILE job.hkl FMT=(3I4,2F8.2)"],
 "SEARCH_EXTI": ["SEARCH_EXTI 3 0.05", "SEARCH_EXTI ALL"],
 "SEARCH_SPGR": ["SEARCH_SPGR ORTHO P 3 0.01"],
 "ABSENT_HKL": ["ABSENT_HKL 5 WRITE"],
 "FIND_HKL": ["FIND_HKL H 0 0", "FIND_HKL 1 1 0 EQUIV FRIEDEL"],
 "EQUIV_HKL": ["EQUIV_HKL 1 2 3 FRIEDEL"],
 "ATOM_LIST": ["LST_ATOMS CART_C", "LST_ATOMS IN_A"],
 "RINT": ["RINT MONO"], "MERGE": ["MERGE ORTHO"], "P4P": ["P4P job"],
}

def item(label, values):
    """Lines of an item: the label, blanks to column 28, the value; continuations indented."""
    if isinstance(values, str):
        values = [values]
    head = "    . " + label + ":"
    out = [head.ljust(LABEL_COL) + values[0]]
    out += [" " * LABEL_COL + v for v in values[1:]]
    return out


def wrap_words(words, width=48):
    lines, cur = [], ""
    for w in words:
        t = (cur + ", " + w) if cur else w
        if len(t) > width and cur:
            lines.append(cur + ",")
            cur = w
        else:
            cur = t
    if cur:
        lines.append(cur)
    return lines


def title_line(title, kind=None):
    if kind == "ref":
        return " > " + title
    if title in ("CREATE_CEL", "READ_CIF"):
        return "  > " + title
    if title == "HEADER":
        return " > HEADER:"
    return "  > " + title + ":"


VERBATIM = {
 "FIND_HKL_LIST": [
     "",
     "  > FIND_HKL_LIST:",
     "",
     "    . type:                OUTPUT keyword",
     "    . arguments:           1 integer n (1 to 33) or 1 characters string",
     "    . meaning:             extract from the reflection file the reflections",
     "                           obeying the condition of number n:",
     "                            1: h00     h=2n+1",
     "                            2: 0k0     k=2n+1",
     "                            3: 00l     l=2n+1",
     "                            4: 0kl     k=2n+1",
     "                            5: 0kl     l=2n+1",
     "                            6: 0kl   k+l=2n+1",
     "                            7: h0l     h=2n+1",
     "                            8: h0l     l=2n+1",
     "                            9: h0l   h+l=2n+1",
     "                           10: hk0     h=2n+1",
     "                           11: hk0     k=2n+1",
     "                           12: hk0   h+k=2n+1",
     "                           13: hhl     h+l=2n+1",
     "                           14: hkk     k+h=2n+1",
     "                           15: hkh     h+k=2n+1",
     "                           16: hkl   k+l=2n+1 (A)",
     "                           17: hkl   h+l=2n+1 (B)",
     "                           18: hkl   h+k=2n+1 (C)",
     "                           19: hkl   not all odd/even (F)",
     "                           20: hkl h+k+l=2n+1 (I)",
     "                           21: h00     h=4n+1",
     "                           22: 0k0     k=4n+1",
     "                           23: 00l     l=4n+1",
     "                           24: 0kl   k+l=4n+1",
     "                           25: h0l   h+l=4n+1",
     "                           26: hk0   h+k=4n+1",
     "                           27: h-hl, h0l, 0kl    l=2n+1",
     "                           28: hkl    h=2n+1",
     "                           29: hkl    k=2n+1",
     "                           30: hkl    l=2n+1",
     "                           31: hkl    h=2n+1 and k=2n+1",
     "                           32: hkl    h=2n+1 and l=2n+1",
     "                           33: hkl    k=2n+1 and l=2n+1",
     "                           n < 0: the reflections that do not obey the",
     "                           condition n are extracted",
     "                           . characters string: centring letter A, B, C, F, I",
     "                             (same as n = 16, 17, 18, 19, 20)",
     "    . optional arguments:  . I/sig criterion (real): only the reflections with",
     "                             I > n_sig * sig are extracted",
     "                           . ALL: all the reflections are considered",
     "    . remarks:             the conditions are those of the extinction rules",
     "                           listed by LIST_EXTI and tested by SEARCH_EXTI;",
     "                           the reflections of the file are read again at",
     "                           each FIND_HKL_LIST keyword, so that several lists",
     "                           can be extracted in one run",
     "    . output:              list of the extracted reflections and",
     "                           creation of a .HKL file of them",
     "    . examples:            FIND_HKL_LIST 18",
     "                           FIND_HKL_LIST -18",
     "                           FIND_HKL_LIST C",
     "    . mandatory keyword:   FILE",
     "    . identical keywords:  FIND_HKL_LIST, FIND_HKL_LST, EXTRACT_HKL_LIST,",
     "                           EXTRACT_HKL_LST",
     "",
 ],
 "ABSORPTION": ["", "  > ABSORPTION:", "", "    . type:                CALCULATION keyword", "    . arguments:           no argument",
                "    . meaning:             absorption coefficient calculation", "    . mandatory keywords:  CELL, WAVE, CONT / CHEM",
                "    . identical keywords:  ABSORPTION, ABSORPTION_CALC, CALC_ABSORPTION,", "                           MU, CALC_MU, MU_CALC", ""],
 "ANG": ["", "  > ANG:", "", "    . type:                CALCULATION keyword", "    . arguments:           3 characters strings",
         "    . meaning:             calculation of the angle defined by three atoms", "                           labelled by the atom labels (cf ATOM keyword)",
         "    . example:             ANG C8 C10 C9", "", "  or", "    . arguments:           4 characters strings",
         "    . meaning:             calculation of the angle defined by the segments",
         "                           constituted by atoms couples labelled as S_1, S_2",
         "                           and S_3, S_4 respectively (cf ATOM keyword)", "",
         "    . remark:              atom label can refer to equivalent position through",
         "                           a particular symmetry operator (cf SYMM keyword).",
         "                           This is specified by adding \"_$n\" to the", "                           atomic label, with n refering to the number of",
         "                           symmetry operator in the list.", "", "    . example:             ANG O1 C8 C9 C10_$1",
         "    . identical keywords:  ANG, ANGLE", ""],
 "REF_APEX": ["", " > REF_APEX", "", "    . type:                OUTPUT keyword", "    . argument:            no",
              "    . meaning:             write APEXII diffractometer programs and device references",
              "    . optional argument:   CIF/ACTA", "    . identical keywords:  REF_APEX, REF_APEXII, WRITE_APEX, WRITE_APEXII,",
              "                           APEX, APEXII"],
 "WAVE": ["", "  > WAVE:", "", "    . type:                INPUT keyword", "    . arguments:           1 real or 1 characters string",
          "    . meaning:             . real value: wavelength value in A", "                           . characters string:",
          "                              - \"X_Ag\" or \"XAG\": wavelength = 0.556363 A",
          "                              - \"X_Mo\" or \"XMO\": wavelength = 0.71073 A",
          "                              - \"X_Cu\" or \"XCU\": wavelength = 1.5406 A",
          "                              - \"X_Ni\" or \"XNI\": wavelength = 1.65794 A",
          "                              - \"X_Co\" or \"XCO\": wavelength = 1.78892 A",
          "                              - \"X_Fe\" or \"XFE\": wavelength = 1.93597 A",
          "                              - \"X_Cr\" or \"XCR\": wavelength = 2.28962 A",
          "    . examples:            WAVE 0.71073", "                           WAVE XMO",
          "    . identical keywords:  WAVE, WAVELENGTH, WL, LAMBDA", ""],
 "MAN": ["", "  > MAN:", "", "    . type:                OUTPUT keyword", "    . optional arguments:  characters strings",
         "    . meaning:             get the TAVREX manual", "    . output:              list the meaning and use of TAVREX keywords",
         "                           . if no arguments: all the keywords are listed",
         "                           . optional arguments are keywords name",
         "                           . if \"*\" character in the characters string: all the",
         "                             keywords containing the characters string before",
         "                             or after the \"*\" will be listed", "    . examples:            MAN wave cell",
         "                           MAN ANG*", "    . identical keywords:  MAN, HELP", ""],
}

REFS = {"REF_ABS_CRYSALIS": (["write absorption correction procedure implemented", "in CRYSALIS software (Agilent Technologies)"], "CIF/ACTA"),
        "REF_D8V_CU": (["write D8 Venture diffractometer programs and device references"], "CIF/ACTA"),
        "REF_D8V_MO": (["write D8 Venture diffractometer programs and device references"], "CIF/ACTA"),
        "REF_DENZO": (["write DENZO/SCALEPACK references"], "CIF/ACTA"), "REF_EVAL": (["write EVALCCD references"], "CIF/ACTA"),
        "REF_KCCD": (["write KCCD diffractometer software and device references"], "CIF/ACTA"),
        "REF_SADABS": (["write SADABS references"], "CIF/ACTA"), "REF_SHELX": (["write SHELXS/T and SHELXL references"], "CIF/ACTA"),
        "REF_SIR": (["write SIR team programs references"], "no"), "REF_SUPERFLIP": (["write SUPERFLIP program reference"], "no"),
        "REF_SUPERNOVA": (["write SUPERNOVA diffractometer programs and device references"], "CIF/ACTA"),
        "REF_X2S": (["write SMART X2S diffractometer programs and device references"], "CIF/ACTA"),
        "REF_XCALIBUR": (["write XCALIBUR diffractometer sotware and device references"], "CIF/ACTA")}

CREATE = {"CREATE_ACE": ("create .ACE file for CaRIne from a CIF file", "no", "create_ACE"),
          "CREATE_CEL": ("create .CEL file for PowderCELL from a CIF file", "no", "create_CEL"),
          "CREATE_CFL": ("create .CFL file for TAVREX from a CIF file", "no", "create_CFL"),
          "CREATE_PCR": ("create .PCR file for Korvane (pattern simulation)", "no", "create_PCR")}


# Entries written out item by item: (label, value lines) after the title; the identical-keywords
# item is added from the table, and the entry ends with a blank line unless said otherwise.
# keyword -> (meaning, heading of the value column, value, plot file, short keyword)
DATA_PLOT = {"DATA_ATOMIC_DENSITY": ("atomic density", "density", "density", "atomic_density.zgf", "DATA_DENSITY"),
             "DATA_ATOMIC_RADIUS": ("atomic radius", "atomic radius", "atomic radius (A)", "atomic_radius.zgf",
                                    "DATA_RADIUS"),
             "DATA_ATOMIC_WEIGHT": ("atomic weight", "weight", "atomic weight", "atomic_weight.zgf", "DATA_WEIGHT")}


def data_items(kw):
    name, heading, what, file, short = DATA_PLOT[kw]
    return [("type", "OUTPUT keyword"),
            ("optional argument", "PLOT: creation of a ZGF file plotted with Zentrel"),
            ("meaning", name + " of the elements"),
            ("output", ["the values of the elements of atomic numbers 1 to",
                        "96; with PLOT also as plot files shown with Zentrel",
                        ". a heading line: \"Element\" and \"" + heading + "\"",
                        ". one line per element, from H (1) to Cm (96): the",
                        "  atomic number, the symbol and the " + what,
                        ". PLOT: the " + file + " file, with the atomic",
                        "  number as x and the " + what.split(" (")[0] + " as y, each",
                        "  point commented by the symbol and the value"]),
            ("remarks", [". PLOT has to be the first argument",
                         ". when Zentrel is not installed the file is written",
                         "  all the same and a warning is given",
                         ". the element data are read once in a session"]),
            ("examples", [kw, short + " PLOT"])]


RICH = {
 "EXIT": [("type", "OUTPUT keyword"), ("argument", "no argument"),
          ("meaning", "end of the keyword input"),
          ("action", ["a line beginning with EXIT, QUIT or STOP, or the",
                      "line END, X, Q or 0, ends the keyword input: the",
                      "start menu is shown next",
                      ". XX, QQ or 00: the list of the files created in",
                      "  the session is written and the program stops",
                      "  at once"]),
          ("remarks", [". in a keyword file (.CFL) the lines after EXIT",
                       "  are not read",
                       ". at the prompt of the input file name of the",
                       "  start menu, QUIT or EXIT stops the program",
                       ". these words are never taken for unknown keywords"]),
          ("examples", ["EXIT", "X", "XX"])],
 "PAUSE": [("type", None), ("argument", "no argument"),
           ("meaning", ["the program waits for the <return> key, in a keyword",
                        "file as at the keyboard"]),
           ("action", ["one empty line is read at the console; what is typed",
                       "on that line is not used"]),
           ("remarks", [". in a keyword file (.CFL) the pause is made when the",
                        "  requests of the file are run, so that the results",
                        "  already written can be read on the screen",
                        ". the keywords that follow are read as usual"]),
           ("examples", ["PAUSE", "in a keyword file:", "  READ_CIF job.cif", "  WRITE_CELL", "  PAUSE"])],
 "UPDATE": [("argument", "no argument"),
            ("meaning", ["download the latest version of TAVREX from its web",
                         "site; the program then stops"]),
            ("action", ["the download address of TAVREX is opened in the",
                        "browser of the tavrex.ini setting file (cf SET",
                        "BROWSER); TAVREX then stops, so that the new",
                        "version can replace the running one"]),
            ("remarks", ["the address of the web site is a setting of tavrex.ini;",
                         "without a browser in the settings nothing is",
                         "opened, and the program stops all the same"]),
            ("example", "UPDATE")],
 "UNIT": [("type", "INPUT keyword"), ("arguments", "reals"),
          ("meaning", ["numbers of atoms of the SFAC species in the unit cell",
                       "(the content of the unit cell, used by the absorption",
                       "and density calculations)"]),
          ("remarks", [". the numbers in the order of the species of the SFAC",
                       "  line",
                       ". in a keyword file (.CFL) the UNIT line has to follow",
                       "  the SFAC line; when it does not, the message",
                       "  \"! UNIT string is missing !\" is written and the",
                       "  program stops",
                       ". at the keyboard the values are asked for after the",
                       "  SFAC keyword (\"Enter UNIT values:\"), without the",
                       "  word UNIT",
                       ". SFAC and UNIT replace a content given by CHEM or",
                       "  CONT"]),
          ("mandatory keyword", "SFAC"),
          ("example", ["SFAC C H N O", "UNIT 24 48 8 12"])],
 "WRITE_ZUNIT": [("type", "OUTPUT keyword"), ("argument", "no argument"),
                 ("meaning", "number of formula units"),
                 ("output", ["the number Z of formula units in the unit cell,",
                             "as given by the ZUNIT keyword, written as an",
                             "integer"]),
                 ("remarks", [". without ZUNIT the message \"ZUNIT has to be known",
                              "  for WRITE_ZUNIT keyword\" is written",
                              ". with a chemical formula (CHEM), Z gives the",
                              "  numbers of atoms of each species in the cell"]),
                 ("mandatory keyword", "ZUNIT"),
                 ("examples", ["ZUNIT 4", "WRITE_ZUNIT", "WRITE_Z"])],
 "SG_EXTI": [("type", "OUTPUT keyword"), ("argument", "no argument"),
             ("meaning", "extinction rules of the space group"),
             ("output", ["the reflection conditions of the space group",
                         ". the Hermann-Mauguin symbol, the number of the",
                         "  group in the International Tables, whether it is",
                         "  centric and its general multiplicity",
                         ". whether the indices h, k, l may be permuted",
                         ". the general and special reflection conditions",
                         "  of the group"]),
             ("remarks", [". the operators of the space group become the",
                          "  current symmetry operators",
                          ". after SG_ALL the listing of the operators and",
                          "  the subgroups are kept (cf SG_INFO, SG_SUB)",
                          ". with ACTA the space group is also written in the",
                          "  CIF file"]),
             ("mandatory keyword", "SPGR"),
             ("examples", ["SG_EXTI", "SPGR P 21/c", "SG_EXTI"])],
 "EDIT": [("type", "OUTPUT keyword"), ("arguments", "1 characters string"),
          ("meaning", "open a file with the editor of the settings"),
          ("action", ["the EDITOR program of the tavrex.ini setting file",
                      "(cf SET EDITOR) is run with the file name as its",
                      "argument; TAVREX waits until the editor is closed"]),
          ("remarks", [". the file name is taken as typed, up to 64 characters",
                       ". the editor is the EDITOR program of the settings;",
                       "  the file has to exist: for a missing file the",
                       "  message \">>> file does not exist !\" is written",
                       "  and nothing is opened",
                       ". without an editor in the settings the message",
                       "  \"No editor defined in the TAVREX.ini setting",
                       "  file .\" is written",
                       ". without argument a warning is written"]),
          ("related keyword", "SET, SETTING"),
          ("examples", ["EDIT tavrex.ini", "EDIT job.cfl"])],
}
for _k in DATA_PLOT:
    RICH[_k] = None


def rich_entry(kw, title, ident):
    lines = ["", title_line(title), ""]
    for label, values in (data_items(kw) if kw in DATA_PLOT else RICH[kw]):
        lines += ["    . type:"] if values is None else item(label, values)
    if ident is not None:
        lines += identical(title, kw, ident)
    return lines if kw == "UPDATE" else lines + [""]


def identical(title, kw, ident):
    words = [title] + [w for w in ident if w != title]
    if kw != title and kw not in words and "/" not in kw:
        words.insert(1, kw)
    # The extinction-rule list keeps its four words on one line: its entry has 8 lines.
    return item("identical keywords", wrap_words(words, 60 if kw == "LIST_EXTI/LST_EXTI" else 48))


def entry(num, kw, title, ident):
    if kw in VERBATIM:
        return VERBATIM[kw]
    if kw == "DIST":
        return dist_entry()
    if kw in RICH:
        return rich_entry(kw, title, ident)
    if kw == "USER_MAT":
        return user_matrix_entry()
    if kw in REFS:
        meaning, opt = REFS[kw]
        lines = ["", title_line(title, "ref"), ""] + item("type", "OUTPUT keyword") + item("argument", "no")
        lines += item("meaning", meaning) + item("optional argument", opt)
        lines += identical(title, kw, ident or [])
        if kw == "REF_DENZO":
            lines.append("")
        return lines
    lines = ["", title_line(title), ""]
    t = TYPES.get(kw)
    if kw == "PAUSE":
        lines += ["    . type:"]
    elif t and kw not in ("UB_MATRIX", "UPDATE", "USER_MAT"):
        lines += item("type", t + " keyword")
    if kw in CREATE:
        meaning, arg, setting = CREATE[kw]
        lines += item("argument", arg) + item("meaning", meaning)
        lines += item("mandatory keyword", MANDATORY[kw])
        lines += item("dependent parameter", ["if " + setting + " = 1 in the tavrex.ini setting file,",
                                              "the file is also created when a CIF file is the",
                                              "argument of the command line (> tavrex file.cif)"])
        lines += item("example", kw)
        lines += item("output", ["the file takes the name of the CIF file, with the",
                                 "extension " + kw[-3:]])
        return lines + [""]
    if kw == "CREATE_KVS":
        lines += item("optional arguments", ["POLY: polyhedra when connectivity was calculated", "RUN: the viewer is started",
                                             "MOLE: atoms of the asymmetric unit only", "No_H: no H atoms and their bonds",
                                             "(only with MOLE)"])
        lines += item("meaning", "create .KVS file for Kaleidon")
        lines += item("mandatory keyword", MANDATORY[kw])
        lines += item("dependent parameter", ["if create_KVS = 1 in the tavrex.ini setting file,",
                                              "the file is also created when a CIF file is the",
                                              "argument of the command line (> tavrex file.cif)"])
        lines += item("examples", ["CREATE_KVS", "CREATE_KVS POLY RUN", "CREATE_KVS MOLE No_H"])
        lines += item("output", ["the file takes the name of the structure file, with",
                                 "the extension KVS"])
        lines += item("remark", ["POLY needs the connectivity of a CONN keyword given",
                                 "before CREATE_KVS"])
        return lines + [""]
    if kw == "CREATE_INS":
        lines += item("optional argument", "no_H") + item("meaning", ["create .INS file for SHELXL from a CIF file",
                                                                       "(no H atoms when \"no_H\" is given)"])
        lines += item("mandatory keyword", MANDATORY[kw])
        lines += item("dependent parameter", ["if create_INS = 1 in the tavrex.ini setting file,",
                                              "the file is also created when a CIF file is the",
                                              "argument of the command line (> tavrex file.cif)"])
        lines += item("examples", ["CREATE_INS", "CREATE_INS no_H"])
        lines += item("output", ["the file takes the name of the CIF file, with the",
                                 "extension INS"])
        return lines + [""]
    if kw.startswith("DATA_"):
        what = {"DATA_ATOMIC_DENSITY": "atomic density of the elements", "DATA_ATOMIC_RADIUS": "atomic radius of the elements",
                "DATA_ATOMIC_WEIGHT": "atomic weight of the elements",
                "DATA_NEUTRONS": "neutron scattering lengths and cross sections",
                "DATA_XRAYS": "X-ray total interaction cross sections and mass"}[kw]
        lines += item("optional argument", "PLOT: creation of a ZGF file plotted with Zentrel")
        if kw == "DATA_NEUTRONS":
            lines += item("optional arguments", ["isotope: Sm_nat, SM_149, Eu_nat, Eu_151, Gd_nat,", "Gd_155, Gd_157, Dy_164, Er_nat, Er_167, Yb_nat,",
                                                 "Yb_168, Yb_174, Lu_176", "PLOT_ALL: real and imaginary parts and modulus of",
                                                 "the scattering length of the isotope in one file"])
            lines += item("meaning", [what, "V.F. Sears, Neutron News 3, 3 (1992) 26-37",
                                      "J.E. Lynn and P.A. Seeger, At. Data Nucl. Data",
                                      "Tables 44 (1990) 191-207"])
        elif kw == "DATA_XRAYS":
            lines += item("meaning", [what, "attenuation coefficients of the elements",
                                      "International Tables vol. C (1995) p.193-199 and p.200-206"])
            lines += item("output", ["for each element, the values at the wavelengths of",
                                     "the usual anodes (Ag, Mo, Cu, Ni, Co, Fe, Cr)"])
            lines += item("examples", ["DATA_XRAYS", "DATA_XRAYS PLOT"])
        else:
            lines += item("meaning", what)
        if kw == "DATA_NEUTRONS":
            lines += item("output", ["without isotope, the values of the elements of",
                                     "atomic numbers 1 to 96; with PLOT also as plot",
                                     "files shown with Zentrel"])
        elif kw != "DATA_XRAYS":
            lines += item("output", ["the values of the elements of atomic numbers 1 to",
                                     "96; with PLOT also as plot files shown with Zentrel"])
        lines += item("see", "Xrays_DATA") if kw in ("DATA_NEUTRONS", "DATA_XRAYS") else []
        lines += identical(title, kw, ident)
        return lines + [""]
    if kw in CONV:
        value, outputs = CONV[kw]
        lines += item("arguments", "real values") + item("meaning", "values of " + value)
        if kw in ("THETA", "TWO_THETA"):
            lines += item("output", [outputs, "(with the current wavelength)"])
            lines += item("remarks", ["at most 100 values in one line; values below " +
                                      ("0.002" if kw == "TWO_THETA" else "0.001"), "are skipped"])
        else:
            lines += item("output", [outputs, "(theta only when the wavelength is known)"])
            lines += item("remarks", ["at most 100 values in one line; values below 0.001",
                                      "are skipped; a reflection out of reach",
                                      "(lambda/2d >= 1) gets theta = 180 deg."])
        if kw in ("D_HKL", "D_STAR", "Q_HKL", "STL"):
            lines += item("optional keyword", "WAVE")
        if kw in MANDATORY:
            lines += item("mandatory keyword", MANDATORY[kw])
        lines += item("example", title + " 0.25 0.5") + identical(title, kw, ident or [])
        return lines + [""]
    args, meaning, examples = A[kw]
    lines += item("arguments" if args != "no argument" else "argument", args)
    lines += item("meaning", meaning)
    if kw in OUTPUTS:
        lines += item("output", OUTPUTS[kw])
    for label, values in EXTRA.get(kw, []):
        lines += item(label, values)
    examples = examples + MORE_EXAMPLES.get(kw, []) + MORE_EXAMPLES_2.get(kw, [])
    if kw == "WRITE_ADP":
        lines += item("mandatory action", "ADP have to be read previously in a .INS of .CIF file")
    if kw == "CREATE_SOLVE":
        lines += item("dependent parameter", ["CELL parameters, cell content, space group and", "hkl file has to be provided"])
    if kw in MANDATORY:
        lines += item("mandatory keywords" if "," in MANDATORY[kw] else "mandatory keyword", MANDATORY[kw])
    opt = {"MONOCLINIC": "CELL", "TRICLINIC": "CELL", "TWIN_HEXA": "CELL", "TWIN_PSEUDO_HEXA": "CELL", "ATOM_LIST": "SPGR",
           "CONT": "ZUNIT", "SYMM": "APPLY_OP, SYM_OP", "HKLF5": "no"}
    if kw in opt:
        lines += item("optional keyword", opt[kw])
    if kw in ("HKL_NEG", "HKL_POS"):
        lines += item("optional keyword", "OUT, WRITE, real n_sig")
    if kw == "MENDEL":
        lines += item("optional keyword", "PLOT")
    rel = {"EDIT": "SET, SETTING", "HKL_NEG": "HKL_POS", "HKL_POS": "HKL_NEG", "NIGGLI": "CELL", "SF_HKL": "BEAM"}
    if kw in rel:
        lines += item("related keyword", rel[kw])
    if kw == "SG":
        lines += item("see", "SG_INFO, SG_EXTI, LST_SYM_OP, SITE_INFO")
    if kw == "CONN":
        lines += item("remarks", ["polyhedron volume after the convex hull routine of", "the ODX library; SHAPE program:",
                                  "http://www.ee.ub.edu/ (continuous shape measures)"])
    if kw == "UPDATE":
        lines += item("remark", "the address of the web site is a setting of tavrex.ini")
    if kw == "REDUCE_CELL":
        lines += item("remark", "cell reduction after the routine of the ODX library")
    if kw not in NO_EXAMPLE:
        lines += item("examples" if len(examples) > 1 else "example", examples)
    if ident is not None:
        lines += identical(title, kw, ident)
    if kw in ("SET", "SETTING"):
        lines = narrow_items(lines)
    if kw in ("CREATE_TIDY", "RESET", "UPDATE"):
        return lines
    return lines + [""]


def narrow_items(lines):
    """The items with their values from column 20 instead of 28."""
    out = []
    for l in lines:
        if l.startswith("    . ") and ":" in l[:LABEL_COL]:
            out.append(l[:l.index(":") + 1].ljust(19) + l[LABEL_COL:])
        elif l.startswith(" " * LABEL_COL):
            out.append(" " * 19 + l[LABEL_COL:])
        else:
            out.append(l)
    return out


def user_matrix_entry():
    lines = ["", "  > USER_MAT:", ""]
    lines += item("arguments", "# followed by 1 integer, or 1 integer")
    lines += item("meaning", ["transformation by the user matrix of that number",
                              "([USER TRANSFORMATION MATRICES] part of tavrex.ini)"])
    lines += item("example", "USER_MAT #2")
    lines += ["", "  or"]
    lines += item("argument", "$ followed by the description of the matrix")
    lines += item("meaning", "transformation by the user matrix of that description")
    lines += item("example", "USER_MAT $cyclic")
    lines += item("remarks", ["the user matrices are the keys mat_1 to mat_5 of",
                              "tavrex.ini, the text after \"!\" their description",
                              "(compared without regard to case); the determinant",
                              "of the matrix is written"])
    lines += item("identical keywords", "USER_MAT, USER_MATR, USER_MATRIX") + [""]
    return lines


def dist_entry():
    lines = ["", "  > DIST:", ""]
    lines += item("type", "CALCULATION keyword") + item("arguments", "2 characters strings")
    lines += item("meaning", ["calculation of the distance between two atoms", "labelled by the atom labels (cf ATOM keyword)"])
    lines += [""] + item("remark", ["atom label can refer to equivalent position through",
                                    "a particular symmetry operator (cf SYMM keyword).",
                                    "This is specified by adding \"_$n\" to the",
                                    "atomic label, with n refering to the number of",
                                    "symmetry operator in the list. With \"_*\" the",
                                    "distances to every image of the second atom are",
                                    "listed, within an optional range d_min d_max."])
    lines += [""] + item("examples", ["DIST C1 C2", "DIST O1 C8_$2", "DIST Fe1 O1_* 1.8 2.2"])
    lines += item("identical keywords", "DIST, DISTANCE, ATOMIC_DISTANCE") + [""]
    assert len(lines) == 21, len(lines)
    lines += ["  > DIST_MULT:", ""] + item("type", "CALCULATION keyword") + item("arguments", "2 characters strings and 1 real x")
    lines += item("meaning", ["position of the point M on the line AB with", "d_AM = d_AB * x"])
    lines += item("remark", ["M lies between A and B for 0 < x < 1 and beyond", "B for x > 1"])
    lines += item("example", "DIST_MULT C1 C2 1.5") + item("identical keywords", "DIST_MULT, DIST_X") + [""]
    assert len(lines) == 32, len(lines)
    lines += ["  > DIST_PLUS:", ""] + item("type", "CALCULATION keyword") + item("arguments", "2 characters strings and 1 real x")
    lines += item("meaning", ["position of the point M on the line AB with", "d_AM = d_AB + x"])
    lines += item("remark", ["M lies beyond B for x > 0 and between A and B", "for -d_AB < x < 0"])
    lines += item("example", "DIST_PLUS C1 C2 1.0") + item("identical keywords", "DIST_PLUS, DIST_+") + [""]
    assert len(lines) == 43, len(lines)
    lines += ["  > DIST_DHA:", ""] + item("type", "CALCULATION keyword")
    lines += item("arguments", ["2 characters strings (donor D, acceptor A)", "and 1 optional real d_H (default 0.9 Ang.)"])
    lines += item("meaning", ["position of the H atom on the line D-A at the", "distance d_H from the donor"])
    lines += item("remark", ["D-H distances of X-ray structures are shorter", "than the internuclear ones (0.82 to 0.98 Ang.)",
                             "because of the shift of the H electron density"])
    lines += item("example", "DIST_DHA O1 O2 0.95")
    lines += item("identical keywords", ["DIST_DHA, DHA, POS_H, CALC_POS_H"]) + [""]
    assert len(lines) == 56, len(lines)
    return lines


def main():
    entries = []
    for num, kw, title, ident in ROWS:
        if ident == "NOENTRY":
            continue
        lines = entry(num, kw, title, ident)
        assert lines[0] == "" and lines[2] == "", kw
        assert all(len(l) <= 128 for l in lines), kw
        entries.append((num, lines))
    out = ["// Generated by tools/tavrex_manual/gen_manual.py; the keyword manual of the calculator.",
           '#include "tavrex/settings_help/tavrex_manual.h"', "", "namespace tavrex {", "", "namespace manual_text {", "",
           f"const std::array<manual_entry, {len(entries)}> entries{{{{"]
    for num, lines in entries:
        body = ", ".join('"' + l.replace("\\", "\\\\").replace('"', '\\"') + '"' for l in lines)
        out.append(f"    {{{num}, {{{body}}}}},")
    out += ["}};", "", "}  // namespace manual_text", "", "}  // namespace tavrex", ""]
    open("programs/tavrex/settings_help/tavrex_manual_text.cpp", "w").write("\n".join(out))
    print(len(entries), "entries,", sum(len(l) for _, l in entries), "lines")


if __name__ == "__main__":
    main()
