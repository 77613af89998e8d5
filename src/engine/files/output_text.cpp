#include "engine/files/output_text.h"

#include "engine/text/diagnostics.h"

namespace matfit {

bool OutputText::writeTo(const std::string& path) const { return reported(replaceFile(path, text_), path); }

bool OutputText::writeTo(const std::string& path, const std::function<bool(OutputText&)>& addNextPart) {
    bool more = true;
    bool first = true;
    return reported(replaceFile(path,
                                [&]() -> std::string_view {
                                    if (!first) text_.clear();
                                    first = false;
                                    // An empty part would end the file early: ask again.
                                    while (more && text_.empty()) more = addNextPart(*this);
                                    return text_;
                                }),
                    path);
}

bool OutputText::reported(ReplaceResult result, const std::string& path) {
    switch (result) {
        case ReplaceResult::Written:
            return true;
        case ReplaceResult::CannotOpen:
            diagErr() << "[错误] 无法打开文件：" << path;
            return false;
        case ReplaceResult::WriteFailed:
            diagErr() << "[错误] 写入文件失败：" << path;
            return false;
    }
    return false;
}

}  // namespace matfit
