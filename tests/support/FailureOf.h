#pragma once

#include "link/RunnerError.h"
#include "support/RunTask.h"

#include <QString>

#include <exception>

namespace corvane::test {

// The user-facing text of what `task` throws, or "<ok>" when it succeeds.
template <typename T>
QString failureOf(QCoro::Task<T> task)
{
    try {
        runTask(std::move(task));
    } catch (const std::exception &error) {
        return userMessage(error);
    }
    return QStringLiteral("<ok>");
}

} // namespace corvane::test
