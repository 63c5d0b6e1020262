#!/usr/bin/env bash
# Builds the project and installs it system-wide under /usr/local (the programs tarvo_example and
# tarvo-batch in /usr/local/bin, the Python module in /usr/local/lib/python3.<minor>/dist-packages
# for Debian's /usr/bin/python3; root or sudo needed), runs the example program and the Python
# module, then two real simulations in a fresh build/example/run/: the showcase batch
# examples/meander.batch run by tarvo-batch (its messages also kept in meander.log), and
# examples/meander.py, whose block joins the batch outputs listed at the end, before the
# showcase's summary.
#
# The output of the package installation, the configuration, the compilation and the
# installation goes to build/example/build.log; the screen shows one line per step, then the
# runs. A step that fails shows the end of that log and stops the script.
set -euo pipefail
cd "$(dirname "$0")/.."
mkdir -p build/example
log=build/example/build.log
: >"$log"

# step <title> <command...>: runs a build step with its output appended to the log.
step() {
  local title=$1
  shift
  echo "== $title"
  if ! "$@" >>"$log" 2>&1; then
    echo "== failed: $title; the end of $log:" >&2
    tail -n 30 "$log" >&2
    exit 1
  fi
}
as_root() { if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi; }

echo "== build output: $log"
step "installing the missing Debian packages" bash .ci/deps
step "configuring" cmake -S . -B build/example -DCMAKE_BUILD_TYPE=Release \
     -DPython3_EXECUTABLE=/usr/bin/python3 -DTARVO_BUILD_TESTS=OFF -DTARVO_BUILD_BENCH=OFF
step "compiling (a few minutes)" cmake --build build/example -j"$(nproc 2>/dev/null || echo 2)"
step "installing under /usr/local" as_root cmake --install build/example

echo "== the example program and the Python module"
tarvo_example
/usr/bin/python3 -c "import tarvo; print('Python module tarvo: undefined real', tarvo.QV_UNKNOWN_REAL_VALUE, '- trimmed:', repr(tarvo.trim_all('  channel lag  ')))"

run=build/example/run
rm -rf "$run"
mkdir -p "$run"
cp examples/meander.batch "$run/"
echo "== the showcase: tarvo-batch meander.batch in $run"
(cd "$run" && tarvo-batch meander.batch | tee meander.log)
echo "== the Python example: examples/meander.py"
/usr/bin/python3 examples/meander.py "$run"
echo "Files written in $run:"
ls -l "$run"

# statistic <column> [<printf format>]: the last row's value of a column of the statistics file,
# the column found by its name in the header.
statistic() {
  awk -F';' -v name="$1" -v format="${2:-%s}" '
    NR == 1 { for (k = 1; k <= NF; ++k) if ($k == name) column = k; next }
    { value = $column }
    END { if (!column || NR < 2) print "(no " name " in the file)"; else printf format "\n", value }
  ' "$run/statistics.csv"
}
# neck_cutoffs: the neck cutoffs that the rows of the statistics file show, summed over the rows.
# Obsv_Nb_cutoff counts them since the last avulsion and starts again from 0 at each one: a row
# adds its rise since the row before, or the whole of it when Obsv_Nb_av rose between the two. A
# lower bound of the run's neck cutoffs: one made between a row and an avulsion before the next
# row is not seen.
neck_cutoffs() {
  awk -F';' '
    NR == 1 {
      for (k = 1; k <= NF; ++k) {
        if ($k == "Obsv_Nb_cutoff") cutoffs = k
        if ($k == "Obsv_Nb_av") avulsions = k
      }
      next
    }
    {
      total += $avulsions != last_avulsions ? $cutoffs : $cutoffs - last_cutoffs
      last_cutoffs = $cutoffs
      last_avulsions = $avulsions
    }
    END {
      if (!cutoffs || !avulsions || NR < 2) print "(no Obsv_Nb_cutoff and Obsv_Nb_av in the file)"
      else print total
    }
  ' "$run/statistics.csv"
}
echo "Summary of the showcase (from $run/meander.log and $run/statistics.csv):"
summary() { printf '  %-40s %s\n' "$1" "$2"; }
summary "Net-to-gross (%):" "$(awk -F': ' '/Global Net to Gross/ { v = $NF } END { print v }' "$run/meander.log")"
summary "Neck cutoffs (at least, from the rows):" "$(neck_cutoffs)"
summary "Neck cutoffs since the last avulsion:" "$(statistic Obsv_Nb_cutoff)"
summary "Avulsions:" "$(statistic Obsv_Nb_av)"
summary "Sinuosity (sinuosity / tortuosity):" "$(statistic Obsv_Sinuo_Allen %.2f)"
grep 'inference from extracted wells gives' "$run/meander.log"
echo "A picture of these outputs: /usr/bin/python3 examples/plot_showcase.py (needs python3-matplotlib)"
