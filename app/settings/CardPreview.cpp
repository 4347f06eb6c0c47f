#include "settings/CardPreview.h"

#include "platform/Defaults.h"
#include "settings/Preferences.h"
#include "ui/Accent.h"
#include "ui/Painting.h"
#include "ui/Theme.h"

#include <QPainter>

namespace corvane {

CardPreview::CardPreview(platform::Defaults &defaults, QWidget *parent) : QWidget(parent), m_defaults(defaults)
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    connect(&defaults, &platform::Defaults::changed, this, [this](const QString &key) {
        for (const ChoicePreference *shown :
             {&Prefs::visualTextSize(), &Prefs::visualDensity(), &Prefs::visualDetail(), &Prefs::sendKey()}) {
            if (key == shown->key) {
                update();
                return;
            }
        }
    });
}

QSize CardPreview::sizeHint() const
{
    return {560, 150};
}

void CardPreview::paintEvent(QPaintEvent *)
{
    const double textSize = Prefs::visualTextSize().read(m_defaults).toDouble();
    const bool compact = Prefs::visualDensity().read(m_defaults) == QLatin1String("compact");
    const QString detail = Prefs::visualDetail().read(m_defaults).toString();
    const bool ctrlSends = Prefs::sendKey().read(m_defaults) == QLatin1String("command");

    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF card = QRectF(rect()).marginsRemoved(contentsMargins()).adjusted(0.5, 0.5, -0.5, -0.5);
    painter.fillPath(Painting::rounded(card, Radius::xl), BUI::group.resolve(this));
    painter.setPen(BUI::line.resolve(this));
    painter.drawPath(Painting::rounded(card, Radius::xl));

    const qreal pad = compact ? 10 : 16;
    const qreal gap = compact ? 4 : 8;
    QRectF line = card.adjusted(pad, pad, -pad, -pad);
    const QColor text = palette().color(QPalette::WindowText);
    const QColor quiet = BUI::text2.resolve(this);

    painter.setFont(Painting::font(textSize));
    const qreal lineHeight = QFontMetricsF(painter.font()).height();
    painter.setPen(text);
    painter.drawText(line, Qt::AlignLeft | Qt::AlignTop, tr("Revisa las pruebas y corrige lo que falle."));
    line.adjust(0, lineHeight + gap, 0, 0);

    painter.setFont(Painting::font(textSize - 2));
    painter.setPen(quiet);
    const qreal stepHeight = QFontMetricsF(painter.font()).height();
    QStringList steps;
    if (detail == QLatin1String("all"))
        steps = {tr("Leyó 4 archivos"), tr("Ejecutó las pruebas"), tr("Editó parser.cpp")};
    else if (detail == QLatin1String("steps"))
        steps = {tr("3 pasos")};
    for (const QString &step : steps) {
        painter.drawText(line, Qt::AlignLeft | Qt::AlignTop, QStringLiteral("›  ") + step);
        line.adjust(0, stepHeight + gap / 2, 0, 0);
    }
    line.adjust(0, gap / 2, 0, 0);
    painter.setFont(Painting::font(textSize));
    painter.setPen(text);
    painter.drawText(line, Qt::AlignLeft | Qt::AlignTop, tr("Listo: las 42 pruebas pasan."));

    painter.setFont(Painting::font(TextSize::small, QFont::Medium));
    painter.setPen(tones(currentAccent()).ink.resolve(this));
    painter.drawText(card.adjusted(pad, pad, -pad, -pad), Qt::AlignRight | Qt::AlignBottom,
                     ctrlSends ? tr("Ctrl Enter envía") : tr("Enter envía"));
}

} // namespace corvane
