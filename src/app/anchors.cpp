#include "app/anchors.h"

#include <QEvent>
#include <QObject>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QStringList>
#include <QVariant>
#include <QWidget>

#include <algorithm>
#include <vector>

namespace matfit {
namespace {

struct AnchoredChild {
    QWidget* widget;
    QRect design;
    bool left, top, right, bottom;
};

class AnchorKeeper : public QObject {
public:
    AnchorKeeper(QWidget* container, QSize designSize) : QObject(container), designSize_(designSize) {
        for (QWidget* child : container->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
            const QVariant anchors = child->property("anchors");
            if (!anchors.isValid()) continue;
            const QStringList edges = anchors.toString().split(QLatin1Char(','), Qt::SkipEmptyParts);
            const auto has = [&edges](const char* edge) { return edges.contains(QLatin1String(edge)); };
            children_.push_back({child, child->geometry(), has("left"), has("top"), has("right"), has("bottom")});
        }
        container->installEventFilter(this);
        place(container->size());
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Resize) place(static_cast<QWidget*>(watched)->size());
        return false;
    }

private:
    // One axis: anchored to both edges stretches, to the far edge only follows it,
    // otherwise the near edge holds.
    static void placeAxis(int designPos, int designLength, bool nearEdge, bool farEdge, int grow, int& pos,
                          int& length) {
        pos = designPos;
        length = designLength;
        if (nearEdge && farEdge)
            length = std::max(0, designLength + grow);
        else if (farEdge)
            pos = designPos + grow;
    }

    void place(QSize size) const {
        const int growX = size.width() - designSize_.width();
        const int growY = size.height() - designSize_.height();
        for (const AnchoredChild& c : children_) {
            int x, y, w, h;
            placeAxis(c.design.x(), c.design.width(), c.left, c.right, growX, x, w);
            placeAxis(c.design.y(), c.design.height(), c.top, c.bottom, growY, y, h);
            c.widget->setGeometry(x, y, w, h);
        }
    }

    QSize designSize_;
    std::vector<AnchoredChild> children_;
};

class LeftEdgeFollower : public QObject {
public:
    LeftEdgeFollower(QWidget& label, QWidget& pane) : QObject(&label), label_(label), pane_(pane) {
        pane.installEventFilter(this);
        follow();
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Move || event->type() == QEvent::Resize) follow();
        return false;
    }

private:
    void follow() const {
        const int left = label_.parentWidget() ? pane_.mapTo(label_.parentWidget(), QPoint(0, 0)).x() : pane_.x();
        label_.move(left, label_.y());
    }

    QWidget& label_;
    QWidget& pane_;
};

}  // namespace

void keepOverLeftEdge(QWidget& label, QWidget& pane) { new LeftEdgeFollower(label, pane); }

void keepAnchors(QWidget* container) {
    const QVariant designSize = container->property("designSize");
    new AnchorKeeper(container, designSize.isValid() ? designSize.toSize() : container->size());
}

}  // namespace matfit
