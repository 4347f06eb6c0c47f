// Asking the user before destructive and consequential actions.
#include "store/Confirmations.h"

#include "store/Desktop.h"

#include <QCoroFuture>
#include <QPromise>

#include <utility>

namespace corvane {

namespace {

// The answer a confirmation waits for. A request dropped unanswered (the Store that held it
// went away) answers no: the waiting coroutine then ends instead of reading a result that was
// never given or waiting for ever.
class PendingAnswer {
public:
    PendingAnswer() { m_promise.start(); }
    ~PendingAnswer() { give(false); }
    PendingAnswer(const PendingAnswer &) = delete;
    PendingAnswer &operator=(const PendingAnswer &) = delete;

    QFuture<bool> future() { return m_promise.future(); }
    void give(bool value)
    {
        if (std::exchange(m_given, true))
            return;
        m_promise.addResult(value);
        m_promise.finish();
    }

private:
    QPromise<bool> m_promise;
    bool m_given = false;
};

} // namespace

QCoro::Task<bool> Confirmations::ask(bool asSheet, QString title, QString message, QString action, bool destructive,
                                     std::vector<ConfirmRequest::Fact> facts,
                                     std::optional<ConfirmRequest::Other> other, std::function<bool()> holds)
{
    bool chosen = false;
    if (!asSheet) {
        chosen = co_await m_desktop->alert(std::move(title), std::move(message), std::move(facts), std::move(action),
                                           destructive, std::move(other), holds);
    } else {
        if (const auto &shown = m_request.peek())
            shown->answer(false);

        auto pending = std::make_shared<PendingAnswer>();
        QFuture<bool> answered = pending->future();
        // Only the request holds the answer, so dropping the request settles it.
        ConfirmRequest request([pending = std::move(pending)](bool value) { pending->give(value); }, std::move(title),
                               std::move(message), std::move(facts), std::move(action), destructive, std::move(other));
        request.holds = holds;
        m_request.set(std::move(request));
        chosen = co_await answered;
    }
    // A yes given in the same turn as the change that took its subject away acts on nothing.
    co_return chosen && (!holds || holds());
}

} // namespace corvane
