// "预测": new recipes through a fitted model, from the current fit or read back from
// either model file, matched to the recipe file's columns by name.
#include <cmath>
#include <fstream>
#include <sstream>

#include <gtest/gtest.h>

#include "engine/commands/export_command.h"
#include "engine/commands/fitted_model.h"
#include "engine/commands/load_command.h"
#include "engine/commands/predict_command.h"
#include "support/diag_capture.h"
#include "support/gbk_text.h"
#include "support/held_workspace.h"
#include "support/scratch_folder.h"

namespace matfit {
namespace {

/// The example data set loaded and fitted, its model files written into a scratch folder.
class FittedExample : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(loadDataFile(held.workspace, MATFIT_EXAMPLE_CSV).ok());
        fit = fitInPlace(held.workspace, 1);
        ASSERT_TRUE(fit.ok()) << fit.reason;
        saved = fittedModel(held.workspace, fit, MATFIT_EXAMPLE_CSV);
        ASSERT_TRUE(saved.has_value());
        const ExportResult written =
            writeOutputFiles({MATFIT_EXAMPLE_CSV, dir.path()}, modelFileJobs(held.workspace, saved), {});
        ASSERT_TRUE(written.ok()) << written.reason;
    }

    /// The model read back from the file with `suffix`.
    SavedModel readBack(const std::string& suffix) const {
        const ModelFileResult opened = openModelFile(dir.file("glass_density.csv" + suffix), {});
        EXPECT_TRUE(opened.ok()) << opened.reason;
        return opened.model.value_or(SavedModel{});
    }

    PredictResult predict(const SavedModel& model, const std::string& recipes) const {
        return predictRecipes(model, {recipes, dir.path()}, {});
    }

    test::DiagCapture diag;
    test::ScratchFolder dir;
    test::HeldWorkspace held;
    FitResult fit;
    std::optional<SavedModel> saved;
};

TEST_F(FittedExample, TheFullPrecisionModelFilePredictsTheTrainingRowsAsTheFitDid) {
    const PredictResult result = predict(readBack("_模型.json"), MATFIT_EXAMPLE_CSV);
    ASSERT_TRUE(result.ok()) << result.reason;
    ASSERT_EQ(result.recipes.size(), held.fit().y_pred.size());
    for (std::size_t i = 0; i < result.recipes.size(); ++i) {
        EXPECT_NEAR(result.recipes[i].value, held.fit().y_pred[i], 1e-12 * std::fabs(held.fit().y_pred[i])) << i;
        EXPECT_TRUE(result.recipes[i].outOfRange.empty()) << "training rows lie in their own range";
    }
    EXPECT_EQ(result.log.front(), "预测完成：共200个配方，其中0个有特征超出拟合数据的范围");
    EXPECT_EQ(result.log.back(), "预测结果已保存:" + dir.file("glass_density.csv_预测.csv"));
}

TEST_F(FittedExample, TheModelFilePredictsWithinItsSixDecimals) {
    const SavedModel model = readBack("_模型.csv");
    const PredictResult result = predict(model, MATFIT_EXAMPLE_CSV);
    ASSERT_TRUE(result.ok()) << result.reason;
    ASSERT_EQ(result.recipes.size(), held.fit().y_pred.size());
    for (std::size_t i = 0; i < result.recipes.size(); ++i) {
        // Each coefficient is off by at most half a unit of its sixth decimal.
        double bound = 0.5e-6;
        for (const double x : held.data().rows[i]) bound += 0.5e-6 * std::fabs(x);
        EXPECT_NEAR(result.recipes[i].value, held.fit().y_pred[i], bound) << i;
    }
}

TEST_F(FittedExample, ColumnsMatchByNameInAnyOrderAndOutOfRangeValuesAreNamed) {
    // The example's first recipe with its columns reversed, the property left out, an
    // extra column; then the same with Na2O above its largest value in the data.
    const std::vector<std::string> names = {"TiO2", "ZnO", "BaO", "SrO", "CaO", "MgO", "Li2O", "K2O", "Na2O", "B2O3", "Al2O3",
                                            "SiO2"};
    const std::vector<double> first = held.data().rows.front();
    std::ostringstream text;
    text << test::toGbk("批号");
    for (const std::string& name : names) text << "," << name;
    text << "\n";
    for (const double na2o : {first[3], 30.0}) {
        text << 7;
        for (std::size_t j = names.size(); j-- > 0;) text << "," << (j == 3 ? na2o : first[j]);
        text << "\n";
    }
    const std::string recipes = dir.write("new.csv", text.str());
    const PredictResult result = predict(*saved, recipes);
    ASSERT_TRUE(result.ok()) << result.reason;
    ASSERT_EQ(result.recipes.size(), 2u);
    EXPECT_NEAR(result.recipes[0].value, held.fit().y_pred[0], 1e-12);
    EXPECT_TRUE(result.recipes[0].outOfRange.empty());
    EXPECT_EQ(result.recipes[1].outOfRange, (std::vector<std::string>{"Na2O"}));
    EXPECT_EQ(result.outOfRangeCount, 1u);

    const std::vector<std::string> lines = test::crlfLines(test::readFile(dir.file("new.csv_预测.csv")));
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(test::fromGbk(lines[0]), "批号,TiO2,ZnO,BaO,SrO,CaO,MgO,Li2O,K2O,Na2O,B2O3,Al2O3,SiO2,预测值,超出范围");
    EXPECT_EQ(lines[1].substr(0, 2), "7,");
    EXPECT_EQ(lines[1].back(), ',') << "nothing out of range";
    const std::string flagged = test::fromGbk(lines[2]);
    EXPECT_EQ(flagged.substr(flagged.rfind(',') + 1), "Na2O");
}

TEST_F(FittedExample, RecipesThatCannotBePredictedSayWhy) {
    struct Case {
        const char* name;
        std::string text;  // UTF-8, written as GBK
        Outcome outcome;
        std::string reason;
    };
    const Case cases[] = {
        {"missing.csv", "SiO2,Al2O3,B2O3,Na2O,K2O,Li2O,MgO,CaO,SrO,ZnO\n1,2,3,4,5,6,7,8,9,10\n", Outcome::MissingColumns,
         "预测失败：配方文件缺少模型的特征列：BaO、TiO2"},
        {"twice.csv", "SiO2,Al2O3,B2O3,Na2O,K2O,Li2O,MgO,CaO,SrO,BaO,ZnO,TiO2,SiO2\n1,2,3,4,5,6,7,8,9,10,11,12,13\n",
         Outcome::MissingColumns, "预测失败：配方文件中有多列同名，无法确定用哪一列：SiO2"},
        {"nan.csv", "SiO2,Al2O3,B2O3,Na2O,K2O,Li2O,MgO,CaO,SrO,BaO,ZnO,TiO2\n1,2,3,4,5,6,7,8,9,10,11,12\n1,2,nan,4,5,6,7,8,9,10,11,12\n",
         Outcome::RaggedRows, "预测失败：文件第3行第3列（B2O3）的值不是有限数（nan）"},
        {"short.csv", "SiO2,Al2O3,B2O3,Na2O,K2O,Li2O,MgO,CaO,SrO,BaO,ZnO,TiO2\n1,2,3,4,5,6,7,8,9,10\n",
         Outcome::RaggedRows, "预测失败：文件第2行第11列（ZnO）没有数值"},
        {"empty.csv", "", Outcome::LoadFailed, "预测失败：文件是空的"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const PredictResult result = predict(*saved, dir.write(c.name, test::toGbk(c.text)));
        EXPECT_EQ(result.outcome, c.outcome);
        EXPECT_EQ(result.reason, c.reason);
        EXPECT_EQ(result.log.front(), "预测失败");
        EXPECT_TRUE(result.recipes.empty());
    }
}

}  // namespace
}  // namespace matfit
