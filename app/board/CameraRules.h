#pragma once

#include "store/CanvasHost.h"

#include <QRectF>
#include <QSizeF>

#include <optional>

namespace corvane::CameraRules {

using Spot = CanvasHost::Camera;

inline constexpr double minZoom = 0.2;
inline constexpr double maxZoom = 1.5;
// How much of the board's top lies under the title bar and toolbar. Here the
// window's toolbar sits above the board, so none does; the rules still take it.
inline constexpr double titleBarOverlap = 0;

// Far mode turns on below 0.6 and off again only from 0.64, so a zoom that
// hovers near the line does not flicker between the two presentations.
bool farShown(bool wasFar, double zoom);
// A card narrower than 200 screen points is drawn tiny.
bool tiny(double documentWidth, double zoom);

// The camera that shows `bounds` whole in a view of `view` whose top `overlap`
// points lie under the title bar: never closer than zoom 1, never further than
// the minimum zoom, the bounds centred in the part below the overlap.
Spot fitting(const QRectF &bounds, QSizeF view, double overlap);

// The camera that frames one card, with room above it for its zone's label
// when zones are drawn. Without a zoom, the card's fitting zoom within 0.75…1.
Spot flying(const QRectF &card, QSizeF view, double overlap, bool drawsZones, std::optional<double> zoom);

// The camera at `zoom` (clamped) whose view is centred on `centre`.
Spot zoomingAbout(QPointF centre, QSizeF view, double zoom);

// Where a focused card stands on screen: the view less margins, at most 1360 wide, with room
// above it for the mascot peeking over its top edge.
QRectF focusArea(QSizeF view, double overlap);
struct Focus {
    QPointF origin; // the camera's origin at zoom 1
    QRectF expanded; // the card's expanded document frame
};
// The focus of a card whose layout frame is `frame`: its centre stays put.
Focus focusing(const QRectF &frame, const QRectF &area);

} // namespace corvane::CameraRules
