#!/usr/bin/env bash
# Builds and installs the project, runs the example program and the Python module, then two real
# simulations in a fresh build/example/run/: the batch examples/meander.batch run by tarvo-batch,
# and examples/meander.py, whose block joins the batch outputs listed at the end.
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
(cd "$run" && tarvo-batch meander.batch)
/usr/bin/python3 examples/meander.py "$run"
echo "Files written in $run:"
ls -l "$run"
