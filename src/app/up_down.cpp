#include "app/up_down.h"

#include <QLineEdit>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace matfit {
namespace {

QToolButton* arrowButton(QWidget* parent, Qt::ArrowType arrow) {
    auto* button = new QToolButton(parent);
    button->setArrowType(arrow);
    button->setAutoRepeat(true);
    button->setFocusPolicy(Qt::NoFocus);
    button->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
    return button;
}

}  // namespace

UpDown::UpDown(QWidget* parent)
    : QWidget(parent), up_(arrowButton(this, Qt::UpArrow)), down_(arrowButton(this, Qt::DownArrow)) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(up_);
    layout->addWidget(down_);
    connect(up_, &QToolButton::clicked, this, [this] { step(1); });
    connect(down_, &QToolButton::clicked, this, [this] { step(-1); });
}

void UpDown::setAssociate(QLineEdit* edit) {
    associate_ = edit;
    setPosition(position_);
}

void UpDown::setPosition(int value) {
    position_ = value;
    if (associate_) associate_->setText(QString::number(position_));
}

void UpDown::step(int direction) {
    const int low = std::min(minimum_, maximum_);
    const int high = std::max(minimum_, maximum_);
    int current = position_;
    bool isNumber = false;
    const int typed = associate_ ? associate_->text().trimmed().toInt(&isNumber) : 0;
    if (isNumber && typed >= low && typed <= high) current = typed;
    const int towardsMaximum = maximum_ >= minimum_ ? 1 : -1;
    const long long next = static_cast<long long>(current) + static_cast<long long>(direction) * towardsMaximum;
    setPosition(static_cast<int>(std::clamp<long long>(next, low, high)));
}

}  // namespace matfit
