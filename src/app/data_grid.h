#pragma once
// The string grid of the main window: a table view over DataGridModel whose fixed
// header row and fixed number column are the view's headers. Column and row indices
// of the accessors count those fixed lines, so column 0 is the number column and
// row 0 the header row.
#include <QString>
#include <QTableView>

#include "app/data_grid_model.h"

namespace matfit {

class DataGrid : public QTableView {
    Q_OBJECT

public:
    explicit DataGrid(QWidget* parent = nullptr);

    /// Replaces the content; the column widths go back to the default.
    void showTable(GridTable table);
    /// Text of the top-left cell (over the number column).
    void setCornerText(const QString& text);

    int colCount() const;
    int rowCount() const;
    /// Text of a cell, counting the header row and the number column.
    QString cell(int column, int row) const;
    int colWidth(int column) const;
    void setColWidth(int column, int width);

    DataGridModel& gridModel() { return model_; }
    const DataGridModel& gridModel() const { return model_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    DataGridModel model_;
    QString cornerText_;
};

}  // namespace matfit
