#!/usr/bin/env python3
"""Coverage of matfit's CV+ prediction intervals on recipes the model never saw.

Repeated random 80/20 splits of a data file: matfit-cli fits the 80 %, `predict` gives
intervals for the 20 %, and the script counts how often the interval holds the measured
value and how wide it is beside ±1.96 × the fit's cross-validation RMSE (the band a normal
error of that size would give). Runs on examples/glass_density.csv and on generated data
with normal noise of known deviation.

usage: bench/interval_coverage.py [PATH/TO/matfit-cli] [--splits N] [--level L]
"""
import argparse
import json
import os
import random
import subprocess
import sys
import tempfile

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))


def lines_of(path):
    with open(path, "rb") as f:
        lines = [line.rstrip(b"\r\n") for line in f if line.strip(b"\r\n, \t")]
    return lines[0], lines[1:]


def generated(rows, features, noise, seed):
    """y = 1 + Σ (j+1)/features · x_j + N(0, noise²), x uniform in [0, 10)."""
    rng = random.Random(seed)
    header = ",".join(f"x{j}" for j in range(features)).encode() + b",y"
    data = []
    for _ in range(rows):
        x = [rng.uniform(0, 10) for _ in range(features)]
        y = 1 + sum((j + 1) / features * v for j, v in enumerate(x)) + rng.gauss(0, noise)
        data.append(",".join(repr(v) for v in x + [y]).encode())
    return header, data


def split_run(cli, header, rows, rng, level, tmp):
    rows = rows[:]
    rng.shuffle(rows)
    cut = int(len(rows) * 0.8)
    train, test = rows[:cut], rows[cut:]
    train_path, test_path = os.path.join(tmp, "train.csv"), os.path.join(tmp, "test.csv")
    for path, part in ((train_path, train), (test_path, test)):
        with open(path, "wb") as f:
            f.write(b"\r\n".join([header] + part) + b"\r\n")
    subprocess.run([cli, "--json", "--quiet", "--out-dir", tmp, train_path], check=True, stdout=subprocess.DEVNULL)
    model_path = train_path + "_模型.json"
    with open(model_path, encoding="utf-8") as f:
        cv_rmse = json.load(f)["cv_rmse"]
    out = subprocess.run([cli, "predict", model_path, test_path, "--json", "--quiet", "--out-dir", tmp,
                          "--level", str(level)], check=True, capture_output=True).stdout
    predictions = json.loads(out)["predictions"]
    truth = [float(r.rsplit(b",", 1)[1]) for r in test]
    covered = sum(p["lower"] <= t <= p["upper"] for p, t in zip(predictions, truth))
    widths = [p["upper"] - p["lower"] for p in predictions]
    return covered, len(truth), sum(widths) / len(widths), 2 * 1.96 * cv_rmse


def report(name, cli, header, rows, splits, level, seed):
    rng = random.Random(seed)
    covered = total = 0
    ratios = []
    with tempfile.TemporaryDirectory() as tmp:
        for _ in range(splits):
            c, n, width, band = split_run(cli, header, rows, rng, level, tmp)
            covered += c
            total += n
            ratios.append(width / band)
    print(f"{name:<34} {len(rows):>6} {splits:>6} {100 * covered / total:>9.1f} % {sum(ratios) / len(ratios):>10.3f}")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("cli", nargs="?", default=os.path.join(ROOT, "build", "bin", "matfit-cli"))
    parser.add_argument("--splits", type=int, default=50)
    parser.add_argument("--level", type=float, default=0.95)
    args = parser.parse_args()
    print(f"level {args.level}: coverage of held-out recipes and mean width / (2 × 1.96 × CV RMSE)")
    print(f"{'data':<34} {'rows':>6} {'splits':>6} {'coverage':>11} {'width':>10}")
    header, rows = lines_of(os.path.join(ROOT, "examples", "glass_density.csv"))
    report("examples/glass_density.csv", args.cli, header, rows, args.splits, args.level, 1)
    for rows_count, features, noise in ((200, 5, 0.5), (1000, 10, 1.0), (5000, 20, 2.0)):
        header, rows = generated(rows_count, features, noise, rows_count)
        report(f"generated, {features} features, σ = {noise}", args.cli, header, rows, args.splits, args.level, 2)


if __name__ == "__main__":
    sys.exit(main())
