/*
 * Offers emoji through a text field and a grid of buttons that add to that same field. Typing and
 * clicking both end in `gathered` with the field's whole text, so a listener need not know which
 * was used.
 */
#include "sidebar/EmojiPicker.h"

#include "ui/Painting.h"

#include <QGridLayout>
#include <QLineEdit>
#include <QToolButton>
#include <QVBoxLayout>

namespace corvane {

const QStringList &EmojiPicker::emoji()
{
    // Faces a project may wear: work, things, nature and signs.
    static const QStringList list =
        QStringLiteral("🚀 ✨ 🔥 ⚡ 🌟 💡 🎯 🧠 🤖 👾 🦊 🐙 🐝 🦄 🐳 🌱 "
                       "🌵 🍀 🌊 🌙 ☀️ 🌈 ❄️ 🍕 🍩 ☕ 🍋 🍓 📦 🧰 🔧 🔨 "
                       "🛠️ ⚙️ 🧪 🔬 📡 💾 🖥️ 📱 🎮 🎨 🎵 📚 📝 📈 📊 🗂️ "
                       "🔒 🔑 🏠 🏗️ 🌍 🛰️ ✈️ 🚲 ❤️ 💜 💙 💚 💛 🧡 ⭐ 🏁")
            .split(QLatin1Char(' '), Qt::SkipEmptyParts);
    return list;
}

EmojiPicker::EmojiPicker(QWidget *parent) : QWidget(parent)
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(10, 10, 10, 10);
    column->setSpacing(8);
    auto *field = new QLineEdit(this);
    field->setPlaceholderText(tr("Escribe o pega un emoji"));
    column->addWidget(field);
    // `textEdited` comes only from the user's editing, not from `setText`, so the buttons below
    // emit `gathered` themselves and each click gives it once.
    connect(field, &QLineEdit::textEdited, this, [this](const QString &text) {
        m_text = text;
        emit gathered(m_text);
    });
    auto *grid = new QGridLayout;
    grid->setSpacing(2);
    const QStringList &all = emoji();
    for (qsizetype i = 0; i < all.size(); ++i) {
        auto *button = new QToolButton(this);
        button->setText(all[i]);
        button->setAutoRaise(true);
        button->setFont(Painting::font(18));
        button->setFixedSize(30, 30);
        button->setCursor(Qt::PointingHandCursor);
        connect(button, &QToolButton::clicked, this, [this, field, e = all[i]] {
            // Added at the end wherever the cursor is, so the emoji just clicked is the last one.
            field->setText(field->text() + e);
            m_text = field->text();
            emit gathered(m_text);
        });
        // Eight to a row: index 19 goes to row 2, column 3.
        grid->addWidget(button, int(i / 8), int(i % 8));
    }
    column->addLayout(grid);
    field->setFocus();
}

} // namespace corvane
