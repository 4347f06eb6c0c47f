/*
 * Paints a sample card that follows the stored text size, density and detail, and glides from one
 * look to the next when one of them changes. draw() both measures and paints: with a null painter
 * it walks the same layout and only returns the height, which heightForWidth() reports to the
 * surrounding layout. A changed preference makes reshape() read the target and run m_transition
 * from 0 to 1, and each tick blends m_shape between the two looks. As a look is made of numbers
 * alone, the same code draws a half-way look and a final one.
 */
#include "settings/CardPreview.h"

#include "platform/Defaults.h"
#include "settings/Preferences.h"
#include "ui/Accent.h"
#include "ui/Icons.h"
#include "ui/Motion.h"
#include "ui/Painting.h"
#include "ui/Theme.h"

#include <QCoreApplication>
#include <QPainter>
#include <QTextLayout>

#include <cmath>

namespace corvane {

namespace {

constexpr qreal kInset = 12;
constexpr qreal kHeaderHeight = 30;
constexpr qreal kAnswerWidth = 360;
// How long a change of the detail, the density or the text size takes.
constexpr int kChangeMs = 180;

// text is the untranslated source, marked for the CardPreview context and looked up with tr() when
// used. note is shown as it stands, in green after the text, and null means no note.
struct Step {
    const char *text;
    const char *note;
};
// The number of entries is also written out elsewhere: in "3 pasos" and in the 3 rows and 2 gaps
// of listHeight in draw(). They must change together.
const Step kSteps[] = {
    {QT_TRANSLATE_NOOP("CardPreview", "Leyó Composer.tsx"), nullptr},
    {QT_TRANSLATE_NOOP("CardPreview", "Editó styles.css"), "+12 \u22123"},
    {QT_TRANSLATE_NOOP("CardPreview", "Corrió pnpm build"), nullptr},
};

// A value other than "command" gives the plain Enter hint.
QString sendHint(const QString &sendKey)
{
    return sendKey == u"command" ? CardPreview::tr("Ctrl+Enter para enviar") : CardPreview::tr("Enter para enviar");
}

// mix(10, 20, 0.25) gives 12.5. progress is not clamped.
double mix(double from, double to, double progress)
{
    return from + (to - from) * progress;
}

// Scales the alpha the colour already has: one at 0.5 faded by 0.5 ends at 0.25.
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
        // drawText() places the baseline, so the ascent is added to get from the top down to it.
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
        // Setting the width is what breaks the line, so its height can be read only after this.
        row.setLineWidth(width);
        row.setPosition(QPointF(0, y));
        y += row.height() + spacing;
    }
    layout.endLayout();
    if (painter) {
        painter->setPen(color);
        layout.draw(painter, QPointF(left, top));
    }
    // The loop adds spacing after the last line too, and it is taken off here: three lines of 20
    // with a spacing of 5 bring y to 75 and give 70. The lower bound keeps a layout without lines
    // from giving a negative height.
    return std::max<qreal>(0, y - spacing);
}

} // namespace

// storedShape() reads m_defaults, so that member must be declared before m_shape. The first look
// is taken as stored, without a glide.
CardPreview::CardPreview(platform::Defaults &defaults, QWidget *parent)
    : QWidget(parent), m_defaults(defaults), m_shape(storedShape())
{
    setAccessibleName(tr("Vista previa de una tarjeta"));
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    // Without this flag the surrounding layout would not ask heightForWidth().
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    m_transition.setStartValue(0.0);
    m_transition.setEndValue(1.0);
    m_transition.setDuration(kChangeMs);
    m_transition.setEasingCurve(Motion::easeOut());
    connect(&m_transition, &QVariantAnimation::valueChanged, this, [this](const QVariant &progress) {
        m_shape = between(m_from, m_to, progress.toDouble());
        // The height changes during the glide, so the surrounding layout has to ask for it again
        // at each tick; a repaint alone would leave the card at its old height.
        updateGeometry();
        update();
    });
    connect(&defaults, &platform::Defaults::changed, this, [this](const QString &key) {
        for (const ChoicePreference *moving :
             {&Prefs::visualTextSize(), &Prefs::visualDensity(), &Prefs::visualDetail()})
            if (key == moving->key)
                return reshape();
        // The send key changes the words of one line and no height, so a repaint is enough.
        if (key == Prefs::sendKey().key)
            update();
    });
}

// lines runs from the one-line summary at 0 to a line per step at 1, and thinking from hidden to
// shown. "result" gives 0 and 0, "all" gives 1 and 1, and any other detail 1 and 0.
CardPreview::Shape CardPreview::shapeFor(double textSize, bool compact, const QString &detail)
{
    return {.sizes = sizes(textSize, compact),
            .lines = detail == u"result" ? 0.0 : 1.0,
            .thinking = detail == u"all" ? 1.0 : 0.0};
}

// Progress 0 gives from and 1 gives to. A field added to Shape or Sizes has to be blended here as
// well: otherwise it falls to its default during a glide and stays there, because m_shape keeps
// the last result.
CardPreview::Shape CardPreview::between(const Shape &from, const Shape &to, double progress)
{
    const Sizes &a = from.sizes, &b = to.sizes;
    const auto at = [progress](double x, double y) { return mix(x, y, progress); };
    return {.sizes = {.order = at(a.order, b.order),
                      .steps = at(a.steps, b.steps),
                      .answer = at(a.answer, b.answer),
                      .answerLineSpacing = at(a.answerLineSpacing, b.answerLineSpacing),
                      .bodyGap = at(a.bodyGap, b.bodyGap),
                      .stepGap = at(a.stepGap, b.stepGap),
                      .paragraphGap = at(a.paragraphGap, b.paragraphGap)},
            .lines = at(from.lines, to.lines),
            .thinking = at(from.thinking, to.thinking)};
}

CardPreview::Shape CardPreview::storedShape() const
{
    return shapeFor(Prefs::visualTextSize().read(m_defaults).toDouble(),
                    Prefs::visualDensity().read(m_defaults).toString() == u"compact",
                    Prefs::visualDetail().read(m_defaults).toString());
}

void CardPreview::reshape()
{
    // Stopped first, so that a glide still running cannot pull m_shape back towards its old target
    // after the new one is set below.
    m_transition.stop();
    const Shape target = storedShape();
    if (Motion::reduced()) {
        // Nothing moves: the card takes its new shape at once and keeps no clock running.
        m_shape = target;
        updateGeometry();
        update();
        return;
    }
    // From wherever a glide under way has got to.
    m_from = m_shape;
    m_to = target;
    m_transition.start();
}

// The fonts depend on the text size alone and the gaps on the density, which halves them when
// compact. A text size of 15 gives an order of 13, steps of 12, an answer of 13.5 and an answer
// line spacing of 6.075.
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

// Lists the texts that depend on the two preferences, in the order in which draw() paints them,
// for a finished look and not one on the way. draw() does not read this list, so a change to its
// conditions or words must be repeated here.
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
    texts << sendHint(sendKey);
    return texts;
}

int CardPreview::heightForWidth(int width) const
{
    // Rounded up, so that a fraction of a pixel does not cut the bottom edge.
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
    // The background and its outline go first, because draw() paints only the content on top of
    // them.
    painter.fillPath(Painting::rounded(card, 12), Theme::tile.resolve(this));
    Painting::strokeInside(painter, card, 12, faded(palette().color(QPalette::WindowText), 0.1), 1);
    draw(&painter, width());
}

// y runs down the card, and each part adds its height and the gap after it. What moves y must stay
// outside the painter checks, or the height measured would differ from the one painted.
qreal CardPreview::draw(QPainter *painter, qreal width) const
{
    const QString sendKey = Prefs::sendKey().read(m_defaults).toString();
    const Sizes &size = m_shape.sizes;

    const QColor primary = palette().color(QPalette::WindowText);
    const QColor secondary = BUI::text2.resolve(this);
    const QColor tertiary = BUI::text3.resolve(this);
    const QColor green = faded(Theme::ready.resolve(this), 0.8);
    const qreal dpr = devicePixelRatioF();

    // Header: status dot, project chip, title, and the branch at the trailing edge.
    if (painter) {
        // The header takes a fixed height, so it is skipped whole when only measuring.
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
        // Measured first, since the branch ends at the right inset and its icon is then placed to
        // the left of it.
        const qreal branchLeft = width - kInset - QFontMetricsF(branchFont).horizontalAdvance(branch);
        line(painter, branch, branchFont, primary, branchLeft, mid - QFontMetricsF(branchFont).height() / 2);
        const QPixmap icon = Icons::pixmap(QStringLiteral("arrow.triangle.branch"), 9, primary, dpr);
        // The pixmap is made for the screen's pixel ratio, and positions are in logical units: 18
        // pixels at a ratio of 2 take up 9.
        const QSizeF iconSize = icon.deviceIndependentSize();
        painter->drawPixmap(QPointF(branchLeft - 7 - iconSize.width(), mid - iconSize.height() / 2), icon);
        painter->fillRect(QRectF(0, kHeaderHeight, width, 1), faded(BUI::line.resolve(this), 0.5));
    }

    // The content starts at 43: the header's 30, its separator of 1 and the inset of 12.
    qreal y = kHeaderHeight + 1 + kInset;
    const qreal left = kInset, right = width - kInset;

    // The user's order, right-aligned in its bubble.
    const QFont orderFont = Painting::font(size.order);
    const QFontMetricsF orderMetrics(orderFont);
    const QString order = tr("Haz que las respuestas se lean mejor");
    // The text with 10 of padding on each side, but at least 40 short of the full inner width. In
    // a card 520 wide that limit is 456, and a longer text is elided to fit.
    const qreal bubbleWidth = std::min(orderMetrics.horizontalAdvance(order) + 20, right - left - 40);
    const QRectF bubble(right - bubbleWidth, y, bubbleWidth, orderMetrics.height() + 12);
    if (painter) {
        painter->fillPath(Painting::rounded(bubble, 12), faded(tones(currentAccent()).button, 0.22));
        line(painter, orderMetrics.elidedText(order, Qt::ElideRight, bubbleWidth - 20), orderFont, primary,
             bubble.left() + 10, bubble.top() + 6);
    }
    // QRectF's bottom is exactly top plus height, without the offset of one that QRect has.
    y = bubble.bottom() + size.bodyGap;

    // The steps: the one summary label, the line per step, or on the way between the two, the
    // block taking the height between theirs and each fading as the other shows.
    const QFont stepFont = Painting::font(size.steps);
    const qreal stepHeight = QFontMetricsF(stepFont).height();
    const qreal listHeight = 3 * stepHeight + 2 * size.stepGap;
    // With a step height of 16 and a gap of 4.8 the list is 57.6 high, so half-way the block takes
    // 36.8 and what follows moves smoothly.
    const QRectF block(0, y, width, mix(stepHeight, listHeight, m_shape.lines));
    if (painter) {
        painter->save();
        // On the way between the two the list is taller than the block, and the clip keeps it off
        // the answer below.
        painter->setClipRect(block);
        // Both forms are painted only while lines is between 0 and 1; at either end one of them is
        // skipped.
        if (m_shape.lines < 1) {
            painter->setOpacity(1 - m_shape.lines);
            const QPixmap chevron = Icons::pixmap(QStringLiteral("chevron.right"), size.steps, secondary, dpr);
            const QSizeF chevronSize = chevron.deviceIndependentSize();
            painter->drawPixmap(QPointF(left, y + (stepHeight - chevronSize.height()) / 2), chevron);
            line(painter, tr("3 pasos"), stepFont, secondary, left + chevronSize.width() + 6, y);
        }
        if (m_shape.lines > 0) {
            painter->setOpacity(m_shape.lines);
            qreal stepTop = y;
            for (const Step &step : kSteps) {
                painter->setPen(Qt::NoPen);
                painter->setBrush(faded(secondary, 0.5));
                painter->drawEllipse(QRectF(left, stepTop + stepHeight / 2 - 2.5, 5, 5));
                // The width that line() gives back places the note right after the text, whatever
                // the translation's length.
                const qreal textWidth = line(painter, tr(step.text), stepFont, secondary, left + 5 + 6, stepTop);
                if (step.note)
                    line(painter, QString::fromUtf8(step.note), stepFont, green, left + 5 + 6 + textWidth + 6, stepTop);
                stepTop += stepHeight + size.stepGap;
            }
        }
        painter->restore();
    }
    y = block.bottom() + size.bodyGap;

    // The thinking line, in as far as it shows.
    if (m_shape.thinking > 0) {
        // The gap after the line is scaled along with it, so the answer does not jump when the
        // line comes or goes: a step height of 16 and a gap of 12 add 14 half-way.
        const qreal room = (stepHeight + size.bodyGap) * m_shape.thinking;
        if (painter) {
            painter->save();
            painter->setClipRect(QRectF(0, y, width, room));
            painter->setOpacity(m_shape.thinking);
            QFont thinking = stepFont;
            thinking.setItalic(true);
            line(painter, tr("Primero reviso cómo se dibuja el Markdown…"), thinking, tertiary, left, y);
            painter->restore();
        }
        y += room;
    }

    // The answer: two paragraphs at most 360 points wide.
    const QFont answerFont = Painting::font(size.answer);
    // The answer is the one part that wraps, so it is what makes the card's height depend on its
    // width. A card 520 wide gives the answer 360, and one 300 wide gives it 276.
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
    const QString hint = sendHint(sendKey);
    line(painter, hint, hintFont, tertiary, right - hintMetrics.horizontalAdvance(hint), y);
    // The last inset closes the card at the bottom and belongs to the height returned.
    y += hintMetrics.height() + kInset;
    return y;
}

} // namespace corvane
