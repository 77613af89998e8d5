#pragma once
// Whether standard error goes to a terminal, where a progress line can rewrite itself.

namespace matfit {

bool standardErrorIsTerminal();

}  // namespace matfit
