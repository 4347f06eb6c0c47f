// The tray as a desktop panel reads it: the status item's icon pixmaps and its exported menu
// (dbusmenu), over D-Bus, with a stand-in status-item watcher on this program's own bus.

#include "../store/StoreFixture.h"
#include "support/Unmarked.h"

#include "awake/Awake.h"
#include "platform/Appearance.h"
#include "platform/Defaults.h"
#include "shell/CorvaneApp.h"
#include "shell/LaunchServices.h"
#include "support/NoHold.h"
#include "support/Wait.h"
#include "ui/CorvaneMark.h"
#include "ui/TrayMark.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QDBusPendingReply>
#include <QDBusVariant>
#include <QDir>
#include <QImage>
#include <QMutex>
#include <QPainter>
#include <QSvgRenderer>
#include <QTemporaryDir>
#include <QThread>

#include <memory>
#include <tuple>

namespace corvane::test {
namespace {

const QString kWatcher = QStringLiteral("org.kde.StatusNotifierWatcher");

// The panel's side of the status-item protocol: it takes the items that register and says a
// host is there, which makes Qt export its tray icon over D-Bus. Qt asks it while it waits for
// the answer, as it would ask the panel's own process: it answers from a thread of its own.
class StatusNotifierWatcher : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.kde.StatusNotifierWatcher")
    Q_PROPERTY(bool IsStatusNotifierHostRegistered READ hostRegistered)
    Q_PROPERTY(int ProtocolVersion READ protocolVersion)
    Q_PROPERTY(QStringList RegisteredStatusNotifierItems READ items)
public:
    bool hostRegistered() const { return true; }
    int protocolVersion() const { return 0; }
    QStringList items() const
    {
        const QMutexLocker lock(&m_lock);
        return m_items;
    }

public slots:
    void RegisterStatusNotifierItem(const QString &service)
    {
        const QMutexLocker lock(&m_lock);
        m_items << service;
    }
    void RegisterStatusNotifierHost(const QString &) {}

signals:
    void StatusNotifierItemRegistered(const QString &service);
    void StatusNotifierItemUnregistered(const QString &service);
    void StatusNotifierHostRegistered();

private:
    mutable QMutex m_lock;
    QStringList m_items;
};

// The watcher on a connection and thread of its own, for the life of a test.
class PanelHost {
public:
    PanelHost()
    {
        m_thread.start();
        m_watcher.moveToThread(&m_thread);
        QMetaObject::invokeMethod(
            &m_watcher,
            [this] {
                QDBusConnection bus = QDBusConnection::connectToBus(QDBusConnection::SessionBus, kPanel);
                m_ready = bus.registerObject(QStringLiteral("/StatusNotifierWatcher"), &m_watcher,
                                             QDBusConnection::ExportAllSlots | QDBusConnection::ExportAllSignals
                                                 | QDBusConnection::ExportAllProperties)
                    && bus.registerService(kWatcher);
            },
            Qt::BlockingQueuedConnection);
    }
    ~PanelHost()
    {
        QMetaObject::invokeMethod(
            &m_watcher, [] { QDBusConnection::disconnectFromBus(kPanel); }, Qt::BlockingQueuedConnection);
        m_thread.quit();
        m_thread.wait();
    }
    bool ready() const { return m_ready; }
    QStringList items() const { return m_watcher.items(); }

private:
    static inline const QString kPanel = QStringLiteral("panel");
    QThread m_thread;
    StatusNotifierWatcher m_watcher;
    bool m_ready = false;
};

// One row of the exported menu as a panel draws it.
struct Row {
    bool separator = false;
    QString label; // with dbusmenu's mnemonic marks read: "_x" is x, "__" is "_"
    QString underlined; // the letters the panel underlines as the row's key: "_x" marks x
    bool enabled = true;
};

// What a panel shows of a dbusmenu label, and the printed letters it underlines.
std::pair<QString, QString> shown(const QString &wire)
{
    QString text;
    QString underlined;
    for (qsizetype i = 0; i < wire.size(); ++i) {
        if (wire[i] == u'_' && i + 1 < wire.size()) {
            ++i;
            if (wire[i] != u'_' && wire[i].isPrint())
                underlined += wire[i];
        }
        text += wire[i];
    }
    return {text, underlined};
}

void readRows(const QDBusArgument &argument, QList<Row> &rows, int depth)
{
    int id = 0;
    QVariantMap properties;
    argument.beginStructure();
    argument >> id >> properties;
    if (depth > 0 && properties.value(QStringLiteral("visible"), true).toBool()) {
        Row row;
        row.separator = properties.value(QStringLiteral("type")).toString() == u"separator";
        std::tie(row.label, row.underlined) = shown(properties.value(QStringLiteral("label")).toString());
        row.enabled = properties.value(QStringLiteral("enabled"), true).toBool();
        rows.append(row);
    }
    argument.beginArray();
    while (!argument.atEnd()) {
        QDBusVariant child;
        argument >> child;
        readRows(qvariant_cast<QDBusArgument>(child.variant()), rows, depth + 1);
    }
    argument.endArray();
    argument.endStructure();
}

// An answer from another connection of this program, which the event loop must run to give.
QDBusMessage ask(const QString &service, const QString &path, const QString &interface, const QString &method,
                 const QVariantList &arguments)
{
    QDBusMessage call = QDBusMessage::createMethodCall(service, path, interface, method);
    call.setArguments(arguments);
    QDBusPendingCall pending = QDBusConnection::sessionBus().asyncCall(call);
    EXPECT_TRUE(waitUntil([&] { return pending.isFinished(); }));
    return pending.reply();
}

class TrayPanelTest : public StoreTest {
protected:
    TrayPanelTest()
    {
        platform::Defaults::shared().useFile(m_dir.filePath(QStringLiteral("defaults.ini")));
        m_awake = std::make_unique<Awake>(platform::Defaults::shared(), m_hold, [this] { return m_runner; });
        m_awake->start();
        store->setAwake(m_awake.get());
    }

    void SetUp() override { ASSERT_TRUE(m_panel.ready()) << "the test runs on a bus of its own"; }

    // Starts the application; its status item once it registered.
    QString start()
    {
        m_app = std::make_unique<CorvaneApp>(*store, ShellViews::built(), noUpdates(), noKeepAwake());
        m_app->start();
        EXPECT_TRUE(waitUntil([&] { return !m_panel.items().isEmpty(); }));
        return m_panel.items().value(0);
    }

    QVariant property(const QString &item, const QString &name)
    {
        const QDBusMessage reply = ask(item, QStringLiteral("/StatusNotifierItem"),
                                       QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"),
                                       {QStringLiteral("org.kde.StatusNotifierItem"), name});
        return qvariant_cast<QDBusVariant>(reply.arguments().value(0)).variant();
    }

    // The tooltip's title: (icon name, pixmaps, title, subtitle).
    QString toolTipTitle(const QString &item)
    {
        const QDBusArgument argument = qvariant_cast<QDBusArgument>(property(item, QStringLiteral("ToolTip")));
        QString icon, title;
        argument.beginStructure();
        argument >> icon;
        argument.beginArray();
        while (!argument.atEnd()) {
            int width = 0, height = 0;
            QByteArray data;
            argument.beginStructure();
            argument >> width >> height >> data;
            argument.endStructure();
        }
        argument.endArray();
        argument >> title;
        return title;
    }

    QList<Row> menu(const QString &item)
    {
        const QString path = qvariant_cast<QDBusObjectPath>(property(item, QStringLiteral("Menu"))).path();
        const QDBusMessage reply = ask(item, path, QStringLiteral("com.canonical.dbusmenu"),
                                       QStringLiteral("GetLayout"), {0, -1, QStringList()});
        QList<Row> rows;
        if (reply.arguments().size() == 2)
            readRows(qvariant_cast<QDBusArgument>(reply.arguments()[1]), rows, 0);
        return rows;
    }

    QList<QImage> pixmaps(const QString &item)
    {
        const QDBusArgument argument = qvariant_cast<QDBusArgument>(property(item, QStringLiteral("IconPixmap")));
        QList<QImage> images;
        argument.beginArray();
        while (!argument.atEnd()) {
            int width = 0, height = 0;
            QByteArray data;
            argument.beginStructure();
            argument >> width >> height >> data;
            argument.endStructure();
            // ARGB, one byte each, in network order.
            QImage image(width, height, QImage::Format_ARGB32);
            for (int y = 0; y < height; ++y)
                for (int x = 0; x < width; ++x) {
                    const char *pixel = data.constData() + 4 * (y * width + x);
                    image.setPixel(x, y, qRgba(uchar(pixel[1]), uchar(pixel[2]), uchar(pixel[3]), uchar(pixel[0])));
                }
            images.append(image);
        }
        argument.endArray();
        return images;
    }

    void working(bool on)
    {
        m_runner.agents.clear();
        if (on)
            m_runner.agents.append(agent(QStringLiteral("w1"), Status::working));
        m_awake->refresh();
    }

private:
    QTemporaryDir m_dir;
    NoHold m_hold;
    AwakeRunner m_runner{true, true, {}, {}};
    std::unique_ptr<Awake> m_awake;
    PanelHost m_panel;
    std::unique_ptr<CorvaneApp> m_app; // gone first: its tray shows keep-awake
};

// Titles arrive as titled rows, not bare separators; a command of several lines is one line
// cut with "…"; a name's tab reads as a space; "&" and "_" show once, and no row underlines a
// letter as its key.
TEST_F(TrayPanelTest, TheExportedMenuHasTitledSectionsAndOneLineRows)
{
    Agent asking = agent(QStringLiteral("a1"), Status::needsYou);
    asking.name = QStringLiteral("Pruebas & más");
    Question bash;
    bash.id = QStringLiteral("q1");
    bash.toolName = QStringLiteral("Bash");
    bash.toolInput = Question::Input{};
    bash.toolInput->command = QStringLiteral("make clean && \\\nmake -j8 && \\\nmake test && \\\nmake install_all");
    asking.permissions = QList<Question>{bash};
    Agent done = agent(QStringLiteral("a2"), Status::ready);
    done.name = QStringLiteral("mi_agente");
    done.lastMessage = QStringLiteral("Listo: R&D revisado");
    Agent tabbed = agent(QStringLiteral("a4"), Status::working);
    tabbed.name = QStringLiteral("R&D\tnocturno");
    const QString item = start();
    ASSERT_FALSE(item.isEmpty());
    store->apply(snapshotOf({asking, done, agent(QStringLiteral("a3"), Status::working), tabbed}));
    store->markUnseen(QStringLiteral("a2"));
    QList<Row> rows;
    const auto labels = [&] {
        QStringList list;
        for (const Row &row : rows)
            list << (row.separator ? QStringLiteral("—") : row.label);
        return list;
    };
    ASSERT_TRUE(waitUntil([&] {
        rows = menu(item);
        return labels().contains(QStringLiteral("Salir"));
    }));
    QStringList shownRows = labels();
    for (QString &row : shownRows)
        row = unmarked(row);
    SCOPED_TRACE(shownRows.join(u'|').toStdString());

    for (const QString &title : {u"Te esperan"_qs, u"Resultados nuevos"_qs, u"Mantener despierto"_qs}) {
        const qsizetype at = shownRows.indexOf(title);
        ASSERT_GT(at, 0) << title.toStdString();
        EXPECT_TRUE(rows[at - 1].separator) << "a title opens its section";
        EXPECT_FALSE(rows[at].enabled) << "a title cannot be chosen";
    }
    const QString command = shownRows.value(shownRows.indexOf(u"Te esperan"_qs) + 1);
    EXPECT_TRUE(command.startsWith(u"Pruebas & más · Bash: make clean && \\ make -j8 && "_qs)) << command.toStdString();
    EXPECT_TRUE(command.endsWith(u'…'));
    EXPECT_FALSE(command.contains(u'\n'));
    EXPECT_EQ(shownRows.value(shownRows.indexOf(u"Resultados nuevos"_qs) + 1),
              QStringLiteral("mi_agente · Listo: R&D revisado"));
    EXPECT_TRUE(shownRows.contains(QStringLiteral("a3: Trabajando")));
    EXPECT_TRUE(shownRows.contains(QStringLiteral("R&D nocturno: Trabajando")));
    for (const Row &row : rows)
        EXPECT_EQ(row.underlined, QString()) << row.label.toStdString();
}

// The icon keeps its place on the panel: at every size and in every state the mark is centred
// in the square and fills it, as the menu bar's template draws it.
TEST_F(TrayPanelTest, TheIconsMarkIsCentredAndFillsEverySizeInEveryState)
{
    const QString item = start();
    ASSERT_FALSE(item.isEmpty());
    QDir().mkpath(QStringLiteral(CORVANE_SCREENS_DIR));
    for (const bool held : {false, true}) {
        SCOPED_TRACE(held ? "kept awake" : "not kept awake");
        working(held);
        const QString tip = held ? QStringLiteral("Corvane, manteniendo el equipo despierto")
                                 : QStringLiteral("Corvane");
        ASSERT_TRUE(waitUntil([&] { return toolTipTitle(item) == tip; })) << toolTipTitle(item).toStdString();
        const QList<QImage> images = pixmaps(item);
        ASSERT_FALSE(images.isEmpty());
        bool small = false;
        for (const QImage &image : images) {
            SCOPED_TRACE(image.width());
            small = small || image.width() <= 22;
            ASSERT_EQ(image.width(), image.height());
            QRect drawn;
            for (int y = 0; y < image.height(); ++y)
                for (int x = 0; x < image.width(); ++x)
                    if (qAlpha(image.pixel(x, y)) > 0)
                        drawn |= QRect(x, y, 1, 1);
            const qreal side = image.width();
            EXPECT_GE(drawn.width(), 0.85 * side) << "fills the width";
            EXPECT_GE(drawn.height(), 0.7 * side);
            EXPECT_LE(std::abs(QRectF(drawn).center().x() + 0.5 - side / 2), 0.06 * side) << "centred across";
            EXPECT_LE(std::abs(QRectF(drawn).center().y() + 0.5 - side / 2), 0.06 * side) << "centred down";
            image.save(QStringLiteral(CORVANE_SCREENS_DIR "/tray-%1-%2.png")
                           .arg(held ? QStringLiteral("awake") : QStringLiteral("plain"))
                           .arg(image.width()));
        }
        EXPECT_TRUE(small) << "a panel's common 22 px size is there";
    }
}

// Panels do not tint the mark: one that finds the symbolic icon in the theme draws it in its own
// text colour, and the pixels a panel draws otherwise read on a panel of the desktop's colour
// scheme, light or dark, in every state.
TEST_F(TrayPanelTest, TheMarkReadsOnALightAndOnADarkPanel)
{
    const QString item = start();
    ASSERT_FALSE(item.isEmpty());
    QDir().mkpath(QStringLiteral(CORVANE_SCREENS_DIR));
    // Once held, the computer stays so for a grace: the plain mark comes first.
    for (const bool held : {false, true}) {
        SCOPED_TRACE(held ? "kept awake" : "not kept awake");
        working(held);
        for (const bool dark : {false, true}) {
            SCOPED_TRACE(dark ? "dark panel" : "light panel");
            platform::Appearance::shared().apply(dark, false);
            // What the desktop's panels draw on in that scheme.
            const QColor panel = dark ? QColor(0x24, 0x24, 0x24) : QColor(0xEE, 0xEE, 0xEE);
            const QString name = held ? u"corvane-awake-symbolic"_qs : u"corvane-symbolic"_qs;
            ASSERT_TRUE(waitUntil([&] { return property(item, QStringLiteral("IconName")).toString() == name; }))
                << property(item, QStringLiteral("IconName")).toString().toStdString();
            QList<QImage> images;
            ASSERT_TRUE(waitUntil([&] {
                images = pixmaps(item);
                return !images.isEmpty() && std::ranges::all_of(images, [&](const QImage &image) {
                    return (image.pixelColor(image.width() / 4, image.height() / 2).lightness() > 128) == dark;
                });
            }));
            for (const QImage &image : images) {
                SCOPED_TRACE(image.width());
                QImage onPanel(image.size(), QImage::Format_RGB32);
                onPanel.fill(panel);
                QPainter(&onPanel).drawImage(0, 0, image);
                onPanel.save(QStringLiteral(CORVANE_SCREENS_DIR "/tray-on-%1-panel-%2-%3.png")
                                 .arg(dark ? u"dark"_qs : u"light"_qs, held ? u"awake"_qs : u"plain"_qs)
                                 .arg(image.width()));
                // Every drawn pixel, laid on the panel, stands apart from it.
                for (int y = 0; y < image.height(); ++y)
                    for (int x = 0; x < image.width(); ++x) {
                        const QColor drawn = image.pixelColor(x, y);
                        if (drawn.alpha() < 255)
                            continue;
                        ASSERT_GE(std::abs(drawn.lightness() - panel.lightness()), 160) << x << "," << y;
                    }
            }
        }
    }
    platform::Appearance::shared().apply(false, false);
    // The symbolic icons a panel finds by those names draw the same mark as the pixels.
    for (const bool held : {false, true}) {
        QSvgRenderer symbolic(TrayMark::symbolicSvg(held));
        ASSERT_TRUE(symbolic.isValid());
        QImage drawn(22, 22, QImage::Format_ARGB32_Premultiplied);
        drawn.fill(Qt::transparent);
        QPainter painter(&drawn);
        symbolic.render(&painter);
        painter.end();
        const QImage pixels = markTrayImage(22, held, Qt::black);
        int differ = 0;
        for (int y = 0; y < 22; ++y)
            for (int x = 0; x < 22; ++x)
                differ += std::abs(qAlpha(drawn.pixel(x, y)) - qAlpha(pixels.pixel(x, y))) > 96;
        EXPECT_LT(differ, 12) << "the symbolic icon is the mark";
    }
}

} // namespace
} // namespace corvane::test

#include "TrayPanelTest.moc"
