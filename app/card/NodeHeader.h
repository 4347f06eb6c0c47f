#pragma once

#include <QColor>
#include <QCoreApplication>
#include <QHash>
#include <QImage>
#include <QRectF>
#include <QString>

class QPainter;

namespace corvane {

class NodeModel;

// The card's header strip, 46 points high: who the agent is and where it works (face,
// project, name, creator, program, role, branch) and at most one state pill, on one line.
// The card's own buttons sit over its right end; the header keeps `reserved` points free
// there. It paints inside the card's painting and reports where it drew the name, the title
// row and the parent link into the model, for the card's clicks and its rename field.
class NodeHeader {
    Q_DECLARE_TR_FUNCTIONS(NodeHeader)

public:
    struct Look {
        bool dark = true;
        // The cli agent's program name, from the snapshot.
        QString cliName;
        const QHash<QString, QImage> *logos = nullptr;
    };

    // One hoverable part and its tooltip, in card points.
    struct Tip {
        QRectF area;
        QString text;
    };

    // Paints the header across `width` and records the parts' tooltips.
    static QList<Tip> paint(QPainter &painter, NodeModel &model, double width, const Look &look);

    // A parent name longer than 22 characters is cut to 21 and "…".
    static QString parentLabel(const QString &parentName);
    // The pill's text, or none: waiting or failed, held at its limit, or a result not yet seen.
    struct Pill {
        enum class Kind { none, attention, limit, fresh };
        Kind kind = Kind::none;
        QString text;
        QString tooltip;
    };
    static Pill pill(const NodeModel &model);
};

} // namespace corvane
