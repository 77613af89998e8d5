#include "engine/output_text.h"

#include "engine/diagnostics.h"
#include "engine/file_replace.h"

namespace matfit {

bool OutputText::writeTo(const std::string& path) const {
    switch (replaceFile(path, text_)) {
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
