#pragma once

#include <QEasingCurve>
#include <QHash>
#include <QString>

#include <array>
#include <functional>

namespace corvane {

// The fades of the tree's painted rows: the hover and selection fills, the focus ring
// and the press shrink. Each look of each row heads for on or off over the quick
// transition from wherever it stands, so a change in mid-fade turns back smoothly.
// Time comes from a clock, which tests step.
class RowFades {
public:
    enum class Look { hover, selected, ring, pressed };
    // Milliseconds from any fixed start.
    using Clock = std::function<qint64()>;

    // Without a clock, a monotonic one.
    explicit RowFades(Clock clock = {});

    void setClock(Clock clock);

    // Sends one look of a row (named by its key) toward on or off; nothing changes when
    // it already heads there. `animate` false puts it there at once.
    void set(Look look, const QString &row, bool on, bool animate = true);
    // How far the look stands, from 0 (off) to 1 (on).
    qreal value(Look look, const QString &row) const;
    // Some look is still on its way: the view repaints until this turns false.
    bool moving() const;

private:
    struct Fade {
        qreal from = 0;
        bool on = false;
        qint64 start = 0;
        int ms = 0;
        QEasingCurve curve;

        qreal at(qint64 now) const;
        bool done(qint64 now) const { return now - start >= ms; }
    };
    QHash<QString, Fade> &fades(Look look) { return m_fades[std::size_t(look)]; }
    const QHash<QString, Fade> &fades(Look look) const { return m_fades[std::size_t(look)]; }

    Clock m_clock;
    // One table per look, by row key.
    std::array<QHash<QString, Fade>, 4> m_fades;
};

} // namespace corvane
