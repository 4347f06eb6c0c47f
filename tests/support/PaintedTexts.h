#pragma once

#include "support/Unmarked.h"

#include <QList>
#include <QPaintDevice>
#include <QPaintEngine>
#include <QPainter>
#include <QRectF>
#include <QSize>
#include <QStringList>
#include <QTextItem>

#include <algorithm>
#include <optional>

namespace corvane::test {

// A paint device that keeps the texts painted on it, in order, with where each went.
class PaintedTexts : public QPaintDevice {
public:
    // One run of text as the painter drew it, in the device's pixels.
    struct Run {
        QString text;
        QRectF box; // from the line's ascent to its descent, as wide as its advance
        qreal ascent = 0;
        qreal descent = 0;
        std::optional<QRectF> clip; // the painter's clip at the time, when it had one
    };

    explicit PaintedTexts(QSize size) : m_size(size) {}
    QPaintEngine *paintEngine() const override { return &m_engine; }
    const QStringList &texts() const { return m_engine.texts; }
    const QList<Run> &runs() const { return m_engine.runs; }

    // What a reader sees, line by line from the top: the runs of each line (those that share a
    // baseline) from left to right, without the marks that only steer a run's direction. A line
    // of Spanish with a name in Hebrew reads "פרויקט שלום · 3 mensajes" when it is laid out
    // right, and "mensajes 3 · פרויקט שלום" when the name took the line into its own direction.
    QStringList lines() const
    {
        QList<Run> sorted = m_engine.runs;
        const auto baseline = [](const Run &run) { return qRound(run.box.top() + run.ascent); };
        std::ranges::stable_sort(sorted, [&](const Run &a, const Run &b) {
            return baseline(a) != baseline(b) ? baseline(a) < baseline(b) : a.box.left() < b.box.left();
        });
        QStringList read;
        for (qsizetype i = 0; i < sorted.size(); ++i) {
            if (i == 0 || baseline(sorted[i]) != baseline(sorted[i - 1]))
                read << QString();
            read.last() += sorted[i].text;
        }
        for (QString &line : read)
            line = unmarked(line).simplified();
        read.removeAll(QString());
        return read;
    }

protected:
    int metric(PaintDeviceMetric metric) const override
    {
        switch (metric) {
        case PdmWidth: return m_size.width();
        case PdmHeight: return m_size.height();
        case PdmDpiX:
        case PdmDpiY:
        case PdmPhysicalDpiX:
        case PdmPhysicalDpiY: return 96;
        case PdmDevicePixelRatio: return 1;
        case PdmDevicePixelRatioScaled: return int(devicePixelRatioFScale());
        case PdmDepth: return 32;
        default: return 0;
        }
    }

private:
    struct Engine : QPaintEngine {
        // Claiming every feature keeps the painter from turning scaled text into shapes.
        Engine() : QPaintEngine(AllFeatures) {}
        bool begin(QPaintDevice *) override { return true; }
        bool end() override { return true; }
        void updateState(const QPaintEngineState &) override {}
        void drawPixmap(const QRectF &, const QPixmap &, const QRectF &) override {}
        void drawPath(const QPainterPath &) override {}
        // The base class's two polygon calls call each other.
        void drawPolygon(const QPointF *, int, PolygonDrawMode) override {}
        void drawTextItem(const QPointF &at, const QTextItem &item) override
        {
            texts << item.text();
            const QTransform toDevice = state->transform();
            Run run{
                item.text(),
                toDevice.mapRect(QRectF(at.x(), at.y() - item.ascent(), item.width(), item.ascent() + item.descent())),
                item.ascent() * toDevice.m22(), item.descent() * toDevice.m22(), std::nullopt};
            if (painter()->hasClipping())
                run.clip = toDevice.mapRect(painter()->clipBoundingRect());
            runs << run;
        }
        Type type() const override { return User; }
        QStringList texts;
        QList<Run> runs;
    };
    QSize m_size;
    mutable Engine m_engine;
};

} // namespace corvane::test
