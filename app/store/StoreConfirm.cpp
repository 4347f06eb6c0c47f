// Asking the user before destructive and consequential actions.
#include "store/Store.h"

#include "store/Desktop.h"

#include <QCoroFuture>
#include <QPromise>

namespace corvane {

// Returns the user's answer through either the desktop's alert or a sheet request published in
// confirming. The arguments are taken by value because the coroutine stays suspended while the
// question is open.
QCoro::Task<bool> Store::confirm(QString title, QString message, QString action, bool destructive,
                                 std::vector<ConfirmRequest::Fact> facts, std::optional<ConfirmRequest::Other> other)
{
    Desktop &desktop = *m_services.desktop;
    if (phase.peek() != Phase::ready() || !desktop.canShowSheet(canvas())) {
        // The alert has no room for symbols or a third choice: the texts alone.
        QStringList lines;
        // Empty texts add no line: message "A" with facts "B" and "" gives "A\nB".
        if (!message.isEmpty())
            lines << message;
        for (const ConfirmRequest::Fact &fact : facts) {
            if (!fact.text.isEmpty())
                lines << fact.text;
        }
        co_return co_await desktop.alert(title, lines.join(QLatin1Char('\n')), action, destructive);
    }

    // Only one question is held at a time. The earlier one is answered no before it is replaced,
    // or its caller would stay suspended.
    if (const auto &shown = confirming.peek())
        shown->answer(false);

    // QPromise cannot be copied, so the callback shares it and keeps it alive for as long as the
    // request exists.
    auto promise = std::make_shared<QPromise<bool>>();
    QFuture<bool> answered = promise->future();
    promise->start();
    ConfirmRequest request([promise](bool value) {
        promise->addResult(value);
        promise->finish();
    });
    request.title = std::move(title);
    request.message = std::move(message);
    request.facts = std::move(facts);
    request.action = std::move(action);
    request.destructive = destructive;
    request.other = std::move(other);
    confirming.set(std::move(request));
    co_return co_await answered;
}

} // namespace corvane
