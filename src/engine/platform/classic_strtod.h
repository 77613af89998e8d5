#pragma once
// The C library's strtod with the classic ("C") locale, whatever the process locale is
// (a GUI toolkit may switch LC_NUMERIC to the user's locale at start-up).
namespace matfit {

double classicStrtod(const char* text, char** end);

}  // namespace matfit
