#pragma once
// Integer value of a text field with a fallback, as the desktop class library reads
// typed numbers: leading blanks, an optional sign, then decimal digits or a
// hexadecimal number introduced by '$', "0x" or 'x'; nothing may follow.
#include <QString>

namespace matfit {

/// The 32-bit integer `text` holds, or `fallback` when it holds none. Decimal values
/// outside the 32-bit range are not integers; hexadecimal ones up to FFFFFFFF are
/// taken as their 32-bit pattern ("$FFFFFFFF" is -1).
int strToIntDef(const QString& text, int fallback);

}  // namespace matfit
