/*
 * Sets a symbol beside a wrapping text and renders the symbol again on each palette change. The
 * text label recolours itself, so only the pixmap, whose colour is fixed once it is rendered, is
 * renewed here.
 */
#include "ui/ToneNote.h"

#include "ui/Icons.h"
#include "ui/ToneLabel.h"

#include <QEvent>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>

namespace corvane {

ToneNote::ToneNote(const QString &symbol, const QString &text, qreal pointSize, const AdaptiveColor &tone,
                   QWidget *parent)
    : QWidget(parent)
    , m_symbol(symbol)
    , m_size(pointSize)
    , m_tone(tone)
    , m_mark(new QLabel(this))
    , m_text(new ToneLabel(text, pointSize, QFont::Normal, tone, this))
{
    m_text->setWordWrap(true);
    // As high as the text's first line, so the symbol stands centred beside it however many
    // lines follow.
    m_mark->setFixedHeight(QFontMetrics(m_text->font()).lineSpacing());
    m_mark->setAlignment(Qt::AlignCenter);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(Space::sm);
    // Without the top alignment the row would centre the fixed-height mark against all the lines
    // of a long text.
    row->addWidget(m_mark, 0, Qt::AlignTop);
    row->addWidget(m_text, 1);
    paintSymbol();
}

QString ToneNote::text() const
{
    return m_text->text();
}

void ToneNote::changeEvent(QEvent *event)
{
    // The base class handles the change before the symbol is rendered.
    QWidget::changeEvent(event);
    if (event->type() == QEvent::PaletteChange)
        paintSymbol();
}

void ToneNote::paintSymbol()
{
    m_mark->setPixmap(Icons::pixmap(m_symbol, m_size, m_tone.resolve(this), devicePixelRatioF()));
}

} // namespace corvane
