# Shared by the screen benchmarks (bench/picker, bench/table, bench/transitions):
# builds the benchmarks, runs one several times, and prints each result's median
# with the machine's load, since other work on the machine slows every frame.
#
#   run_screen_bench NAME RUNS COMMAND...
#
# The command prints "result KEY=VALUE" lines (bench/FrameStats.h); the medians come
# out as "median KEY=VALUE".

build_screen_benchmarks() {
  TOVANIQUE_BUILD_DIR="$1" "$here/scripts/build.sh" -DTOVANIQUE_TESTS=OFF -DTOVANIQUE_BENCH=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo
}

run_screen_bench() {
  local name="$1" runs="$2"
  shift 2
  local results
  results="$(mktemp)"
  echo "$name: $runs runs on $(nproc) cores, load average $(cut -d' ' -f1-3 /proc/loadavg)"
  for run in $(seq 1 "$runs"); do
    echo "Run $run:"
    "$@" | tee -a "$results"
  done
  echo "$name: medians of $runs runs (load average now $(cut -d' ' -f1-3 /proc/loadavg)):"
  grep '^result ' "$results" | sed 's/^result //' | awk -F= '
    { values[$1] = values[$1] " " $2; if (!($1 in order)) { order[$1] = ++count; keys[count] = $1 } }
    END {
      for (k = 1; k <= count; ++k) {
        n = split(values[keys[k]], v, " ")
        for (i = 1; i <= n; ++i) for (j = i + 1; j <= n; ++j) if (v[j] + 0 < v[i] + 0) { t = v[i]; v[i] = v[j]; v[j] = t }
        median = (n % 2) ? v[(n + 1) / 2] : (v[n / 2] + v[n / 2 + 1]) / 2
        printf "median %s=%.2f\n", keys[k], median
      }
    }'
  rm -f "$results"
}
