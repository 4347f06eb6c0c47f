/*
 * Lays out a grid of clickable cards that together act as one choice, each with a painted picture,
 * a title, optional help and a round mark. A click stores the option's value through
 * setSelection(), which compares it with every option and hands each card its state; the card
 * passes that on to its mark. Only then is the value emitted. Cards and options are matched by
 * index, so both vectors have to keep the order the constructor gave them.
 */
#include "ui/OptionCards.h"

#include "ui/AccentState.h"
#include "ui/FocusMark.h"
#include "ui/HandCursor.h"
#include "ui/Painting.h"
#include "ui/Theme.h"
#include "ui/ToneLabel.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

namespace corvane {

Radio::Radio(QWidget *parent) : QWidget(parent)
{
    setFixedSize(18, 18);
}

void Radio::setOn(bool on)
{
    m_on = on;
    update();
}

void Radio::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Each paint replaces the recording of the one before, so the mark follows only what its
    // current branch read: the accent is read just while it is on.
    m_tracking.paint([&] {
        const QRectF bounds = rect();
        if (m_on) {
            painter.setPen(Qt::NoPen);
            painter.setBrush(tones(AccentState::shared().accent()).c500);
            painter.drawEllipse(bounds);
            painter.setBrush(Qt::white);
            // The dot is 7 px wide in the middle of the 18 px mark: from 9 - 3.5 = 5.5 to 12.5 on
            // both axes.
            painter.drawEllipse(QRectF(bounds.center() - QPointF(3.5, 3.5), QSizeF(7, 7)));
        } else {
            painter.setBrush(Qt::NoBrush);
            painter.setPen(QPen(BUI::lineStrong.resolve(this), 1.5));
            // A pen is centred on its path, so half of its 1.5 px is taken off each side;
            // otherwise the ring's outer half would fall outside the widget and be cut.
            painter.drawEllipse(bounds.adjusted(0.75, 0.75, -0.75, -0.75));
        }
    });
}

namespace {

class PictureArea : public QWidget {
public:
    PictureArea(OptionCards::Picture picture, QVariant value, QWidget *parent)
        : QWidget(parent), m_picture(std::move(picture)), m_value(std::move(value))
    {
        setFixedHeight(78);
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QPainterPath clip = Painting::rounded(rect(), Radius::lg);
        painter.save();
        painter.setClipPath(clip);
        if (m_picture)
            m_picture(painter, rect(), m_value);
        // Drops the clip and whatever painter state the picture changed, so the edge is stroked
        // over the picture with neither in effect.
        painter.restore();
        // On the card's raised grey.
        Painting::strokeInside(painter, rect(), Radius::lg, BUI::edge.resolve(this), 1);
    }

private:
    OptionCards::Picture m_picture;
    QVariant m_value;
};

// One option as a button. It isn't checkable and doesn't mark itself when clicked: its state comes
// from OptionCards through setSelected().
class Card : public QAbstractButton {
public:
    Card(const OptionCards::Option &option, const OptionCards::Picture &picture, QWidget *parent)
        : QAbstractButton(parent)
    {
        setFocusPolicy(Qt::StrongFocus);
        FocusMark::setShape(this, {Radius::xl, {}});
        // Every card of a row fills the row's height.
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
        setAccessibleName(option.title);
        HandCursor::install(this);
        auto *stack = new QVBoxLayout(this);
        stack->setContentsMargins(Space::md, Space::md, Space::md, Space::md);
        stack->setSpacing(Space::md);
        stack->addWidget(new PictureArea(picture, option.value, this));
        auto *row = new QHBoxLayout;
        row->setContentsMargins(Space::xs, 0, Space::xs, Space::xs);
        row->setSpacing(Space::md);
        auto *texts = new QVBoxLayout;
        texts->setSpacing(Space::nudge);
        // A narrow card wraps its title and help rather than cutting them.
        auto *title = new ToneLabel(option.title, TextSize::body, QFont::Medium, std::nullopt, this);
        title->setWordWrap(true);
        texts->addWidget(title);
        if (!option.about.isEmpty()) {
            auto *about = new ToneLabel(option.about, TextSize::small, QFont::Normal, BUI::text2, this);
            about->setWordWrap(true);
            texts->addWidget(about);
        }
        // When a neighbour makes the row taller, the spare height gathers here and the texts stay
        // at the top, level with the mark.
        texts->addStretch(1);
        row->addLayout(texts, 1);
        m_radio = new Radio(this);
        row->addWidget(m_radio, 0, Qt::AlignTop);
        stack->addLayout(row, 1);
        // Presses on the picture, the texts or the mark have to reach the card itself to count as
        // its click. This goes last because it finds only the children that exist by now.
        for (auto *child : findChildren<QWidget *>())
            child->setAttribute(Qt::WA_TransparentForMouseEvents);
    }

    void setSelected(bool selected)
    {
        m_selected = selected;
        m_radio->setOn(selected);
        // The mark is only painted, so the state is also put into words for assistive technology.
        setAccessibleDescription(selected ? tr("Seleccionado") : QString());
        update();
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        m_tracking.paint([&] {
            const bool dark = isDark(this);
            painter.fillPath(Painting::rounded(rect(), Radius::xl), BUI::raised.resolve(dark));
            if (m_selected)
                Painting::strokeInside(painter, rect(), Radius::xl, tones(AccentState::shared().accent()).c500, 2);
            else
                Painting::strokeInside(painter, rect(), Radius::xl, BUI::lineStrong.resolve(dark), 1);
        });
    }

private:
    Radio *m_radio = nullptr;
    bool m_selected = false;
    PaintTracking m_tracking{this};
};

} // namespace

OptionCards::OptionCards(std::vector<Option> options, Picture picture, QWidget *parent)
    : QWidget(parent), m_options(std::move(options))
{
    auto *grid = new QGridLayout(this);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setHorizontalSpacing(10);
    grid->setVerticalSpacing(10);
    const int cols = columns();
    for (int c = 0; c < cols; ++c)
        grid->setColumnStretch(c, 1);
    for (std::size_t i = 0; i < m_options.size(); ++i) {
        auto *card = new Card(m_options[i], picture, this);
        // An explicit minimum takes the place of the one the card's contents ask for, so columns
        // can shrink and the texts wrap.
        card->setMinimumWidth(10);
        // Fills row by row: with five options there are three columns, and the card at index 4
        // goes to row 1, column 1.
        grid->addWidget(card, int(i) / cols, int(i) % cols);
        m_cards.push_back(card);
        connect(card, &QAbstractButton::clicked, this, [this, i] {
            // The selection is updated before the signal, so a listener finds the new one in
            // place. Clicking the card already selected emits again.
            setSelection(m_options[i].value);
            emit activated(m_options[i].value);
        });
    }
    // As tall as the cards need at the width given: a fixed height would hold them to the
    // height they need at their preferred width, and cut the texts a narrower pane wraps.
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

int OptionCards::columns() const
{
    // One column per option up to three, and still one when there are no options.
    return std::max(1, std::min(3, int(m_options.size())));
}

QAbstractButton *OptionCards::card(int index) const
{
    return index >= 0 && index < int(m_cards.size()) ? m_cards[index] : nullptr;
}

void OptionCards::setSelection(const QVariant &value)
{
    // Setting the value from code emits nothing here. A value that matches no option leaves every
    // card unmarked, and options with equal values are marked together.
    m_selection = value;
    for (std::size_t i = 0; i < m_cards.size(); ++i)
        static_cast<Card *>(m_cards[i])->setSelected(m_options[i].value == value);
}

} // namespace corvane
