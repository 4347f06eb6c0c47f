#pragma once

#include <QObject>
#include <QPointer>

#include <QCoroTask>

#include <optional>
#include <type_traits>

namespace corvane {

// Unwinds a coroutine whose owner went away while it waited, and every coroutine that awaits
// it. Not a std::exception: the handlers that turn failures into problem texts let it pass,
// and a task nobody awaits drops it.
struct OwnerGone {};

// Awaits `task` on behalf of `owner`. When the owner no longer exists once the task has ended,
// the awaiting coroutine gets OwnerGone instead of the task's result or failure, so the code
// after `co_await guarded(this, …)` never touches a destroyed object.
template <typename T>
QCoro::Task<T> guarded(const QObject *owner, QCoro::Task<T> task)
{
    const QPointer<const QObject> alive(owner);
    if constexpr (std::is_void_v<T>) {
        try {
            co_await std::move(task);
        } catch (...) {
            if (!alive)
                throw OwnerGone{};
            throw;
        }
        if (!alive)
            throw OwnerGone{};
    } else {
        std::optional<T> value;
        try {
            value.emplace(co_await std::move(task));
        } catch (...) {
            if (!alive)
                throw OwnerGone{};
            throw;
        }
        if (!alive)
            throw OwnerGone{};
        co_return std::move(*value);
    }
}

} // namespace corvane
