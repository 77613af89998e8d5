#pragma once
// Running out of memory is a result like any other: the command that could not get the
// memory it needed says so in one line, and what was there before stays as it was (each
// command changes the workspace only once its work has succeeded).
#include <cstddef>
#include <new>
#include <stdexcept>
#include <string>
#include <string_view>

#include "engine/commands/command_result.h"

namespace matfit {

/// What a command that ran out of memory leaves behind, unless it says otherwise.
inline constexpr const char* kNothingChanged = "未能完成，之前的数据和模型保持不变";

/// "内存不足：<doing>约需<size>，<consequence>"; without "约需<size>" when `bytesNeeded` is
/// 0 (not known).
std::string outOfMemoryLine(std::string_view doing, std::size_t bytesNeeded,
                            std::string_view consequence = kNothingChanged);

/// A result with outcome OutOfMemory whose log and reason are outOfMemoryLine.
template <class Result>
Result outOfMemory(std::string_view doing, std::size_t bytesNeeded) {
    Result result;
    result.outcome = Outcome::OutOfMemory;
    result.reason = outOfMemoryLine(doing, bytesNeeded);
    result.log = {result.reason};
    return result;
}

/// The result of command(), or outOfMemory(doing, bytesNeeded) when it threw
/// std::bad_alloc (or std::length_error: a size no allocation can meet). `bytesNeeded`
/// is read when that happens, so a command that learns the size as it goes can pass a
/// variable it fills in.
template <class Result, class Command>
Result reportingOutOfMemory(std::string_view doing, const std::size_t& bytesNeeded, Command&& command) {
    try {
        return command();
    } catch (const std::bad_alloc&) {
        return outOfMemory<Result>(doing, bytesNeeded);
    } catch (const std::length_error&) {
        return outOfMemory<Result>(doing, bytesNeeded);
    }
}

}  // namespace matfit
