/*
 * Builds a window-modal dialog from one request and turns the user's choice into the true or false
 * handed to the request's answer. The constructor lays out header, facts and buttons from
 * m_request and leaves out the parts the request lacks. The buttons settle the question through
 * finish(), while Escape and closing the window arrive at done(). Both share m_answered, which is
 * set before the answer is given, so the first of them to run decides.
 */
#include "ui/ConfirmSheet.h"

#include "ui/ClosesWithSubject.h"
#include "ui/Icons.h"
#include "ui/Painting.h"
#include "ui/PillButton.h"
#include "ui/Theme.h"
#include "ui/ToneLabel.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

namespace corvane {

namespace {

constexpr int sheetWidth = ConfirmSheet::kWidth;
constexpr int margin = Space::xxl;
// The width of what stands inside the margins.
constexpr int innerWidth = ConfirmSheet::kTextWidth;

// The facts of a request in an inset well, one row each, 1 pt lines between.
class FactsBox : public QWidget {
public:
    // Rows and dividers share one layout without margins or spacing, so three facts give five
    // children: row, line, row, line, row. The padding belongs to the rows, which lets the lines
    // run the full width of the box.
    explicit FactsBox(const std::vector<ConfirmRequest::Fact> &facts, QWidget *parent) : QWidget(parent)
    {
        auto *layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(0);
        for (std::size_t i = 0; i < facts.size(); ++i) {
            if (i > 0)
                layout->addWidget(new Divider(this));
            layout->addWidget(new FactRow(facts[i], this));
        }
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.fillPath(Painting::rounded(rect(), Radius::lg), BUI::well.resolve(this));
        Painting::strokeInside(painter, rect(), Radius::lg, BUI::line.resolve(this), 1);
    }

private:
    class Divider : public QWidget {
    public:
        explicit Divider(QWidget *parent) : QWidget(parent) { setFixedHeight(1); }

    protected:
        void paintEvent(QPaintEvent *) override { QPainter(this).fillRect(rect(), BUI::line.resolve(this)); }
    };

    class FactRow : public QWidget {
    public:
        FactRow(const ConfirmRequest::Fact &fact, QWidget *parent) : QWidget(parent), m_fact(fact)
        {
            auto *layout = new QHBoxLayout(this);
            layout->setContentsMargins(Space::lg, Space::md + Space::nudge, Space::lg, Space::md + Space::nudge);
            layout->setSpacing(Space::mdPlus);
            m_icon = new QLabel(this);
            // The 12-wide icon is centred in a column of 16, with 2 on either side, so the texts
            // of the rows start at the same x whatever the symbol.
            m_icon->setFixedWidth(16);
            // Level with the first line of the 13 pt text.
            m_icon->setContentsMargins(0, Space::xxs + Space::nudge, 0, 0);
            m_icon->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
            m_text = new ToneLabel(fact.text, TextSize::body, QFont::Normal,
                                   fact.warns ? std::optional<AdaptiveColor>(Theme::amber) : std::nullopt, this);
            m_text->setWordWrap(true);
            layout->addWidget(m_icon, 0, Qt::AlignTop);
            layout->addWidget(m_text, 1);
            paintIcon();
        }

    protected:
        // The icon is a pixmap with its colour already drawn in, so a new palette reaches it only
        // by making the pixmap again.
        void changeEvent(QEvent *event) override
        {
            QWidget::changeEvent(event);
            if (event->type() == QEvent::PaletteChange)
                paintIcon();
        }

    private:
        void paintIcon()
        {
            const QColor color = m_fact.warns ? Theme::amber.resolve(this) : palette().color(QPalette::Text);
            m_icon->setPixmap(Icons::pixmap(m_fact.symbol, 12, color, devicePixelRatioF()));
        }

        ConfirmRequest::Fact m_fact;
        QLabel *m_icon = nullptr;
        ToneLabel *m_text = nullptr;
    };
};

} // namespace

// The parameter is moved into m_request before the body runs, so everything below has to read the
// member.
ConfirmSheet::ConfirmSheet(ConfirmRequest request, QWidget *parent) : QDialog(parent), m_request(std::move(request))
{
    // Blocks the parent's window but leaves the application's unrelated windows usable.
    setWindowModality(Qt::WindowModal);
    setWindowTitle(m_request.title);
    setFixedWidth(sheetWidth);
    if (m_request.holds)
        ClosesWithSubject::install(this, m_request.holds);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(margin, margin, margin, margin);
    layout->setSpacing(Space::lgPlus);
    // The dialog takes its size from its contents: the innerWidth children and the two margins add
    // up to kWidth again, and the height follows the wrapped texts.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    auto *header = new QVBoxLayout;
    header->setSpacing(Space::sm);
    auto *title = new ToneLabel(m_request.title, TextSize::titleSmall, QFont::DemiBold, std::nullopt, this);
    title->setObjectName(QStringLiteral("title"));
    title->setWordWrap(true);
    title->setFixedWidth(innerWidth);
    header->addWidget(title);
    if (!m_request.message.isEmpty()) {
        auto *message = new ToneLabel(m_request.message, TextSize::body, QFont::Normal, BUI::text2, this);
        message->setObjectName(QStringLiteral("message"));
        message->setWordWrap(true);
        message->setFixedWidth(innerWidth);
        header->addWidget(message);
    }
    layout->addLayout(header);

    if (!m_request.facts.empty()) {
        auto *facts = new FactsBox(m_request.facts, this);
        facts->setObjectName(QStringLiteral("facts"));
        facts->setFixedWidth(innerWidth);
        layout->addWidget(facts);
    }

    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(Space::md);
    buttons->setContentsMargins(0, Space::xxs, 0, 0);
    if (m_request.other) {
        m_other = new PillButton(m_request.other->label, PillButton::Kind::soft, false, this);
        buttons->addWidget(m_other);
        connect(m_other, &QPushButton::clicked, this, [this] {
            // Copied to the stack first, because finish() answers and closes, and either may lead
            // to the sheet and its m_request being destroyed. After finish() the lambda touches
            // only this copy.
            const auto run = m_request.other->run;
            finish(false);
            if (run)
                run();
        });
    }
    // The stretch pushes the cancel and action buttons to the right edge; the fixed spacing keeps
    // a gap before them even when long labels use up the stretch.
    buttons->addSpacing(Space::lg);
    buttons->addStretch(1);
    m_cancel = new PillButton(tr("Cancelar"), PillButton::Kind::soft, false, this);
    m_action = new PillButton(
        m_request.action, m_request.destructive ? PillButton::Kind::danger : PillButton::Kind::primary, false, this);
    buttons->addWidget(m_cancel);
    buttons->addWidget(m_action);
    layout->addLayout(buttons);

    // Return only ever means the action when the action destroys nothing.
    for (auto *button : findChildren<QPushButton *>())
        button->setAutoDefault(false);
    m_action->setDefault(!m_request.destructive);

    connect(m_cancel, &QPushButton::clicked, this, [this] { finish(false); });
    connect(m_action, &QPushButton::clicked, this, [this] { finish(true); });
}

ConfirmSheet::~ConfirmSheet()
{
    // Replaced or torn down without a choice: the question was not accepted.
    m_request.answer(false);
}

void ConfirmSheet::finish(bool value)
{
    if (m_answered)
        return;
    // Set before answering, so an answer that closes the sheet from within finds the question
    // settled and does not give a second one.
    m_answered = true;
    m_request.answer(value);
    QDialog::done(value ? Accepted : Rejected);
}

// The result code plays no part in the answer: without a button's choice even done(Accepted)
// answers false, and the code is only passed on to QDialog.
void ConfirmSheet::done(int result)
{
    // Escape and closing the window come here without a choice.
    if (!m_answered) {
        m_answered = true;
        m_request.answer(false);
    }
    QDialog::done(result);
}

void ConfirmSheet::paintEvent(QPaintEvent *)
{
    QPainter(this).fillRect(rect(), BUI::sheet.resolve(this));
}

} // namespace corvane
