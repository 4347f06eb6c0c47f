/*
 * Draws a project as a rounded square and asks the Store for its logo when one is needed. The
 * static paint() does all the drawing, so it also works without a widget: it clips to the rounded
 * shape, then draws either the cached logo or the project's colour with a face on top. The widget
 * holds the project value and requests the logo when it is shown, or when a visible badge gets a
 * new logo key. Until the picture is in the Store's cache, the coloured face stands in.
 */
#include "ui/ProjectBadge.h"

#include "store/Store.h"
#include "ui/HexColor.h"
#include "ui/Icons.h"
#include "ui/Painting.h"

#include <QPaintDevice>
#include <QPainter>
#include <QTextBoundaryFinder>

#include <algorithm>
#include <cmath>

namespace corvane {

namespace {

constexpr qreal cornerShare = 0.28;

// The last component of a folder path; trailing slashes do not count, so
// "/src/abc/" is "abc" like "/src/abc".
QStringView folderName(QStringView path)
{
    // A path of slashes alone stops at one character, so "///" gives "/".
    qsizetype end = path.size();
    while (end > 1 && path[end - 1] == u'/')
        --end;
    const QStringView trimmed = path.first(end);
    const qsizetype slash = trimmed.lastIndexOf(u'/');
    return slash < 0 || trimmed.size() == 1 ? trimmed : trimmed.sliced(slash + 1);
}

// Cuts at a grapheme boundary, so a letter with a combining accent or a joined emoji stays whole.
// Empty text gives an empty string.
QString firstGrapheme(const QString &text)
{
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    const qsizetype end = finder.toNextBoundary();
    return end <= 0 ? QString() : text.left(end);
}

void paintLogo(QPainter &painter, const QRectF &square, const QImage &logo)
{
    const qreal size = square.width();
    // Fills the full square and relies on the clip set by paint() for the round corners.
    // See-through parts of a logo show white.
    painter.fillRect(square, Qt::white);
    const QRectF room = square.adjusted(size * 0.1, size * 0.1, -size * 0.1, -size * 0.1);
    // Keeps the proportions within the inner 80%: in a 20 px square, a 200 × 100 logo becomes 16 ×
    // 8, centred.
    QSizeF fitted = QSizeF(logo.size()).scaled(room.size(), Qt::KeepAspectRatio);
    QRectF target(QPointF(), fitted);
    target.moveCenter(room.center());
    painter.drawImage(target, logo);
    Painting::strokeInside(painter, square, size * cornerShare, QColor::fromRgbF(0, 0, 0, 0.1), 0.5);
}

void paintFace(QPainter &painter, const QRectF &square, const ProjectBadge::Face &face)
{
    using Kind = ProjectBadge::Face::Kind;
    const qreal size = square.width();
    if (face.kind == Kind::symbol) {
        // Drawn at the painter's own scale, so a zoomed board keeps the symbol sharp.
        const qreal scale = std::max(1.0,
                                     painter.device()->devicePixelRatioF() * std::abs(painter.worldTransform().m11()));
        const qreal side = size * 0.52;
        QRectF target(QPointF(), QSizeF(side, side));
        target.moveCenter(square.center());
        painter.drawPixmap(target, Icons::pixmap(face.content, side, Qt::white, scale), QRectF());
        return;
    }
    painter.setPen(Qt::white);
    painter.setFont(face.kind == Kind::text ? Painting::font(size * 0.62) : Painting::font(size * 0.58, QFont::Bold));
    painter.drawText(square, Qt::AlignCenter, face.content);
}

} // namespace

QRgb ProjectBadge::automaticColor(QStringView name)
{
    // The hash stays below 65536, so the 32-bit product cannot overflow. "ab" gives 97, then 97 *
    // 31 + 98 = 3105, and 3105 % 7 = 4 picks the fifth colour. Reordering or resizing the list
    // recolours existing projects.
    quint32 hash = 0;
    for (const char32_t scalar : name.toUcs4())
        hash = (hash * 31 + scalar) % 65536;
    return automatic[hash % automatic.size()];
}

QColor ProjectBadge::color(const Project &project)
{
    if (project.color) {
        if (const std::optional<QColor> own = colorFromHex(*project.color))
            return *own;
    }
    // The folder, not the project's name, feeds the hash, so a new project name keeps the colour.
    return QColor::fromRgb(automaticColor(folderName(project.path)));
}

ProjectBadge::Face ProjectBadge::face(const Project &project)
{
    if (project.icon && project.icon->startsWith(QLatin1String("sf:"))) {
        const QString symbol = project.icon->mid(3);
        // Symbols come from our own icon set; one it lacks shows the first letter.
        if (Icons::has(symbol))
            return {Face::Kind::symbol, symbol};
    } else if (project.icon && *project.icon != QLatin1String("logo")) {
        return {Face::Kind::text, *project.icon};
    }
    // An icon of "logo" ends here too, which is what shows while its picture is not cached.
    return {Face::Kind::letter, firstGrapheme(project.name).toUpper()};
}

void ProjectBadge::paint(QPainter &painter, const QRectF &square, const Project &project,
                         const QHash<QString, QImage> &logos)
{
    const QPainterPath shape = Painting::rounded(square, square.width() * cornerShare);
    painter.save();
    painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
    painter.setClipPath(shape, Qt::IntersectClip);
    const std::optional<QString> key = project.logoKey();
    // constEnd() stands for a missing key, another kind of icon and an uncached logo alike, so one
    // test below covers them before the iterator is read.
    const auto logo = key && project.icon == QLatin1String("logo") ? logos.constFind(*key) : logos.constEnd();
    if (logo != logos.constEnd() && !logo->isNull()) {
        paintLogo(painter, square, *logo);
    } else {
        painter.fillPath(shape, Painting::softGradient(square, color(project)));
        paintFace(painter, square, face(project));
    }
    painter.restore();
}

ProjectBadge::ProjectBadge(Store &store, Project project, qreal size, QWidget *parent)
    : QWidget(parent), m_store(store), m_project(std::move(project)), m_size(size)
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void ProjectBadge::setProject(Project project)
{
    if (project == m_project)
        return;
    // Compared before the move replaces the old value. A hidden badge leaves the loading to
    // showEvent().
    const bool newKey = project.logoKey() != m_project.logoKey();
    m_project = std::move(project);
    update();
    if (newKey && isVisible())
        loadLogo();
}

QSize ProjectBadge::sizeHint() const
{
    return QSize(qCeil(m_size), qCeil(m_size));
}

void ProjectBadge::paintEvent(QPaintEvent *)
{
    m_tracking.paint([this] {
        QPainter painter(this);
        // The widget is rounded up to whole pixels: a size of 20.5 asks for 21 and is drawn 0.25
        // in from each edge.
        const QRectF square(QPointF((width() - m_size) / 2, (height() - m_size) / 2), QSizeF(m_size, m_size));
        paint(painter, square, m_project, m_store.logos());
    });
}

void ProjectBadge::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    loadLogo();
}

void ProjectBadge::loadLogo()
{
    // Only a badge that shows the logo fetches it; the Store skips a cached key.
    if (m_project.icon == QLatin1String("logo"))
        m_store.loadLogo(m_project);
}

} // namespace corvane
