#!/usr/bin/env bash
# Predicting 100 000 recipes with matfit-cli, with the CV+ intervals (the model JSON file
# as a fit of 100 000 rows writes it) and without (the same file with its fold models
# taken out, as a version-1 file reads): wall time and peak resident memory of each whole
# command, median of 5 runs; and the model file's size with and without the fold models.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bin=${1:-"$root/build/bin"}
rows=${ROWS:-100000}
features=${FEATURES:-10}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
data="$work/data.csv"
"$bin/make_dataset" "$rows" "$features" "$data"
"$bin/matfit-cli" --json --quiet --out-dir "$work" "$data" >/dev/null
with="$work/data.csv_模型.json"
without="$work/without_folds.json"
python3 - "$with" "$without" <<'PY'
import json, sys
model = json.load(open(sys.argv[1], encoding="utf-8"))
del model["folds"]
model["format_version"] = 1
json.dump(model, open(sys.argv[2], "w", encoding="utf-8"), ensure_ascii=False, indent=2)
PY
echo "model JSON file of $rows rows × $features features: $(stat -c %s "$with") bytes with the fold models," \
     "$(stat -c %s "$without") without"
printf '%-22s %10s %12s\n' "predict $rows recipes" "seconds" "peak MB"
for model in "$without" "$with"; do
  name=$([ "$model" = "$with" ] && echo "with intervals" || echo "without intervals")
  rm -f "$work/time"
  for run in 1 2 3 4 5; do
    /usr/bin/time -f '%e %M' -a -o "$work/time" "$bin/matfit-cli" predict "$model" "$data" --json --quiet \
      --out-dir "$work" >/dev/null
  done
  sort -n "$work/time" | sed -n 3p | {
    read -r seconds kb
    awk -v name="$name" -v s="$seconds" -v kb="$kb" 'BEGIN { printf "%-22s %10s %12.1f\n", name, s, kb / 1024 }'
  }
done
