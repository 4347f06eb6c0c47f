/*
 * Stands in for a board in tests by logging commands as text instead of carrying them out, with
 * the board and its cards writing to one list so that their relative order is kept.
 */
#pragma once

#include "support/StubCanvas.h"

#include <QHash>
#include <QObject>
#include <QStringList>

#include <memory>

namespace corvane::test {

// A board with cards, recording the commands it receives.
class CardBoard final : public StubCanvas {
public:
    class Card final : public CardCommands {
    public:
        explicit Card(QStringList &calls) : m_calls(calls) {}
        void newConversation() override { m_calls << QStringLiteral("newConversation"); }
        // Showing and hiding log the same entry, since the flag is dropped.
        void showConversations(bool) override { m_calls << QStringLiteral("conversations"); }
        void openFile() override { m_calls << QStringLiteral("openFile"); }
        void chooseFace(CardFace face) override { m_calls << QStringLiteral("face ") + rawValue(face); }
        void toggleShell() override { m_calls << QStringLiteral("shell"); }

    private:
        // Refers to the board's own list, so a card must not be used after its board is gone.
        QStringList &m_calls;
    };

    QStringList calls;
    QHash<QString, std::shared_ptr<Card>> cards;
    double shownZoom = 1.0;

    void addCard(const QString &id) { cards.insert(id, std::make_shared<Card>(calls)); }

    bool shows(const QString &id) const override { return cards.contains(id); }
    void fit(bool) override { calls << QStringLiteral("fit"); }
    void arrange() override { calls << QStringLiteral("arrange"); }
    // Null for an id that was never added; the board keeps ownership.
    CardCommands *card(const QString &id) const override { return cards.value(id).get(); }
    double magnification() const override { return shownZoom; }
    // Only logs: zoom(1.5) adds "zoom 1.5" and magnification() still returns shownZoom, which the
    // test sets itself.
    void zoom(double value) override { calls << QStringLiteral("zoom %1").arg(value); }
};

} // namespace corvane::test
