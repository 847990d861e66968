// The one place that picks the coroutine header: <coroutine> on g++, <experimental/coroutine> on
// the web build's older libc++.
#pragma once

#if __has_include(<coroutine>) && !defined(__EMSCRIPTEN__)
#include <coroutine>
namespace lt::coro {
using std::coroutine_handle;
using std::suspend_always;
using std::suspend_never;
}  // namespace lt::coro
#else
#include <experimental/coroutine>
namespace lt::coro {
using std::experimental::coroutine_handle;
using std::experimental::suspend_always;
using std::experimental::suspend_never;
}  // namespace lt::coro
#endif
