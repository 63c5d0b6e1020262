#!/usr/bin/env bash
# Runs the fuzz targets for a fixed budget from seed corpora, and fails on any finding.
#   fuzz/run.sh <fuzz build dir> <runs per target> [target ...]   (default: every target, as
#   listed by the build in <fuzz build dir>/fuzz/targets.txt)
# Seeds: the project's fixtures (tests/data) and the binary records and small saved simulation
# directories fuzz_seeds writes, copied into a temporary corpus; the real files of
# ../shared/data/ext, when that folder is present, read where they lie (libFuzzer only reads the
# corpus folders after the first). The seed of the
# random mutations is fixed (-seed=1), so a run repeats itself. A finding (crash, sanitizer
# report, leak, an input slower than 10 s, an allocation above 256 MB: no input of a few kB
# may size one) stops its target; the input is kept as <build>/findings/<target>-<kind>-<hash>.
# FUZZ_JOBS (default 1) targets run at a time; FUZZ_MAX_SECONDS, when set, also stops each target
# after that many seconds. Each target's log is left in <build>/fuzz_logs/<target>.log.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
[ $# -ge 2 ] || { echo "usage: $0 <fuzz build dir> <runs per target> [target ...]" >&2; exit 2; }
build=$(cd "$1" && pwd)
runs=$2
shift 2
if [ $# -gt 0 ]; then targets=("$@"); else mapfile -t targets < "$build/fuzz/targets.txt"; fi
jobs=${FUZZ_JOBS:-1}
time_limit=""
[ -n "${FUZZ_MAX_SECONDS:-}" ] && time_limit="-max_total_time=$FUZZ_MAX_SECONDS"

data="$root/tests/data"
ext="$root/../shared/data/ext"
work=$(mktemp -d "${TMPDIR:-/tmp}/tarvo_fuzz_run.XXXXXX")
trap 'rm -rf "$work"' EXIT
findings="$build/findings"
logs="$build/fuzz_logs"
mkdir -p "$findings" "$logs"
"$build/fuzz/fuzz_seeds" "$work/seeds"

# Copies project seeds into the corpus of a target: copy <target> <file> ..., each file
# optionally prefixed with bytes given as a printf format in $prefix.
copy() {
  local corpus="$work/corpus/$1"
  shift
  local f
  for f in "$@"; do
    { printf "${prefix:-}"; cat "$f"; } > "$corpus/$(basename "$f")"
  done
}

# The seeds of one target; the read-only folders of real files are echoed. A target without
# seeds here fails its run.
seed() {
  local t=$1
  mkdir -p "$work/corpus/$t"
  prefix=""
  case $t in
    fuzz_grid_*)
      copy "$t" "$data"/grid_* "$data"/*.t2q "$data"/cps3_*
      for d in gslib cps3; do [ -d "$ext/$d" ] && echo "$ext/$d"; done ;;
    fuzz_data_file)
      # First byte: the keyword separator ("=", "." or none, see the target).
      prefix="="; copy "$t" "$data"/*.txt "$data"/*.tvk
      prefix="."; copy "$t" "$data"/*.las
      prefix="-"; copy "$t" "$data"/*.t2q "$data"/cps3_* ;;
    fuzz_parameters)
      copy "$t" "$data"/params_*.txt ;;
    fuzz_batch_file)
      copy "$t" "$data"/*.batch
      # The same files without the inputs they name, which the scratch folder does not hold:
      # seeds that get past the global section.
      local b
      for b in "$data"/*.batch; do
        sed -E -e 's/^ZUL_FILE *=.*/ZUL_TOPO = 10/' \
          -e '/^(WELL_|BASEMENT_TOPO|NEW_TOPO|EMAP_FILE|TECTO_FILE|NEW_CL_FILE|SNAP_LOAD_DIR)/d' \
          "$b" > "$work/corpus/$t/no_inputs_$(basename "$b")"
      done ;;
    fuzz_points_set)
      copy "$t" "$data"/points_*.txt ;;
    fuzz_core_tvk)
      copy "$t" "$data"/*.tvk "$data"/well_*.txt ;;
    fuzz_core_las)
      copy "$t" "$data"/*.las
      local las traj
      for las in "$data"/*.las; do
        for traj in "$data"/trajectory_*.txt; do
          { cat "$las"; printf '\x1e'; cat "$traj"; } \
            > "$work/corpus/$t/$(basename "$las")+$(basename "$traj")"
        done
      done
      [ -d "$ext/las" ] && echo "$ext/las" ;;
    fuzz_dynamic_params)
      cp "$work/seeds/dynamic_params"/* "$work/corpus/$t/" ;;
    fuzz_wells)
      cp "$work/seeds/wells"/* "$work/corpus/$t/" ;;
    fuzz_snapshot)
      cp "$work/seeds/snapshot"/* "$work/corpus/$t/" ;;
    fuzz_pillar_record|fuzz_well_record|fuzz_domain_block)
      cp "$work/seeds/${t#fuzz_}"/* "$work/corpus/$t/" ;;
    *) echo "unknown fuzz target $t" >&2; return 1 ;;
  esac
  return 0
}

run() {
  local t=$1
  local extra
  extra=$(seed "$t") || return 1
  local log="$logs/$t.log"
  # shellcheck disable=SC2086  # the read-only folders are words of their own
  if (cd "$work" && TMPDIR="$work" "$build/fuzz/$t" -runs="$runs" -seed=1 -timeout=10 \
        -rss_limit_mb=2048 -malloc_limit_mb=256 -print_final_stats=1 $time_limit \
        -artifact_prefix="$findings/$t-" "$work/corpus/$t" $extra > "$log" 2>&1); then
    local execs secs
    execs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log")
    secs=$(sed -n 's/^Done [0-9]* runs in \([0-9]*\) second.*/\1/p' "$log")
    echo "$t: $execs executions in ${secs:-?} s, no finding"
  else
    echo "$t: FINDING"
    grep -E "^==[0-9]+==|ERROR|SUMMARY|runtime error|Test unit written|Base64" "$log" | head -40
    return 1
  fi
}

export -f seed copy run
export root build runs data ext work findings logs time_limit
printf '%s\n' "${targets[@]}" | xargs -P "$jobs" -I{} bash -c 'run "$@"' _ {}
