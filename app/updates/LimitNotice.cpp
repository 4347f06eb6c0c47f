#include "updates/LimitNotice.h"

#include "link/Format.h"
#include "ui/Icons.h"
#include "ui/Painting.h"
#include "ui/Theme.h"
#include "updates/NoticeParts.h"

#include <QCoreApplication>
#include <QGridLayout>
#include <QLabel>
#include <QPainter>

#include <cmath>

namespace corvane {

std::optional<LimitLook> limitLook(const Account &account, double now)
{
    const std::optional<Account::Tightest> tightest = account.limits.tightest(now);
    if (!account.signedIn() || !tightest || tightest->used < 80)
        return std::nullopt;
    LimitLook look;
    const QString name = limitName(tightest->span);
    if (tightest->used >= 100) {
        look.level = LimitLook::Level::reached;
        look.message = QCoreApplication::translate("corvane::LimitNotice", "%1 llegó a su %2").arg(account.label, name);
    } else {
        look.level = tightest->used >= 95 ? LimitLook::Level::close : LimitLook::Level::near;
        look.message = QCoreApplication::translate("corvane::LimitNotice", "%1: %2 % del %3")
                           .arg(account.label)
                           .arg(qint64(std::trunc(tightest->used)))
                           .arg(name);
    }
    if (const std::optional<QString> resets = Format::resets(tightest->resetsAt, now); resets && !resets->isEmpty())
        look.resets = resets->at(0).toUpper() + resets->mid(1);
    return look;
}

namespace {

// The message in at most two lines of its width: what does not fit ends in an ellipsis.
class TwoLines : public QLabel {
public:
    explicit TwoLines(const QString &text) : QLabel(text)
    {
        setTextFormat(Qt::PlainText);
        QSizePolicy policy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        policy.setHeightForWidth(true);
        setSizePolicy(policy);
    }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override { return int(lines(width).size()) * fontMetrics().lineSpacing(); }
    QSize minimumSizeHint() const override { return {0, fontMetrics().lineSpacing()}; }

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
    QStringList lines(int width) const { return Painting::wrapped(text(), font(), width, 2); }
};

} // namespace

LimitNotice::LimitNotice(const LimitLook &look, QWidget *parent) : QWidget(parent)
{
    auto *grid = new QGridLayout(this);
    grid->setContentsMargins(8, 4, 8, 4);
    grid->setHorizontalSpacing(8);
    grid->setVerticalSpacing(1);
    auto *icon = new QLabel;
    icon->setFixedWidth(22);
    icon->setAlignment(Qt::AlignCenter);
    const QColor tint = look.level == LimitLook::Level::near ? Theme::amber.resolve(this) : Theme::danger.resolve(this);
    icon->setPixmap(Icons::pixmap(look.level == LimitLook::Level::reached
                                      ? QStringLiteral("exclamationmark.octagon")
                                      : QStringLiteral("gauge.with.dots.needle.67percent"),
                                  14, tint));
    grid->addWidget(icon, 0, 0, look.resets.isEmpty() ? 1 : 2, 1);
    auto *message = new TwoLines(look.message);
    message->setFont(Painting::font(13, QFont::Medium));
    grid->addWidget(message, 0, 1);
    if (!look.resets.isEmpty())
        grid->addWidget(NoticeParts::label(look.resets, 11, QFont::Normal, true), 1, 1);
    grid->setColumnStretch(1, 1);
    setMinimumHeight(42);
    setAccessibleName(look.resets.isEmpty() ? look.message : look.message + QStringLiteral(". ") + look.resets);
}

} // namespace corvane
