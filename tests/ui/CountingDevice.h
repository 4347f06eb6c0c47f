#pragma once

#include <QPaintDevice>
#include <QPaintEngine>
#include <QPainter>
#include <QRegion>

#include <set>
#include <utility>
#include <vector>

namespace corvane::test {

// A paint device that draws nothing and counts what reaches it: how much a paint costs, told
// apart from what it looks like.
class CountingDevice : public QPaintDevice {
public:
    struct Counts {
        int pictures = 0; // pixmaps and images copied
        int shapes = 0; // paths, polygons and rectangles rasterised
        // Pictures copied through a clip of several rectangles, which the raster engine blends
        // row by row instead of blitting.
        int picturesThroughManyRects = 0;
        // The cache keys of the images copied: one picture copied again keeps its key.
        std::set<qint64> imageKeys;
        // Each pixmap copied: its cache key and where it landed on the device.
        std::vector<std::pair<qint64, QRectF>> pixmaps;
    };

    explicit CountingDevice(QSize size) : m_size(size) {}
    ~CountingDevice() override
    {
        // QPaintDevice's destructor checks that no painter is still drawing on it.
        m_engine.setActive(false);
    }

    QPaintEngine *paintEngine() const override { return &m_engine; }
    const Counts &counts() const { return m_engine.counts; }
    void reset() { m_engine.counts = {}; }

protected:
    int metric(PaintDeviceMetric metric) const override
    {
        switch (metric) {
        case PdmWidth: return m_size.width();
        case PdmHeight: return m_size.height();
        case PdmDepth: return 32;
        case PdmDpiX:
        case PdmDpiY:
        case PdmPhysicalDpiX:
        case PdmPhysicalDpiY: return 96;
        case PdmDevicePixelRatioScaled: return int(devicePixelRatioFScale());
        default: return QPaintDevice::metric(metric);
        }
    }

private:
    class Engine : public QPaintEngine {
    public:
        Engine() : QPaintEngine(AllFeatures) {}
        bool begin(QPaintDevice *) override { return true; }
        bool end() override { return true; }
        void updateState(const QPaintEngineState &) override {}
        Type type() const override { return User; }
        void drawPixmap(const QRectF &target, const QPixmap &pixmap, const QRectF &) override
        {
            countPicture();
            counts.pixmaps.emplace_back(pixmap.cacheKey(), painter()->deviceTransform().mapRect(target));
        }
        void drawImage(const QRectF &, const QImage &image, const QRectF &, Qt::ImageConversionFlags) override
        {
            countPicture();
            counts.imageKeys.insert(image.cacheKey());
        }
        void drawPath(const QPainterPath &) override { ++counts.shapes; }
        void drawPolygon(const QPointF *, int, PolygonDrawMode) override { ++counts.shapes; }
        void drawRects(const QRectF *, int) override { ++counts.shapes; }
        void drawRects(const QRect *, int) override { ++counts.shapes; }

        Counts counts;

    private:
        void countPicture()
        {
            ++counts.pictures;
            QRegion clip = systemClip();
            if (painter()->hasClipping()) {
                const QRegion set = painter()->deviceTransform().map(painter()->clipRegion());
                clip = clip.isEmpty() ? set : clip & set;
            }
            if (clip.rectCount() > 1)
                ++counts.picturesThroughManyRects;
        }
    };

    QSize m_size;
    mutable Engine m_engine;
};

} // namespace corvane::test
