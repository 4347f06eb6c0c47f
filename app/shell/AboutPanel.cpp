/*
 * Lays out a fixed-size column with the mark, the name, the version line and a button that opens
 * the news page through the store's desktop service. Everything is settled in the constructor;
 * painting only fills the ground.
 */
#include "shell/AboutPanel.h"

#include "store/Desktop.h"
#include "store/MakerSite.h"
#include "store/Store.h"
#include "ui/CorvaneMark.h"
#include "ui/PillButton.h"
#include "ui/Theme.h"
#include "ui/ToneLabel.h"
#include "updates/UpdateSetup.h"

#include <QPainter>
#include <QVBoxLayout>

namespace corvane {

// Both values go in through one arg() call, so a "%2" inside the version would not be replaced by
// the build.
QString AboutPanel::versionLine(const QString &version, const QString &build)
{
    return tr("Versión %1 (compilación %2)").arg(version, build);
}

AboutPanel::AboutPanel(Store &store, QWidget *parent) : QWidget(parent)
{
    setWindowTitle(tr("Acerca de Corvane"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(Space::section, Space::xxxl, Space::section, Space::xxxl);
    column->setSpacing(Space::md);
    column->addWidget(new CorvaneMark(64), 0, Qt::AlignHCenter);
    column->addSpacing(Space::xs);
    column->addWidget(new ToneLabel(QStringLiteral("Corvane"), TextSize::display, QFont::DemiBold), 0,
                      Qt::AlignHCenter);
    auto *version = new ToneLabel(versionLine(currentVersion(), currentBuild()), TextSize::body, QFont::Normal,
                                  BUI::text2);
    // Lets the user select the version with the mouse to copy it.
    version->setTextInteractionFlags(Qt::TextSelectableByMouse);
    column->addWidget(version, 0, Qt::AlignHCenter);
    column->addSpacing(Space::md);
    m_news = new PillButton(tr("Novedades"), PillButton::Kind::soft);
    // Holds the store by reference and asks for its desktop service at the click, so the store
    // must outlive the panel.
    connect(m_news, &QPushButton::clicked, this,
            [&store] { store.services().desktop->openUrl(makerSite(QStringLiteral("novedades"))); });
    column->addWidget(m_news, 0, Qt::AlignHCenter);
    // Has to come last, as the size hint depends on the widgets added above. The width is at least
    // 320 and the height follows the content: a hint of 280 by 300 gives 320 by 300.
    setFixedSize(sizeHint().expandedTo(QSize(320, 0)));
}

void AboutPanel::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), BUI::window.resolve(this));
}

} // namespace corvane
