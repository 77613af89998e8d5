#pragma once
// A pair of arrow buttons bound to a line edit, stepping the integer in its text.
// The limits apply to the arrows only: the user may type any text into the edit.
#include <QWidget>

class QLineEdit;
class QToolButton;

namespace matfit {

class UpDown : public QWidget {
    Q_OBJECT

public:
    explicit UpDown(QWidget* parent = nullptr);

    /// The edit whose text the arrows read and write; none by default.
    void setAssociate(QLineEdit* edit);

    int minimum() const { return minimum_; }
    int maximum() const { return maximum_; }
    int position() const { return position_; }
    void setMinimum(int value) { minimum_ = value; }
    /// A maximum below the minimum is allowed; the up arrow then counts down.
    void setMaximum(int value) { maximum_ = value; }
    /// Sets the position without clamping and writes it into the associate.
    void setPosition(int value);

    /// One arrow click: +1 moves one step towards the maximum, -1 towards the minimum.
    /// Starts from the associate's text when it holds an integer within the limits,
    /// otherwise from the current position; the result stays within the limits.
    void step(int direction);

private:
    QLineEdit* associate_ = nullptr;
    QToolButton* up_;
    QToolButton* down_;
    int minimum_ = 0;
    int maximum_ = 100;  // the range 0 … 100 until the window sets its own
    int position_ = 0;
};

}  // namespace matfit
