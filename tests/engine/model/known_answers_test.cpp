// The λ search and the fit command against answers computed outside the engine: the
// values below come from tests/engine/model/known_answers/ridge_reference.py, which redoes
// the standardisation, fold split, λ grid, ridge solve, back-transformation and
// metrics in 50-digit arithmetic (mpmath 1.3.0) on the exact double values of the data.
//
// Tolerance: 1e-10 relative. The engine's double-precision results agree to about
// 1e-13; 1e-10 leaves room for other compilers and summation orders while still
// catching any change of definition (fold boundaries, grid, deviation, intercept
// handling), which moves values by far more. One exception, 1e-8: the glass CV error
// at λ = 1e-6. Its oxide columns sum to 100, so the standardised Gram matrix is
// singular and only λ keeps the system regular; at λ = 1e-6 its condition number is
// about 4e7 and the normal equations with an explicit inverse keep only 9 digits
// (the engine is 9e-10 off; the same step-by-step algorithm run in Python doubles
// gives the engine's value to the last digit, and at 50 digits gives the answer below).
// Each chosen λ beats its runner-up by at least 1e-5 relative, so rounding cannot
// change the choice.
#include <cmath>
#include <cstdio>
#include <iomanip>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/commands/fit_command.h"
#include "engine/data/data_set.h"
#include "engine/model/lambda_search.h"
#include "engine/model/ridge_model.h"
#include "support/diag_capture.h"
#include "support/scratch_folder.h"

namespace matfit {
namespace {

constexpr double kRelativeTolerance = 1e-10;
/// A coefficient that is exactly 0 (a constant column) only has to be negligible.
constexpr double kZeroTolerance = 1e-12;

struct CvPoint {
    std::size_t candidate;
    double error;  ///< held-out MSE averaged over the 5 folds
    double tolerance = kRelativeTolerance;
};

struct KnownAnswer {
    const char* name;
    const char* csv;
    std::size_t chosen;  ///< index of the winning candidate among the 51
    double lambda;
    std::vector<CvPoint> cv;
    std::vector<double> coef;  ///< data units, intercept first
    double r2;
    double mse;
    double rmse;
};

// Two correlated features and a weak one with a noisy target: λ inside the grid.
constexpr const char* kHardness =
    "a,b,c,hardness\n"
    "3.12,1.86,1.98,5.02\n4.61,4.36,4.00,6.31\n7.89,5.87,2.68,8.33\n1.96,1.11,4.64,3.94\n"
    "8.46,7.26,4.00,9.38\n6.64,5.68,4.27,8.52\n8.92,6.47,3.03,8.30\n2.60,2.04,0.45,3.41\n"
    "9.41,8.11,2.74,9.11\n6.15,5.53,4.24,10.14\n5.58,4.33,2.99,5.82\n3.75,3.50,0.22,6.58\n"
    "1.42,1.34,1.40,2.17\n4.09,4.07,0.98,6.01\n4.72,3.30,3.16,5.50\n7.72,5.89,2.79,9.77\n"
    "9.14,6.67,0.31,10.48\n6.54,4.81,1.66,10.23\n2.60,2.01,0.21,4.00\n9.59,8.05,4.80,6.56\n";

// Oxide percentages summing to 100 in every row: only the ridge term makes the
// standardised system regular.
constexpr const char* kGlass =
    "SiO2,Na2O,CaO,Al2O3,density\n"
    "70.1,17.6,11.6,0.7,2.596\n72.8,15.9,9.7,1.6,2.522\n73.5,14.8,9.2,2.5,2.491\n"
    "72.8,13.1,10.1,4.0,2.506\n71.5,17.6,8.8,2.1,2.497\n79.9,10.2,8.3,1.6,2.404\n"
    "73.5,13.0,11.2,2.3,2.471\n81.5,10.2,7.3,1.0,2.365\n71.0,14.1,12.0,2.9,2.550\n"
    "69.8,16.4,10.1,3.7,2.575\n71.7,16.1,10.5,1.7,2.588\n75.4,11.3,10.3,3.0,2.447\n"
    "75.4,13.7,8.7,2.2,2.481\n72.2,16.7,7.5,3.6,2.452\n72.1,17.2,8.2,2.5,2.525\n"
    "77.9,13.9,6.6,1.6,2.384\n74.5,15.6,6.2,3.7,2.422\n72.8,12.5,11.7,3.0,2.565\n"
    "74.6,14.0,8.6,2.8,2.432\n75.9,11.7,8.6,3.8,2.418\n76.1,15.0,5.5,3.4,2.397\n"
    "77.6,11.5,10.2,0.7,2.381\n76.6,15.2,6.9,1.3,2.437\n73.4,14.2,11.0,1.4,2.487\n";

// Nearly exact linear target with a constant column; 13 rows, so the last fold holds
// 5. The smallest λ wins.
constexpr const char* kLinear =
    "x,fixed,z,y\n"
    "1.0,0.3,4.0,0.51\n2.0,0.3,1.0,4.74\n3.0,0.3,6.0,3.01\n4.0,0.3,3.0,7.24\n"
    "5.0,0.3,8.0,5.52\n6.0,0.3,2.0,11.99\n7.0,0.3,5.0,11.76\n8.0,0.3,7.0,12.24\n"
    "9.0,0.3,0.5,19.13\n10.0,0.3,9.0,14.76\n11.0,0.3,3.5,20.86\n12.0,0.3,6.5,20.64\n"
    "13.0,0.3,1.5,26.38\n";

const std::vector<KnownAnswer>& knownAnswers() {
    static const std::vector<KnownAnswer> answers{
        {"hardness", kHardness, 20, 4.000000600000001,
         {{0, 3.0476328930166846},
          {1, 2.8955560717152275},
          {18, 2.6101845481098669},
          {19, 2.6093598993893903},
          {20, 2.6090419890074694},
          {21, 2.6091890269765613},
          {22, 2.6097642051162952},
          {25, 2.6137490248414737},
          {49, 2.7158166593378431},
          {50, 2.7216166839530081}},
         {3.0563854790170774, 0.39032772788658484, 0.39943819884209048, -0.064340989455198395},
         0.67501098001356254, 1.9486728375320576, 1.3959487231026996},
        {"glass", kGlass, 17, 3.4000006600000003,
         {{0, 0.0011628740942303899, 1e-8},  // ill-conditioned, see above
          {1, 0.001155416508240473},
          {15, 0.0011043860772902745},
          {16, 0.0011037701250622507},
          {17, 0.0011034743320403736},
          {18, 0.0011034860635549709},
          {19, 0.0011037932554183711},
          {25, 0.0011112296681210288},
          {49, 0.0012071851857629644},
          {50, 0.0012127278867709834}},
         {2.9621714704348292, -0.0098108754625327908, 0.0072414375917670282, 0.015440450033373563,
          -0.0010782853908147845},
         0.8377031303873025, 7.3537359681930116e-4, 0.027117772711255273},
        {"linear", kLinear, 0, 1e-06,
         {{0, 2.2038772072350824e-4},
          {1, 0.066010109026689776},
          {2, 0.24041251315576314},
          {25, 13.001927657548585},
          {49, 25.596018783674861},
          {50, 26.040811054930643}},
         {1.4929903692852897, 2.0000160948552952, 0.0, -0.74790069179895845},
         0.99999836354173093, 9.4172471925578413e-5, 0.0097042501990405427},
    };
    return answers;
}

void expectClose(double actual, double expected, const std::string& what,
                 double tolerance = kRelativeTolerance) {
    const double allowed = expected == 0.0 ? kZeroTolerance : tolerance * std::fabs(expected);
    EXPECT_LE(std::fabs(actual - expected), allowed)
        << what << ": " << std::setprecision(17) << actual << " vs " << expected;
}

/// Reads `csv` through the CSV reader into a workspace, as the fit command gets it.
void load(const std::string& csv, Workspace& out) {
    test::ScratchFolder dir;
    DataSet set = readDataSet(dir.write("data.csv", csv), DataFileReading{});
    ASSERT_EQ(set.status, LoadStatus::Loaded);
    const std::shared_ptr<const DataSet> data = prepareDataSet(std::move(set));
    out.featureRows = std::shared_ptr<const Matrix>(data, &data->rows);
    out.targetValues = std::shared_ptr<const std::vector<double>>(data, &data->targets);
    out.data = data;
}

TEST(KnownAnswers, SearchGivesTheIndependentCvErrorsAndChoice) {
    for (const KnownAnswer& answer : knownAnswers()) {
        SCOPED_TRACE(answer.name);
        test::DiagCapture diag;
        Workspace data;
        ASSERT_NO_FATAL_FAILURE(load(answer.csv, data));
        const LambdaSearch search = searchLambda(data.rows(), data.targets(), 5, 1e-6, 10.0, 50);
        const double lambda = search.lambda;
        const std::vector<CvScore>& scores = search.scores;
        ASSERT_EQ(scores.size(), 51u);
        EXPECT_EQ(lambda, scores[answer.chosen].lambda);
        expectClose(lambda, answer.lambda, "chosen λ");
        for (const CvPoint& point : answer.cv) {
            const CvScore& score = scores[point.candidate];
            ASSERT_TRUE(score.mse.has_value()) << "candidate " << point.candidate;
            expectClose(*score.mse, point.error, "CV error of candidate " + std::to_string(point.candidate),
                        point.tolerance);
        }
    }
}

TEST(KnownAnswers, FitCommandGivesTheIndependentModel) {
    for (const KnownAnswer& answer : knownAnswers()) {
        SCOPED_TRACE(answer.name);
        test::DiagCapture diag;
        Workspace workspace;
        ASSERT_NO_FATAL_FAILURE(load(answer.csv, workspace));
        const FitResult result = fitFromStartColumn(workspace, 1);
        ASSERT_TRUE(result.ok()) << result.reason;
        ASSERT_TRUE(result.fit);
        const RidgeModel& model = result.fit->model;
        expectClose(result.lambda, answer.lambda, "λ");
        ASSERT_EQ(model.coef.size(), answer.coef.size());
        for (std::size_t j = 0; j < answer.coef.size(); ++j) {
            expectClose(model.coef[j], answer.coef[j], "coef[" + std::to_string(j) + "]");
        }
        expectClose(model.r2, answer.r2, "R²");
        expectClose(model.mse, answer.mse, "MSE");
        expectClose(model.rmse, answer.rmse, "RMSE");
    }
}

/// The data set with its property (the last column) rewritten as scale · value + offset.
std::string inOtherUnits(const char* csv, double scale, double offset) {
    std::istringstream in(csv);
    std::string text, line;
    std::getline(in, line);
    text = line + "\n";
    while (std::getline(in, line)) {
        const std::size_t comma = line.rfind(',');
        char value[32];
        std::snprintf(value, sizeof value, "%.17g", std::stod(line.substr(comma + 1)) * scale + offset);
        text += line.substr(0, comma + 1) + value + "\n";
    }
    return text;
}

TEST(KnownAnswers, R2IsTheSameInEveryUnitOfTheProperty) {
    // The fit runs on standardised targets, so R² does not change with the property's
    // unit or origin: the answers above hold for a thermal expansion in 1/K instead of
    // ppm/K (1e-6) and for a property of 1e9 + the values. The offset data keep 7 of
    // their digits after the 1e9, hence the wider tolerance there.
    const struct {
        const char* unit;
        double scale;
        double offset;
        double tolerance;
    } units[] = {{"1e-6", 1e-6, 0.0, 1e-9}, {"1e-12", 1e-12, 0.0, 1e-9}, {"1e9 + value", 1.0, 1e9, 1e-6}};
    for (const KnownAnswer& answer : knownAnswers()) {
        for (const auto& u : units) {
            SCOPED_TRACE(std::string(answer.name) + " in " + u.unit);
            test::DiagCapture diag;
            Workspace workspace;
            ASSERT_NO_FATAL_FAILURE(load(inOtherUnits(answer.csv, u.scale, u.offset), workspace));
            const FitResult result = fitFromStartColumn(workspace, 1);
            ASSERT_TRUE(result.ok()) << result.reason;
            ASSERT_TRUE(result.fit);
            EXPECT_NEAR(result.fit->model.r2, answer.r2, u.tolerance);
        }
    }
}

}  // namespace
}  // namespace matfit
