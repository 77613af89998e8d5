#!/usr/bin/env python3
"""high_precision_ridge.py ROUTES.json: the error of every ridge route against a 50-digit solve.

ROUTES.json is route_accuracy's output. For every data set the CSV's doubles are read
exactly, standardised as the engine does (population deviations, kDeviationFloor), and
(DᵀD + λ·diag(0, 1, …, 1))β = Dᵀys with D = [1 | Z] is solved by a Cholesky
factorisation at 50 digits. Printed per data set and λ: the 2-norm condition number of
that system and each route's max |β − β*| / max |β*| ("singular" where a route gave
no coefficients).
"""
import json
import sys

from mpmath import fdot, fsum, mp, mpf, sqrt

mp.dps = 50
DEVIATION_FLOOR = mpf("1e-8")  # kDeviationFloor, src/engine/deviation_floor.h
ROUTES = ("step_by_step", "cholesky", "batch")
CONDITION_ITERATIONS = 30


def read_csv(path):
    """Feature columns and targets as exact copies of the file's doubles."""
    with open(path) as file:
        next(file)
        rows = [[float(v) for v in line.split(",")] for line in file]
    columns = [[mpf(row[j]) for row in rows] for j in range(len(rows[0]))]
    return columns[:-1], columns[-1]


def standardised(values):
    n = len(values)
    mean = fsum(values) / n
    deviation = sqrt(fsum((v - mean) ** 2 for v in values) / n)
    if deviation < DEVIATION_FLOOR:
        deviation = mpf(1)
    return [(v - mean) / deviation for v in values]


def normal_equations(features, targets):
    """DᵀD and Dᵀys, D = [1 | Z]; O(n·q²)."""
    d = [[mpf(1)] * len(targets)] + [standardised(column) for column in features]
    ys = standardised(targets)
    q = len(d)
    gram = [[None] * q for _ in range(q)]
    for a in range(q):
        for b in range(a, q):
            gram[a][b] = gram[b][a] = fdot(d[a], d[b])
    return gram, [fdot(column, ys) for column in d]


def penalised(gram, lam):
    """DᵀD + λ·diag(0, 1, …, 1): the intercept is not penalised."""
    return [[v + lam if i == j and i > 0 else v for j, v in enumerate(row)] for i, row in enumerate(gram)]


def cholesky(a):
    """Rows of the lower factor L (row i holds i + 1 entries); None if not positive definite."""
    factor = []
    for i, row in enumerate(a):
        li = []
        for j in range(i):
            li.append((row[j] - fdot(zip(li, factor[j]))) / factor[j][j])
        pivot = row[i] - fdot(li, li)
        if pivot <= 0:
            return None
        li.append(sqrt(pivot))
        factor.append(li)
    return factor


def cholesky_solve(factor, b):
    q = len(factor)
    y = []
    for i in range(q):
        y.append((b[i] - fdot(zip(factor[i], y))) / factor[i][i])
    x = [mpf(0)] * q
    for i in reversed(range(q)):
        x[i] = (y[i] - fdot((factor[k][i], x[k]) for k in range(i + 1, q))) / factor[i][i]
    return x


def largest_eigenvalue(apply, q):
    """Rayleigh quotient after power iteration with `apply`, from the all-ones start."""
    v = [mpf(1)] * q
    estimate = mpf(0)
    for _ in range(CONDITION_ITERATIONS):
        w = apply(v)
        estimate = fdot(v, w) / fdot(v, v)
        scale = max(abs(x) for x in w)
        v = [x / scale for x in w]
    return estimate


def condition_number(a, factor):
    """λmax(A) / λmin(A) by power and inverse iteration: a lower bound, close when the
    extreme eigenvalues stand apart."""
    q = len(a)
    largest = largest_eigenvalue(lambda v: [fdot(row, v) for row in a], q)
    smallest = 1 / largest_eigenvalue(lambda v: cholesky_solve(factor, v), q)
    return largest / smallest


def relative_error(beta, exact):
    if not beta:
        return None
    return max(abs(mpf(b) - e) for b, e in zip(beta, exact)) / max(abs(e) for e in exact)


def show(value):
    return "singular" if value is None else mp.nstr(value, 2, min_fixed=0, max_fixed=0)


def unpenalised_condition(gram):
    """The data's own conditioning; "singular" also when it is beyond the working precision."""
    factor = cholesky(gram)
    condition = condition_number(gram, factor) if factor else None
    return None if condition is None or condition > mpf(10) ** (mp.dps - 10) else condition


def main():
    with open(sys.argv[1]) as file:
        datasets = json.load(file)["datasets"]
    for data in datasets:
        gram, rhs = normal_equations(*read_csv(data["csv"]))
        print(f"{data['name']}: {data['rows']} rows, {data['columns']} columns, LAPACK {data['form']} form; "
              f"condition number at λ = 0: {show(unpenalised_condition(gram))}")
        print(f"{'λ':>8}{'condition':>11}{'step-by-step':>14}{'Cholesky':>11}{'batch':>11}")
        for k, lam in enumerate(data["lambdas"]):
            a = penalised(gram, mpf(lam))
            factor = cholesky(a)
            exact = cholesky_solve(factor, rhs)
            errors = [show(relative_error(data[route][k], exact)) for route in ROUTES]
            print(f"{lam:>8g}{show(condition_number(a, factor)):>11}{errors[0]:>14}{errors[1]:>11}{errors[2]:>11}")
        print()


if __name__ == "__main__":
    main()
