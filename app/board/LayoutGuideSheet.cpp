/*
 * Builds a window-modal dialog that asks for a board layout: a heading with a mascot, the cards to
 * choose from and a foot with two buttons. The cards start on the layout read from the store's
 * defaults, and a new choice lives in them alone until the confirm button writes it back and
 * accepts. Activating a card only retitles that button.
 */
#include "board/LayoutGuideSheet.h"

#include "board/BoardLayoutCards.h"
#include "mascot/ZozevView.h"
#include "platform/Defaults.h"
#include "store/Store.h"
#include "ui/Theme.h"
#include "ui/ToneLabel.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace corvane {

QString LayoutGuideSheet::confirmTitle(BoardLayout layout)
{
    return tr("Usar %1").arg(BoardLayouts::name(layout));
}

LayoutGuideSheet::LayoutGuideSheet(Store &store, QWidget *parent) : QDialog(parent)
{
    setWindowTitle(tr("¿Cómo quieres ver tus proyectos?"));
    setWindowModality(Qt::WindowModal);
    setFixedWidth(760);

    auto *stack = new QVBoxLayout(this);
    stack->setContentsMargins(Space::xxxl, Space::xxxl, Space::xxxl, Space::xxxl);
    stack->setSpacing(Space::xl);

    auto *head = new QHBoxLayout;
    head->setSpacing(Space::lg);
    auto *mascot = new ZozevView(40, ZozevMood::ready, {}, this);
    mascot->setQuiet(true);
    head->addWidget(mascot, 0, Qt::AlignVCenter);
    auto *words = new QVBoxLayout;
    words->setSpacing(Space::xs);
    words->addWidget(new ToneLabel(tr("¿Cómo quieres ver tus proyectos?"), 18, QFont::Bold, std::nullopt, this));
    auto *blurb = new ToneLabel(tr("Ya tienes agentes en varios proyectos. Elige cómo organizarlos; lo cambias cuando "
                                   "quieras en «Organizar», arriba a la derecha."),
                                TextSize::body, QFont::Normal, BUI::text2, this);
    blurb->setWordWrap(true);
    words->addWidget(blurb);
    head->addLayout(words, 1);
    stack->addLayout(head);

    m_cards = new BoardLayoutCards(BoardLayouts::current(store.defaults()), this);
    stack->addWidget(m_cards);

    auto *foot = new QHBoxLayout;
    foot->addWidget(
        new ToneLabel(tr("También en Ajustes › Tablero"), TextSize::small, QFont::Normal, BUI::text3, this));
    foot->addStretch(1);
    m_later = new QPushButton(tr("Ahora no"), this);
    // Buttons in a QDialog are auto-default, so Return would press this one while it has the
    // focus. With that off, Return goes to the default button.
    m_later->setAutoDefault(false);
    connect(m_later, &QPushButton::clicked, this, &QDialog::reject);
    foot->addWidget(m_later);
    m_confirm = new QPushButton(confirmTitle(m_cards->layout()), this);
    m_confirm->setDefault(true);
    connect(m_cards, &OptionCards::activated, this, [this] { m_confirm->setText(confirmTitle(m_cards->layout())); });
    // The layout is read at the click and written before accept(), so code that runs on acceptance
    // finds it stored. The lambda holds `store` by reference: the store must outlive the sheet.
    connect(m_confirm, &QPushButton::clicked, this, [this, &store] {
        BoardLayouts::store(store.defaults(), m_cards->layout());
        accept();
    });
    foot->addWidget(m_confirm);
    stack->addLayout(foot);
}

} // namespace corvane
