#pragma once
// The model object: the loaded data set (raw rows, names, per-column ranges) and the
// ridge-regression model fitted to it (statistics, coefficients, predictions,
// residuals, metrics). Narrow strings are bytes as read from the data file (GBK);
// paths are in the operating system's file-name encoding.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "engine/numerics/matrix.h"
#include "engine/data/sample_lines.h"

namespace matfit {

struct PreparedDataSet;
struct Scaling;

/// How reading a data file ended.
enum class LoadStatus {
    Loaded,
    Unreadable,     ///< the file could not be opened
    Empty,          ///< not even a header line
    TooFewColumns,  ///< the header names fewer than two columns
    NoData,         ///< no line with at least two leading numbers
    NotAFile,       ///< a device, a pipe, a socket or a folder: not a regular file
    NotText,        ///< the header holds a NUL byte (UTF-16 text, or no text at all)
    RowTooLong,     ///< a row holds far more numbers than the header has names
    HeaderWiderThanData,  ///< the header names more columns than any row has numbers
    OutOfMemory,    ///< the data set would need more memory than the process can get
    Cancelled,      ///< stopped by the caller
};

class RidgeReg {
public:
    // ---- model statistics and coefficients (written by a fit) ----
    std::vector<double> x_mean;   ///< per-feature mean of the last fit's training rows
    std::vector<double> x_std;    ///< population deviation; below kDeviationFloor stored as 1.0
    double y_mean = 0.0;
    double y_std = 1.0;           ///< 1.0 keeps de-standardisation neutral before any fit
    bool standardized = false;    ///< set by the first feature standardisation, never reset
    std::vector<double> coef_std; ///< standardised units, intercept first
    double lambda = 0.01;
    std::vector<double> coef;     ///< data units, intercept first: what is exported
    std::vector<double> y_true;
    std::vector<double> y_pred;
    std::vector<double> abs_residuals;  ///< valid samples only, so possibly shorter than y_true
    std::vector<double> rel_residuals;  ///< percent, same length as abs_residuals
    double mse = 0.0;
    double rmse = 0.0;
    double r2 = 0.0;              ///< clamped to [0, 1]
    std::int32_t n_samples = 0;
    // ---- loaded data (written by loadCsv) ----
    std::vector<std::string> feature_names;  ///< every column but the last
    std::string property_name;
    std::vector<double> feature_min;  ///< indexed by file column, not by coefficient
    std::vector<double> feature_max;
    Matrix X_data;
    SampleLines sample_lines;  ///< the file line of each row of X_data
    std::int32_t start_col = 0;  ///< 0-based first feature column of the last fit
    /// 0-based file columns from start_col on that the last fit left out, ascending.
    std::vector<std::int32_t> excluded_columns;

    /// The 0-based file columns of the fitted features, in coefficient order: the named
    /// columns from start_col on, less excluded_columns.
    std::vector<std::size_t> fittedColumns() const;

    // ---- CSV reader ----
    /// Reads the header into the names and every row with at least two leading numbers
    /// into `featureRows` (all values but the last) and `targetValues` (the last).
    /// False, with one diagnostic line, when the header or the data cannot be read.
    bool loadCsv(const std::string& path, Matrix& featureRows, std::vector<double>& targetValues, bool hasHeader);
    /// loadCsv saying how it ended.
    LoadStatus readDataFile(const std::string& path, Matrix& featureRows, std::vector<double>& targetValues,
                            bool hasHeader);
    /// Makes `data` the loaded data set: names, X_data, y_true, sample lines and ranges,
    /// and `featureRows`/`targetValues`. Only moves, so it cannot fail half-way.
    void adoptDataSet(PreparedDataSet&& data, Matrix& featureRows, std::vector<double>& targetValues) noexcept;
    /// Fills feature_names/property_name from the first line; called by loadCsv.
    bool parseHeader(const std::string& path, bool hasHeader);
    /// parseHeader saying how it ended.
    LoadStatus readHeader(const std::string& path, bool hasHeader);
    /// Per-column min/max over `rows`, one entry per value of the first row; values
    /// missing from shorter rows are skipped. Wide data get the first few dozen columns'
    /// diagnostic lines and one line for the rest.
    void computeFeatureRanges(const Matrix& rows);
    /// Rewrites `out` with X_data's columns from `startCol` on, less the ascending file
    /// columns `excluded`. Throws std::invalid_argument (no data, negative or too large
    /// start column) or std::runtime_error (rows of unequal length) with a Chinese message.
    void extractColumns(Matrix& out, std::int32_t startCol, const std::vector<std::int32_t>& excluded = {}) const;

    // ---- standardisation ----
    void standardizeFeatures(Matrix& x);
    void standardizeLabels(std::vector<double>& y);
    std::vector<double> toDataScale(const std::vector<double>& v) const;
    void backTransformCoefficients();
    /// Stores feature statistics (x_mean, x_std, standardized) and reports them.
    void recordFeatureScaling(const Scaling& features);
    /// Stores target statistics (y_mean, y_std) and reports them.
    void recordLabelScaling(const Scaling& labels);

    // ---- fit ----
    /// Ridge fit with an unpenalised intercept on standardised data; true when
    /// coefficients, predictions and metrics were produced.
    bool fit(const Matrix& x, const std::vector<double>& y, double ridgeLambda);
    /// fit's work once `x` and `y` are known to be fittable; writes the fit's members as
    /// it goes.
    bool fitFittable(const Matrix& x, const std::vector<double>& y, double ridgeLambda);
    std::vector<double> predictStandardizedRows(const Matrix& rows) const;
    /// Residuals, MSE, RMSE and R² of y_pred against y_true over the samples where both
    /// are finite; R² = 1 − SSE/SST with SST = Σ(y − ȳ)², 0 when the targets do not vary
    /// (TargetSpread), whatever their unit.
    void computeMetrics();

    // ---- prediction services (NaN when the model cannot answer) ----
    double predict(const std::vector<double>& sample) const;
    std::vector<double> predictRows(const Matrix& rows) const;
    double predictArray(const double* values, int count) const;
    double predictWithCoef(const std::vector<double>& sample) const;
    std::vector<double> predictRowsWithCoef(const Matrix& rows) const;
    double getRmse() const { return rmse; }
    /// (c − z·rmse, c + z·rmse) with z = 1.96 for a level of exactly 0.95, else 1.645.
    std::pair<double, double> predictionInterval(double centre, double confidence) const;

    // ---- export ----
    /// Model file: intercept, one line per fitted feature with its range, metrics.
    bool exportModel(const std::string& path) const;
    /// Residual file: λ and metrics, then one line per sample.
    bool exportResults(const std::string& path) const;
};

}  // namespace matfit
