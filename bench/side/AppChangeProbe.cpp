// Corvane as a user runs it, its sidebar showing the notices a copy of it shows (a copy run from
// its build folder shows "Instala Corvane"), while the agents of its runner change, and what that
// costs the application in processor time, its threads included, with its runner's and the X
// server's beside it:
//  - renames: 20, 200 and 1,000 agents running `cat`, one of them renamed ten times a second with
//    `PATCH /api/agents/<id>` (bars: ≤ 5 % of a core for 20 and 200; 1,000 ≤ 1.5× the 20 figure);
//  - statuses: 20 agents each printing a line every 4 s, started a fifth of a second apart. The
//    runner reads an agent as working once its terminal prints and as ready after 3 s without
//    output, so each flips twice every 4 s and the board about ten times a second; the flips
//    counted on the runner's event stream are printed (bar: ≤ 5 %).
// The renames measure a quiet span before the changing one, printed beside it; the bars are on
// the changing one.
// The agents come through the runner's HTTP API and reach the application through its event
// stream, as they do for a user. Processor time comes from /proc, so the figures hold on a loaded
// machine; the load is printed beside them.
//
// A timed tool, not a Google Benchmark. Run it in a Release build; it needs Xvfb and dbus-daemon:
//   build-bench/bench/app_change_probe [renames|statuses|all=all] [seconds=6] [screens folder]
// Given a folder, pictures of the screen land there (app-<agents>.png, app-statuses.png): look
// at them to see that the notices show. CORVANE_APP and CORVANE_RUNNER name other builds to
// measure, as for side_by_side_probe.
// Exits 1 when a bar is missed, 2 when it cannot measure.
#include "CorvaneProcess.h"
#include "RunnerProcess.h"
#include "SpanCost.h"
#include "VirtualScreen.h"

#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkRequest>
#include <QTemporaryDir>
#include <QTimer>
#include <QWebSocket>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <optional>

using namespace corvane;
using namespace corvane::bench;

namespace {

constexpr QSize kScreen(1920, 1080);
constexpr double kBarPercent = 5;
constexpr double kThousandBar = 1.5;
constexpr int kRenamesPerSecond = 10;
constexpr int kPrinters = 20;
constexpr int kReadyWithinMs = 120000;

// Prints a line like an agent at work every 4 s, after waiting the seconds its first argument gives.
constexpr char kLoop[] = R"(sleep "$1"
n=0
while :; do
  n=$((n + 1))
  echo "paso $n: compilando el modulo $((n % 37 + 1)) de 37; pruebas en verde hasta ahora"
  sleep 4
done
)";

// Every change of an agent's status that the runner's event stream carries.
class StatusFlips {
public:
    explicit StatusFlips(const runner::bench::RunnerClient &runner)
    {
        QObject::connect(&m_socket, &QWebSocket::textMessageReceived, &m_socket, [this](const QString &text) {
            const QJsonArray agents = QJsonDocument::fromJson(text.toUtf8())[QLatin1String("agents")].toArray();
            for (const QJsonValue agent : agents) {
                const QString status = agent[QLatin1String("status")].toString();
                QString &was = m_statuses[agent[QLatin1String("id")].toString()];
                if (!was.isEmpty() && was != status)
                    ++m_flips;
                was = status;
            }
        });
        QNetworkRequest request(QUrl(QStringLiteral("ws://127.0.0.1:%1/ws/events").arg(runner.port())));
        request.setRawHeader("Authorization", "Bearer " + runner.token());
        m_socket.open(request);
    }
    int flips() const { return m_flips; }

private:
    QWebSocket m_socket;
    QHash<QString, QString> m_statuses;
    int m_flips = 0;
};

// What a span cost the application, its runner and the X server, each as % of a core.
struct Share {
    double app = 0;
    double runner = 0;
    double xServer = 0;
    double load = 0;
};

Share measureShare(CorvaneProcess &corvane, qint64 xServer, const QByteArray &leftOut, int seconds)
{
    const qint64 runner = corvane.runnerPid();
    const SpanCost cost = measure({corvane.pid()}, xServer, leftOut, seconds);
    return {cost.percentOf(corvane.pid()), cost.percentOf(runner), cost.percent(cost.xServer), cost.load};
}

void printShares(const Share &changing, const std::optional<Share> &quiet = std::nullopt)
{
    std::printf("app %.1f %%, runner %.1f %%, X %.1f %%", changing.app, changing.runner, changing.xServer);
    if (quiet)
        std::printf(" (quiet: app %.1f %%, runner %.1f %%, X %.1f %%)", quiet->app, quiet->runner, quiet->xServer);
    std::printf("; load %.2f\n", changing.load);
}

bool waitUntilReady(runner::bench::RunnerClient &runner)
{
    QElapsedTimer waited;
    waited.start();
    while (!runner.allReady()) {
        if (waited.elapsed() > kReadyWithinMs) {
            std::fprintf(stderr, "the agents did not settle\n");
            return false;
        }
        runFor(500);
    }
    return true;
}

// The renames case; whether its bars were met, nothing when it could not measure.
std::optional<bool> renames(const QString &root, const VirtualScreen &screen, int seconds, const QString &pictures)
{
    CorvaneProcess corvane(root, screen.display(), QRect(QPoint(0, 0), kScreen));
    if (!corvane.start())
        return std::nullopt;
    runner::bench::RunnerClient &runner = corvane.runner();
    std::optional<double> twenty;
    bool met = true;
    int added = 0;
    for (const int agents : {20, 200, 1000}) {
        QElapsedTimer adding;
        adding.start();
        for (; added < agents; ++added) {
            QJsonObject more = runner::bench::cardFrame(added);
            more.insert(QStringLiteral("name"), QStringLiteral("agente %1").arg(added + 1));
            if (runner.addAgent(QStringLiteral("cat"), more).isEmpty()) {
                std::fprintf(stderr, "the runner did not add agent %d\n", added + 1);
                return std::nullopt;
            }
        }
        const double addedIn = adding.elapsed() / 1000.0;
        if (!waitUntilReady(runner))
            return std::nullopt;
        runFor(3000);
        picture(pictures, QStringLiteral("app-%1.png").arg(agents));
        const QStringList ids = runner.agentIds();
        const QString renamed = ids.value(ids.size() / 2);
        const Share quiet = measureShare(corvane, screen.pid(), {}, seconds);
        int turn = 0;
        const auto name = [&turn] { return QStringLiteral("renombrado %1").arg(turn); };
        QTimer renaming;
        renaming.setInterval(1000 / kRenamesPerSecond);
        QObject::connect(&renaming, &QTimer::timeout, [&] {
            ++turn;
            runner.call("PATCH", QStringLiteral("api/agents/") + renamed, {{QStringLiteral("name"), name()}});
        });
        renaming.start();
        runFor(500);
        const Share changing = measureShare(corvane, screen.pid(), {}, seconds);
        renaming.stop();
        if (runner.agentName(renamed) != name()) {
            std::fprintf(stderr, "the runner did not take the renames\n");
            return std::nullopt;
        }
        const bool thousand = agents == 1000;
        const double bar = thousand && twenty ? kThousandBar * *twenty : kBarPercent;
        if (agents == 20)
            twenty = changing.app;
        std::printf(
            "%d `cat` agents (added in %.1f s), one renamed %d×/s (%d renames): app %.1f %% (bar ≤ %.1f %%%s)\n  ",
            agents, addedIn, kRenamesPerSecond, turn, changing.app, bar, thousand ? ", 1.5× the 20 figure" : "");
        printShares(changing, quiet);
        met = met && changing.app <= bar;
    }
    return met;
}

// The statuses case; whether its bar was met, nothing when it could not measure.
std::optional<bool> statuses(const QString &root, const VirtualScreen &screen, int seconds, const QString &pictures)
{
    const QString loop = root + QStringLiteral("-loop.sh");
    QFile script(loop);
    if (!script.open(QIODevice::WriteOnly) || script.write(kLoop) < 0)
        return std::nullopt;
    script.close();
    CorvaneProcess corvane(root, screen.display(), QRect(QPoint(0, 0), kScreen));
    if (!corvane.start())
        return std::nullopt;
    runner::bench::RunnerClient &runner = corvane.runner();
    for (int i = 0; i < kPrinters; ++i) {
        QJsonObject more = runner::bench::cardFrame(i);
        more.insert(QStringLiteral("name"), QStringLiteral("bucle %1").arg(i + 1));
        if (runner.addAgent(QStringLiteral("/bin/sh %1 %2").arg(loop).arg(i * 4.0 / kPrinters), more).isEmpty()) {
            std::fprintf(stderr, "the runner did not add agent %d\n", i + 1);
            return std::nullopt;
        }
    }
    // Every loop past its first line and its first quiet spell.
    runFor(10000);
    picture(pictures, QStringLiteral("app-statuses.png"));
    // The loops' shells and their `sleep`s are the agents' own work, not the application's.
    const QByteArray loops = QByteArrayLiteral("/bin/sh") + '\0' + loop.toUtf8() + '\0';
    StatusFlips flips(runner);
    runFor(1000);
    const int before = flips.flips();
    QElapsedTimer span;
    span.start();
    const Share changing = measureShare(corvane, screen.pid(), loops, seconds);
    const double rate = (flips.flips() - before) / (span.elapsed() / 1000.0);
    std::printf("%d agents printing a line every 4 s, %.1f status flips a second on the board: app %.1f %% (bar ≤ %.0f "
                "%%)\n  ",
                kPrinters, rate, changing.app, kBarPercent);
    printShares(changing);
    return changing.app <= kBarPercent;
}

} // namespace

int main(int argc, char **argv)
{
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    const QString part = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("all");
    const int seconds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 6;
    const QString pictures = argc > 3 ? QString::fromLocal8Bit(argv[3]) : QString();
    const bool all = part == QLatin1String("all");
    if (!installed("app_change_probe", {"Xvfb", "dbus-daemon"}))
        return 2;

    VirtualScreen screen;
    if (!screen.startForThisTool(kScreen))
        return 2;
    QGuiApplication app(argc, argv);
    QTemporaryDir root;
    std::printf("Corvane on %s (%dx%d), %d s a span; load %.2f\n", qPrintable(screen.display()), kScreen.width(),
                kScreen.height(), seconds, runner::bench::loadAverage());

    bool met = true;
    for (const auto &[name, run] :
         {std::pair{QStringLiteral("renames"), &renames}, std::pair{QStringLiteral("statuses"), &statuses}}) {
        if (!all && part != name)
            continue;
        const std::optional<bool> caseMet = run(root.filePath(name), screen, seconds, pictures);
        if (!caseMet)
            return 2;
        met = met && *caseMet;
    }
    return met ? 0 : 1;
}
