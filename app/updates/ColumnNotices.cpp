/*
 * Builds the notices of the sidebar's column as rows, each with a function that fills its detail
 * popup. That function may run again for a later detail, so it captures what it needs by value,
 * and state that must survive a closed detail lives outside the widgets. The buttons that dismiss
 * a notice close the popup first and then run the caller's callback. The rows are created without
 * a parent, so the caller has to give them an owner.
 */
#include "updates/ColumnNotices.h"

#include "ui/CorvaneMark.h"
#include "ui/Painting.h"
#include "ui/PillButton.h"
#include "updates/UpdateSetup.h"

#include <QClipboard>
#include <QCoreApplication>
#include <QFontDatabase>
#include <QFrame>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

#include <memory>

namespace corvane {

namespace {

// The texts of this file, in their own translation context.
struct ColumnNoticesTexts {
    Q_DECLARE_TR_FUNCTIONS(corvane::ColumnNotices)
};

// Returns the foot row's layout for the caller to add its buttons to; without a link, an empty
// text and an empty callback are passed on.
QHBoxLayout *buttonRow(QVBoxLayout *column, const QString &link = {}, std::function<void()> open = {})
{
    NoticeParts::addDivider(column);
    return NoticeParts::footRow(column, link, std::move(open));
}

// A filled round mark `side` across, drawn for the screen's pixel ratio.
QPixmap dot(int side, const QColor &color)
{
    // At ratio 2 a side of 7 makes a bitmap of 14 by 14 pixels. Once the pixmap knows its ratio
    // the painter still counts in units of 7, so the ellipse below fills it.
    const qreal ratio = qApp->devicePixelRatio();
    QPixmap pixmap(QSize(side, side) * ratio);
    pixmap.setDevicePixelRatio(ratio);
    // A new pixmap's content is undefined, and the ellipse leaves the corners untouched.
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(color);
    painter.drawEllipse(QRectF(0, 0, side, side));
    return pixmap;
}

} // namespace

NoticeRow *serverBehindNotice(const QString &running, std::function<void()> quiet)
{
    // A runner at "1.4.0" gives "Tu servidor va en 1.4.0"; an empty version gets the title without
    // a number.
    const QString title = running.isEmpty() ? ColumnNoticesTexts::tr("Tu servidor va atrasado")
                                            : ColumnNoticesTexts::tr("Tu servidor va en %1").arg(running);
    // The copy is remembered while the notice stays, not only while one detail is open.
    auto copied = std::make_shared<bool>(false);
    return new NoticeRow(
        QStringLiteral("server.rack"), title, ColumnNoticesTexts::tr("Esta app va en %1").arg(currentVersion()),
        [quiet = std::move(quiet), copied](QFrame *popup, QVBoxLayout *column) {
            NoticeParts::addTitle(
                column, ColumnNoticesTexts::tr("Actualiza tu servidor"),
                ColumnNoticesTexts::tr("Córrelo en la carpeta de Corvane en tu servidor. Tus sesiones se conservan, "
                                       "pero los agentes que estén activos se detienen."));
            auto *box = new QFrame;
            box->setObjectName(QStringLiteral("commandBox"));
            // The selector keeps the background and the rounding to this frame. A rule without it
            // would also reach the label inside, and the translucent grey would be painted twice.
            box->setStyleSheet(
                QStringLiteral("#commandBox { background: rgba(127, 127, 127, 18); border-radius: 8px; }"));
            auto *row = new QHBoxLayout(box);
            row->setContentsMargins(9, 9, 9, 9);
            row->setSpacing(8);
            auto *command = new QLabel(QString::fromLatin1(serverUpdateCommand));
            QFont mono = Painting::font(11);
            // Replaces the families alone, so the command keeps the size of the program's own
            // font.
            mono.setFamilies(QFontDatabase::systemFont(QFontDatabase::FixedFont).families());
            command->setFont(mono);
            command->setWordWrap(true);
            command->setTextInteractionFlags(Qt::TextSelectableByMouse);
            row->addWidget(command, 1);
            auto *copy = new PillButton(*copied ? ColumnNoticesTexts::tr("Copiado") : ColumnNoticesTexts::tr("Copiar"),
                                        PillButton::Kind::soft, true);
            row->addWidget(copy);
            // The flag labels the button in details opened later, while setText() changes the one
            // on screen now. The handler shares ownership of the flag, so it stays valid however
            // long the button lives.
            QObject::connect(copy, &QPushButton::clicked, copy, [copy, copied] {
                QGuiApplication::clipboard()->setText(QString::fromLatin1(serverUpdateCommand));
                *copied = true;
                copy->setText(ColumnNoticesTexts::tr("Copiado"));
            });
            column->addWidget(box);
            auto *later = new PillButton(ColumnNoticesTexts::tr("Ahora no"), PillButton::Kind::soft, true);
            buttonRow(column)->addWidget(later);
            QObject::connect(later, &QPushButton::clicked, popup, [popup, quiet] {
                popup->close();
                quiet();
            });
        });
}

// The detail is text alone, with no button to close it or to silence the notice, so the popup goes
// unused and no callback is taken.
NoticeRow *misplacedNotice()
{
    // The row keeps to the sidebar's width; the detail says the whole of it.
    return new NoticeRow(
        QStringLiteral("folder"), ColumnNoticesTexts::tr("Instala Corvane"),
        ColumnNoticesTexts::tr("Desde aquí no puede actualizarse"), [](QFrame *, QVBoxLayout *column) {
            NoticeParts::addTitle(
                column, ColumnNoticesTexts::tr("Instala Corvane para actualizarla"),
                ColumnNoticesTexts::tr("Esta copia viene de un paquete del sistema o de una compilación. Descarga "
                                       "Corvane para Linux y ejecuta «corvane --install»: solo así puede instalar "
                                       "versiones nuevas."));
        });
}

NoticeRow *installedCard(const Release &release, std::function<void()> acknowledge, std::function<void()> openWhatsNew)
{
    const QString title = ColumnNoticesTexts::tr("Novedades de la %1").arg(release.version);
    const QColor secondary = QGuiApplication::palette().color(QPalette::PlaceholderText);
    QLabel *unread = NoticeParts::inAccent([](const QColor &accent) { return dot(7, accent); });
    // The dot carries no text, so this name is what a screen reader can announce.
    unread->setAccessibleName(ColumnNoticesTexts::tr("Sin leer"));
    // The notes and the title are copied into the function, so `release` need not outlive this
    // call.
    return new NoticeRow(
        new CorvaneMark(15, secondary, secondary), title, unread,
        [title, notes = release.notes, acknowledge = std::move(acknowledge),
         openWhatsNew = std::move(openWhatsNew)](QFrame *popup, QVBoxLayout *column) {
            NoticeParts::addTitle(column, title, ColumnNoticesTexts::tr("Lo que cambió con esta actualización."));
            column->addWidget(NoticeParts::notesList(notes, popup));
            auto *understood = new PillButton(ColumnNoticesTexts::tr("Entendido"), PillButton::Kind::primary, true);
            // The callback is copied, not moved, because a later detail needs it again. It may be
            // empty, as it is by default.
            buttonRow(column, ColumnNoticesTexts::tr("Todas las novedades"), openWhatsNew)->addWidget(understood);
            QObject::connect(understood, &QPushButton::clicked, popup, [popup, acknowledge] {
                popup->close();
                acknowledge();
            });
        });
}

} // namespace corvane
