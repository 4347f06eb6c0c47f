#pragma once

#include <QString>
#include <QUuid>

#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace corvane {

// One question that asks the user to confirm an action. Copies share one
// answer: whoever answers first (the sheet, an alert, or the raiser replacing
// the request) decides, and every later answer is ignored. Not answering a
// question that is dismissed means false.
struct ConfirmRequest {
    // One consequence to point out, drawn in the warning colour when it warns.
    struct Fact {
        QUuid id = QUuid::createUuid();
        QString symbol; // icon name, such as "circle.fill"
        QString text;
        bool warns = false;
    };
    // A third choice besides the action and "Cancelar".
    struct Other {
        QString label;
        std::function<void()> run;
    };

    ConfirmRequest() = default;
    explicit ConfirmRequest(std::function<void(bool)> receiver)
        : m_answer(std::make_shared<Answer>(Answer{std::move(receiver)}))
    {
    }
    ConfirmRequest(std::function<void(bool)> receiver, QString title, QString message, std::vector<Fact> facts,
                   QString action, bool destructive, std::optional<Other> other)
        : title(std::move(title))
        , message(std::move(message))
        , facts(std::move(facts))
        , action(std::move(action))
        , destructive(destructive)
        , other(std::move(other))
        , m_answer(std::make_shared<Answer>(Answer{std::move(receiver)}))
    {
    }

    QUuid id = QUuid::createUuid();
    // Whether what the question is about still stands: the thing it acts on is still there, on
    // the connection it was asked on. Once it no longer does, the question closes unanswered
    // (no), and a yes given meanwhile does nothing. None: it always stands.
    std::function<bool()> holds;
    QString title;
    QString message;
    std::vector<Fact> facts;
    QString action;
    bool destructive = false;
    std::optional<Other> other;

    // Gives the answer once; later calls, from any copy, do nothing.
    void answer(bool value) const
    {
        if (!m_answer || m_answer->given)
            return;
        m_answer->given = true;
        if (auto receiver = std::exchange(m_answer->receiver, nullptr))
            receiver(value);
    }
    bool answered() const { return m_answer && m_answer->given; }

private:
    struct Answer {
        std::function<void(bool)> receiver;
        bool given = false;
    };
    std::shared_ptr<Answer> m_answer = std::make_shared<Answer>();
};

} // namespace corvane
