#!/usr/bin/env python3
"""Known answers for the ridge engine, computed independently of it with mpmath.

Reproduces the engine's definitions in 50-digit arithmetic on the exact double values
of the data: population standard deviations (below 1e-8 replaced by 1.0), an
unpenalised intercept on standardised data, 5 folds as consecutive blocks of n // 5
rows with the remainder in the last fold, 51 candidates j * (10 - 1e-6) / 50 + 1e-6
computed in double, held-out MSE in data units averaged over folds, the first minimum
winning, coefficients back-transformed to data units and R² clamped to [0, 1] (0 when
the targets' root-mean-square deviation is at most 4 machine epsilons of their largest
magnitude: they do not vary).

Prints the table pasted into known_answers_test.cpp. Not run by the tests:
    python3 tests/engine/model/known_answers/ridge_reference.py
"""
import mpmath as mp

mp.mp.dps = 50
FOLDS, LAMBDA_LO, LAMBDA_HI, STEPS = 5, 1e-6, 10.0, 50
DEVIATION_FLOOR = mp.mpf(1e-8)
SST_NOISE = 4 * mp.mpf(2) ** -52

DATA_SETS = {
    # Two correlated features and one weak one, noisy target: λ ends up inside the grid.
    "hardness": """a,b,c,hardness
3.12,1.86,1.98,5.02
4.61,4.36,4.00,6.31
7.89,5.87,2.68,8.33
1.96,1.11,4.64,3.94
8.46,7.26,4.00,9.38
6.64,5.68,4.27,8.52
8.92,6.47,3.03,8.30
2.60,2.04,0.45,3.41
9.41,8.11,2.74,9.11
6.15,5.53,4.24,10.14
5.58,4.33,2.99,5.82
3.75,3.50,0.22,6.58
1.42,1.34,1.40,2.17
4.09,4.07,0.98,6.01
4.72,3.30,3.16,5.50
7.72,5.89,2.79,9.77
9.14,6.67,0.31,10.48
6.54,4.81,1.66,10.23
2.60,2.01,0.21,4.00
9.59,8.05,4.80,6.56
""",
    # Oxide percentages summing to 100 per row: the standardised columns are linearly
    # dependent, so only the ridge term makes the system regular.
    "glass": """SiO2,Na2O,CaO,Al2O3,density
70.1,17.6,11.6,0.7,2.596
72.8,15.9,9.7,1.6,2.522
73.5,14.8,9.2,2.5,2.491
72.8,13.1,10.1,4.0,2.506
71.5,17.6,8.8,2.1,2.497
79.9,10.2,8.3,1.6,2.404
73.5,13.0,11.2,2.3,2.471
81.5,10.2,7.3,1.0,2.365
71.0,14.1,12.0,2.9,2.550
69.8,16.4,10.1,3.7,2.575
71.7,16.1,10.5,1.7,2.588
75.4,11.3,10.3,3.0,2.447
75.4,13.7,8.7,2.2,2.481
72.2,16.7,7.5,3.6,2.452
72.1,17.2,8.2,2.5,2.525
77.9,13.9,6.6,1.6,2.384
74.5,15.6,6.2,3.7,2.422
72.8,12.5,11.7,3.0,2.565
74.6,14.0,8.6,2.8,2.432
75.9,11.7,8.6,3.8,2.418
76.1,15.0,5.5,3.4,2.397
77.6,11.5,10.2,0.7,2.381
76.6,15.2,6.9,1.3,2.437
73.4,14.2,11.0,1.4,2.487
""",
    # Nearly exact linear target, a constant column (deviation floor) and 13 rows, so
    # the last fold holds 5: the smallest λ wins.
    "linear": """x,fixed,z,y
1.0,0.3,4.0,0.51
2.0,0.3,1.0,4.74
3.0,0.3,6.0,3.01
4.0,0.3,3.0,7.24
5.0,0.3,8.0,5.52
6.0,0.3,2.0,11.99
7.0,0.3,5.0,11.76
8.0,0.3,7.0,12.24
9.0,0.3,0.5,19.13
10.0,0.3,9.0,14.76
11.0,0.3,3.5,20.86
12.0,0.3,6.5,20.64
13.0,0.3,1.5,26.38
""",
}


def read_csv(text):
    rows = [[mp.mpf(float(v)) for v in line.split(",")] for line in text.strip().splitlines()[1:]]
    return [r[:-1] for r in rows], [r[-1] for r in rows]


def candidates():
    step = (LAMBDA_HI - LAMBDA_LO) / STEPS  # double arithmetic, like the engine
    return [j * step + LAMBDA_LO for j in range(STEPS + 1)]


def statistics(values):
    n = len(values)
    mean = mp.fsum(values) / n
    deviation = mp.sqrt(mp.fsum((v - mean) ** 2 for v in values) / n)
    return mean, (mp.mpf(1) if deviation < DEVIATION_FLOOR else deviation)


def fit(x, y, lam):
    n, p = len(x), len(x[0])
    features = [statistics([row[j] for row in x]) for j in range(p)]
    y_mean, y_std = statistics(y)
    d = mp.matrix(n, p + 1)
    for i in range(n):
        d[i, 0] = 1
        for j, (mean, std) in enumerate(features):
            d[i, j + 1] = (x[i][j] - mean) / std
    a = d.T * d
    for j in range(1, p + 1):
        a[j, j] += lam  # the intercept (0, 0) is not penalised
    beta = mp.lu_solve(a, d.T * mp.matrix([(v - y_mean) / y_std for v in y]))
    return {"features": features, "y": (y_mean, y_std), "beta": [beta[i] for i in range(p + 1)]}


def predict(model, row):
    beta = model["beta"]
    z = beta[0] + mp.fsum(beta[j + 1] * (v - m) / s for j, (v, (m, s)) in enumerate(zip(row, model["features"])))
    return z * model["y"][1] + model["y"][0]


def cv_error(x, y, lam):
    n = len(x)
    size = n // FOLDS
    errors = []
    for f in range(FOLDS):
        begin, end = f * size, (n if f == FOLDS - 1 else (f + 1) * size)
        if begin == end or end - begin == n:
            continue
        model = fit(x[:begin] + x[end:], y[:begin] + y[end:], lam)
        errors.append(mp.fsum((predict(model, x[r]) - y[r]) ** 2 for r in range(begin, end)) / (end - begin))
    return mp.fsum(errors) / len(errors)


def known_answer(x, y):
    lambdas = candidates()
    errors = [cv_error(x, y, mp.mpf(lam)) for lam in lambdas]
    best = 0
    for j in range(1, len(errors)):
        if errors[j] < errors[best]:
            best = j
    model = fit(x, y, mp.mpf(lambdas[best]))
    beta, (y_mean, y_std) = model["beta"], model["y"]
    slopes = [y_std * b / s for b, (_, s) in zip(beta[1:], model["features"])]
    shift = mp.fsum(b * m / s for b, (m, s) in zip(beta[1:], model["features"]))
    intercept = y_mean + beta[0] * y_std - shift * y_std
    n = len(y)
    sse = mp.fsum((predict(model, row) - t) ** 2 for row, t in zip(x, y))
    mean = mp.fsum(y) / n
    sst = mp.fsum((t - mean) ** 2 for t in y)
    constant = mp.sqrt(sst / n) <= SST_NOISE * max(abs(t) for t in y)
    r2 = mp.mpf(0) if constant else min(max(1 - sse / sst, mp.mpf(0)), mp.mpf(1))
    runner_up = min(e for j, e in enumerate(errors) if j != best)
    return {
        "lambdas": lambdas, "errors": errors, "best": best, "coef": [intercept] + slopes,
        "mse": sse / n, "rmse": mp.sqrt(sse / n), "r2": r2, "margin": (runner_up - errors[best]) / errors[best],
    }


def number(v):
    return mp.nstr(v, 17, min_fixed=-4, max_fixed=6)


def main():
    print(f"// mpmath {mp.__version__}, {mp.mp.dps} digits")
    for name, text in DATA_SETS.items():
        x, y = read_csv(text)
        answer = known_answer(x, y)
        best = answer["best"]
        shown = sorted({0, 1, best - 2, best - 1, best, best + 1, best + 2, 25, STEPS - 1, STEPS} & set(range(STEPS + 1)))
        print(f'// {name}: candidate {best} wins by a relative margin of {mp.nstr(answer["margin"], 3)}')
        print(f'{{"{name}", {best}, {answer["lambdas"][best]!r},')
        print("  {" + ",\n   ".join(f'{{{j}, {number(answer["errors"][j])}}}' for j in shown) + "},")
        print("  {" + ", ".join(number(c) for c in answer["coef"]) + "},")
        print(f'  {number(answer["r2"])}, {number(answer["mse"])}, {number(answer["rmse"])}}},')


if __name__ == "__main__":
    main()
