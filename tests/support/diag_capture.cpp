#include "support/diag_capture.h"

#include <algorithm>

namespace matfit::test {

DiagCapture::DiagCapture()
    : sink_(DiagSink{[this](DiagChannel channel, const std::string& line) {
                         (channel == DiagChannel::Output ? output : error).push_back(line);
                     },
                     {}}) {}

bool DiagCapture::hasError(std::string_view line) const {
    return std::find(error.begin(), error.end(), line) != error.end();
}

}  // namespace matfit::test
