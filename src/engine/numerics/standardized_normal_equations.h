#pragma once
// The pieces of a ridge fit that do not depend on λ: the standardisation statistics of
// the training rows and the normal equations DᵀD β = Dᵀy of the standardised problem
// (D = [1 | Z]). Every sum runs over the rows in file order, exactly as the plain
// matrix products would add them, so fits built from these pieces give bit-identical
// results while touching each row once instead of materialising D and Dᵀ.
#include <cstddef>
#include <vector>

#include "engine/numerics/deviation_floor.h"
#include "engine/numerics/matrix.h"

namespace matfit {

/// The rows of a fit: all rows of `rows` except the block [skipBegin, skipEnd).
struct RowSelection {
    const Matrix* rows = nullptr;
    std::size_t skipBegin = 0;
    std::size_t skipEnd = 0;

    std::size_t size() const { return rows->size() - (skipEnd - skipBegin); }
    template <class Body>
    void forEach(Body body) const {  // body(const std::vector<double>& row, std::size_t index)
        for (std::size_t i = 0; i < skipBegin; ++i) body((*rows)[i], i);
        for (std::size_t i = skipEnd; i < rows->size(); ++i) body((*rows)[i], i);
    }
};

/// True when a fit can take `x` and `y`: as many targets as rows, at least one row, and
/// every row holding the first row's values (at least one); a shorter row would be read
/// past its end.
bool fittable(const Matrix& x, const std::vector<double>& y);

/// Column means and population deviations (a deviation below kDeviationFloor becomes 1.0).
struct Scaling {
    std::vector<double> mean;
    std::vector<double> deviation;
};

/// Scaling of the first `columns` values of the selected rows.
Scaling featureScaling(const RowSelection& rows, std::size_t columns);

/// featureScaling of several selections of the same rows (the training rows of every
/// fold), bit for bit, in one pass over the rows per statistic instead of one per selection.
std::vector<Scaling> featureScalings(const std::vector<RowSelection>& selections, std::size_t columns);

/// Mean and deviation of the targets outside [skipBegin, skipEnd), as one-element vectors.
Scaling labelScaling(const std::vector<double>& y, std::size_t skipBegin = 0, std::size_t skipEnd = 0);

/// (x − mean) / deviation for values [firstColumn, mean.size()) of `row`, into the same
/// positions of `out`.
void standardizeRow(const double* row, const Scaling& features, double* out, std::size_t firstColumn = 0);
inline void standardizeRow(const std::vector<double>& row, const Scaling& features, double* out,
                           std::size_t firstColumn = 0) {
    standardizeRow(row.data(), features, out, firstColumn);
}

struct NormalEquations {
    std::size_t q = 0;            ///< coefficients: features + 1
    Matrix gram;                  ///< DᵀD, q × q
    Matrix rhs;                   ///< Dᵀ·ys, q × 1
};

/// DᵀD and Dᵀys of the standardised selected rows; O(n·q²), spread over the cores.
NormalEquations normalEquations(const RowSelection& rows, const std::vector<double>& y, const Scaling& features,
                                const Scaling& labels);

/// normalEquations of several selections of the same rows (the training rows of every
/// fold), each with its own scalings, bit for bit, in one pass over the rows.
std::vector<NormalEquations> normalEquations(const std::vector<RowSelection>& selections, const std::vector<double>& y,
                                             const std::vector<Scaling>& features, const std::vector<Scaling>& labels);

/// β = (DᵀD + λ·diag(0, 1, …, 1))⁻¹ Dᵀys; empty when the system is singular.
std::vector<double> solveStandardizedRidge(const NormalEquations& equations, double lambda);

}  // namespace matfit
