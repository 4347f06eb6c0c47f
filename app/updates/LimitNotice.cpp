#include "updates/LimitNotice.h"

#include "link/Format.h"
#include "link/Names.h"
#include "ui/Icons.h"
#include "ui/LiveText.h"
#include "ui/Painting.h"
#include "ui/Theme.h"
#include "updates/NoticeParts.h"

#include <QCoreApplication>
#include <QGridLayout>
#include <QLabel>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace corvane {

std::optional<LimitLook> limitLook(const Account &account, double now)
{
    const std::optional<Account::Tightest> tightest = account.limits.tightest(now);
    if (!account.signedIn() || !tightest || tightest->used < 80)
        return std::nullopt;
    LimitLook look;
    if (tightest->used >= 100)
        look.level = LimitLook::Level::reached;
    else
        look.level = tightest->used >= 95 ? LimitLook::Level::close : LimitLook::Level::near;
    look.name = account.label;
    look.percent = int(std::min(std::trunc(tightest->used), 100.0));
    look.limit = limitName(tightest->span);
    look.resetsAt = tightest->resetsAt;
    return look;
}

QString LimitLook::message(const QString &shownName) const
{
    // One arg() call per text: a chained one would read a "%1" inside the name as a place.
    // The name is a run of its own: one in Arabic or Hebrew would take the percentage after it
    // into its own direction.
    if (level == Level::reached)
        return QCoreApplication::translate("corvane::LimitNotice", "%1 llegó a su %2")
            .arg(Names::inLine(shownName), limit);
    return QCoreApplication::translate("corvane::LimitNotice", "%1: %2 % del %3")
        .arg(Names::inLine(shownName), QString::number(percent), limit);
}

QString LimitLook::resets(double now) const
{
    const std::optional<QString> text = Format::resets(resetsAt, now);
    if (!text || text->isEmpty())
        return {};
    return text->at(0).toUpper() + text->mid(1);
}

namespace {

// The message in at most two lines of its width. What says how close the limit is always
// shows: a name too long for both lines is shortened with an ellipsis, never the verdict.
class TwoLines : public QLabel {
public:
    explicit TwoLines(const LimitLook &look) : QLabel(look.message()), m_look(look)
    {
        setTextFormat(Qt::PlainText);
        QSizePolicy policy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        policy.setHeightForWidth(true);
        setSizePolicy(policy);
    }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override { return heightOf(lines(width)); }
    QSize minimumSizeHint() const override { return {0, fontMetrics().lineSpacing()}; }

    // The lines drawn at `width`.
    QStringList lines(int width) const
    {
        // Whole in two lines: no third one, and no word wider than the line.
        const auto fits = [&](const QString &text) {
            const QStringList three = Painting::wrapped(text, font(), width, 3);
            return three.size() <= 2 && std::ranges::all_of(three, [&](const QString &line) {
                       return QFontMetricsF(font()).horizontalAdvance(line) <= width;
                   });
        };
        if (fits(text()))
            return Painting::wrapped(text(), font(), width, 2);
        // The longest start of the name that leaves the rest whole.
        const QString &name = m_look.name;
        qsizetype low = 0, high = name.size() - 1;
        while (low < high) {
            const qsizetype mid = (low + high + 1) / 2;
            if (fits(m_look.message(name.left(mid).trimmed() + u'…')))
                low = mid;
            else
                high = mid - 1;
        }
        return Painting::wrapped(m_look.message(name.left(std::max<qsizetype>(low, 1)).trimmed() + u'…'), font(), width,
                                 2);
    }

    // How tall `lines` are drawn: a line whose letters carry marks above and below them (Thai,
    // Devanagari) takes the taller line of the font that draws them, not this font's.
    int heightOf(const QStringList &lines) const
    {
        constexpr qreal unbounded = QWIDGETSIZE_MAX;
        return int(std::ceil(QFontMetricsF(font())
                                 .boundingRect(QRectF(0, 0, unbounded, unbounded), Qt::AlignLeft, lines.join(u'\n'))
                                 .height()));
    }

protected:
    // Drawn here rather than set as the label's text, which would lay the column out again.
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setPen(palette().color(QPalette::WindowText));
        painter.setFont(font());
        painter.drawText(rect(), Qt::AlignLeft | Qt::AlignVCenter, lines(width()).join(u'\n'));
    }

private:
    LimitLook m_look;
};

} // namespace

LimitNotice::LimitNotice(const LimitLook &look, QWidget *parent) : QWidget(parent)
{
    auto *grid = new QGridLayout(this);
    grid->setContentsMargins(8, 4, 8, 4);
    grid->setHorizontalSpacing(8);
    grid->setVerticalSpacing(1);
    const QString resets = look.resets();
    auto *icon = new QLabel;
    icon->setFixedWidth(22);
    icon->setAlignment(Qt::AlignCenter);
    const QColor tint = look.level == LimitLook::Level::near ? Theme::amber.resolve(this) : Theme::danger.resolve(this);
    icon->setPixmap(Icons::pixmap(look.level == LimitLook::Level::reached
                                      ? QStringLiteral("exclamationmark.octagon")
                                      : QStringLiteral("gauge.with.dots.needle.67percent"),
                                  14, tint));
    grid->addWidget(icon, 0, 0, resets.isEmpty() ? 1 : 2, 1);
    auto *message = new TwoLines(look);
    message->setFont(Painting::font(13, QFont::Medium));
    grid->addWidget(message, 0, 1);
    if (!resets.isEmpty()) {
        QLabel *line = NoticeParts::label(resets, 11, QFont::Normal, true);
        new LiveText(line, [look] { return look.resets(); });
        grid->addWidget(line, 1, 1);
    }
    grid->setColumnStretch(1, 1);
    setMinimumHeight(42);
    setAccessibleName(resets.isEmpty() ? look.message() : look.message() + QStringLiteral(". ") + resets);
}

} // namespace corvane
