#include "settings/CardPreview.h"

#include "platform/Defaults.h"
#include "settings/Preferences.h"
#include "ui/Accent.h"
#include "ui/Icons.h"
#include "ui/Painting.h"
#include "ui/Theme.h"

#include <QCoreApplication>
#include <QPainter>
#include <QTextLayout>

#include <cmath>

namespace corvane {

namespace {

QString tr(const char *text)
{
    return QCoreApplication::translate("CardPreview", text);
}

constexpr qreal kInset = 12;
constexpr qreal kHeaderHeight = 30;
constexpr qreal kAnswerWidth = 360;

struct Step {
    const char *text;
    const char *note;
};
const Step kSteps[] = {
    {QT_TRANSLATE_NOOP("CardPreview", "Leyó Composer.tsx"), nullptr},
    {QT_TRANSLATE_NOOP("CardPreview", "Editó styles.css"), "+12 \u22123"},
    {QT_TRANSLATE_NOOP("CardPreview", "Corrió pnpm build"), nullptr},
};

QColor faded(QColor color, qreal alpha)
{
    color.setAlphaF(color.alphaF() * alpha);
    return color;
}

// Text on one line from `left`, its top at `top`; gives its width.
qreal line(QPainter *painter, const QString &text, const QFont &font, const QColor &color, qreal left, qreal top)
{
    const QFontMetricsF metrics(font);
    if (painter) {
        painter->setFont(font);
        painter->setPen(color);
        painter->drawText(QPointF(left, top + metrics.ascent()), text);
    }
    return metrics.horizontalAdvance(text);
}

// A paragraph wrapped to `width` with `spacing` added between its lines; gives its height.
qreal paragraph(QPainter *painter, const QString &text, const QFont &font, const QColor &color, qreal left, qreal top,
                qreal width, qreal spacing)
{
    QTextLayout layout(text, font);
    layout.beginLayout();
    qreal y = 0;
    for (QTextLine row = layout.createLine(); row.isValid(); row = layout.createLine()) {
        row.setLineWidth(width);
        row.setPosition(QPointF(0, y));
        y += row.height() + spacing;
    }
    layout.endLayout();
    if (painter) {
        painter->setPen(color);
        layout.draw(painter, QPointF(left, top));
    }
    return std::max<qreal>(0, y - spacing);
}

} // namespace

CardPreview::CardPreview(platform::Defaults &defaults, QWidget *parent) : QWidget(parent), m_defaults(defaults)
{
    setAccessibleName(tr("Vista previa de una tarjeta"));
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    connect(&defaults, &platform::Defaults::changed, this, [this](const QString &key) {
        for (const ChoicePreference *shown :
             {&Prefs::visualTextSize(), &Prefs::visualDensity(), &Prefs::visualDetail(), &Prefs::sendKey()}) {
            if (key == shown->key) {
                updateGeometry();
                update();
                return;
            }
        }
    });
}

CardPreview::Sizes CardPreview::sizes(double textSize, bool compact)
{
    const double answer = textSize - 1.5;
    return {.order = textSize - 2,
            .steps = textSize - 3,
            .answer = answer,
            .answerLineSpacing = answer * 0.45,
            .bodyGap = compact ? 6.0 : 12.0,
            .stepGap = compact ? 2.4 : 4.8,
            .paragraphGap = compact ? 3.6 : 7.2};
}

QStringList CardPreview::shownTexts(const QString &detail, const QString &sendKey)
{
    QStringList texts;
    if (detail == u"result") {
        texts << tr("3 pasos");
    } else {
        for (const Step &step : kSteps)
            texts << tr(step.text);
    }
    if (detail == u"all")
        texts << tr("Primero reviso cómo se dibuja el Markdown…");
    texts << (sendKey == u"command" ? tr("Ctrl Enter para enviar") : tr("Enter para enviar"));
    return texts;
}

int CardPreview::heightForWidth(int width) const
{
    return int(std::ceil(draw(nullptr, width)));
}

QSize CardPreview::sizeHint() const
{
    return {520, heightForWidth(520)};
}

void CardPreview::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF card(rect());
    painter.fillPath(Painting::rounded(card, 12), Theme::tile.resolve(this));
    Painting::strokeInside(painter, card, 12, faded(palette().color(QPalette::WindowText), 0.1), 1);
    draw(&painter, width());
}

qreal CardPreview::draw(QPainter *painter, qreal width) const
{
    const double textSize = Prefs::visualTextSize().read(m_defaults).toDouble();
    const QString density = Prefs::visualDensity().read(m_defaults).toString();
    const QString detail = Prefs::visualDetail().read(m_defaults).toString();
    const QString sendKey = Prefs::sendKey().read(m_defaults).toString();
    const Sizes size = sizes(textSize, density == u"compact");
    const QStringList texts = shownTexts(detail, sendKey);

    const QColor primary = palette().color(QPalette::WindowText);
    const QColor secondary = BUI::text2.resolve(this);
    const QColor tertiary = BUI::text3.resolve(this);
    const QColor green = faded(Theme::ready.resolve(this), 0.8);
    const qreal dpr = devicePixelRatioF();

    // Header: status dot, project chip, title, and the branch at the trailing edge.
    if (painter) {
        const qreal mid = kHeaderHeight / 2;
        qreal x = kInset;
        painter->setPen(Qt::NoPen);
        painter->setBrush(green);
        painter->drawEllipse(QRectF(x, mid - 3.5, 7, 7));
        x += 7 + 7;
        const QFont chipFont = Painting::font(11, QFont::Medium);
        const QFontMetricsF chipMetrics(chipFont);
        const QString project = QStringLiteral("Corvane");
        const QRectF chip(x, mid - chipMetrics.height() / 2 - 2, chipMetrics.horizontalAdvance(project) + 12,
                          chipMetrics.height() + 4);
        painter->fillPath(Painting::capsule(chip), faded(primary, 0.07));
        line(painter, project, chipFont, secondary, chip.left() + 6, chip.top() + 2);
        x = chip.right() + 7;
        const QFont titleFont = Painting::font(12, QFont::DemiBold);
        line(painter, tr("Mejorar la lectura"), titleFont, primary, x, mid - QFontMetricsF(titleFont).height() / 2);
        const QFont branchFont = Painting::font(11);
        const QString branch = QStringLiteral("main");
        const qreal branchLeft = width - kInset - QFontMetricsF(branchFont).horizontalAdvance(branch);
        line(painter, branch, branchFont, primary, branchLeft, mid - QFontMetricsF(branchFont).height() / 2);
        const QPixmap icon = Icons::pixmap(QStringLiteral("arrow.triangle.branch"), 9, primary, dpr);
        const QSizeF iconSize = icon.deviceIndependentSize();
        painter->drawPixmap(QPointF(branchLeft - 7 - iconSize.width(), mid - iconSize.height() / 2), icon);
        painter->fillRect(QRectF(0, kHeaderHeight, width, 1), faded(BUI::line.resolve(this), 0.5));
    }

    qreal y = kHeaderHeight + 1 + kInset;
    const qreal left = kInset, right = width - kInset;

    // The user's order, right-aligned in its bubble.
    const QFont orderFont = Painting::font(size.order);
    const QFontMetricsF orderMetrics(orderFont);
    const QString order = tr("Haz que las respuestas se lean mejor");
    const qreal bubbleWidth = std::min(orderMetrics.horizontalAdvance(order) + 20, right - left - 40);
    const QRectF bubble(right - bubbleWidth, y, bubbleWidth, orderMetrics.height() + 12);
    if (painter) {
        painter->fillPath(Painting::rounded(bubble, 12), faded(tones(currentAccent()).button, 0.22));
        line(painter, orderMetrics.elidedText(order, Qt::ElideRight, bubbleWidth - 20), orderFont, primary,
             bubble.left() + 10, bubble.top() + 6);
    }
    y = bubble.bottom() + size.bodyGap;

    // The steps: one summary label, or a line per step.
    const QFont stepFont = Painting::font(size.steps);
    const qreal stepHeight = QFontMetricsF(stepFont).height();
    int shown = 0;
    if (detail == u"result") {
        if (painter) {
            const QPixmap chevron = Icons::pixmap(QStringLiteral("chevron.right"), size.steps, secondary, dpr);
            const QSizeF chevronSize = chevron.deviceIndependentSize();
            painter->drawPixmap(QPointF(left, y + (stepHeight - chevronSize.height()) / 2), chevron);
            line(painter, texts[shown], stepFont, secondary, left + chevronSize.width() + 6, y);
        }
        ++shown;
        y += stepHeight;
    } else {
        for (const Step &step : kSteps) {
            if (painter) {
                painter->setPen(Qt::NoPen);
                painter->setBrush(faded(secondary, 0.5));
                painter->drawEllipse(QRectF(left, y + stepHeight / 2 - 2.5, 5, 5));
                const qreal textWidth = line(painter, texts[shown], stepFont, secondary, left + 5 + 6, y);
                if (step.note)
                    line(painter, QString::fromUtf8(step.note), stepFont, green, left + 5 + 6 + textWidth + 6, y);
            }
            ++shown;
            y += stepHeight + size.stepGap;
        }
        y -= size.stepGap;
    }
    y += size.bodyGap;

    if (detail == u"all") {
        QFont thinking = stepFont;
        thinking.setItalic(true);
        line(painter, texts[shown++], thinking, tertiary, left, y);
        y += stepHeight + size.bodyGap;
    }

    // The answer: two paragraphs at most 360 points wide.
    const QFont answerFont = Painting::font(size.answer);
    const qreal answerWidth = std::min(kAnswerWidth, right - left);
    y += paragraph(painter, tr("Listo. Las respuestas ahora usan una columna más angosta y más aire entre párrafos."),
                   answerFont, primary, left, y, answerWidth, size.answerLineSpacing);
    y += size.paragraphGap;
    y += paragraph(painter, tr("Los pasos quedan en gris para que la respuesta resalte."), answerFont, primary, left, y,
                   answerWidth, size.answerLineSpacing);
    y += size.bodyGap;

    // The send hint at the trailing edge.
    const QFont hintFont = Painting::font(11);
    const QFontMetricsF hintMetrics(hintFont);
    line(painter, texts[shown], hintFont, tertiary, right - hintMetrics.horizontalAdvance(texts[shown]), y);
    y += hintMetrics.height() + kInset;
    return y;
}

} // namespace corvane
