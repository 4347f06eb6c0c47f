// Twenty cards on a board, each showing its agent's conversation page, in a real window:
// the resident memory of the application and all its web helper processes once the pages
// have loaded, and the GUI thread's frame times while the camera zooms from 1.0 to 0.65 and
// back over sixty frames, during which the pages show still images of themselves.
//
// A timed tool, not a Google Benchmark: it measures a live window and real web processes.
// Run it under Xvfb in a Release build (without a display it paints offscreen):
//   xvfb-run -a -s "-screen 0 1920x1080x24" build-bench/bench/face_board_bench [rounds] [visual|terminal] [folder]
// (as root, with QTWEBENGINE_DISABLE_SANDBOX=1). Given a folder, pictures of the window at a few
// frames of the first zoom are saved there, to look at. The pages come from a small local server
// that answers every address with one conversation-like page, as the runner's origin would.
#include "BoardCards.h"
#include "FrameTimes.h"
#include "HeadlessDefault.h"
#include "QuietServices.h"

#include "board/BoardCanvas.h"
#include "card/CardWidget.h"
#include "card/ConversationFace.h"
#include "platform/Defaults.h"
#include "platform/SoftwareDrawing.h"
#include "store/Store.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTimer>
#include <QWebEngineView>

#include <algorithm>
#include <cstdio>
#include <map>
#include <vector>

#include <unistd.h>

using namespace corvane;

namespace {

constexpr int kCards = 20;
constexpr int kFrames = 60;

// Answers every page request with one conversation-like page; terminal streams wait unanswered.
class PageServer : public QTcpServer {
public:
    PageServer()
    {
        QByteArray turns;
        for (int i = 0; i < 40; ++i)
            turns += "<p><b>" + QByteArray(i % 2 ? "Agente" : "Tú") + "</b> "
                + QByteArray(60, 'x').replace('x', "palabra ") + "</p>";
        m_page =
            "<!doctype html><html><head><meta charset=utf-8><title>Agente</title><style>body{font:14px sans-serif;margin:12px}"
            "p{border-bottom:1px solid #ddd;padding:6px}</style></head><body>"
            + turns + "<input placeholder=orden style=width:100%></body></html>";
        listen(QHostAddress::LocalHost);
        connect(this, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket *socket = nextPendingConnection()) {
                socket->setParent(this);
                connect(socket, &QTcpSocket::readyRead, socket, [this, socket] { answer(socket); });
            }
        });
    }

private:
    void answer(QTcpSocket *socket)
    {
        const QByteArray request = socket->readAll();
        if (request.contains(" /ws/"))
            return;
        socket->write("HTTP/1.1 200 OK\r\nContent-Type: text/html; charset=utf-8\r\nContent-Length: "
                      + QByteArray::number(m_page.size()) + "\r\n\r\n" + m_page);
    }

    QByteArray m_page;
};

// The memory of this process and every process below it, in MiB, as proportional set sizes
// (a page shared by several processes counts once in all): what the processes cost the machine.
struct Memory {
    double mib = 0;
    int processes = 0;
};

Memory memory()
{
    std::map<int, int> parents;
    for (const QString &entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        bool number = false;
        const int pid = entry.toInt(&number);
        QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
        if (!number || !stat.open(QIODevice::ReadOnly))
            continue;
        const QByteArray line = stat.readAll();
        parents[pid] = line.mid(line.lastIndexOf(')') + 2).split(' ').value(1).toInt();
    }
    Memory total;
    for (const auto &[pid, parent] : parents) {
        bool below = false;
        for (int at = pid; at > 1 && !below; at = parents.count(at) ? parents[at] : 0)
            below = at == getpid();
        QFile rollup(QStringLiteral("/proc/%1/smaps_rollup").arg(pid));
        if (!below || !rollup.open(QIODevice::ReadOnly))
            continue;
        for (const QByteArray &line : rollup.readAll().split('\n'))
            if (line.startsWith("Pss:"))
                total.mib += line.simplified().split(' ').value(1).toDouble() / 1024.0;
        ++total.processes;
    }
    return total;
}

Snapshot board()
{
    Snapshot snapshot;
    Project project;
    project.id = QStringLiteral("p0");
    project.name = QStringLiteral("Proyecto");
    project.path = QStringLiteral("/src/proyecto");
    snapshot.projects.append(project);
    for (int i = 0; i < kCards; ++i) {
        Agent agent = bench::gridAgent(i, 5);
        agent.projectId = project.id;
        agent.cwd = project.path;
        snapshot.agents.append(agent);
    }
    return snapshot;
}

} // namespace

int main(int argc, char **argv)
{
    bench::paintOffscreenWithoutDisplay();
    platform::drawWithoutOpenGL();
    QApplication app(argc, argv);
    const int rounds = argc > 1 ? std::max(1, atoi(argv[1])) : 3;
    // "terminal" as the second argument: the same board with terminal faces, for comparison.
    const bool terminals = argc > 2 && QByteArrayView(argv[2]) == "terminal";
    const QString screens = argc > 3 ? QString::fromLocal8Bit(argv[3]) : QString();

    QTemporaryDir home;
    StoreServices services = bench::quietServices(home.filePath(QStringLiteral("Corvane.ini")), true);
    // Not a first start (which keeps the cards it finds on their terminals): cards show their pages.
    platform::Defaults::shared().setBoolean(QStringLiteral("cardFacesIntroduced"), true);
    if (terminals)
        platform::Defaults::shared().setString(QStringLiteral("defaultFace"), QStringLiteral("terminal"));
    Store store(std::move(services));
    PageServer server;
    store.setEndpoint(
        Endpoint(QUrl(QStringLiteral("http://127.0.0.1:%1").arg(server.serverPort())), QStringLiteral("token")));

    const Memory before = memory();
    QWidget window;
    window.resize(1900, 1060);
    BoardCanvas *canvas = bench::showBoard(window, store, board());
    // The board's middle at zoom 1, where the cards show their faces (below 0.6 they show summaries).
    const QPointF centre = canvas->documentPoint(QPointF(canvas->width(), canvas->height()) / 2);
    canvas->setCamera(centre - QPointF(canvas->width(), canvas->height()) / 2, 1.0);

    // Every page has loaded once its document holds the page's input field.
    auto loaded = [&] {
        int count = 0;
        for (CardWidget *card : canvas->widgets()) {
            ConversationFace *face = card->conversation();
            count += face && face->view()->title().isEmpty() == false;
        }
        return count;
    };
    QElapsedTimer waited;
    waited.start();
    while (!terminals && loaded() < kCards && waited.elapsed() < 60000)
        bench::runFor(50);
    bench::runFor(1000);
    int faces = 0, shown = 0;
    for (CardWidget *card : canvas->widgets()) {
        faces += card->conversation() != nullptr;
        shown += card->conversation() && card->conversation()->isVisible();
    }
    std::printf("%d cards, %d with the visual face (%d on screen), %d pages loaded in %.1f s\n", kCards, faces, shown,
                loaded(), waited.elapsed() / 1e3);
    const Memory after = memory();
    std::printf("  memory (proportional set size), app and web helpers: %.0f MiB in %d processes (%.0f MiB before "
                "the board)\n",
                after.mib, after.processes, before.mib);

    bench::FrameTimes times;
    int stills = 0;
    const double start = 1.0;
    const double nearest = 0.65;
    for (int round = 0; round < rounds; ++round) {
        times.startZoom();
        for (int frame = 0; frame < kFrames; ++frame) {
            const double zoom = start * bench::sweepZoom(frame, kFrames, nearest);
            times.time(window, [&] {
                canvas->setCamera(centre - QPointF(canvas->width(), canvas->height()) / zoom / 2, zoom);
            });
            if (!screens.isEmpty() && round == 0 && (frame == 0 || frame == 1 || frame == 8 || frame == kFrames / 2))
                window.grab().save(QDir(screens).filePath(QStringLiteral("%1-frame-%2.png")
                                                              .arg(terminals ? "terminal" : "visual")
                                                              .arg(frame, 2, 10, QLatin1Char('0'))));
            if (frame == kFrames / 2)
                for (CardWidget *card : canvas->widgets())
                    stills += card->conversation() && card->conversation()->showsStill();
            bench::runFor(16);
        }
        bench::runFor(500);
    }
    std::printf("zoom %.2f → %.2f → %.2f, %d frames × %d rounds; %d of %d faces showed stills mid-zoom\n", start,
                start * nearest, start, kFrames, rounds, stills / rounds, kCards);
    times.print();
    return 0;
}
