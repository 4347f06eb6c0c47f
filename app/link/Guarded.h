#pragma once

#include <QObject>
#include <QPointer>

#include <QCoroTask>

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
    const auto stillThere = [&alive] {
        if (!alive)
            throw OwnerGone{};
    };
    // A result, a failure and an OwnerGone thrown here alike end in the handler's check.
    try {
        if constexpr (std::is_void_v<T>) {
            co_await std::move(task);
            stillThere();
        } else {
            T value = co_await std::move(task);
            stillThere();
            co_return value;
        }
    } catch (...) {
        stillThere();
        throw;
    }
}

} // namespace corvane
