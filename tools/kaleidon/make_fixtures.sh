#!/bin/sh
# Writes the viewer files that Kaleidon's tests read, with the suite's own built writers:
# korvcon on the LaMnO3 example (nuclear and magnetic phases, and a copy of the control file
# with two magnetic domains for the domain files), Stackfold on its two-layer viewer test
# and Tavrex on its cuprite keyword file. Usage: make_fixtures.sh <build dir> (run from the
# source tree's root); the files go to programs/kaleidon/tests/data.
set -e
build=${1:-build/release}
root=$(pwd)
out=$root/programs/kaleidon/tests/data
work=$(mktemp -d)
cd "$work"
mkdir lam dom stk tav
cp "$root"/examples/korvcon/lamno3.pcr "$root"/examples/korvcon/LaMnO3_50k.gsas "$root"/examples/korvcon/korvane.dim lam/
(cd lam && KORVANE=$PWD "$root/$build/engine/console/korvcon" lamno3 LaMnO3_50k.gsas > run.log 2>&1)
cp "$root"/examples/korvcon/LaMnO3_50k.gsas "$root"/examples/korvcon/korvane.dim dom/
awk '{print} /^LaMnO3 magnetic/{print "COMMANDS"; print "MAGDOM u,v,w,0.0 : 0.6 0.0"; print "MAGDOM -u,v,-w,0.0 : 0.4 0.0"; print "END"}' \
    "$root"/examples/korvcon/lamno3.pcr > dom/lamno3d.pcr
(cd dom && KORVANE=$PWD "$root/$build/engine/console/korvcon" lamno3d LaMnO3_50k.gsas > run.log 2>&1)
cp "$root"/programs/stackfold/tests/data/viewer_two_layers.stkd "$root"/examples/stackfold/enter.txt stk/
(cd stk && "$root/$build/programs/stackfold/stackfold" viewer_two_layers.stkd < enter.txt > run.log 2>&1)
cp "$root"/programs/tavrex/tests/data/report/writers.cfl tav/
(cd tav && "$root/$build/programs/tavrex/tavrex" writers.cfl < /dev/null > run.log 2>&1)
cp lam/lamno31.kvs "$out/lamno3_nuclear.kvs"
cp lam/lamno32.kvs "$out/lamno3_magnetic.kvs"
cp dom/lamno3d_ph2_dom1.kvs "$out/lamno3_dom1.kvs"
cp dom/lamno3d_ph2_dom2.kvs "$out/lamno3_dom2.kvs"
cp stk/viewer_two_layers.kvs "$out/stackfold_two_layers.kvs"
cp tav/tavrex.KVS "$out/tavrex_cuprite.kvs"
rm -rf "$work"
