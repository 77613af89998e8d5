#pragma once
// Keeps child controls attached to their container's edges when it is resized, the way
// the form was designed: each child names its edges in the dynamic property "anchors"
// ("left,top,right,bottom" in any combination; unanchored children stay where they are),
// and the container states the size it was designed at in "designSize".
class QWidget;

namespace matfit {

/// Records the current geometry of every anchored child of `container` as its design
/// geometry and re-places the children whenever `container` is resized. Call once,
/// after the children have their design geometry.
void keepAnchors(QWidget* container);

}  // namespace matfit

namespace matfit {

/// Keeps `label` over the left edge of `pane`, which a splitter may move: whenever the
/// pane moves or is resized, the label's x becomes the pane's left edge in the label's
/// parent; its y stays.
void keepOverLeftEdge(QWidget& label, QWidget& pane);

}  // namespace matfit
