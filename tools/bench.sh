#!/usr/bin/env bash
# Benchmark of the road job: generates synthetic ITN road files with tools/gen_itn, converts
# them to MIF/MID (or the --format given) with itn2brinlow-cli (three passes and output) and
# times ogr2ogr on the same files, once extracting only the RoadLink layer and once all layers.
#
# Usage: tools/bench.sh [--links N] [--files K] [--urban U] [--seed S] [--work DIR] [--no-ogr]
#                       [--format F] [--gzip] [--runs R] [--pairs P]
#   defaults: --links 5000000 --files 10 --urban 0 --seed 20261210 --work $TMPDIR/itn-bench
#   --format mif (F is an output format of itn2brinlow-cli: mif, shp, tab, gml2, ...)
#   --urban U  also an urban paths file of U path links (gen_itn --urban), converted with the road
#           files as a user's national run is; the urban phases are given in MB/s of urban GML,
#           and ogr2ogr converts its PathLink layer too
#   --runs R  (without --gzip and --pairs) R conversions: each one's figures, then the medians
#   --gzip  gzip mode: the same data also as .gz files (gen_itn --gzip, level 6); converts the
#           plain and the .gz files back to back R times (median wall time, ratio .gz / plain),
#           times ogr2ogr RoadLink only reading the .gz files through /vsigzip/, and the inflate
#           speed of ISA-L and of zlib (a second build with -DITN_FORCE_ZLIB=ON) on one file.
#   --pairs P  back to back: itn2brinlow-cli, then ogr2ogr RoadLink only on the same files, P times
#           in turn; each pair's ratio and the medians (a shared machine drifts: pairs keep the
#           comparison fair). Without it, one conversion with per-phase figures, then ogr2ogr
#           RoadLink only and all layers once each.
# Generated data is kept under DIR and reused by later runs with the same size and seed.
set -euo pipefail
cd "$(dirname "$0")/.."

links=5000000
files=10
urban=0
seed=20261210
work=${ITN_BENCH_DIR:-${TMPDIR:-/tmp}/itn-bench}
ogr=1
format=mif
gzip=0
runs=1
pairs=0
while [ $# -gt 0 ]; do
  case "$1" in
    --links) links=$2; shift 2 ;;
    --files) files=$2; shift 2 ;;
    --urban) urban=$2; shift 2 ;;
    --seed) seed=$2; shift 2 ;;
    --work) work=$2; shift 2 ;;
    --no-ogr) ogr=0; shift ;;
    --format) format=$2; shift 2 ;;
    --gzip) gzip=1; shift ;;
    --runs) runs=$2; shift 2 ;;
    --pairs) pairs=$2; shift 2 ;;
    *) echo "bench.sh: unknown option $1" >&2; exit 2 ;;
  esac
done

build=${ITN_BENCH_BUILD_DIR:-build-bench}
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DITN_BUILD_TESTS=OFF >/dev/null
cmake --build "$build" --target itn2brinlow-cli gen_itn -- -j2 >/dev/null
cli="$build/src/cli/itn2brinlow-cli"
gen="$build/tools/gen_itn/gen_itn"

data="$work/data-$links-$files-$seed"
[ "$urban" = 0 ] || data="$data-u$urban"
if [ ! -f "$data/.complete" ]; then
  rm -rf "$data"
  echo "generating $links road links in $files files (and $urban path links) into $data ..."
  "$gen" --links "$links" --files "$files" --urban "$urban" --seed "$seed" --jobs 2 --out "$data" >/dev/null
  touch "$data/.complete"
fi
roads=("$data"/roads_*.gml)
bytes=$(stat -c %s "${roads[@]}" | awk '{s += $1} END {print s}')
mb=$(awk -v b="$bytes" 'BEGIN {printf "%.1f", b / 1e6}')
urban_args=() urban_bytes=0
if [ "$urban" != 0 ]; then
  urban_args=("--urban=$data/urban_paths.gml")
  urban_bytes=$(stat -c %s "$data/urban_paths.gml")
fi
urban_mb=$(awk -v b="$urban_bytes" 'BEGIN {printf "%.1f", b / 1e6}')

if [ "$gzip" = 1 ]; then
  gzdata="$work/data-$links-$files-$seed-gz"
  if [ ! -f "$gzdata/.complete" ]; then
    rm -rf "$gzdata"
    echo "generating the same road links as .gz files into $gzdata ..."
    "$gen" --links "$links" --files "$files" --seed "$seed" --jobs 2 --gzip --out "$gzdata" >/dev/null
    touch "$gzdata/.complete"
  fi
  gzroads=("$gzdata"/roads_*.gz)
  gzbytes=$(stat -c %s "${gzroads[@]}" | awk '{s += $1} END {print s}')
  plain_args=() gz_args=()
  for f in "${roads[@]}"; do plain_args+=("--roads=$f"); done
  for f in "${gzroads[@]}"; do gz_args+=("--roads=$f"); done
  # One conversion: prints "wall peak_kb user sys".
  convert() {
    rm -rf "$work/out-itn"
    /usr/bin/time -f "%e %M %U %S" -o "$work/time.txt" \
      "$cli" --out="$work/out-itn" --format="$format" --quiet "$@" >/dev/null 2>"$work/stderr.txt"
    cat "$work/time.txt"
  }
  median() { sort -g | awk '{v[NR] = $1} END {print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2}'; }
  : >"$work/plain.txt"
  : >"$work/gz.txt"
  for ((r = 1; r <= runs; r++)); do
    convert "${plain_args[@]}" | tee -a "$work/plain.txt" | sed "s/^/plain run $r: wall peak_kb user sys = /"
    convert "${gz_args[@]}" | tee -a "$work/gz.txt" | sed "s/^/gz    run $r: wall peak_kb user sys = /"
  done
  plain_s=$(cut -d' ' -f1 "$work/plain.txt" | median)
  gz_s=$(cut -d' ' -f1 "$work/gz.txt" | median)
  gz_kb=$(cut -d' ' -f2 "$work/gz.txt" | sort -n | tail -1)
  plain_kb=$(cut -d' ' -f2 "$work/plain.txt" | sort -n | tail -1)
  plain_cpu=$(awk '{print $3 + $4}' "$work/plain.txt" | median)
  gz_cpu=$(awk '{print $3 + $4}' "$work/gz.txt" | median)
  echo
  echo "road files: ${#roads[@]}, $links road links, $mb MB plain, $(awk -v b="$gzbytes" 'BEGIN {printf "%.1f", b / 1e6}') MB gzip"
  echo "itn2brinlow-cli to $format, medians of $runs runs:"
  echo "  plain: $plain_s s, $(awk -v b="$bytes" -v s="$plain_s" 'BEGIN {printf "%.1f", b / 1e6 / s}') MB/s," \
    "processor $plain_cpu s, peak memory $((plain_kb / 1024)) MB"
  echo "  .gz:   $gz_s s, $(awk -v b="$bytes" -v s="$gz_s" 'BEGIN {printf "%.1f", b / 1e6 / s}') MB/s of plain text," \
    "processor $gz_cpu s, peak memory $((gz_kb / 1024)) MB"
  echo "  .gz / plain: $(awk -v a="$gz_s" -v b="$plain_s" 'BEGIN {printf "%.2f", a / b}') by wall time," \
    "$(awk -v a="$gz_cpu" -v b="$plain_cpu" 'BEGIN {printf "%.2f", a / b}') by processor time"
  if [ "$ogr" = 1 ] && command -v ogr2ogr >/dev/null; then
    rm -rf "$work/ogr-vsigzip"
    mkdir -p "$work/ogr-vsigzip"
    # GDAL keeps no .gfs schema beside a /vsigzip/ input, so it scans each file twice.
    t=0 c=0
    for f in "${gzroads[@]}"; do
      name=$(basename "$f" .gz)
      /usr/bin/time -f "%e %U %S" -o "$work/ogr_time.txt" \
        ogr2ogr -f "MapInfo File" "$work/ogr-vsigzip/$name.mif" "/vsigzip/$f" RoadLink >/dev/null 2>&1
      read -r w u sy <"$work/ogr_time.txt"
      t=$(awk -v a="$t" -v b="$w" 'BEGIN {print a + b}')
      c=$(awk -v a="$c" -v b="$u" -v d="$sy" 'BEGIN {print a + b + d}')
    done
    echo "ogr2ogr RoadLink only through /vsigzip/: $t s, processor $c s; itn2brinlow-cli on .gz is" \
      "$(awk -v a="$t" -v b="$gz_s" 'BEGIN {printf "%.2f", a / b}') times as fast by wall time," \
      "$(awk -v a="$c" -v b="$gz_cpu" 'BEGIN {printf "%.2f", a / b}') by processor time"
  fi
  zbuild="$build-zlib"
  cmake -S . -B "$zbuild" -G Ninja -DCMAKE_BUILD_TYPE=Release -DITN_BUILD_TESTS=OFF -DITN_FORCE_ZLIB=ON >/dev/null
  cmake --build "$build" --target inflate_speed -- -j2 >/dev/null
  cmake --build "$zbuild" --target inflate_speed -- -j2 >/dev/null
  "$build/bench/inflate_speed" --repeat 3 "${gzroads[0]}"
  "$zbuild/bench/inflate_speed" --repeat 3 "${gzroads[0]}"
  exit 0
fi

out="$work/out-itn"
rm -rf "$out"
args=()
for f in "${roads[@]}"; do args+=("--roads=$f"); done
args+=("${urban_args[@]}")
# ogr2ogr on the same input: each road file's RoadLink layer (and the urban file's PathLink layer).
ogr_peer() {
  local dir=$1 f
  rm -rf "$dir"
  mkdir -p "$dir"
  for f in "${roads[@]}"; do
    ogr2ogr -f "MapInfo File" "$dir/$(basename "$f" .gml).mif" "$f" RoadLink >/dev/null 2>&1
  done
  if [ "$urban" != 0 ]; then
    ogr2ogr -f "MapInfo File" "$dir/urban_paths.mif" "$data/urban_paths.gml" PathLink >/dev/null 2>&1
  fi
}
make_gfs() {  # GDAL writes a .gfs schema next to each input on its first read; make it once, untimed
  local f
  for f in "${roads[@]}" "${urban_args[@]#--urban=}"; do
    [ -f "${f%.gml}.gfs" ] || ogrinfo -ro -so "$f" >/dev/null 2>&1 || true
  done
}

if [ "$pairs" -gt 0 ]; then
  command -v ogr2ogr >/dev/null || { echo "bench.sh: --pairs needs ogr2ogr (gdal-bin)" >&2; exit 2; }
  make_gfs
  median() { sort -g | awk '{v[NR] = $1} END {print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2}'; }
  : >"$work/pairs.txt"
  echo "road files: ${#roads[@]}, $links road links, $mb MB; urban paths: $urban path links, $urban_mb MB;" \
    "$pairs pairs, itn2brinlow-cli to $format then ogr2ogr RoadLink (and PathLink) only"
  for ((r = 1; r <= pairs; r++)); do
    rm -rf "$out"
    /usr/bin/time -f "%e %M %U %S" -o "$work/time.txt" \
      "$cli" --out="$out" --format="$format" --phase-times --quiet "${args[@]}" >/dev/null 2>"$work/phases.txt"
    read -r seconds peak_kb user_s sys_s <"$work/time.txt"
    phases=$(awk -F'[: ,]+' '$5 != "0.000" {printf "%s%s", sep, $5; sep = "/"}' "$work/phases.txt")
    start=$(date +%s.%N)
    ogr_peer "$work/ogr-roadlink"
    ogr_s=$(awk -v a="$start" -v b="$(date +%s.%N)" 'BEGIN {printf "%.2f", b - a}')
    ratio=$(awk -v a="$ogr_s" -v b="$seconds" 'BEGIN {printf "%.2f", a / b}')
    echo "$seconds $peak_kb $user_s $sys_s $ogr_s $ratio" >>"$work/pairs.txt"
    echo "pair $r: itn2brinlow-cli $seconds s (phases $phases s; user $user_s s, sys $sys_s s," \
      "peak $((peak_kb / 1024)) MB), ogr2ogr $ogr_s s: $ratio times as fast"
  done
  itn_s=$(cut -d' ' -f1 "$work/pairs.txt" | median)
  ogr_s=$(cut -d' ' -f5 "$work/pairs.txt" | median)
  echo "medians: itn2brinlow-cli $itn_s s ($(awk -v b="$((bytes + urban_bytes))" -v s="$itn_s" 'BEGIN {printf "%.1f", b / 1e6 / s}') MB/s)," \
    "ogr2ogr RoadLink only $ogr_s s; ratio of each pair, median $(cut -d' ' -f6 "$work/pairs.txt" | median)," \
    "peak memory at most $(($(cut -d' ' -f2 "$work/pairs.txt" | sort -n | tail -1) / 1024)) MB"
  exit 0
fi
median() { sort -g | awk '{v[NR] = $1} END {print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2}'; }
echo
echo "road files: ${#roads[@]}, $links road links, $mb MB; urban paths: $urban path links, $urban_mb MB"
: >"$work/runs.txt"
for ((r = 1; r <= runs; r++)); do
  rm -rf "$out"
  /usr/bin/time -f "%e %M %U %S" -o "$work/time.txt" \
    "$cli" --out="$out" --format="$format" --phase-times --quiet "${args[@]}" >"$work/messages.txt" 2>"$work/phases.txt"
  read -r seconds peak_kb user_s sys_s <"$work/time.txt"
  echo "$seconds $peak_kb $user_s $sys_s" >>"$work/runs.txt"
  rate=$(awk -v b="$((bytes + urban_bytes))" -v s="$seconds" 'BEGIN {printf "%.1f", b / 1e6 / s}')
  echo "run $r: itn2brinlow-cli to $format: $seconds s, $rate MB/s, peak memory $((peak_kb / 1024)) MB" \
    "(user $user_s s, sys $sys_s s)"
  # Lines "Phase 1 / 3: 4.996 s, cpu 3.100 s (main thread 2.000 s)": wall and processor seconds
  # of all threads and of the thread that parses. The urban phases ("... / 2") read the urban
  # file, the road phases ("... / 3") the road files.
  while IFS= read -r line; do
    phase=${line%%:*}
    s=$(echo "${line#*: }" | awk '{print $1}')
    cpu=$(echo "${line#*cpu }" | awk '{print $1}')
    main=$(echo "${line#*main thread }" | awk '{print $1}')
    # The urban passes of a run without urban files take no time.
    [ "$s" = "0.000" ] && continue
    b=$bytes
    case "$phase" in *" / 2") b=$urban_bytes ;; esac
    echo "  $phase: $s s, $(awk -v b="$b" -v s="$s" 'BEGIN {printf "%.1f", b / 1e6 / s}') MB/s;" \
      "processor $cpu s (main thread $main s), $(awk -v b="$b" -v s="$cpu" 'BEGIN {printf "%.1f", b / 1e6 / s}')" \
      "MB per processor-second"
  done <"$work/phases.txt"
done
seconds=$(cut -d' ' -f1 "$work/runs.txt" | median)
user_s=$(cut -d' ' -f3 "$work/runs.txt" | median)
sys_s=$(cut -d' ' -f4 "$work/runs.txt" | median)
if [ "$runs" -gt 1 ]; then
  echo "medians of $runs runs: $seconds s ($(awk -v b="$((bytes + urban_bytes))" -v s="$seconds" \
    'BEGIN {printf "%.1f", b / 1e6 / s}') MB/s), user $user_s s, sys $sys_s s, peak memory at most" \
    "$(($(cut -d' ' -f2 "$work/runs.txt" | sort -n | tail -1) / 1024)) MB"
fi

if [ "$ogr" = 1 ] && command -v ogr2ogr >/dev/null; then
  make_gfs
  # Wall, user and system seconds of one command.
  time_of() { /usr/bin/time -f "%e %U %S" -o "$work/ogr_time.txt" "$@" >/dev/null 2>&1; cat "$work/ogr_time.txt"; }
  rm -rf "$work/ogr-roadlink" "$work/ogr-all"
  mkdir -p "$work/ogr-roadlink" "$work/ogr-all"
  t_link=0 c_link=0 t_all=0 c_all=0
  for f in "${roads[@]}"; do
    name=$(basename "$f" .gml)
    read -r w u sy < <(time_of ogr2ogr -f "MapInfo File" "$work/ogr-roadlink/$name.mif" "$f" RoadLink)
    t_link=$(awk -v a="$t_link" -v b="$w" 'BEGIN {print a + b}')
    c_link=$(awk -v a="$c_link" -v b="$u" -v c="$sy" 'BEGIN {print a + b + c}')
    read -r w u sy < <(time_of ogr2ogr -f "MapInfo File" -dsco FORMAT=MIF "$work/ogr-all/$name" "$f")
    t_all=$(awk -v a="$t_all" -v b="$w" 'BEGIN {print a + b}')
    c_all=$(awk -v a="$c_all" -v b="$u" -v c="$sy" 'BEGIN {print a + b + c}')
  done
  if [ "$urban" != 0 ]; then
    read -r w u sy < <(time_of ogr2ogr -f "MapInfo File" "$work/ogr-roadlink/urban_paths.mif" \
      "$data/urban_paths.gml" PathLink)
    t_link=$(awk -v a="$t_link" -v b="$w" 'BEGIN {print a + b}')
    c_link=$(awk -v a="$c_link" -v b="$u" -v c="$sy" 'BEGIN {print a + b + c}')
    read -r w u sy < <(time_of ogr2ogr -f "MapInfo File" -dsco FORMAT=MIF "$work/ogr-all/urban_paths" \
      "$data/urban_paths.gml")
    t_all=$(awk -v a="$t_all" -v b="$w" 'BEGIN {print a + b}')
    c_all=$(awk -v a="$c_all" -v b="$u" -v c="$sy" 'BEGIN {print a + b + c}')
  fi
  cpu=$(awk -v a="$user_s" -v b="$sys_s" 'BEGIN {print a + b}')
  report() {  # label, wall seconds, processor seconds
    echo "ogr2ogr $1: $2 s, $(awk -v b="$((bytes + urban_bytes))" -v s="$2" 'BEGIN {printf "%.1f", b / 1e6 / s}') MB/s," \
      "processor $3 s; itn2brinlow-cli is $(awk -v a="$2" -v b="$seconds" 'BEGIN {printf "%.2f", a / b}')" \
      "times as fast by wall time, $(awk -v a="$3" -v b="$cpu" 'BEGIN {printf "%.2f", a / b}') by processor time"
  }
  report "RoadLink layer only (and the urban PathLink layer)" "$t_link" "$c_link"
  report "all layers" "$t_all" "$c_all"
fi
