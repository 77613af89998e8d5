#include "app/path_label.h"

#include <QEvent>
#include <QHelpEvent>
#include <QLabel>
#include <QPainter>
#include <QToolTip>

namespace matfit {
namespace {

/// Paints the label's text elided in the middle instead of letting QLabel wrap it, and
/// shows its tooltip as plain text: Qt takes a tooltip that looks like markup (a path
/// with "<font …>" in it) for rich text.
class ElidedPainter : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        auto* label = static_cast<QLabel*>(watched);
        if (event->type() == QEvent::ToolTip) {
            if (label->toolTip().isEmpty()) return QObject::eventFilter(watched, event);
            QToolTip::showText(static_cast<QHelpEvent*>(event)->globalPos(), plainToolTip(label->toolTip()), label);
            return true;
        }
        if (event->type() != QEvent::Paint) return QObject::eventFilter(watched, event);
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

QString plainToolTip(const QString& text) { return Qt::convertFromPlainText(text, Qt::WhiteSpacePre); }

QString shownPath(const QLabel& label) {
    return label.fontMetrics().elidedText(label.text(), Qt::ElideMiddle, label.contentsRect().width());
}

}  // namespace matfit
