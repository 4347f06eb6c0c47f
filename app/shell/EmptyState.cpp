#include "shell/EmptyState.h"

#include "mascot/ZozevView.h"
#include "shell/FirstSteps.h"
#include "store/Store.h"
#include "ui/CentredParagraph.h"
#include "ui/Painting.h"
#include "ui/PillButton.h"
#include "ui/Theme.h"
#include "ui/ToneLabel.h"

#include <QBoxLayout>
#include <QFontDatabase>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

#include <algorithm>

namespace corvane {

const char *const EmptyState::installCommand = "curl -fsSL https://claude.ai/install.sh | bash";

namespace {

// The command line on a soft rounded ground, selectable for copying.
class CommandLine : public QLabel {
public:
    explicit CommandLine(const QString &command) : QLabel(command)
    {
        setTextFormat(Qt::PlainText);
        QFont mono = QFontDatabase::systemFont(QFontDatabase::FixedFont);
        mono.setPixelSize(TextSize::small);
        setFont(mono);
        setTextInteractionFlags(Qt::TextSelectableByMouse);
        setContentsMargins(Space::lg, Space::md, Space::lg, Space::md);
    }

protected:
    void paintEvent(QPaintEvent *event) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.fillPath(Painting::rounded(rect(), Radius::control), BUI::raised.resolve(this));
        Painting::strokeInside(painter, rect(), Radius::control, BUI::line.resolve(this), 0.5);
        painter.end();
        QLabel::paintEvent(event);
    }
};

// The column's width for text: the panel's widest less its margins.
constexpr int panelWidth = 480;
constexpr int textWidth = panelWidth - 2 * Space::section;

ToneLabel *secondary(const QString &text)
{
    return new CentredParagraph(text, textWidth, TextSize::body, QFont::Normal, BUI::text2);
}

ToneLabel *title(const QString &text)
{
    return new CentredParagraph(text, textWidth, TextSize::titleLarge, QFont::DemiBold);
}

// A title over a centred body, both shown as given.
QWidget *message(const QString &heading, const QString &body)
{
    auto *box = new QWidget;
    auto *layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(Space::md);
    layout->addWidget(title(heading));
    layout->addWidget(secondary(body));
    return box;
}

} // namespace

EmptyState::EmptyState(Store &store, QWidget *parent) : QWidget(parent), m_store(store)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_tracker.setUpdate([this] { rebuild(); });
    m_tracker.track();
    // Centred on the board, it is as tall as its column: the room the mascot may take is the board's.
    if (parent)
        parent->installEventFilter(this);
}

bool EmptyState::firstRun(const Phase &phase, const Snapshot &snapshot)
{
    return phase.kind() == Phase::Kind::ready && snapshot.claudeVersion && snapshot.projects.isEmpty();
}

EmptyState::Shows EmptyState::choose(const Phase &phase, const Snapshot &snapshot)
{
    switch (phase.kind()) {
    case Phase::Kind::connecting: return Shows::connecting;
    case Phase::Kind::reconnecting: return Shows::reconnecting;
    case Phase::Kind::failed: return Shows::failed;
    case Phase::Kind::ready: break;
    }
    // Any version text, the empty one included, means the runner found the tool.
    if (!snapshot.claudeVersion)
        return Shows::missingTool;
    return snapshot.projects.isEmpty() ? Shows::firstRun : Shows::launch;
}

QString EmptyState::lostText(const Phase &phase)
{
    if (phase.message().isEmpty())
        return tr("Se perdió la conexión. Reintentando…");
    return tr("Se perdió la conexión. El servidor responde: %1 Reintentando…").arg(phase.message());
}

EmptyState::Mood EmptyState::mood(const Phase &phase, const Snapshot &snapshot)
{
    switch (phase.kind()) {
    case Phase::Kind::connecting:
    case Phase::Kind::reconnecting: return Mood::working;
    case Phase::Kind::failed: return Mood::stopped;
    case Phase::Kind::ready: break;
    }
    return snapshot.claudeVersion ? Mood::ready : Mood::needs;
}

void EmptyState::rebuild()
{
    const Phase phase = m_store.phase();
    const Snapshot &snapshot = m_store.snapshot();
    m_shows = choose(phase, snapshot);
    // Snapshots arrive often: the view (and the first steps' import count) stays unless its texts change.
    QString key = QStringLiteral("%1\n%2\n%3").arg(int(m_shows)).arg(m_store.connectionNameInText(), phase.message());
    if (m_content && key == m_key)
        return;
    m_key = std::move(key);

    auto *content = new QWidget;
    content->setMaximumWidth(panelWidth);
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(Space::section, Space::section, Space::section, Space::section);
    column->setSpacing(Space::xxlPlus);
    m_mascot = new ZozevView(mascotSize(phase, snapshot), mood(phase, snapshot));
    column->addWidget(m_mascot, 0, Qt::AlignHCenter);

    switch (m_shows) {
    case Shows::connecting:
        column->addWidget(secondary(tr("Conectando con %1…").arg(m_store.connectionNameInText())));
        break;
    case Shows::reconnecting: column->addWidget(secondary(lostText(phase))); break;
    case Shows::failed: {
        column->addWidget(
            message(tr("No se pudo conectar con %1").arg(m_store.connectionNameInText()), phase.message()));
        auto *retry = new PillButton(tr("Reintentar"), PillButton::Kind::primary);
        connect(retry, &QPushButton::clicked, this, [this] { m_store.connectRunner(); });
        column->addWidget(retry, 0, Qt::AlignHCenter);
        break;
    }
    case Shows::missingTool:
        column->addWidget(message(tr("Falta Claude Code en este equipo"),
                                  tr("Corvane lanza el CLI oficial. Instálalo en una terminal y vuelve a revisar.")));
        column->addWidget(new CommandLine(QString::fromLatin1(installCommand)), 0, Qt::AlignHCenter);
        column->addWidget(new RecheckButton(m_store, false), 0, Qt::AlignHCenter);
        break;
    case Shows::launch: {
        column->addWidget(
            message(tr("Lanza un agente"),
                    tr("Cada agente es una terminal real con Claude Code, en su propia rama si quieres.")));
        auto *launch = new PillButton(tr("Nuevo agente…"), PillButton::Kind::primary);
        connect(launch, &QPushButton::clicked, this, [this] { m_store.setNewAgent(NewAgentRequest{}); });
        column->addWidget(launch, 0, Qt::AlignHCenter);
        break;
    }
    case Shows::firstRun:
        column->addWidget(title(tr("Armemos tu tablero")));
        column->addWidget(new FirstSteps(m_store), 0, Qt::AlignHCenter);
        break;
    }

    if (m_content) {
        // Rebuilt from a queued change, possibly after a press on one of its buttons.
        m_content->hide();
        m_content->deleteLater();
    }
    m_content = content;
    static_cast<QVBoxLayout *>(layout())->addWidget(content, 0, Qt::AlignCenter);
    fitMascot();
}

void EmptyState::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    fitMascot();
}

bool EmptyState::event(QEvent *event)
{
    const bool handled = QWidget::event(event);
    // A new column lays out its texts once they show: the mascot is weighed again against them.
    if (event->type() == QEvent::LayoutRequest)
        fitMascot();
    return handled;
}

bool EmptyState::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == parent() && event->type() == QEvent::Resize)
        fitMascot();
    return QWidget::eventFilter(watched, event);
}

void EmptyState::fitMascot()
{
    if (!m_content || !m_mascot)
        return;
    // On a board too short for all of it (the smallest window at the first run) the mascot gives
    // way: the texts and the buttons are what the user needs to go on.
    const QWidget *room = parentWidget() ? parentWidget() : this;
    auto *column = static_cast<QBoxLayout *>(m_content->layout());
    const int width = std::min(m_content->maximumWidth(), room->width());
    int needed = column->hasHeightForWidth() ? column->heightForWidth(width) : column->sizeHint().height();
    // Measured without the mascot while it is hidden: its room counts all the same.
    if (m_mascot->isHidden())
        needed += m_mascot->sizeHint().height() + column->spacing();
    const bool fits = needed <= room->height();
    if (fits == m_mascot->isHidden())
        m_mascot->setVisible(fits);
}

} // namespace corvane
