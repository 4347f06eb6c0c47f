/*
 * Turns the update engine's phase into a small widget that is hidden, a line of text, a download
 * with its bar, or a clickable row. Each phase change runs through noticeLook() into present(),
 * which restyles the same child widgets and keeps the look in m_look for later repaints and
 * clicks. A row opens a popup built from the phase's release, and the popup's buttons call back
 * into the engine. Showing the widget and activating its window are watched as well, so that the
 * engine learns when a waiting message has been seen.
 */
#include "updates/UpdateNotice.h"

#include "link/Guarded.h"
#include "ui/AccentState.h"
#include "ui/BusyIndicator.h"
#include "ui/HandCursor.h"
#include "ui/Icons.h"
#include "ui/Painting.h"
#include "ui/PillButton.h"
#include "ui/Theme.h"
#include "updates/NoticeParts.h"
#include "updates/UpdateEngine.h"

#include <QCoreApplication>
#include <QCursor>
#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QProgressBar>
#include <QScreen>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace corvane {

UpdateNotice::UpdateNotice(UpdateEngine &engine, Host host, QWidget *parent)
    : QWidget(parent)
    , m_engine(engine)
    , m_host(std::move(host))
    , m_icon(new QLabel)
    , m_busy(new BusyIndicator(13))
    , m_title(NoticeParts::label({}, 12))
    , m_subtitle(NoticeParts::label({}, 11, QFont::Normal, true))
    , m_cancel(new QToolButton)
    , m_bar(new QProgressBar)
{
    // The child widgets were made without a parent; adding them to this layout gives them one, and
    // with it an owner.
    auto *grid = new QGridLayout(this);
    grid->setContentsMargins(7, 6, 7, 6);
    grid->setHorizontalSpacing(8);
    grid->setVerticalSpacing(1);
    m_icon->setFixedWidth(22);
    m_icon->setAlignment(Qt::AlignCenter);
    // The symbol and the busy indicator share one cell. present() shows at most one of them: the
    // symbol needs `busy` to be false, the indicator needs it to be true.
    grid->addWidget(m_icon, 0, 0, 2, 1);
    grid->addWidget(m_busy, 0, 0, 2, 1, Qt::AlignCenter);
    grid->addWidget(m_title, 0, 1);
    grid->addWidget(m_subtitle, 1, 1);
    grid->addWidget(m_cancel, 0, 2);
    grid->addWidget(m_bar, 2, 0, 1, 3);
    grid->setColumnStretch(1, 1);
    m_cancel->setAutoRaise(true);
    m_cancel->setAccessibleName(tr("Cancelar descarga"));
    m_cancel->setToolTip(tr("Cancelar descarga"));
    HandCursor::install(m_cancel);
    connect(m_cancel, &QToolButton::clicked, this, [this] { m_engine.cancel(); });
    m_bar->setRange(0, 1000);
    m_bar->setTextVisible(false);
    m_bar->setFixedHeight(4);
    // The order matters: present() sets the visibility that noteIfSeen() then tests, so a message
    // that makes the notice appear can count as seen at once.
    connect(&m_engine, &UpdateEngine::phaseChanged, this, [this] {
        present(noticeLook(m_engine.phase()));
        noteIfSeen();
    });
    connect(&m_engine, &UpdateEngine::detailWanted, this, &UpdateNotice::openDetail);
    // The symbol of an offer or a ready update is drawn in the accent.
    connect(&AccentState::shared(), &AccentState::accentChanged, this, [this] { present(m_look); });
    // Takes up the phase the engine is already in, as the signal tells only of later changes.
    present(noticeLook(m_engine.phase()));
}

void UpdateNotice::noteIfSeen()
{
    // isVisible() is false while an ancestor is hidden. A message that comes then, or while
    // another window is in front, stays waiting until showEvent() or event() asks again.
    if (m_engine.waitsToBeSeen() && isVisible() && window()->isActiveWindow())
        m_engine.seen();
}

void UpdateNotice::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    noteIfSeen();
}

bool UpdateNotice::event(QEvent *event)
{
    const bool handled = QWidget::event(event);
    // A window passes its activation on to its shown children.
    if (event->type() == QEvent::WindowActivate)
        noteIfSeen();
    return handled;
}

QColor UpdateNotice::tint(NoticeLook::Tint tint) const
{
    // The secondary tint leaves the switch for the palette's placeholder colour, the same muted
    // tone present() gives the subtitle.
    switch (tint) {
    case NoticeLook::Tint::accent: return Theme::ring();
    case NoticeLook::Tint::ready: return Theme::ready.resolve(this);
    case NoticeLook::Tint::danger: return Theme::danger.resolve(this);
    case NoticeLook::Tint::secondary: break;
    }
    return palette().color(QPalette::PlaceholderText);
}

void UpdateNotice::present(const NoticeLook &look)
{
    using Shape = NoticeLook::Shape;
    if (look.shape != m_look.shape || look.title != m_look.title)
        delete m_detail; // the detail belongs to the row it was opened from
    // On an accent change `look` is m_look itself: the comparison above finds no difference, an
    // open detail stays, and this assignment changes nothing.
    m_look = look;
    setVisible(look.shape != Shape::none);
    const bool row = look.shape == Shape::row;
    // An empty symbol sets an empty pixmap, so that the symbol of the previous look does not
    // linger.
    m_icon->setPixmap(look.symbol.isEmpty() ? QPixmap() : Icons::pixmap(look.symbol, row ? 14 : 13, tint(look.tint)));
    m_icon->setVisible(look.shape != Shape::download && !look.busy);
    m_busy->setVisible(look.busy);
    m_title->setText(look.title);
    m_title->setWordWrap(look.shape == Shape::line); // a failure can say more than fits the sidebar's width
    m_title->setFont(row ? Painting::font(13, QFont::Medium) : Painting::font(12));
    // Derived from the current palette on each call. Labels paint their text with WindowText, so
    // the muted colour is put into that role.
    QPalette secondary = palette();
    secondary.setColor(QPalette::WindowText, palette().color(QPalette::PlaceholderText));
    m_title->setPalette(row ? palette() : secondary);
    m_subtitle->setPalette(secondary);
    m_subtitle->setText(look.subtitle);
    m_subtitle->setVisible(row);
    m_cancel->setVisible(look.shape == Shape::download);
    m_cancel->setIcon(Icons::icon(QStringLiteral("xmark"), palette().color(QPalette::PlaceholderText)));
    m_bar->setVisible(look.shape == Shape::download);
    // Progress is a fraction and the bar counts thousandths, so 0.25 puts it at 250.
    m_bar->setValue(int(look.progress * 1000));
    setMinimumHeight(row ? 42 : 32);
    setCursor(row ? Qt::PointingHandCursor : Qt::ArrowCursor);
}

void UpdateNotice::mousePressEvent(QMouseEvent *event)
{
    if (m_look.shape == NoticeLook::Shape::row && event->button() == Qt::LeftButton)
        openDetail();
    QWidget::mousePressEvent(event);
}

// Reached from a click and from the engine's detailWanted signal, so it tests the state itself.
// fillDetail() dereferences the phase's release without a test of its own and relies on the one
// here.
void UpdateNotice::openDetail()
{
    // Off screen (the sidebar folded away, the window closed) there is nothing to point at.
    if (m_look.shape != NoticeLook::Shape::row || !m_engine.phase().release || !isVisible())
        return;
    // At most one detail exists at a time. Deleting a null pointer is harmless, and the QPointer
    // clears itself when the popup goes.
    delete m_detail;
    QFrame *popup = NoticeParts::detailPopup(this);
    m_detail = popup;
    fillDetail(popup, NoticeParts::column(popup));
    NoticeParts::showBeside(this, popup);
}

void UpdateNotice::fillDetail(QFrame *popup, QVBoxLayout *column)
{
    const Release release = *m_engine.phase().release;
    // Read once at opening and captured by both button handlers, so each button does what its
    // caption said when the popup was built.
    const bool ready = m_engine.phase().kind == UpdatePhase::Kind::ready;
    NoticeParts::addTitle(
        column, ready ? tr("Corvane %1 está lista").arg(release.version) : tr("Corvane %1").arg(release.version),
        ready ? readySubtitle(release) : tr("La descargas ahora y la usarás la próxima vez que abras Corvane."));
    column->addWidget(NoticeParts::notesList(release.notes, this));
    if (ready) {
        QLabel *stops = NoticeParts::label({}, 12, QFont::Normal, true);
        stops->setWordWrap(true);
        column->addWidget(stops);
        // The count known at once fills the line first, with 0 standing in when the host gives no
        // activeNow. countAgents() may replace it later.
        const QString now = restartStops(m_host.activeNow ? m_host.activeNow() : 0);
        stops->setText(now);
        stops->setVisible(!now.isEmpty());
        // The returned task is dropped on purpose: the coroutine runs on by itself and the popup
        // does not wait for the count.
        if (m_host.countLocal)
            countAgents(stops);
    }
    NoticeParts::addDivider(column);

    QHBoxLayout *buttons = NoticeParts::footRow(column, tr("Novedades"), m_host.openWhatsNew);
    auto *later = new PillButton(ready ? tr("Al salir") : tr("Ahora no"), PillButton::Kind::soft, true);
    auto *act = new PillButton(ready ? tr("Reiniciar ahora") : tr("Descargar"), PillButton::Kind::primary, true);
    buttons->addWidget(later);
    buttons->addWidget(act);
    // The popup is the connection's context, so the handler goes away with it. For a ready update
    // this button only closes the popup and leaves the engine as it is.
    connect(later, &QPushButton::clicked, popup, [this, popup, ready] {
        popup->close();
        if (!ready)
            m_engine.cancel(); // offered again at the next check
    });
    // The program quits only if restart() returns true; otherwise it keeps running.
    connect(act, &QPushButton::clicked, popup, [this, popup, ready] {
        popup->close();
        if (!ready)
            m_engine.download();
        else if (m_engine.restart())
            QCoreApplication::quit();
    });
}

// Calls countLocal without testing it, so the caller must have made sure that it is set.
QCoro::Task<> UpdateNotice::countAgents(QLabel *line)
{
    // The detail may close while this computer's runner is asked; the line goes with it.
    const int counted = co_await guarded(line, m_host.countLocal());
    // Replaces the text of the first count; a count of 0 also hides a line which that count had
    // shown.
    line->setText(restartStops(counted));
    line->setVisible(counted > 0);
    // Grown by the line, the detail still stays whole on the screen.
    if (auto *popup = qobject_cast<QFrame *>(line->window()))
        NoticeParts::keepBeside(this, popup);
}

} // namespace corvane
