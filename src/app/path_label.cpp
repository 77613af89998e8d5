#include "app/path_label.h"

#include <QEvent>
#include <QLabel>
#include <QPainter>

namespace matfit {
namespace {

/// Paints the label's text elided in the middle instead of letting QLabel wrap it.
class ElidedPainter : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::Paint) return QObject::eventFilter(watched, event);
        auto* label = static_cast<QLabel*>(watched);
        QPainter painter(label);
        painter.setPen(label->palette().color(label->foregroundRole()));
        painter.drawText(label->contentsRect(), static_cast<int>(label->alignment()), shownPath(*label));
        return true;
    }
};

}  // namespace

void showPathElided(QLabel& label) {
    label.setTextFormat(Qt::PlainText);
    label.setWordWrap(false);
    label.installEventFilter(new ElidedPainter(&label));
}

QString shownPath(const QLabel& label) {
    return label.fontMetrics().elidedText(label.text(), Qt::ElideMiddle, label.contentsRect().width());
}

}  // namespace matfit
