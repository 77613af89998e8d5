#pragma once
// The reason behind a failed command. The readers, the fit and the writers report why
// they failed as a diagnostic line; a command listens while it runs and keeps that line
// for the user, whether or not the diagnostics themselves are shown.
#include <string>

#include "engine/text/diagnostics.h"

namespace matfit {

class FailureDetail {
public:
    /// Installs a sink that passes every line on to the one installed before, which
    /// also decodes the names from data files as before.
    FailureDetail();
    ~FailureDetail();
    FailureDetail(const FailureDetail&) = delete;
    FailureDetail& operator=(const FailureDetail&) = delete;

    /// The first "[错误]" line since construction, else the first "[警告]" line, without
    /// its tag; empty when there was none.
    std::string text() const;
    /// "summary：detail" when there is a detail, else `summary`.
    std::string reason(const std::string& summary) const;

private:
    DiagSink previous_;
    std::string firstError_;
    std::string firstWarning_;
};

}  // namespace matfit
