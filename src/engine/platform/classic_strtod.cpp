#include "engine/platform/classic_strtod.h"

#include <clocale>
#include <cstdlib>

#if defined(_WIN32)
#include <locale.h>
#else
#include <locale.h>
#if defined(__APPLE__)
#include <xlocale.h>
#endif
#endif

namespace matfit {

#if defined(_WIN32)

double classicStrtod(const char* text, char** end) {
    static const _locale_t classic = _create_locale(LC_NUMERIC, "C");
    return _strtod_l(text, end, classic);
}

#else

double classicStrtod(const char* text, char** end) {
    static const locale_t classic = newlocale(LC_NUMERIC_MASK, "C", static_cast<locale_t>(nullptr));
    return strtod_l(text, end, classic);
}

#endif

}  // namespace matfit
