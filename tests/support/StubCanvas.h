/*
 * Gives fixed, neutral answers to queries and ignores commands, keeping no state between calls. A
 * command therefore never changes a later answer, and a derived board that needs such a link must
 * override both sides. QObject stays the first base, as moc requires of a derived board that
 * declares Q_OBJECT.
 */
#pragma once

#include "store/CanvasHost.h"

#include <QObject>

namespace corvane::test {

// A board with no cards that does nothing it is asked: test boards derive from it
// and override only what their test looks at.
class StubCanvas : public QObject, public CanvasHost {
public:
    QWidget *view() const override { return nullptr; }
    bool isOnScreen(const QString &) const override { return false; }
    bool canFly(const QString &) const override { return false; }
    bool shows(const QString &) const override { return false; }
    void refreshMarkers() override {}
    void fit(bool) override {}
    void fitWhenShown() override {}
    void arrange() override {}
    void tidyUp(const QSet<QString> &) override {}
    void fly(const QString &, std::optional<double>, bool) override {}
    void dropFocus() override {}
    std::optional<Camera> returnCamera() const override { return std::nullopt; }
    void go(const Camera &) override {}
    QRectF newCardFrame(const std::optional<QString> &) const override { return {}; }
    // Null for every id, in step with shows() and isOnScreen() being false; a board that overrides
    // one should keep the others consistent.
    CardCommands *card(const QString &) const override { return nullptr; }
    // One rather than zero, so lengths multiplied or divided by it stay unchanged; after zoom(2.0)
    // it still returns 1.0.
    double magnification() const override { return 1.0; }
    void zoom(double) override {}
    void actualSize(const std::optional<QString> &) override {}
    void resizeCards(const QStringList &, boardkit::CardSize::Preset) override {}
    void resizeAll(boardkit::CardSize::Preset) override {}
    void cardsMoved() override {}
    QWidget *document() const override { return nullptr; }
    QWidget *keyboardPart(const QString &) const override { return nullptr; }
    void setFootOverlap(double) override {}
};

} // namespace corvane::test
