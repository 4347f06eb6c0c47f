/*
 * Builds the three-card checklist in one fixed-width column and replaces it whole when what it
 * shows changes. The tracker runs rebuild(), which reads the store, starts count() when an
 * endpoint appears or goes away, and compares a key before making new widgets. count() asks a
 * local runner for import candidates, stores their number in m_known and runs the tracker again,
 * so the project step can go from a generic import button to a counted one. Clicks go straight to
 * the store.
 */
#include "shell/FirstSteps.h"

#include "link/Names.h"

#include "link/Guarded.h"
#include "link/Plural.h"
#include "store/Store.h"
#include "ui/Accent.h"
#include "ui/AccentState.h"
#include "ui/ChipRow.h"
#include "ui/CutLabel.h"
#include "ui/Painting.h"
#include "ui/ProviderLogo.h"
#include "ui/Theme.h"
#include "ui/ToneLabel.h"
#include "updates/ImportCandidate.h"

#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

namespace corvane {

namespace {

// The round number (or tick) in a step card's top-left corner.
constexpr int markerSide = 22;

// One numbered card of the checklist, filled and bordered by its stage.
class StepCard : public QWidget {
public:
    StepCard(FirstSteps::Stage stage, int number, const QString &title, QWidget *body)
        : m_stage(stage), m_number(number)
    {
        auto *row = new QHBoxLayout(this);
        // The left margin leaves room for the marker that paintEvent() draws at Space::lg: a gap,
        // its 22 pixels, then the same gap again before the text.
        row->setContentsMargins(Space::lg + markerSide + Space::lg, Space::lg, Space::lg, Space::lg);
        auto *column = new QVBoxLayout;
        column->setSpacing(Space::sm);
        auto *heading = new ToneLabel(title, TextSize::body, QFont::DemiBold);
        column->addWidget(heading);
        column->addWidget(body);
        row->addLayout(column, 1);
        setAccessibleName(title);
        if (stage == FirstSteps::Stage::later) {
            // The effect fades the whole card, marker and texts included, and multiplies with the
            // alphas in paintEvent(): the fill of 0.5 shows at about 0.28, the border of 0.6 at
            // 0.33.
            auto *faded = new QGraphicsOpacityEffect(this);
            faded->setOpacity(0.55);
            setGraphicsEffect(faded);
        }
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // A done card leaves the border invalid, and the check before the stroke then draws none.
        QColor fill, border;
        qreal width = 1;
        switch (m_stage) {
        case FirstSteps::Stage::done:
            fill = Theme::ready.resolve(this);
            fill.setAlphaF(0.07);
            break;
        case FirstSteps::Stage::current:
            fill = BUI::group.resolve(this);
            fill.setAlphaF(0.9);
            border = tones(AccentState::shared().accent()).c500;
            border.setAlphaF(0.8);
            width = 1.5;
            break;
        case FirstSteps::Stage::later:
            fill = BUI::group.resolve(this);
            fill.setAlphaF(0.5);
            border = BUI::lineStrong.resolve(this);
            border.setAlphaF(0.6);
            break;
        }
        painter.fillPath(Painting::rounded(rect(), Radius::lg), fill);
        if (border.isValid())
            Painting::strokeInside(painter, rect(), Radius::lg, border, width);

        const QRectF marker(Space::lg, Space::lg, markerSide, markerSide);
        painter.setPen(Qt::NoPen);
        if (m_stage == FirstSteps::Stage::done) {
            painter.setBrush(Theme::ready.resolve(this));
            painter.drawEllipse(marker);
            painter.setFont(Painting::font(TextSize::tiny, QFont::Bold));
            painter.setPen(QColor(0, 0, 0, 204));
            painter.drawText(marker, Qt::AlignCenter, QStringLiteral("✓"));
        } else {
            painter.setBrush(BUI::soft.resolve(this));
            painter.drawEllipse(marker);
            painter.setFont(Painting::font(TextSize::micro, QFont::DemiBold));
            painter.setPen(BUI::text2.resolve(this));
            painter.drawText(marker, Qt::AlignCenter, QString::number(m_number));
        }
    }

private:
    FirstSteps::Stage m_stage;
    int m_number;
};

// A signed-in account: its provider's mark and its label on a soft capsule.
class AccountChip : public QWidget {
public:
    explicit AccountChip(const Account &account)
    {
        auto *row = new QHBoxLayout(this);
        row->setContentsMargins(Space::md, 0, Space::md, 0);
        row->setSpacing(Space::xs + Space::nudge);
        row->addWidget(new ProviderLogo(account.providerOrClaude() == Account::Provider::codex, 11, true));
        m_label = new CutLabel(Names::inLine(account.label), TextSize::small, QFont::Normal, BUI::text2);
        m_label->setTextFormat(Qt::PlainText);
        row->addWidget(m_label);
        setFixedHeight(ControlHeight::tiny);
    }

    // The whole label where there is room; in a narrower card it ends in "…".
    QSize sizeHint() const override
    {
        const QSize chrome = layout()->sizeHint();
        return {chrome.width() + m_label->fontMetrics().horizontalAdvance(m_label->fullText()) + 1, chrome.height()};
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.fillPath(Painting::capsule(rect()), BUI::soft.resolve(this));
    }

private:
    CutLabel *m_label;
};

ToneLabel *hint(const QString &text)
{
    auto *label = new ToneLabel(text, TextSize::small, QFont::Normal, BUI::text3);
    label->setWordWrap(true);
    return label;
}

} // namespace

FirstSteps::FirstSteps(Store &store, QWidget *parent) : QWidget(parent), m_store(store)
{
    setFixedWidth(420);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_tracker.setUpdate([this] { rebuild(); });
    m_tracker.track();
}

bool FirstSteps::signedIn(const QList<Account> &accounts)
{
    return std::any_of(accounts.begin(), accounts.end(),
                       [](const Account &account) { return account.auth && account.auth->loggedIn; });
}

QList<FirstSteps::ProjectButton> FirstSteps::projectButtons(bool isLocal, std::optional<int> known)
{
    const ProjectButton::Action choose = ProjectButton::Action::chooseFolder;
    const ProjectButton::Action import = ProjectButton::Action::import;
    // With a local runner, 3 candidates give a primary import button with the count and an
    // outlined folder button; 0 gives the folder button alone; an unknown count gives a primary
    // folder button and the generic import. A remote runner gets the folder button alone, whatever
    // the count.
    if (isLocal && known && *known > 0) {
        const QString text = Plural::of(*known, tr("Importar 1 proyecto"), tr("Importar %1 proyectos"));
        return {{import, text, PillButton::Kind::primary, tr("Carpetas en las que ya trabajaron Claude Code o Codex"),
                 QStringLiteral("square.and.arrow.down")},
                {choose, tr("Elegir carpeta…"), PillButton::Kind::outline, {}, {}}};
    }
    QList<ProjectButton> buttons{{choose, tr("Elegir carpeta…"), PillButton::Kind::primary, {}, {}}};
    if (isLocal && !known)
        buttons.append({import, tr("Importar de Claude Code y Codex…"), PillButton::Kind::outline, {}, {}});
    return buttons;
}

std::optional<int> FirstSteps::candidates(const QByteArray &reply)
{
    const std::optional<QList<ImportCandidate>> list = ImportCandidate::decodeList(reply);
    // An undecodable reply stays apart from an empty list: none keeps the generic import button,
    // while 0 removes it.
    if (!list)
        return std::nullopt;
    return int(list->size());
}

// Runs inside rebuild() until its first wait, then finishes on its own; the result comes back
// through m_known. `generation` is the value of m_generation at the start and tells, after the
// wait, whether another count has begun since.
QCoro::Task<> FirstSteps::count(quint64 generation)
{
    // A copy held by the coroutine, so the request keeps its endpoint even if the store's changes
    // meanwhile.
    const std::optional<Endpoint> runner = m_store.endpoint.peek();
    if (!m_store.isLocal() || !runner)
        co_return;
    std::optional<int> known;
    try {
        known = candidates(co_await guarded(this, runner->fetchData(QStringLiteral("api/import"))));
    } catch (const std::exception &) {
        // The generic import button keeps importing reachable.
    }
    // A newer count replaced this one.
    if (generation != m_generation)
        co_return;
    // A failed request stores none here, replacing any earlier number. Tracking again lets
    // rebuild() compare the new value with the key.
    m_known = known;
    m_tracker.track();
}

void FirstSteps::rebuild()
{
    const bool hasEndpoint = m_store.endpoint().has_value();
    // m_hadEndpoint starts empty, which differs from both true and false, so the first run always
    // gets here. It is stored before count() starts, so a rebuild() that count() brings about does
    // not start another.
    if (m_hadEndpoint != hasEndpoint) {
        m_hadEndpoint = hasEndpoint;
        // The generation rises also when the endpoint goes away, so a reply still under way is
        // dropped; count() then returns early and m_known keeps its value.
        count(++m_generation);
    }
    const QList<Account> &accounts = m_store.snapshot().accounts;
    const bool in = signedIn(accounts);
    // Snapshots arrive often: the checklist stays unless what it shows changes.
    QStringList key{QString::number(m_store.isLocal()), QString::number(m_known.value_or(-1))};
    for (const Account &account : accounts) {
        if (account.auth && account.auth->loggedIn)
            key << account.id << account.label << QString::number(int(account.providerOrClaude()));
    }
    if (m_content && key == m_key)
        return;
    m_key = key;

    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(Space::md);
    column->addWidget(
        step(in ? Stage::done : Stage::current, 1,
             in ? tr("Cuentas encontradas") : tr("Inicia sesión en Claude Code o Codex"),
             in ? accountChips(accounts) : hint(tr("Abre Cuentas en la barra lateral para entrar con tu cuenta."))));
    // Step 2 is current from the start, so a project can be brought before signing in; until then
    // cards 1 and 2 are both highlighted.
    column->addWidget(step(Stage::current, 2, tr("Trae un proyecto"), projectStep()));
    column->addWidget(step(Stage::later, 3, tr("Crea tu primer agente"),
                           hint(tr("Se abre en el proyecto que elijas, como una terminal real."))));

    if (m_content) {
        // Hidden at once so the old checklist takes no room beside the new one, and deleted later
        // because a rebuild could run under a click on one of its own buttons.
        m_content->hide();
        m_content->deleteLater();
    }
    m_content = content;
    layout()->addWidget(content);
}

QWidget *FirstSteps::step(Stage stage, int number, const QString &title, QWidget *body)
{
    return new StepCard(stage, number, title, body);
}

QWidget *FirstSteps::accountChips(const QList<Account> &accounts)
{
    auto *row = new QWidget;
    auto *layout = new ChipRowLayout(row, Space::sm);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(Space::sm);
    for (const Account &account : accounts) {
        // The same test as for the key in rebuild(): an account with a chip but no entry there
        // could change its label without the chip following.
        if (account.auth && account.auth->loggedIn)
            layout->addLeading(new AccountChip(account));
    }
    return row;
}

QWidget *FirstSteps::projectStep()
{
    auto *box = new QWidget;
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(Space::mdPlus);
    column->addWidget(hint(tr("Elige una carpeta o arrástrala aquí. Tus agentes trabajarán dentro de ella.")));
    // The buttons stand side by side where the card has room for them, else one under the other.
    auto *buttons = new QWidget;
    auto *row = new ChipRowLayout(buttons, Space::md);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(Space::md);
    for (const ProjectButton &choice : projectButtons(m_store.isLocal(), m_known)) {
        auto *button = new PillButton(choice.text, choice.kind);
        button->setSymbol(choice.symbol);
        button->setToolTip(choice.tooltip);
        if (choice.action == ProjectButton::Action::import) {
            // Raises the same welcome flag as FirstRunOffers::offerWelcome(), but without its
            // once-only boolean, so the button does not depend on whether that offer was already
            // made.
            connect(button, &QPushButton::clicked, this, [this] { m_store.setWelcome(true); });
        } else {
            connect(button, &QPushButton::clicked, this, [this] { m_store.pickProject(); });
        }
        row->addLeading(button);
    }
    column->addWidget(buttons);
    return box;
}

} // namespace corvane
