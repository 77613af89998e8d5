#pragma once
// Text conversions through Qt, for the window and matfit-cli: GBK data-file text (the
// system ANSI code page of this tool), file names in the operating system's encoding,
// UTF-8 and window text.
#include <QString>

#include <string_view>

#include "engine/commands/text_codec.h"

namespace matfit {

/// Window text for GBK bytes; invalid bytes, and a character cut off at the end,
/// become U+FFFD.
QString fromAnsi(std::string_view bytes);

/// GBK bytes for UTF-8 text; a character GBK cannot hold becomes "?" and leaves the
/// result incomplete.
GbkText toAnsi(std::string_view utf8);

/// The conversions the command layer asks of a front end, done with Qt's codecs.
const TextCodec& qtTextCodec();

}  // namespace matfit
