#!/usr/bin/env bash
# Runs every libFuzzer target (or the ones named) for a bounded time each and fails when any of
# them finds a crash, a leak, a sanitizer report or a time-out.
#
#   scripts/fuzz.sh [SECONDS] [TARGET...]      e.g. scripts/fuzz.sh 600 json_tree config_yaml
#
# SECONDS is the time per target (default 20). TUVO_FUZZ_SEED fixes libFuzzer's seed, so that a
# run tries the same inputs in the same order every time; without it each run explores afresh.
# The targets come from the fuzz preset's build directory (TUVO_FUZZ_BUILD overrides it). Each
# target starts from a copy of its seed corpus in fuzz/corpus/<target>, so the repository is never
# changed; the work directory of a target that fails is kept and named, with the input that shows
# the fault.
set -euo pipefail
cd "$(dirname "$0")/.."

seconds="${1:-20}"
shift || true
build="${TUVO_FUZZ_BUILD:-build/fuzz}"
rss_limit_mb="${TUVO_FUZZ_RSS_MB:-2048}"
input_timeout="${TUVO_FUZZ_INPUT_TIMEOUT:-10}"
seed="${TUVO_FUZZ_SEED:-}"

if [ "$#" -gt 0 ]; then
  targets=("$@")
else
  targets=()
  for binary in "$build"/fuzz/*_fuzz; do
    [ -x "$binary" ] && targets+=("$(basename "$binary" _fuzz)")
  done
fi
if [ "${#targets[@]}" -eq 0 ]; then
  echo "fuzz.sh: no fuzz targets in $build/fuzz (build the fuzz preset first)" >&2
  exit 2
fi

dictionary_for() {
  case "$1" in
    json_tree | operations | config_json) echo fuzz/json.dict ;;
    config_yaml | yaml_round_trip) echo fuzz/yaml.dict ;;
    config_toml) echo fuzz/toml.dict ;;
    config_hcl) echo fuzz/hcl.dict ;;
    config_properties) echo fuzz/properties.dict ;;
    http_reply) echo fuzz/http.dict ;;
  esac
}

# One target: gives its executions on standard output, or fails with the work directory kept.
run_target() {
  local target="$1" binary="$build/fuzz/$1_fuzz"
  if [ ! -x "$binary" ]; then
    echo "FAIL $target: $binary is not built" >&2
    return 1
  fi
  local work
  work="$(mktemp -d "${TMPDIR:-/tmp}/tuvo-fuzz-$target.XXXXXX")"
  mkdir -p "$work/corpus" "$work/artifacts"
  if [ -d "fuzz/corpus/$target" ]; then cp -R "fuzz/corpus/$target/." "$work/corpus/"; fi
  local options=(-max_total_time="$seconds" -rss_limit_mb="$rss_limit_mb" -timeout="$input_timeout"
                 -print_final_stats=1 -artifact_prefix="$work/artifacts/")
  local dictionary
  dictionary="$(dictionary_for "$target")"
  [ -n "$dictionary" ] && options+=(-dict="$dictionary")
  [ -n "$seed" ] && options+=(-seed="$seed")

  if ! "$binary" "${options[@]}" "$work/corpus" >"$work/log" 2>&1; then
    echo "FAIL $target: see $work/log; inputs:" "$work"/artifacts/* >&2
    tail -n 40 "$work/log" >&2
    return 1
  fi
  local executions
  executions="$(sed -n 's/^stat::number_of_executed_units: *//p' "$work/log")"
  printf '%-20s %12s executions in %ss\n' "$target" "${executions:-?}" "$seconds"
  rm -rf "$work"
}

failed=0
for target in "${targets[@]}"; do
  run_target "$target" || failed=1
done
exit "$failed"
