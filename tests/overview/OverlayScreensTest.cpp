// Pictures of the overlays over a board of fifty agents, light and dark, for a person to
// look at under build/screens/overview/.
#include "Render.h"
#include "StoreFixture.h"
#include "overview/AppearancePopover.h"
#include "overview/BoardOverlays.h"
#include "overview/CommandPalette.h"
#include "overview/OverviewTile.h"
#include "overview/OverviewView.h"
#include "overview/PeekPanel.h"
#include "support/Wait.h"
#include "ui/Arrival.h"
#include "ui/GlassSurface.h"
#include "ui/Theme.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QScreen>
#include <QTest>

#include <algorithm>

using namespace corvane;
using namespace corvane::test;

namespace {

// Holds a heading, bold, emphasis, a link, task boxes, numbered items, a quote, fenced code and a
// table, so one ready agent's message shows all these forms in a picture.
const QString message = QStringLiteral(
    "## Cambios hechos\n\nRevisé **el módulo de pagos** y corregí el cálculo del _IVA_. Ver "
    "[la guía](https://ejemplo.es/guia).\n\n- [x] Pruebas unitarias\n- [ ] Pruebas de integración\n1. Primero `make`\n"
    "2) Después `make test`\n\n> Ojo con los redondeos\n\n```cpp\nint total(int a, int b) {\n    return a + b;\n}\n```\n\n"
    "| Archivo | Líneas |\n|---|--:|\n| pagos.cpp | 120 |\n| iva.cpp | 48 |\n");

// Everything derives from the index, with nothing random, so each run draws the same board.
Snapshot fiftyAgents()
{
    Snapshot snapshot;
    const QStringList projects{"Tienda", "Servidor", "Panel", "Documentos"};
    for (const QString &name : projects)
        snapshot.projects.append(project(name.toLower(), {}));
    // The ids stay in lower case while the shown names keep their capital.
    for (qsizetype i = 0; i < projects.size(); ++i)
        snapshot.projects[i].name = projects[i];
    const Status statuses[] = {Status::working, Status::ready,   Status::needsYou, Status::ready,
                               Status::error,   Status::working, Status::stopped,  Status::running};
    const QStringList names{"Revisar pagos", "Migrar la base", "Arreglar el login", "Traducir textos",
                            "Subir versión", "Limpiar CSS",    "Pruebas lentas",    "Documentar API"};
    for (int i = 0; i < 50; ++i) {
        // The i / 4 term shifts the status by one on each round of the four projects. With i % 8
        // alone the first project would only get entries 0 and 4; with the shift, agents 0, 4, 8,
        // 12 take entries 0, 5, 2, 7, and so on through all eight.
        Agent a = agent(QStringLiteral("a%1").arg(i), statuses[(i + i / 4) % 8], snapshot.projects[i % 4].id);
        // The number keeps repeated names apart: agent 7 is "Documentar API", agent 8 is "Revisar
        // pagos 2".
        a.name = names[i % 8] + (i >= 8 ? QStringLiteral(" %1").arg(i / 8 + 1) : QString());
        // Uses the same index as the status above; change both together, or running agents stop
        // being the shells.
        a.kind = statuses[(i + i / 4) % 8] == Status::running ? Agent::Kind::shell : Agent::Kind::claude;
        a.modelLabel = QStringLiteral("Opus 4");
        // Agent a1 takes entry 1, ready, so it carries this message. The palette and peek pictures
        // rely on that.
        if (a.status == Status::ready)
            a.lastMessage = message;
        if (a.status == Status::working)
            a.step = Agent::Step{QStringLiteral("edit"), QStringLiteral("pagos.cpp")};
        if (i % 5 == 0)
            a.contextPct = 72;
        if (i % 7 == 0)
            a.worktree = Agent::Worktree{QStringLiteral("/w"), QStringLiteral("arreglo-%1").arg(i)};
        snapshot.agents.append(a);
    }
    return snapshot;
}

class OverlayScreens : public StoreTest {
protected:
    OverlayScreens()
    {
        window.resize(1280, 820);
        store->apply(fiftyAgents());
        // A plain label takes the place of the inbox card and a fixed sentence that of the cause,
        // so the pictures need neither built from real data.
        overlays = new BoardOverlays(*store,
                                     {.inboxCard = [](Store &, const Agent &agent, QWidget *parent) -> QWidget * {
                                          return new QLabel(agent.shownName(), parent);
                                      },
                                      .cause = [](const Agent &) { return QStringLiteral("Se cortó la conexión."); }},
                                     &window, &window, &window);
        window.show();
    }
    // The overlays follow the Store on a later turn of the event loop, and one turn's work may
    // post more, hence several passes. It does not wait for animations to end.
    static void settle()
    {
        for (int i = 0; i < 3; ++i)
            QApplication::processEvents();
    }
    // Opens the palette and lets its way in end, so that pictures show it whole.
    CommandPalette *openPalette()
    {
        overlays->showPalette();
        CommandPalette *palette = overlays->palette();
        // Jumping to the end finishes the motion, but the entrance object goes away a little
        // later, so the wait below is still needed.
        if (Arrival *entrance = palette->entrance())
            entrance->motion()->setCurrentTime(entrance->motion()->duration());
        // EXPECT rather than ASSERT, because ASSERT can only be used in a function that returns
        // void.
        EXPECT_TRUE(waitUntil([&] { return !palette->entrance(); }));
        return palette;
    }
    QWidget window;
    BoardOverlays *overlays = nullptr;
};

TEST_F(OverlayScreens, overview)
{
    store->setOverview(true);
    settle();
    ASSERT_TRUE(overlays->overview());
    // The tiles come in one after another; the picture shows them all in place.
    const QList<OverviewTile *> tiles = overlays->overview()->tiles();
    ASSERT_TRUE(waitUntil([&] {
        return std::all_of(tiles.begin(), tiles.end(), [](OverviewTile *tile) { return tile->arrival() == 1; });
    }));
    // With nothing marked, Down marks a tile, and that brings in its bar of buttons.
    QTest::keyClick(overlays->overview(), Qt::Key_Down);
    // The picture shows the marked tile's bar of buttons all the way in.
    for (OverviewTile *tile : tiles)
        tile->barMotion()->setCurrentTime(tile->barMotion()->duration());
    for (const bool dark : {false, true})
        shot(&window, dark, QStringLiteral("overview"));
    // Halfway in, the bar is smaller, anchored at its lower right corner, and faint.
    for (OverviewTile *tile : tiles)
        if (tile->barProgress() > 0) {
            // A sixth of the duration is enough for a bar about halfway in, because its curve
            // eases out. Only the marked tile has progress above zero, so only it is drawn.
            tile->barMotion()->setCurrentTime(0);
            tile->barMotion()->setCurrentTime(tile->barMotion()->duration() / 6);
            shot(tile, false, QStringLiteral("overview-tile-bar-coming"));
        }
    // The list in tiles was taken before this search and may hold tiles that now leave, so don't
    // use it from here on.
    QTest::keyClicks(overlays->overview(), QStringLiteral("pagos"));
    // The tiles that stay slide to their places; the picture shows them there.
    ASSERT_TRUE(waitUntilStill());
    shot(&window, false, QStringLiteral("overview-search"));
}

TEST_F(OverlayScreens, palette)
{
    store->setSelectedAgentID(QStringLiteral("a1"));
    openPalette();
    for (const bool dark : {false, true})
        shot(&window, dark, QStringLiteral("palette"));
    QTest::keyClicks(overlays->palette()->field(), QStringLiteral("@tienda revisa"));
    shot(&window, false, QStringLiteral("palette-mention"));
}

// Card titles and chips must not show through the panel's rows, and its longest hint fits.
TEST_F(OverlayScreens, paletteHidesWhatIsBehindItAndShowsItsWholeHint)
{
    // A red sheet under the overlays: any see-through spot in the panel would take on a red tint
    // that the colour check below notices.
    auto *busy = new QWidget(&window);
    busy->setAutoFillBackground(true);
    QPalette red = busy->palette();
    red.setColor(QPalette::Window, Qt::red);
    busy->setPalette(red);
    busy->setGeometry(window.rect());
    busy->lower();
    busy->show();
    CommandPalette *palette = openPalette();
    // The panel's geometry includes the room for its shadow; without these margins the rectangle
    // is the visible surface, in the palette's coordinates.
    const QRect panel = palette->panel()->geometry().marginsRemoved(GlassSurface::shadowRoom);
    for (const bool dark : {false, true}) {
        const QImage image = shot(&window, dark, QStringLiteral("palette-over-red"));
        const QPointF inside = palette->mapTo(&window, QPointF(panel.left() + 6, panel.top() + 25));
        EXPECT_TRUE(near(at(image, inside.x(), inside.y()), BUI::raised.resolve(dark), 2))
            << at(image, inside.x(), inside.y()).name().toStdString();

        QLineEdit *field = palette->field();
        // The hint shows only while the field is empty, so its width is measured in that state,
        // with the font the field then has.
        ASSERT_TRUE(field->text().isEmpty());
        EXPECT_LE(field->fontMetrics().horizontalAdvance(field->placeholderText()), field->width() - 4)
            << field->placeholderText().toStdString();
    }
    // Typing replaces the hint, so the font is read again: a size fitted to the hint must not
    // remain for the user's text.
    QTest::keyClicks(palette->field(), QStringLiteral("x"));
    EXPECT_EQ(palette->field()->font().pixelSize(), 15) << "what the user types keeps its size";
}

// Typing narrows the list and the panel shrinks a step at a time: what the window then shows
// below the panel is the plain backdrop, with no trace of the taller panel's shadow.
TEST_F(OverlayScreens, aShrinkingPaletteLeavesNoShadowBehind)
{
    CommandPalette *palette = openPalette();
    const int tall = palette->panel()->geometry().bottom();
    // Waiting after each letter lets the panel pass through every height on the way, each of which
    // could leave its shadow behind.
    for (const QChar letter : QStringLiteral("vista")) {
        QTest::keyClick(palette->field(), letter.toLatin1());
        ASSERT_TRUE(waitUntilStill());
    }
    const QRect shortPanel = palette->panel()->geometry();
    // Guards the loop below: if the panel had hardly shrunk, there would be few or no rows left to
    // compare.
    ASSERT_LT(shortPanel.bottom(), tall - 120) << "the list is short";
    // Reads what the screen really shows. window.grab() would paint the widgets afresh and so hide
    // stale pixels.
    const QImage shown = window.screen()->grabWindow(window.winId()).toImage();
    QDir().mkpath(QStringLiteral(CORVANE_SCREENS_DIR));
    shown.save(QStringLiteral(CORVANE_SCREENS_DIR "/palette-after-typing.png"));
    const qreal ratio = shown.devicePixelRatio();
    // Takes window points and turns them into image pixels: at a ratio of 2, point (100, 50) is
    // pixel (200, 100).
    const auto pixel = [&](int x, int y) { return shown.pixelColor(int(x * ratio), int(y * ratio)); };
    // Below the short panel's own shadow, the column under the panel reads as the backdrop beside it.
    for (int y = shortPanel.bottom() + 40; y < std::min(tall + 30, window.height()); y += 3)
        ASSERT_TRUE(near(pixel(shortPanel.center().x(), y), pixel(8, y), 2))
            << "y " << y << ": " << pixel(shortPanel.center().x(), y).name().toStdString() << " beside "
            << pixel(8, y).name().toStdString();
}

// Shows a1, a ready agent, so the panel has the long Markdown message to lay out.
TEST_F(OverlayScreens, peek)
{
    store->setPeekID(QStringLiteral("a1"));
    settle();
    ASSERT_TRUE(overlays->peek());
    for (const bool dark : {false, true})
        shot(&window, dark, QStringLiteral("peek"));
}

// The popover is built from the defaults alone and is drawn by itself, so the board plays no part
// in these pictures.
TEST_F(OverlayScreens, appearance)
{
    AppearancePopover popover(defaults);
    for (const bool dark : {false, true})
        shot(&popover, dark, QStringLiteral("appearance"));
}

} // namespace
