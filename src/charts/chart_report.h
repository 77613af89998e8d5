#pragma once
// How a chart drawing talks to the user: log lines and modal messages, injected by
// the window (log pane, message box), by matfit-cli and by tests.
#include <QString>

#include <functional>

namespace matfit {

using ChartLogFn = std::function<void(const QString& line)>;
using ChartMessageFn = std::function<void(const QString& text)>;

struct ChartReport {
    ChartLogFn log;              ///< empty: lines are dropped
    ChartMessageFn showMessage;  ///< empty: messages are dropped
};

}  // namespace matfit
