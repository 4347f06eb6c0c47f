/*
 * Fills a panel for one account with child widgets, and replaces them all whenever the tracker
 * calls for it. The constructor hands rebuild to the tracker and starts it; rebuild looks the
 * account up by its id in the store's snapshot and fills a fresh content widget from the header
 * down to the buttons. Clicks go to the store as requests and alter nothing in the panel, so their
 * result shows when a later snapshot runs rebuild again. A palette change takes the same path,
 * because colours are resolved while building.
 */
#include "mascot/AccountDetail.h"

#include "link/Names.h"

#include "link/Format.h"
#include "mascot/AgentFaceMark.h"
#include "store/Store.h"
#include "ui/AccentState.h"
#include "ui/AccountBadge.h"
#include "ui/AccountText.h"
#include "ui/CutLabel.h"
#include "ui/Labels.h"
#include "ui/LiveText.h"
#include "ui/Painting.h"
#include "ui/PillButton.h"
#include "ui/ProviderLogo.h"
#include "ui/Sending.h"
#include "ui/Theme.h"
#include "ui/UsageMeters.h"

#include <QEvent>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QVBoxLayout>

#include <cmath>

namespace corvane {

namespace {

QFrame *divider(QWidget *parent)
{
    auto *rule = new QFrame(parent);
    rule->setFrameShape(QFrame::HLine);
    rule->setFrameShadow(QFrame::Plain);
    rule->setStyleSheet(QStringLiteral("color: palette(mid);"));
    return rule;
}

// The account's buttons: the first ones from the leading edge, the last at the trailing
// edge, which moves under them when the card is too narrow for one line.
class ActionRow : public QWidget {
public:
    // The height depends on the width, one line of buttons or two, so the size policy says so as
    // well as hasHeightForWidth.
    explicit ActionRow(QWidget *parent) : QWidget(parent)
    {
        QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
        policy.setHeightForWidth(true);
        setSizePolicy(policy);
    }

    // The row has no layout to adopt its buttons, so each is made a child here and placed by
    // resizeEvent.
    void addLeading(QWidget *button)
    {
        button->setParent(this);
        m_leading.append(button);
    }
    void setTrailing(QWidget *button)
    {
        button->setParent(this);
        m_trailing = button;
    }

    // The hint asks for one line with the gap, the minimum for the wider group alone, which is
    // enough for two lines. Leading buttons of 80 and 100 with a trailing one of 70 give a hint of
    // 186 + 6 + 70 = 262 and a minimum of 186.
    QSize sizeHint() const override { return {leadingWidth() + kGap + trailingWidth(), rowHeight()}; }
    QSize minimumSizeHint() const override { return {std::max(leadingWidth(), trailingWidth()), rowHeight()}; }
    bool hasHeightForWidth() const override { return true; }
    // In that example with buttons 28 high, a width of 256 still gives 28, as the gap may close,
    // and 255 gives 2 * 28 + 6 = 62.
    int heightForWidth(int width) const override { return fits(width) ? rowHeight() : 2 * rowHeight() + kGap; }

protected:
    // Uses the same fits test as heightForWidth, so the height asked for and the places given
    // agree. Buttons keep their hinted width but all take the height of the tallest.
    void resizeEvent(QResizeEvent *) override
    {
        int x = 0;
        for (QWidget *button : m_leading) {
            button->setGeometry(x, 0, button->sizeHint().width(), rowHeight());
            x += button->sizeHint().width() + kGap;
        }
        if (m_trailing) {
            const int y = fits(width()) ? 0 : rowHeight() + kGap;
            // Measured back from the right edge, so spare width falls between the two groups.
            m_trailing->setGeometry(width() - trailingWidth(), y, trailingWidth(), rowHeight());
        }
    }

private:
    static constexpr int kGap = 6;

    // The gap is added before a button only once width is above 0, so none comes before the first.
    int leadingWidth() const
    {
        int width = 0;
        for (QWidget *button : m_leading)
            width += button->sizeHint().width() + (width ? kGap : 0);
        return width;
    }
    int trailingWidth() const { return m_trailing ? m_trailing->sizeHint().width() : 0; }
    // Covers both groups, so the two lines are equally high when the last button moves down.
    int rowHeight() const
    {
        int height = m_trailing ? m_trailing->sizeHint().height() : 0;
        for (QWidget *button : m_leading)
            height = std::max(height, button->sizeHint().height());
        return height;
    }
    // The space before the last button may close up entirely before it moves down.
    bool fits(int width) const { return leadingWidth() + trailingWidth() <= width; }

    // The buttons are children of this widget, which deletes them; these members only point to
    // them.
    QList<QWidget *> m_leading;
    QWidget *m_trailing = nullptr;
};

// A cut label that takes no more than its whole text: beside another, what it leaves goes to
// the other one.
CutLabel *sharing(CutLabel *label)
{
    // Rounded up with a pixel to spare, so that the whole text is not cut by a fraction: 83.2
    // becomes 85. The limit is worked out once, so the label needs its final font and text before
    // this call.
    label->setMaximumWidth(int(std::ceil(QFontMetricsF(label->font()).horizontalAdvance(label->fullText()))) + 1);
    return label;
}

} // namespace

// Only the id is kept, and each rebuild finds the account again, so the panel never shows a stored
// copy that has gone out of date.
AccountDetail::AccountDetail(Store &store, QString accountID, std::optional<int> width, QWidget *parent)
    : QWidget(parent), m_store(store), m_accountID(std::move(accountID)), m_width(width)
{
    if (width)
        setFixedWidth(*width);
    // Holds the content widget that rebuild swaps; the margins belong to the content's own column.
    auto *holder = new QVBoxLayout(this);
    holder->setContentsMargins(0, 0, 0, 0);
    // The update is set before track is called, since track is what leads to the first rebuild.
    m_tracker.setUpdate([this] { rebuild(); });
    m_tracker.track();
}

// The test for m_content leaves out palette events that arrive before the first build, when there
// are no texts to colour again.
void AccountDetail::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    // The texts take their colours when built: a new palette (light to dark) builds them again.
    if (event->type() == QEvent::PaletteChange && m_content)
        m_tracker.track();
}

QLabel *AccountDetail::renewalLine(std::optional<double> resetsAt, qreal pointSize, const QColor &color)
{
    QLabel *line = Labels::plain({}, pointSize, QFont::Normal, color, this);
    // The label starts empty and takes its text from this function, which measures against the
    // time at each call and gives an empty line once there is no renewal to tell. The time is
    // captured by value, so the line does not depend on the snapshot.
    new LiveText(line, [resetsAt] { return AccountText::renewal(resetsAt, secondsNow()).value_or(QString()); });
    return line;
}

void AccountDetail::rebuild()
{
    // The old content goes later: the button whose click changed the snapshot may be in it.
    if (m_content) {
        // Hidden at once, so that the layout gives it no room beside the new content until the
        // event loop deletes it.
        m_content->hide();
        m_content->deleteLater();
    }
    m_content = new QWidget(this);
    // Widgets below are created with this as parent, but the column's layout moves them under
    // m_content. That is why deleting the content on the next rebuild takes them all with it.
    m_column = new QVBoxLayout(m_content);
    m_column->setContentsMargins(16, 16, 16, 16);
    m_column->setSpacing(14);
    layout()->addWidget(m_content);
    const Snapshot &snapshot = m_store.snapshot.get();
    // An account that is no longer in the snapshot leaves the panel with empty content, buttons
    // included.
    const Account *found = snapshot.findAccount(m_accountID);
    if (!found)
        return;
    // The click handlers capture this copy, as they run long after rebuild has returned.
    const Account account = *found;
    // One time serves the whole build, so the figure and the tests for renewal lines agree with
    // each other.
    const double now = secondsNow();
    const QColor secondary = BUI::text2.resolve(this);
    const QColor tertiary = BUI::text3.resolve(this);
    const QColor primary = palette().color(QPalette::WindowText);
    const bool codex = account.providerOrClaude() == Account::Provider::codex;

    auto *header = new QHBoxLayout;
    header->setSpacing(10);
    header->addWidget(new AccountBadge(account, 30, this));
    auto *names = new QVBoxLayout;
    names->setSpacing(1);
    auto *first = new QHBoxLayout;
    first->setSpacing(6);
    // Long names and addresses end in "…" inside the detail's width.
    first->addWidget(sharing(new CutLabel(Names::inLine(account.label), 14, QFont::DemiBold, std::nullopt, this)), 1);
    first->addWidget(new ProviderLogo(codex, 12, true, this));
    // Takes the width left over once the name has reached its full length, which keeps the logo
    // right behind the name.
    first->addStretch(0);
    names->addLayout(first);
    names->addWidget(new CutLabel(AccountText::subtitle(account), 12, QFont::Normal, BUI::text2, this));
    header->addLayout(names, 1);
    m_column->addLayout(header);

    // A signed-out account skips usage, agents and tokens and goes straight on to the buttons.
    if (account.signedIn()) {
        const AccountText::Headline headline = AccountText::headline(account.limits);
        const double used = AccountText::usedNow(headline.window, now);
        auto *top = new QVBoxLayout;
        top->setSpacing(8);
        auto *figure = new QHBoxLayout;
        figure->setSpacing(6);
        QLabel *big = Labels::plain(headline.window ? AccountText::percent(used) : QStringLiteral("—"), 26,
                                    QFont::DemiBold, primary, this);
        figure->addWidget(big, 0, Qt::AlignBottom);
        figure->addWidget(Labels::plain(headline.monthly ? tr("del límite mensual") : tr("del límite de 5 horas"), 12,
                                        QFont::Normal, secondary, this),
                          0, Qt::AlignBottom);
        figure->addStretch(1);
        top->addLayout(figure);
        top->addWidget(new BlockMeter(used, 24, this));
        const std::optional<QString> renewal = headline.window ? AccountText::renewal(headline.window->resetsAt, now)
                                                               : std::nullopt;
        // There are three outcomes: a live line when a renewal can be told, a note when limits
        // have arrived without a window for the headline, and nothing when no limits have arrived.
        if (renewal)
            top->addWidget(renewalLine(headline.window->resetsAt, 12, secondary));
        else if (!headline.window && account.limits.updatedAt)
            top->addWidget(Labels::plain(AccountText::notReported, 12, QFont::Normal, secondary, this));
        m_column->addLayout(top);

        auto *meters = new QVBoxLayout;
        meters->setSpacing(8);
        for (const AccountText::Limit &limit : AccountText::limits(account.limits)) {
            auto *block = new QVBoxLayout;
            block->setSpacing(2);
            block->addWidget(new Meter(limit.title, limit.window, account.limits.updatedAt.has_value(), this));
            if (limit.window) {
                // This test only decides whether the line exists; its text is worked out afresh by
                // renewalLine.
                if (AccountText::renewal(limit.window->resetsAt, now))
                    block->addWidget(renewalLine(limit.window->resetsAt, 11, tertiary));
            }
            meters->addLayout(block);
        }
        m_column->addLayout(meters);

        const QList<Agent> agents = AccountText::agentsOn(account, snapshot.agents);
        // These are the accounts offered as targets of a move; when there are none, the agents'
        // rows have no move button.
        const QList<Account> others = AccountText::others(account, snapshot.accounts);
        if (!agents.isEmpty()) {
            m_column->addWidget(divider(this));
            auto *list = new QVBoxLayout;
            list->setSpacing(6);
            list->addWidget(
                Labels::plain(AccountText::agentsTitle(agents.size()), 12, QFont::DemiBold, secondary, this));
            for (const Agent &agent : agents) {
                auto *row = new QHBoxLayout;
                row->setSpacing(8);
                row->addWidget(new AgentFaceMark(agent, 18, this));
                // The name and a pending move share the line, each as wide as it needs up to half
                // of it when both are long; the move keeps its account's start and "al terminar".
                row->addWidget(
                    sharing(new CutLabel(Names::inLine(agent.shownName()), 13, QFont::Normal, std::nullopt, this)), 1);
                row->addStretch(0);
                // A pending account that the snapshot does not hold counts as no pending move, so
                // the row offers the button again.
                const Account *pending = agent.pendingAccount ? snapshot.findAccount(*agent.pendingAccount) : nullptr;
                if (pending) {
                    auto *move = sharing(new CutLabel(tr("A %1 al terminar").arg(Names::inLine(pending->label)), 12,
                                                      QFont::Normal, BUI::text2, this));
                    move->setCutAt(Qt::ElideMiddle);
                    row->addWidget(move, 1);
                } else if (!others.isEmpty()) {
                    auto *move = new QPushButton(tr("Mover"), this);
                    move->setFlat(true);
                    move->setFont(Painting::font(TextSize::small));
                    move->setCursor(Qt::PointingHandCursor);
                    move->setToolTip(tr("Pasar este agente a otra cuenta"));
                    // Plain text in the accent's ink, without the menu's arrow.
                    move->setStyleSheet(QStringLiteral("QPushButton { border: none; padding: 0; color: %1; }"
                                                       "QPushButton::menu-indicator { image: none; width: 0; }")
                                            .arg(tones(AccentState::shared().accent()).ink.resolve(this).name()));
                    // The menu belongs to its button and goes with it. Its actions capture the
                    // agent and the target by value, because the loop variables are gone by the
                    // time one is picked.
                    auto *menu = new QMenu(move);
                    for (const Account &other : others)
                        menu->addAction(Labels::menuText(other.label), this,
                                        [this, agent, other] { m_store.switchAccount(agent, other); });
                    move->setMenu(menu);
                    row->addWidget(move);
                }
                list->addLayout(row);
            }
            m_column->addLayout(list);
        }

        // Token totals are left out for Codex accounts.
        if (!codex) {
            m_column->addWidget(divider(this));
            auto *grid = new QGridLayout;
            grid->setHorizontalSpacing(18);
            grid->setVerticalSpacing(4);
            const std::pair<QString, double> totals[] = {
                {tr("Hoy"), account.tokens.d1}, {tr("7 días"), account.tokens.d7}, {tr("30 días"), account.tokens.d30}};
            int line = 0;
            // The label and the value share a grid row, so line moves on only with the second of
            // them.
            for (const auto &[label, value] : totals) {
                grid->addWidget(Labels::plain(label, 12, QFont::Normal, secondary, this), line, 0);
                grid->addWidget(
                    Labels::plain(Format::tokens(value) + QStringLiteral(" tokens"), 12, QFont::Normal, primary, this),
                    line++, 1);
            }
            grid->setColumnStretch(1, 1);
            m_column->addLayout(grid);
        }
    }

    // From here on the panel is built for signed-out accounts too, with sign-in in place of the
    // refresh button.
    m_column->addWidget(divider(this));
    auto *actions = new ActionRow(this);
    if (account.signedIn()) {
        auto *refresh = new PillButton(tr("Actualizar"), PillButton::Kind::soft, true, this);
        connect(refresh, &QPushButton::clicked, this, [this, account] { m_store.refresh(account); });
        actions->addLeading(refresh);
    }
    auto *signIn = new PillButton(account.signedIn() ? tr("Cambiar sesión") : tr("Iniciar sesión"),
                                  PillButton::Kind::soft, true, this);
    connect(signIn, &QPushButton::clicked, this, [this, account] { m_store.signIn(account); });
    // The state is asked by account id, so a sign-in under way for another account leaves this
    // button as it is.
    followSending(signIn, m_store,
                  [&store = m_store, id = account.id] { return store.signingIn(id) ? Sending::own : Sending::none; });
    actions->addLeading(signIn);
    auto *remove = new PillButton(tr("Eliminar"), PillButton::Kind::danger, true, this);
    // The only account left cannot be removed, so its button is disabled.
    remove->setEnabled(snapshot.accounts.size() != 1);
    connect(remove, &QPushButton::clicked, this, [this, account] { m_store.removeAccount(account); });
    actions->setTrailing(remove);
    m_column->addWidget(actions);
    // A popover takes the height of what it shows, and grows past its width where this font
    // needs it for its actions on one line; a card in a pane leaves its window alone.
    if (m_width) {
        const QMargins margins = m_column->contentsMargins();
        // Starts from m_width each time, so a panel that once grew can shrink back. For a width of
        // 300 and margins of 16, actions of 290 give 322, while actions of 250 need 282 and leave
        // it at 300.
        setFixedWidth(std::max(*m_width, actions->sizeHint().width() + margins.left() + margins.right()));
        // The panel settles its own size first, since the window around it is then fitted to that
        // size.
        adjustSize();
        if (QWidget *top = window(); top != this)
            top->adjustSize();
    }
}

} // namespace corvane
