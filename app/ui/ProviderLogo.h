#pragma once

#include "link/Agent.h"

#include <QColor>
#include <QPainterPath>
#include <QWidget>

#include <functional>
#include <optional>

class QPainter;

namespace corvane {

// An outline designed on a 24 × 24 grid (origin top left, y down), drawn at
// any size: scaled by the shorter side / 24 and anchored at the top-left
// corner, so spare room in a non-square box lies right or below.
struct Grid24 {
    std::function<void(QPainterPath &)> draw;
    QPainterPath path(const QRectF &rect) const;
};

// The mark of one of the two built-in providers, Claude or the OpenAI mark of
// Codex, filled with the non-zero rule.
class ProviderLogo : public QWidget {
    Q_OBJECT
public:
    ProviderLogo(bool codex, qreal size, bool colored, QWidget *parent = nullptr);

    static const Grid24 &claude();
    static const Grid24 &openAI();
    static QColor claudeOrange();

    // Paints the mark into `rect`: the provider's own colour when `colored`
    // (Claude orange; the OpenAI mark in the text colour), else `foreground`.
    static void paint(QPainter &painter, const QRectF &rect, bool codex, bool colored, const QColor &foreground);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    bool m_codex;
    qreal m_size;
    bool m_colored;
};

// A rounded tile with the provider mark of an agent kind: Codex for codex,
// Claude for every other kind.
class KindMark : public QWidget {
    Q_OBJECT
public:
    KindMark(Agent::Kind kind, qreal size, QWidget *parent = nullptr);

    static QString accessibleLabel(Agent::Kind kind);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    Agent::Kind m_kind;
    qreal m_size;
};

// A two-letter coloured tile for a registered command-line tool, or a generic
// symbol for a tool it does not know (ids match exactly).
class CliLogo : public QWidget {
    Q_OBJECT
public:
    struct Mark {
        QString letters;
        QColor tint;
    };

    CliLogo(const QString &id, qreal size, QWidget *parent = nullptr);

    static std::optional<Mark> mark(const QString &id);
    // Paints the mark of `id` into the square `tile`, the generic one in `view`'s secondary ink.
    static void paint(QPainter &painter, const QRectF &tile, const QString &id, const QWidget *view);
    // The same where no widget is at hand: the generic mark in `generic`, drawn at `ratio`.
    static void paint(QPainter &painter, const QRectF &tile, const QString &id, const QColor &generic, qreal ratio);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_id;
    qreal m_size;
};

} // namespace corvane
