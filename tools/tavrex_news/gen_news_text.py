#!/usr/bin/python3
"""Generates programs/tavrex/settings_help/tavrex_news_text.cpp: the release notes of the calculator,
year by year, each line with its visibility class. Run from the repository root."""
# Authored release notes of the calculator, turned into a C++ table.
A, P, E, PE, EO = "always", "public", "expert", "public_expert", "expert_only"
X = "    [only in EXPERT mode]"

def e(cls, *lines):
    return (cls, list(lines))

years = []
years.append(("2017", [
    (". Jan. 17 :", A, [
        e(E, "  # NEWS keyword: the EXPERT_ONLY argument lists the features of the", "    expert mode only. [only in EXPERT mode]"),
        e(P, "  # Euler to kappa angles conversion (EULER_TO_KAPPA keyword) corrected", "    for Chi values above 180 degrees."),
        ("compound_star_k",),
        e(P, "  # MENDEL keyword: the element data (density, electronic configuration,", "    neutron and X-ray data) are listed after the atomic features."),
        e(P, "  # SHANNON keyword: effective ionic radii of the ions (Acta Cryst. A32", "    (1976) 751) for every coordination and spin state."),
    ]),
]))
years.append(("2016", [
    (". Dec. 16 :", A, [
        e(E, "  # New WRITE_BONDS, WRITE_ANGLES, WRITE_TORSION_ANGLES, WRITE_HTAB", "    keywords are available after a READ_CIF instruction.", "    [only in EPERT mode]"),
        e(P, "  # CONN keyword: SHAPE argument creates an input file for the SHAPE", "    program (continuous shape measures of coordination polyhedra)."),
        e(P, "  # CONN keyword: VOL argument gives the volume of the coordination", "    polyhedron."),
    ]),
    (". Nov. 16 :", P, [
        e(P, "  # TOLMAN_ANGLE keyword: Tolman cone angle of a ligand bound to a metal."),
        e(P, "  # TOLMAN_ANGLE keyword: van der Waals radii of the three ligands can be", "    given after the five labels."),
        e(P, "  # BARY keyword: a range of labels (BARY C1 > C6) is accepted."),
    ]),
    (". Oct. 16 :", P, [
        e(P, "  # UB_MATRIX keyword: the cell deduced from the orientation matrix becomes", "    the current cell."),
        e(P, "  # UB_MATRIX keyword: P4P argument reads the matrix row by row."),
    ]),
    (". Sept. 16 :", P, [
        e(P, "  # DATA_NEUTRONS keyword: energy dependent scattering lengths of rare earth", "    nuclides (SM_NAT, GD_157, DY_164 ...)."),
        e(P, "  # DATA_NEUTRONS keyword: PLOT_ALL argument writes the real, imaginary and", "    modulus curves in one .ZGF file."),
        e(P, "  # DATA_XRAYS keyword: mass attenuation coefficients are also listed."),
    ]),
    (". July 16 :", P, [
        e(P, "  # MU keyword: expected minimum and maximum transmissions from the", "    crystal size (SIZE keyword)."),
        e(P, "  # TRANSMISSION keyword: transmission coefficients for given dimensions."),
    ]),
    (". June 16 :", P, [
        e(P, "  # CONN keyword: MIN= and MAX= arguments set the distance range."),
        e(P, "  # CONN keyword: NO_X argument excludes the atoms of species X."),
        e(P, "  # CONN keyword: ONLY_X argument keeps distances between atoms of species X."),
    ]),
    (". May 16 :", P, [
        e(P, "  # CONN keyword: CONDENSED argument for a short listing of distances and", "    angles."),
        e(P, "  # CONN keyword: SELF argument outputs distances between identical labels."),
    ]),
    (". April 16 :", P, [
        e(P, "  # HKL_DIFF keyword: comparison of two reflection files."),
        e(P, "  # OBV_REV keyword: obverse/reverse twin analysis of a rhombohedral data set."),
    ]),
    (". March 16 :", P, [
        e(P, "  # READ_HKLF5 keyword: analysis of a SHELX HKLF5 twin reflection file."),
        e(P, "  # HKLF5 keyword: creation of a HKLF5 file from a twin matrix."),
        e(P, "  # SEARCH_TETRA keyword: search of the tetragonal axis from internal", "    agreement factors."),
    ]),
    (". February 16 :", P, [
        e(P, "  # SEARCH_MONO keyword: choice of the monoclinic angle from internal", "    agreement factors."),
        e(P, "  # FRIEDEL keyword: number of Friedel pairs in the reflection list."),
    ]),
    (". January 16 :", P, [
        e(P, "  # RINT keyword: internal R factors for the Laue classes."),
        e(P, "  # MERGE keyword: creation of a merged reflection file."),
        e(P, "  # Completeness of the data set is given after merging."),
    ]),
]))
years.append(("2015", [
    (". Dec. 15 :", P, [
        e(P, "  # READ_CIF keyword: cell, space group, atoms and chemical formula are read", "    from a CIF file."),
        e(P, "  # CREATE_REPORT keyword: HTML structural report from a CIF file."),
        e(P, "  # ACTA keyword: results are written in the TAVREX.CIF file."),
    ]),
    (". Nov. 15 :", P, [
        e(P, "  # CREATE_INS keyword: creation of a SHELXL .INS file."),
        e(P, "  # CREATE_SOLVE keyword: input files for structure solution programs."),
        e(P, "  # The number of formula units is estimated when Z is not given", "    (CREATE_SOLVE keyword)."),
    ]),
    (". Oct. 15 :", P, [
        e(P, "  # CREATE_PCR keyword: creation of a .PCR file for the refinement engine."),
        e(P, "  # CREATE_CFL keyword: creation of a .CFL file."),
    ]),
    (". Sept. 15 :", P, [
        e(P, "  # CREATE_ACE keyword: creation of a .ACE file for the CaRIne program."),
        e(P, "  # CREATE_CEL keyword: creation of a .CEL file for the PowderCELL program."),
        e(P, "  # CREATE_KVS keyword: creation of a .KVS file for the viewer."),
    ]),
    (". July 15 :", P, [
        e(P, "  # GEN_HKL keyword: generation of a reflection list with structure factors."),
        e(P, "  # GEN_HKL keyword: OUT argument writes the reflection list in a file."),
    ]),
    (". June 15 :", P, [
        e(P, "  # PAT argument of GEN_HKL keyword: simulation of a powder pattern."),
        e(P, "  # Simulated powder pattern written as XY and PRF files."),
    ]),
    (". May 15 :", P, [
        e(P, "  # SF_HKL keyword: structure factors of given reflections."),
        e(P, "  # SHIFT_2TH keyword: zero shift and 2theta correction of the simulated", "    pattern."),
    ]),
    (". April 15 :", P, [
        e(P, "  # STAR_K keyword: star of the propagation vector."),
        e(P, "  # QVEC keyword: propagation (modulation) vector."),
        e(P, "  # HKL keyword: satellites of the given reflections when QVEC is given."),
    ]),
    (". March 15 :", P, [
        e(P, "  # SUPERCELL keyword: atoms of a supercell in space group P 1."),
        e(P, "  # WRITE_SUPERCELL keyword: output of the supercell features."),
    ]),
    (". Feb. 15 :", P, [
        e(P, "  # NIGGLI keyword: Niggli cell of the current cell."),
        e(P, "  # REDUCE_CELL keyword: reduced cells of the current cell."),
        e(P, "  # GET_TRANS_MAT keyword: transformation matrix between two cells."),
    ]),
]))
years.append(("2014", [
    (". Dec. 14 :", P, [
        e(P, "  # P4P keyword: reading of the SAINT .P4P file (cell, wavelength,", "    crystal size and orientation matrix)."),
        e(P, "  # REF_APEX, REF_X2S, REF_D8V_CU and REF_D8V_MO keywords: diffractometer", "    references for the CIF file."),
    ]),
    (". Nov. 14 :", P, [
        e(P, "  # Import of SAINT and SADABS reflection files given on the command line."),
        e(P, "  # SADABS and TWINABS listings are read for the absorption CIF items."),
    ]),
    (". Oct. 14 :", P, [
        e(P, "  # READ_INS keyword: reading of a SHELX .INS or .RES file."),
        e(P, "  # READ_PCR keyword: reading of a .PCR file of the refinement engine."),
        e(P, "  # READ_CEL keyword: reading of a .CEL file."),
    ]),
    (". Sept. 14 :", P, [
        e(P, "  # READ_TIDY_OUT keyword: reading of the output file of TIDY."),
        e(P, "  # READ_FACES keyword: crystal faces for the CIF file."),
    ]),
    (". July 14 :", P, [
        e(P, "  # FCF_FILE keyword: reading of a SHELX .FCF file: R1, wR2 and plot of", "    calculated against observed intensities."),
        e(P, "  # CREATE_TIDY keyword: input file for the TIDY program."),
    ]),
    (". June 14 :", P, [
        e(P, "  # WRITE_ADP keyword: output of the anisotropic displacement parameters."),
    ]),
    (". May 14 :", P, [
        e(P, "  # THERM keyword: conversion of atomic displacement parameters."),
        e(P, "  # THERM_SHELX keyword: conversion of the SHELX anisotropic parameters."),
    ]),
    (". March 14 :", P, [
        e(P, "  # SITE_INFO keyword: site symmetry and multiplicity of the atoms."),
        e(P, "  # APPLY_OP keyword: application of a symmetry operator to the atoms."),
    ]),
    (". Feb 14 :", P, [
        e(P, "  # WRITE_SYM_OP keyword: symmetry operators of the current space group."),
        e(P, "  # LST_SG keyword: list of the space groups."),
        e(P, "  # LST_LAUE keyword: list of the Laue classes."),
    ]),
]))
years.append(("2013", [
    (". Nov 13 :", P, [
        e(P, "  # SEARCH_SPGR keyword: space groups compatible with the reflection list."),
        e(P, "  # SEARCH_EXTI keyword: test of the systematic extinction rules."),
    ]),
    (". Oct 13 :", P, [
        e(P, "  # FIND_HKL keyword: search of given reflections in the reflection list."),
        e(P, "  # EQUIV_HKL keyword: equivalent reflections in the current Laue class."),
        e(P, "  # FIND_HKL_LIST keyword: reflections obeying an extinction rule."),
    ]),
    (". Sept 13 :", P, [
        e(P, "  # ABSENT_HKL keyword: reflections absent in the current space group."),
        e(P, "  # HKL_NEG and HKL_POS keywords: reflections with negative or positive", "    intensities."),
    ]),
    (". July 13 :", P, [
        e(P, "  # SORT keyword: reflection file sorted by d, sinTheta/lambda, theta,", "    intensity or I/sigma."),
        e(P, "  # SHELL keyword: reflections cut into shells."),
    ]),
    (". May 13 :", P, [
        e(P, "  # Intensity statistics are given after the reading of the reflection file."),
        e(P, "  # Plot of the intensities against sinTheta/lambda, d or theta."),
    ]),
    (". April 13 :", P, [
        e(P, "  # LST_EXTI keyword: list of the extinction rules."),
        e(P, "  # LST_MATR keyword: list of the transformation matrices."),
        ("dated_expert", ". April 13 :", ["  # DEBUG, DEBUG_2 and DEBUG_3 keywords : access to debug modes and create",
                                          "    tavrex_debug.txt file. In level_2 debug mode, this file contains",
                                          "    the name of main called routines. In level_3 mode, this file",
                                          "    contains more explanations.", X]),
    ]),
    (". March 13 :", P, [
        e(P, "  # USER_MAT keyword: user's transformation matrix."),
        e(P, "  # Five user's matrices can be stored in the settings file."),
    ]),
    (". Feb. 13 :", P, [
        e(P, "  # SETTING keyword: list of the current settings."),
        e(P, "  # SAVE_SETTINGS keyword: the settings are saved in the tavrex.ini file."),
    ]),
    (". Jan. 13 :", P, [
        e(P, "  # EDIT keyword: a file is opened with the editor of the settings."),
        e(P, "  # Shortcuts of keywords can be defined in the settings file."),
    ]),
]))
years.append(("2012", [
    (". Dec. 12 :", P, [
        e(P, "  # MATR keyword: transformation of the cell, the atoms and the reflections."),
        e(P, "  # PERMUT keyword: permutations of the cell axes."),
    ]),
    (". Nov. 12 :", P, [
        e(P, "  # TWIN_HEXA and TWIN_PSEUDO_HEXA keywords: hexagonal twinning matrices."),
        e(P, "  # RHOMB_HEX and HEX_RHOMB keywords: rhombohedral and hexagonal settings."),
    ]),
    (". Oct. 12 :", P, [
        e(P, "  # TRICLINIC and MONOCLINIC keywords: triclinic and monoclinic matrices."),
        e(P, "  # UPDATE keyword: the transformed cell becomes the current cell."),
    ]),
    (". Sept 12 :", P, [
        e(P, "  # TRANSLATION keyword: translation of the atoms."),
        e(P, "  # INSIDE keyword: the atoms are brought into the unit cell."),
    ]),
    (". Sept 12 :", P, [
        e(P, "  # DIAG_MAT keyword: diagonalisation of a 3x3 matrix."),
        e(P, "  # MATMUL keyword: product of two 3x3 matrices."),
    ]),
    (". July 12 :", P, [
        e(P, "  # KAPPA_TO_EULER keyword: conversion of kappa angles to Euler angles."),
        e(P, "  # EULER_TO_KAPPA keyword: conversion of Euler angles to kappa angles."),
    ]),
    (". July 12 :", P, [
        e(P, "  # DIR_ANG keyword: angle between two vectors of the direct space."),
        e(P, "  # REC_ANG keyword: angle between two vectors of the reciprocal space."),
    ]),
    (". June 12 :", P, [
        e(P, "  # PLANE keyword: equation of the mean plane through atoms."),
        e(P, "  # BARY keyword: centroid of a group of atoms."),
    ]),
    (". April 12 :", P, [
        e(P, "  # DIFF keyword: difference vector between two atoms."),
        e(P, "  # DIST_X, DIST_PLUS and DIST_DHA keywords: position of a new atom on the", "    line through two atoms."),
    ]),
    (". March 12 :", P, [
        e(P, "  # ANG keyword: angles between three or four atoms."),
        e(P, "  # Symmetry operator appended to a label (C1_$2) in DIST and ANG keywords."),
    ]),
    (". January 12 :", P, [
        e(P, "  # DIST keyword: distance between two atoms."),
        e(P, "  # DIST keyword: distances to all images of an atom (C1_*)."),
    ]),
]))
years.append(("2011", [
    (". December 11 :", P, [
        e(P, "  # STL, D_HKL, D_STAR, Q_HKL, THETA and 2THETA keywords: conversions", "    between the scattering variables."),
        e(P, "  # X_WAVE keyword: wavelengths of the X-ray tubes."),
    ]),
    (". November 11 :", P, [
        e(P, "  # HKL keyword: d, sinTheta/lambda, Q and 2theta of given reflections."),
        e(P, "  # HKL keyword: absent reflections are reported."),
    ]),
    (". October 11 :", P, [
        e(P, "  # WRITE_CELL keyword: cell, reciprocal cell and metric tensors."),
        e(P, "  # CELL_ESD keyword: standard deviations of the cell parameters."),
    ]),
    (". July 11 :", P, [
        e(P, "  # WRITE_WAVE keyword: features of the incident wavelength."),
        e(P, "  # WRITE_BEAM keyword: features of the incident beam."),
    ]),
    (". June 11 :", P, [
        e(P, "  # WRITE_CHEM keyword: molecular features."),
        e(P, "  # WRITE_ZUNIT keyword: number of formula units."),
    ]),
    (". May 11 :", P, [
        e(P, "  # WRITE_SG keyword: features of the current space group."),
        e(P, "  # WRITE_QVEC keyword: the propagation vector."),
    ]),
    (". April 11 :", P, [
        e(P, "  # WRITE_DEVICE keyword: features of the diffractometer."),
        e(P, "  # SET keyword: settings of the current session."),
    ]),
    (". Feb. 11 :", P, [
        e(P, "  # SYST keyword: a command of the operating system is run."),
        e(P, "  # PAUSE keyword: the run waits for the user."),
    ]),
    (". Jan. 11 :", P, [
        e(P, "  # WEB keyword: the TAVREX web site is opened."),
        e(P, "  # MAN_HTML keyword: the HTML user's guide is created."),
    ]),
]))
years.append(("2010", [
    (". Dec. 10 :", P, [
        e(P, "  # MU keyword: linear absorption coefficient for X-rays and neutrons."),
        e(P, "  # F000 is given for X-rays."),
    ]),
    (". Nov. 10 :", P, [
        e(P, "  # SIZE keyword: crystal dimensions, volume and equivalent radius."),
        e(P, "  # Transmission coefficients are given when the crystal size is known."),
    ]),
    (". Oct. 10 :", P, [
        e(P, "  # DATA_NEUTRONS keyword: neutron data of the elements."),
        e(P, "  # DATA_XRAYS keyword: X-ray cross sections of the elements."),
    ]),
    (". Sept. 10 :", P, [
        e(P, "  # DATA_ATOMIC_DENSITY, DATA_ATOMIC_RADIUS and DATA_ATOMIC_WEIGHT keywords."),
        e(P, "  # PLOT argument of the DATA keywords: plot files for Zentrel."),
    ]),
    (". June 10 :", P, [
        e(P, "  # MAG keyword: magnetic features of the 3d and 4f ions."),
        e(P, "  # MENDEL keyword: atomic features of the elements."),
    ]),
    (". April 10 :", P, [
        e(P, "  # MENDEL keyword: X-ray scattering factor coefficients."),
        e(P, "  # MENDEL keyword: anomalous dispersion coefficients."),
    ]),
    (". March 10 :", P, [
        e(P, "  # SFAC and UNIT keywords: chemical content of the unit cell."),
        e(P, "  # CONT keyword: content of the unit cell."),
    ]),
    (". Feb. 10:", P, [
        e(P, "  # CHEM keyword: chemical formula."),
        e(P, "  # Molecular weight and density are calculated."),
    ]),
    (". Jan. 10:", P, [
        e(P, "  # ZUNIT keyword: number of formula units."),
        e(P, "  # Atomic densities of the species are given."),
    ]),
]))
years.append(("2009", [
    (". Nov. 09:", P, [
        e(P, "  # SG_INFO keyword: features of the space group."),
        e(P, "  # SG_EXTI keyword: extinction rules of the space group."),
        e(P, "  # SG_SUB keyword: subgroups of the space group."),
    ]),
    (". Oct. 09:", P, [
        e(P, "  # SG_ALL keyword: all the features of the space group."),
        e(P, "  # SYMM keyword: symmetry operators."),
    ]),
    (". Sept. 09:", P, [
        e(P, "  # ATOM_LIST keyword: list of the atoms."),
        e(P, "  # Site multiplicities are given for the atoms."),
    ]),
    (". Feb. 09:", P, [
        e(P, "  # KEYS keyword: list of the keywords."),
        e(P, "  # HELP keyword: manual of the keywords."),
    ]),
    (". Jan. 09:", P, [
        e(P, "  # HEADER keyword: description of the program."),
        e(P, "  # RESET keyword: the program is reinitialized."),
    ]),
]))
years.append(("2008", [
    (". Nov. 08:", P, [
        e(P, "  # FILE keyword: reflection files of several formats are read."),
        e(P, "  # A SHELX format copy of the reflection file is created."),
    ]),
    (". oct. 08:", P, [
        e(P, "  # JANA .m91 and .m95 reflection files are read."),
        e(P, "  # .INT and .COL reflection files are read."),
    ]),
    (". sept. 08:", P, [
        e(P, "  # CIF reflection files are read."),
        e(P, "  # Raw files with direction cosines are read."),
    ]),
    (". july 08:", P, [
        e(P, "  # CELL keyword: cell parameters read from .M50, .X, .RMAT and .RED files."),
        e(P, "  # WAVE keyword: wavelength given by the anode (X_MO, X_CU ...)."),
    ]),
    (". april 08:", P, [
        e(P, "  # BEAM keyword: X-rays, neutrons or electrons."),
        e(P, "  # TITL keyword: title of the job."),
    ]),
]))
years.append(("2007", [
    (". sept. 07:", P, [
        e(P, "  # Keyword files can be given on the command line."),
        e(P, "  # The keywords typed in a session are recorded in the tavrex.cfl file."),
    ]),
    (". july 07:", P, [
        e(P, "  # All results are stored in the tavrex.log file."),
        e(P, "  # Start menu of the program."),
    ]),
    (". april 07:", P, [
        e(P, "  # Settings are read from the tavrex.ini file."),
        e(P, "  # Comments (!, #, REM) are allowed in the keyword files."),
    ]),
    (". march 07:", P, [
        e(P, "  # SPGR keyword: space group from its Hermann-Mauguin or Hall symbol."),
        e(P, "  # ATOM keyword: atoms given with fractional coordinates."),
    ]),
    (". feb. 07:", P, [
        e(P, "  # CELL keyword: cell volume and reciprocal cell."),
        e(P, "  # Cartesian frame of the cell can be chosen."),
    ]),
    (". jan. 07:", P, [
        e(P, "  # Version 1.0 of the program."),
        e(P, "  # Library version 4.0."),
    ]),
    (". nov. 06:", P, [
        e(P, "  # The program is compiled for Windows and Linux."),
        e(P, "  # Console mode of the program."),
    ]),
]))
years.append(("2006", [
    (". oct. 06:", P, [
        e(P, "  # First distributed version of the program."),
        e(P, "  # Interactive mode: keywords typed at the keyboard."),
    ]),
    (". sept. 06:", P, [
        e(P, "  # First version of the calculator."),
    ]),
]))

def count():
    n = 0
    for _, sections in years:
        for sec in sections:
            for it in sec[2]:
                if it[0] == "compound_star_k": n += 1
                elif it[0] == "dated_expert": n += 1
                else: n += 1
    return n


extra = {
 ". Dec. 16 :": [e(E, "  # WC keyword: short form of WRITE_CELL.", X)],
 ". Nov. 16 :": [e(P, "  # TOLMAN_ANGLE keyword: hydrogen ligands take a radius of 1.2 A.")],
 ". Oct. 16 :": [e(E, "  # READ_NREPORT keyword: reading of a structural report.", X)],
 ". Sept. 16 :": [e(P, "  # DATA_NEUTRONS keyword: neutron wavelength of each energy is listed.")],
 ". July 16 :": [e(P, "  # MU keyword: mu*<R> is given with the equivalent radius of the crystal.")],
 ". June 16 :": [e(P, "  # CONN keyword: bond distributions per pair of species.")],
 ". May 16 :": [e(P, "  # CONN keyword: BVS argument gives the bond-valence sums.")],
 ". April 16 :": [e(P, "  # HKL_DIFF keyword: the difference file is created.")],
 ". March 16 :": [e(P, "  # HKLF5 keyword: twin fractions can be given.")],
 ". Dec. 15 :": [e(P, "  # READ_CIF keyword: the experimental data of the CIF are kept for the", "    archive CIF file.")],
 ". Nov. 15 :": [e(E, "  # CREATE_ARCHIVE argument on the command line: archive CIF file.", X)],
 ". Oct. 15 :": [e(P, "  # CREATE_PCR keyword: magnetic .PCR file (PCR_MAG argument of SITE_INFO).")],
 ". July 15 :": [e(E, "  # PDP keyword: powder pattern simulation.", X)],
 ". June 15 :": [e(P, "  # The simulated pattern is shown with the Zentrel program.")],
 ". May 15 :": [e(E, "  # PDP_CU keyword: simulation with the Ka1 and Ka2 lines of copper.", X)],
 ". April 15 :": [e(E, "  # STAR_K keyword: expert listing of the star.", X)],
 ". Feb. 15 :": [e(P, "  # NIGGLI keyword: the transformation matrix to the Niggli cell is given.")],
 ". Dec. 14 :": [e(P, "  # P4P keyword: the .P4P file can be chosen in the current folder.")],
 ". Nov. 14 :": [e(P, "  # REF_SADABS keyword: reference of the absorption correction program.")],
 ". Oct. 14 :": [e(P, "  # READ_INS keyword: the SFAC and UNIT lines give the chemical content.")],
 ". July 14 :": [e(P, "  # FCF_FILE keyword: plot of F2c - F2o against sinTheta/lambda.")],
 ". May 14 :": [e(P, "  # THERM keyword: Uiso, Biso and Beta values are given.")],
 ". March 14 :": [e(P, "  # SITE_INFO keyword: symmetry constraints of the displacement parameters.")],
 ". Nov 13 :": [e(P, "  # SEARCH_SPGR keyword: the search can be restricted to one crystal system.")],
 ". Sept 13 :": [e(P, "  # HKL_NEG keyword: the selected reflections are written in a file.")],
 ". July 13 :": [e(P, "  # SORT keyword: sorted files in SHELX format.")],
 ". March 13 :": [e(E, "  # EXPERT keyword: access to the expert mode.", X)],
 ". Feb. 13 :": [e(E, "  # USER keyword: back to the user mode.", X)],
 ". Dec. 12 :": [e(P, "  # MATR keyword: the reflection file is transformed with the matrix.")],
 ". Oct. 12 :": [e(P, "  # NO_UPDATE argument of the matrix keywords.")],
 ". June 12 :": [e(P, "  # BARY keyword: SHELX MOVE instruction when the centroid is outside the cell.")],
 ". April 12 :": [e(P, "  # DIST keyword: distances within a range (DIST C1_* 1.2 2.5).")],
 ". December 11 :": [e(P, "  # Conversions of several values given on one line.")],
 ". November 11 :": [e(P, "  # HKL keyword: theta and 2theta at the current wavelength.")],
 ". October 11 :": [e(P, "  # WRITE_CELL keyword: Cartesian frame of the cell (CART_A, CART_C).")],
 ". Dec. 10 :": [e(P, "  # MU keyword: molybdenum data are used for a wavelength of no anode.")],
 ". Oct. 10 :": [e(P, "  # MENDEL keyword: neutron data of the elements.")],
 ". June 10 :": [e(P, "  # MAG keyword: spin-only and effective moments.")],
 ". March 10 :": [e(P, "  # SFAC keyword: the UNIT values are asked at the keyboard.")],
 ". Nov. 09:": [e(P, "  # SG_INFO keyword: Wyckoff positions of the space group.")],
 ". Feb. 09:": [e(P, "  # HELP keyword: manual of the keywords whose name contains a text (*).")],
 ". Nov. 08:": [e(P, "  # FILE keyword: d, sinTheta/lambda and theta of the reflections.")],
 ". july 08:": [e(P, "  # WAVE keyword: wavelength locked to the anode value.")],
 ". sept. 07:": [e(P, "  # Up to 10 arguments can be given on the command line.")],
}
for _, sections in years:
    for sec in sections:
        if sec[0] in extra and sec[0] not in ("__done",):
            sec[2].extend(extra.pop(sec[0]))
assert not extra, extra


STAR = ([(P, "  # The TAVREX routine associated to STAR_K keyword has been changed to"),
         (P, "    the routine of the ODX library."),
         (PE, "    The previous routine can still be output using the TR argument"),
         (PE, "    for STAR_K (available only in expert mode)"),
         (EO, "  # The TAVREX routine associated to STAR_K keyword has been changed to"),
         (EO, "    the routine of the ODX library; the previous routine is output with"),
         (EO, "    the TR argument of STAR_K.")])

def cpp_text(t):
    return '"' + t.replace('\\', '\\\\').replace('"', '\\"') + '"'

out = []
blocks = []
for y, (year, sections) in enumerate(years):
    first = len(out)
    for k, sec in enumerate(sections):
        date, dcls, items = sec
        if k == 0 and year in ("2017", "2016"):
            dcls = A
        out.append((dcls, ""))
        out.append((dcls, date))
        for it in items:
            if it[0] == "compound_star_k":
                out.extend(STAR)
            elif it[0] == "dated_expert":
                out.append((EO, it[1]))
                out.extend((E, l) for l in it[2])
            else:
                cls, lines = it
                if cls == E and dcls == P:
                    out.append((EO, date))  # the date of an expert entry in expert-only listings
                out.extend((cls, l) for l in lines)
    if year == "2017":
        out.append((P, ""))
    blocks.append((year, first, len(out) - first))
entries = sum(1 for c, t in out if t.startswith("  # ") and c != EO)
print("entries", entries, "lines", len(out))
names = {A: "shown_always", P: "shown_public", E: "shown_expert", PE: "shown_public_expert", EO: "shown_expert_only"}
lines = ["// Generated by tools/tavrex_news/gen_news_text.py; the release notes of the calculator, newest first.", '#include "tavrex/settings_help/tavrex_news.h"', "",
         "namespace tavrex {", "", "namespace news_text {", "",
         "using enum news_class;", "",
         f"const std::array<news_line, {len(out)}> lines{{{{"]
firsts = sum(1 for c, t in out if t.startswith("  # "))
variant = next(i for i, (c, t) in enumerate(out) if c == EO and t.startswith("  # "))
for i, (c, t) in enumerate(out):
    if i == variant:
        lines += ["    // The expert-only variant of the STAR_K entry above, written in its place in",
                  f"    // expert-only listings: one entry with it, so the {firsts} first lines \"  # \" of the",
                  f"    // text make {entries} entries."]
    lines.append(f"    {{{names[c]}, {cpp_text(t)}}},")
lines += ["}};", "", f"const std::array<news_block, {len(blocks)}> blocks{{{{"]
for year, first, n in blocks:
    lines.append(f'    {{"{year}", {first}, {n}}},')
lines += ["}};", "", "}  // namespace news_text", "", "}  // namespace tavrex", ""]
open("programs/tavrex/settings_help/tavrex_news_text.cpp", "w").write("\n".join(lines))
