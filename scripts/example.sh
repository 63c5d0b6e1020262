#!/usr/bin/env bash
# Builds the project and installs it system-wide under /usr/local (the programs tarvo_example and
# tarvo-batch in /usr/local/bin, the Python module in /usr/local/lib/python3.<minor>/dist-packages
# for Debian's /usr/bin/python3; root or sudo needed), runs the example program and the Python
# module, then two real simulations in a fresh build/example/run/: the showcase batch
# examples/meander.batch run by tarvo-batch (its messages also kept in meander.log), and
# examples/meander.py, whose block joins the batch outputs listed at the end, before the
# showcase's summary.
set -euo pipefail
cd "$(dirname "$0")/.."
bash .ci/deps
cmake -S . -B build/example -DCMAKE_BUILD_TYPE=Release -DPython3_EXECUTABLE=/usr/bin/python3 \
      -DTARVO_BUILD_TESTS=OFF -DTARVO_BUILD_BENCH=OFF
cmake --build build/example -j"$(nproc 2>/dev/null || echo 2)"
if [ "$(id -u)" -eq 0 ]; then cmake --install build/example; else sudo cmake --install build/example; fi
tarvo_example
/usr/bin/python3 -c "import tarvo; print('Python module tarvo: undefined real', tarvo.QV_UNKNOWN_REAL_VALUE, '- trimmed:', repr(tarvo.trim_all('  channel lag  ')))"
run=build/example/run
rm -rf "$run"
mkdir -p "$run"
cp examples/meander.batch "$run/"
(cd "$run" && tarvo-batch meander.batch | tee meander.log)
/usr/bin/python3 examples/meander.py "$run"
echo "Files written in $run:"
ls -l "$run"
echo "Summary of the showcase (from $run/meander.log):"
sed -n '/End of sequence #0/,/Sinuosity:/p' "$run/meander.log"
grep 'inference from extracted wells gives' "$run/meander.log"
