#!/bin/sh
# Regenerates the space-group table sources and the oracle files of their tests.
# Needs Debian's python3 with python3-spglib, python3-gemmi and python3-cctbx.
set -e
cd "$(dirname "$0")"
PY=/usr/bin/python3
export PYTHONDONTWRITEBYTECODE=1
$PY gen_settings_table.py
$PY gen_generator_table.py
$PY gen_notation_table.py
$PY gen_wyckoff_table.py
$PY gen_hall_operators.py
