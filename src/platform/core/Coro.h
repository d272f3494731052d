#pragma once
// The one place that includes the coroutine header: libc++ 13 (the browser toolchain)
// only has <experimental/coroutine>.
#if __has_include(<coroutine>)
#include <coroutine>
namespace fp::coro {
using std::coroutine_handle;
using std::suspend_always;
using std::suspend_never;
}  // namespace fp::coro
#else
#include <experimental/coroutine>
namespace fp::coro {
using std::experimental::coroutine_handle;
using std::experimental::suspend_always;
using std::experimental::suspend_never;
}  // namespace fp::coro
#endif
