/*
 * Draws the sidebar's account section and opens its two popovers, one with an account's detail and
 * one with the form for a new account. `Follow` runs `rebuild`, which compares the snapshot's
 * accounts with the ones last shown and makes the rows again when they differ. Each row lays out
 * its badge, name and logo as child widgets but paints its status itself, so the layout has to
 * reserve the width the painting will use. The form hands a new account to the Store and closes;
 * its row comes with a later snapshot, not from the form.
 */
#include "sidebar/AccountsPanel.h"

#include "link/Names.h"

#include "mascot/AccountDetail.h"
#include "sidebar/Follow.h"
#include "sidebar/SidebarPaint.h"
#include "store/Held.h"
#include "store/Store.h"
#include "ui/AccountBadge.h"
#include "ui/AccountText.h"
#include "ui/ClearLayout.h"
#include "ui/ClosesWithSubject.h"
#include "ui/FormLineField.h"
#include "ui/Icons.h"
#include "ui/Labels.h"
#include "ui/LineLimitLabel.h"
#include "ui/Painting.h"
#include "ui/PillButton.h"
#include "ui/PillPicker.h"
#include "ui/Popover.h"
#include "ui/ProviderLogo.h"
#include "ui/Theme.h"
#include "ui/ToneIcon.h"
#include "ui/ToneLabel.h"
#include "ui/UsageMeters.h"

#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace corvane {

namespace {

// Moves inwards from both ends, so blanks inside the name stay: " a b " gives start 1 and end 4,
// and the three characters "a b". For a text of blanks alone, start reaches end, the second loop
// does not run and the result is empty.
QString trimmedLabel(const QString &text)
{
    // Spaces and tabs only: a line feed is part of what was typed.
    qsizetype start = 0;
    qsizetype end = text.size();
    const auto blank = [](QChar c) { return c == u' ' || c == u'\t'; };
    while (start < end && blank(text[start]))
        ++start;
    while (end > start && blank(text[end - 1]))
        --end;
    return text.mid(start, end - start);
}

// The percentage keeps a column of its own, so the rings of rows with "7 %" and "100 %"
// stand one above the other.
qreal percentWidth(double used)
{
    // 30 is a minimum, not a fixed size: a percentage wider than that widens the column, and
    // `statusWidth` and `paintEvent` both call this so that they agree.
    return std::max<qreal>(30, QFontMetricsF(Painting::font(12)).horizontalAdvance(AccountText::percent(used)));
}

} // namespace

AccountRow::AccountRow(Account account, QWidget *parent) : HoverButton(parent), m_account(std::move(account))
{
    setCursor(Qt::PointingHandCursor);
    setFixedHeight(30);
    setToolTip(Labels::plainTip(AccountText::rowTip(m_account, secondsNow())));
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(8, 0, 8, 0);
    row->setSpacing(8);
    row->addWidget(new AccountBadge(m_account, 18, this));
    // One line: a long name ends in an ellipsis before the status.
    auto *name = new LineLimitLabel(1, 13, QFont::Normal, std::nullopt, this);
    name->setFullText(Names::inLine(m_account.label));
    row->addWidget(name, 1);
    const bool codex = m_account.providerOrClaude() == Account::Provider::codex;
    auto *logo = new ProviderLogo(codex, 11, true, this);
    logo->setToolTip(codex ? QStringLiteral("Codex") : QStringLiteral("Claude Code"));
    if (!m_account.signedIn()) {
        // The effect fades the logo alone, as the sign of an account that is not signed in; the
        // logo owns it once it is set.
        auto *faded = new QGraphicsOpacityEffect(logo);
        faded->setOpacity(0.5);
        logo->setGraphicsEffect(faded);
    }
    row->addWidget(logo);
    // The status at the right end is painted; leave it its room.
    row->addSpacing(int(std::ceil(statusWidth())) + 4);
    // Clicks and hovering must reach the row, which is the button, and not the widgets lying on
    // it. This runs last because `findChildren` finds only the children that exist by now.
    for (QWidget *child : findChildren<QWidget *>())
        child->setAttribute(Qt::WA_TransparentForMouseEvents);
}

QSize AccountRow::sizeHint() const
{
    return {240, 30};
}

// Repeats the measures of `paintEvent` without drawing: the same texts, fonts, gaps and ring size.
// A change to one has to be made in the other, or the name will run under the status or stop short
// of it.
qreal AccountRow::statusWidth() const
{
    const AccountText::RowStatus status = AccountText::rowStatus(m_account, secondsNow());
    switch (status.kind) {
    case AccountText::RowStatus::Kind::signedOut:
        return QFontMetricsF(Painting::font(12)).horizontalAdvance(tr("Sin sesión"));
    case AccountText::RowStatus::Kind::noWindow:
        return QFontMetricsF(Painting::font(12)).horizontalAdvance(QStringLiteral("—"));
    case AccountText::RowStatus::Kind::tightest: break;
    }
    // Percentage column, gap, ring. With a column of 30 this is 30 + 5 + 13 = 48, and a tag 40
    // wide adds 45 to make 93; the constructor then leaves 4 more between the logo and the status.
    qreal width = percentWidth(status.used) + 5 + 13;
    if (!status.tag.isEmpty())
        width += 5 + QFontMetricsF(Painting::font(10, QFont::Medium)).horizontalAdvance(status.tag);
    return width;
}

void AccountRow::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    SidebarPaint::rowBackground(painter, QRectF(rect()), 0, hovering() ? 1 : 0, 0);
    const AccountText::RowStatus status = AccountText::rowStatus(m_account, secondsNow());
    const qreal cy = height() / 2.0;
    // The same 8 as the layout's right margin, so the painted status ends where the layout's
    // contents do. From here `right` moves leftwards as each piece is drawn.
    qreal right = width() - 8;
    // Draws one piece ending at `right`, then moves `right` past it and a gap of 5. `room`
    // reserves more than the text needs: a percentage 22 wide in a column of 30 moves it by 35, so
    // the ring beside it does not shift with the number of digits.
    const auto writeLeft = [&](const QString &text, const QFont &font, const QColor &color, qreal room = 0) {
        const qreal w = QFontMetricsF(font).horizontalAdvance(text);
        Painting::text(painter, text, font, color, right - w, cy, w + 1);
        right -= std::max(w, room) + 5;
    };
    switch (status.kind) {
    case AccountText::RowStatus::Kind::signedOut:
        writeLeft(tr("Sin sesión"), Painting::font(12), SidebarPaint::secondary(this));
        break;
    case AccountText::RowStatus::Kind::noWindow:
        writeLeft(QStringLiteral("—"), Painting::font(12), SidebarPaint::tertiary(this));
        break;
    case AccountText::RowStatus::Kind::tightest: {
        writeLeft(AccountText::percent(status.used), Painting::font(12), SidebarPaint::secondary(this),
                  percentWidth(status.used));
        // The ring is 13 across and centred on the row: at a height of 30, `cy` is 15 and its top
        // is at 8.5.
        UsageMeters::paintRing(painter, QRectF(right - 13, cy - 6.5, 13, 13), status.used, this);
        right -= 13 + 5;
        if (!status.tag.isEmpty())
            writeLeft(status.tag, Painting::font(10, QFont::Medium),
                      UsageMeters::alarmColor(status.used, SidebarPaint::secondary(this), this));
        break;
    }
    }
}

NewAccountForm::NewAccountForm(Store &store, QWidget *parent)
    : QWidget(parent)
    , m_store(store)
    , m_label(new FormLineField(this))
    , m_add(new PillButton(tr("Agregar"), PillButton::Kind::primary, true, this))
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(14, 14, 14, 14);
    column->setSpacing(10);
    auto *title = new QLabel(tr("Nueva cuenta"), this);
    title->setFont(Painting::font(14, QFont::DemiBold));
    column->addWidget(title);
    auto *provider = new PillPicker({{int(Account::Provider::claude), QStringLiteral("Claude Code")},
                                     {int(Account::Provider::codex), QStringLiteral("Codex")}},
                                    this);
    // Has to match the initial value of `m_provider`, since the handler below runs only when a
    // choice is activated.
    provider->setSelection(int(Account::Provider::claude));
    column->addWidget(provider);
    m_label->setFixedWidth(220);
    m_label->setPlaceholderText(tr("Trabajo, personal…"));
    column->addWidget(m_label);
    auto *row = new QHBoxLayout;
    row->addStretch(1);
    row->addWidget(m_add);
    column->addLayout(row);
    // The field starts empty, so there is nothing to add yet; `textChanged` enables the button by
    // the same trimming that `save` applies.
    m_add->setEnabled(false);
    m_add->setDefault(true);

    connect(provider, &PillPicker::activated, this, [this, provider](const QVariant &value) {
        provider->setSelection(value);
        m_provider = Account::Provider(value.toInt());
        m_label->setPlaceholderText(m_provider == Account::Provider::codex
                                        ? QStringLiteral("Codex trabajo, Codex personal…")
                                        : tr("Trabajo, personal…"));
    });
    connect(m_label, &QLineEdit::textChanged, this,
            [this](const QString &text) { m_add->setEnabled(!trimmedLabel(text).isEmpty()); });
    connect(m_label, &QLineEdit::returnPressed, this, &NewAccountForm::save);
    connect(m_add, &QPushButton::clicked, this, &NewAccountForm::save);
    m_label->setFocus();
}

bool NewAccountForm::save()
{
    // Return in the field calls this directly, whatever the state of the button, so the empty name
    // is checked again here.
    const QString label = trimmedLabel(m_label->text());
    if (label.isEmpty())
        return false;
    m_store.addAccount(label, m_provider);
    // Emitted only after an account was handed over, so a blank name leaves the popover open.
    emit done();
    return true;
}

AccountsPanel::AccountsPanel(Store &store, QWidget *parent)
    : QWidget(parent)
    , m_store(store)
    , m_rows(new QVBoxLayout)
    , m_add(new QToolButton(this))
    , m_follow(new Follow(this, [this] { rebuild(); }))
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(10, 0, 10, 10);
    column->setSpacing(2);
    auto *header = new QHBoxLayout;
    header->setContentsMargins(8, 14, 4, 3);
    header->addWidget(new ToneLabel(tr("Cuentas"), 12, QFont::DemiBold, BUI::text2, this));
    header->addStretch(1);
    m_add->setAutoRaise(true);
    m_add->setFixedSize(22, 22);
    m_add->setCursor(Qt::PointingHandCursor);
    toneIcon(m_add, QStringLiteral("person.badge.plus"), BUI::text2);
    m_add->setToolTip(tr("Agregar cuenta"));
    m_add->setAccessibleName(tr("Agregar cuenta"));
    connect(m_add, &QToolButton::clicked, this, [this] { openNewAccount(m_add); });
    header->addWidget(m_add);
    column->addLayout(header);
    m_rows->setSpacing(2);
    column->addLayout(m_rows);
    // Comes last because it calls `rebuild` at once, which needs the button and the rows' layout
    // in place.
    m_follow->run();
}

void AccountsPanel::rebuild()
{
    // Stands before the early return below for two reasons: the phase can change while the
    // accounts stay the same, and each run records afresh what it reads, so both the phase and the
    // snapshot have to be read every time.
    m_add->setEnabled(m_store.phase.get().kind() == Phase::Kind::ready);
    // Snapshots come at every change of any agent: the rows are made again only when the
    // accounts change, so a row being clicked is never taken away under the pointer.
    const QList<Account> &accounts = m_store.snapshot.get().accounts;
    // An unset `m_shown` differs even from an empty list, so the first run always goes on.
    if (m_shown == accounts)
        return;
    m_shown = accounts;
    clearLayout(m_rows);
    for (const Account &account : accounts) {
        auto *row = new AccountRow(account, this);
        // The id is copied into the handler because `account` refers to an element of the
        // snapshot's list, while the click comes later. The row is the sender, so the connection
        // ends with it and the pointer is not used after that.
        connect(row, &QAbstractButton::clicked, this, [this, id = account.id, row] { openDetail(id, row); });
        m_rows->addWidget(row);
    }
}

void AccountsPanel::openDetail(const QString &accountID, QWidget *row)
{
    auto *popover = new Popover(this);
    // It shows one account: it goes with the account.
    ClosesWithSubject::install(popover, [account = Held<Account>(m_store, accountID)] { return bool(account); });
    auto *layout = new QVBoxLayout(popover);
    layout->setContentsMargins(0, 0, 0, 0);
    // The popover has no margins of its own here, so the detail's fixed width of 300 sets the
    // width of its contents.
    layout->addWidget(new AccountDetail(m_store, accountID, 300, popover));
    popover->showBeside(row, row->rect());
    emit popoverOpened(popover);
}

void AccountsPanel::openNewAccount(QWidget *anchor)
{
    auto *popover = new Popover(this);
    auto *layout = new QVBoxLayout(popover);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *form = new NewAccountForm(m_store, popover);
    layout->addWidget(form);
    // Closing hangs on `done` and not on the button's click, because a click or Return with a
    // blank name must not close it.
    connect(form, &NewAccountForm::done, popover, &QWidget::close);
    popover->showBeside(anchor, anchor->rect());
    emit popoverOpened(popover);
}

} // namespace corvane
