#!/usr/bin/env bash
# Two builds of matfit-cli paired on one generated data set: `--plots --json` end to end,
# run in turn (A B A B …) so that a machine whose speed drifts slows both alike. Prints
# each build's median user, system and wall seconds and peak resident memory, the ratios
# A/B of the medians, and whether the two wrote the same files: byte for byte, and for
# the PNG charts (whose bytes follow the compression level) pixel for pixel.
#   bench/paired_end_to_end.sh A_MATFIT_CLI B_MATFIT_CLI [ROWS [FEATURES [PAIRS]]]
# The data set comes from build/bin/make_dataset (MAKE_DATASET= to use another).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
a=$1 b=$2 rows=${3:-100000} features=${4:-50} pairs=${5:-7}
make_dataset=${MAKE_DATASET:-"$root/build/bin/make_dataset"}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
data="$work/data_${rows}x$features.csv"
"$make_dataset" "$rows" "$features" "$data"
mkdir -p "$work/A" "$work/B"

run() {  # build, out dir, times file
  /usr/bin/time -f '%U %S %e %M' -a -o "$3" "$1" --plots --json --quiet --out-dir "$2" "$data" >/dev/null 2>&1
}
run "$a" "$work/A" /dev/null  # warm-up: the data file and the libraries in the page cache
run "$b" "$work/B" /dev/null
for _ in $(seq "$pairs"); do
  run "$a" "$work/A" "$work/A.time"
  run "$b" "$work/B" "$work/B.time"
done

echo "$rows × $features, --plots --json, $pairs pairs, load $(cut -d' ' -f1-3 /proc/loadavg)"
python3 - "$work/A.time" "$work/B.time" <<'PY'
import statistics, sys
def medians(path):
    runs = [list(map(float, line.split())) for line in open(path) if line.strip()]
    return [statistics.median(column) for column in zip(*runs)]
a, b = medians(sys.argv[1]), medians(sys.argv[2])
print(f"{'median':<8}{'user s':>10}{'sys s':>10}{'cpu s':>10}{'wall s':>10}{'peak MB':>10}")
for name, (user, system, wall, kb) in (("A", a), ("B", b)):
    print(f"{name:<8}{user:>10.3f}{system:>10.3f}{user + system:>10.3f}{wall:>10.3f}{kb / 1024:>10.1f}")
print(f"{'A/B':<8}{a[0] / b[0]:>10.2f}{'':>10}{(a[0] + a[1]) / (b[0] + b[1]):>10.2f}{a[2] / b[2]:>10.2f}{a[3] / b[3]:>10.2f}")
PY

python3 - "$work/A" "$work/B" <<'PY'
import os, struct, sys, zlib

def pixels(path):
    """The decoded rows of an 8-bit PNG without palette or interlace, whatever its filters."""
    data = open(path, "rb").read()
    pos, idat, header = 8, b"", None
    while pos < len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        if kind == b"IHDR":
            header = struct.unpack(">IIBBBBB", body)
        elif kind == b"IDAT":
            idat += body
        pos += 12 + length
    width, height, depth, colour, _, _, interlace = header
    assert depth == 8 and interlace == 0 and colour in (0, 2, 4, 6), header
    bpp = {0: 1, 2: 3, 4: 2, 6: 4}[colour]
    raw, stride, rows, previous = zlib.decompress(idat), width * bpp, [], bytearray(width * bpp)
    for y in range(height):
        kind, row = raw[y * (stride + 1)], bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for i in range(stride):
            left = row[i - bpp] if i >= bpp else 0
            up, corner = previous[i], previous[i - bpp] if i >= bpp else 0
            if kind == 1: row[i] = (row[i] + left) & 255
            elif kind == 2: row[i] = (row[i] + up) & 255
            elif kind == 3: row[i] = (row[i] + (left + up) // 2) & 255
            elif kind == 4:
                p = left + up - corner
                pa, pb, pc = abs(p - left), abs(p - up), abs(p - corner)
                row[i] = (row[i] + (left if pa <= pb and pa <= pc else up if pb <= pc else corner)) & 255
        rows.append(bytes(row))
        previous = row
    return (width, height, colour), rows

a, b = sys.argv[1], sys.argv[2]
names = sorted(set(os.listdir(a)) | set(os.listdir(b)))
same = True
for name in names:
    pa, pb = os.path.join(a, name), os.path.join(b, name)
    if not (os.path.exists(pa) and os.path.exists(pb)):
        verdict = "only in " + ("A" if os.path.exists(pa) else "B")
    elif open(pa, "rb").read() == open(pb, "rb").read():
        verdict = "same bytes"
    elif name.endswith(".png"):
        verdict = "same pixels" if pixels(pa) == pixels(pb) else "different pixels"
    else:
        verdict = "different bytes"
    same = same and verdict.startswith("same")
    print(f"{verdict:<18}{os.path.getsize(pa) if os.path.exists(pa) else '-':>10}"
          f"{os.path.getsize(pb) if os.path.exists(pb) else '-':>10}  {name}")
sys.exit(0 if same else 1)
PY
