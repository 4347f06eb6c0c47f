// Actions on projects: adding and removing, look, picture, git, logos and the tool check.

#include "link/Names.h"
#include "store/Held.h"
#include "store/Store.h"

#include "link/Guarded.h"
#include "link/RunnerApi.h"
#include "link/RunnerError.h"

#include <QBuffer>
#include <QImageReader>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace corvane {

void Store::addProject(const QString &path)
{
    send(api::addProject, path);
}

void Store::setBrowser(const Project &project, const QString &value)
{
    send(api::setBrowser, project.id, value);
}

void Store::setLook(const Project &project, const std::optional<QString> &name, const std::optional<QString> &color,
                    const std::optional<QString> &icon)
{
    send(api::setLook, project.id, name, color, icon);
}

// Sends the picture as a PNG whose longer side is 256 pixels. A file that can't be read sets the
// problem text and sends nothing.
void Store::uploadImage(const Project &project, const QString &file)
{
    const std::optional<QByteArray> png = badgePNG(file, 256);
    if (!png) {
        m_problem.set(tr("No se pudo abrir esa imagen."));
        return;
    }
    send(api::uploadLogo, project.id, *png);
}

void Store::removeImage(const Project &project)
{
    send(api::removeLogo, project.id);
}

// Counts archived agents as well as those on the board, since removeProject() must find none of
// either.
qsizetype Store::agentsIn(const QString &projectID) const
{
    return std::ranges::count(snapshot.get().agents, projectID, &Agent::projectId)
        + std::ranges::count(archived.get(), projectID, &Agent::projectId);
}

QCoro::Task<> Store::removeProject(Project project)
{
    const QString message = project.image ? tr("La carpeta no se toca. La imagen que le pusiste se borra.")
                                          : tr("La carpeta no se toca. Puedes volver a agregarla cuando quieras.");
    // A project goes only while no agent of it is left, on the board or archived: one the runner
    // adds while the question is open withdraws it.
    std::function<bool()> holds = [this, held = Held<Project>(*this, project.id)] {
        return held && agentsIn(held.id()) == 0;
    };
    QCoro::Task<bool> asking = confirm(tr("¿Quitar %1 de Corvane?").arg(Names::inLine(project.name)), message,
                                       tr("Quitar"), true, {}, std::nullopt, std::move(holds));
    if (co_await guarded(this, std::move(asking)))
        send(api::removeProject, project.id);
}

// Fetches a logo once for each key and keeps it in the cache. No key, no connection or a cached
// image ends it without a request.
QCoro::Task<> Store::loadLogo(Project project)
{
    const std::optional<QString> key = project.logoKey();
    if (!key || logos.peek().contains(*key))
        co_return;
    const std::optional<Endpoint> runner = endpoint.peek();
    if (!runner)
        co_return;
    const std::optional<QByteArray> data = co_await guarded(this, api::logo(*runner, project.id));
    QImage image;
    // Bytes that are no image leave no entry behind, so a later call asks again.
    if (!data || !image.loadFromData(*data))
        co_return;
    // The cache is copied after the await, not before it: other logos may have arrived in the
    // meantime, and an older copy would drop them when written back.
    QHash<QString, QImage> loaded = logos.peek();
    loaded.insert(*key, image);
    m_logos.set(std::move(loaded));
}

// Runs a git action on the runner and reports a failure as the problem text. Without a connection
// nothing happens and nothing is reported.
QCoro::Task<> Store::git(QString action, Project project, std::optional<QString> folder)
{
    const std::optional<Endpoint> runner = endpoint.peek();
    if (!runner)
        co_return;
    try {
        co_await guarded(this, api::git(*runner, project.id, action, folder));
    } catch (const std::exception &error) {
        m_problem.set(userMessage(error));
    }
}

QCoro::Task<> Store::recheckTools()
{
    const std::optional<Endpoint> runner = endpoint.peek();
    if (!runner)
        co_return;
    try {
        // Nothing of the Store is touched once this await has begun.
        co_await api::recheckTools(*runner);
    } catch (const std::exception &) {
        // A failed re-check changes nothing the user could act on.
    }
}

// Scales the picture so that its longer side equals side, keeping its proportions, and encodes it
// as PNG. Empty when the file can't be read or the result can't be made.
std::optional<QByteArray> Store::badgePNG(const QString &file, int side)
{
    QImageReader reader(file);
    // Set before reading, so a photo stored sideways is turned by its orientation tag and the
    // sizes below are those of the upright picture.
    reader.setAutoTransform(true);
    const QImage source = reader.read();
    if (source.isNull() || source.width() <= 0 || source.height() <= 0)
        return std::nullopt;
    // With side 256, a 4000x3000 picture gets scale 0.064 and becomes 256x192. A smaller one is
    // enlarged: 16x16 gets scale 16.
    const double scale = double(side) / std::max(source.width(), source.height());
    // At least one pixel: a 3000x4 picture would have a height of 0.34, which rounds to 0 and
    // makes a null image.
    const int width = std::max(1, int(std::lround(source.width() * scale)));
    const int height = std::max(1, int(std::lround(source.height() * scale)));
    QImage badge(width, height, QImage::Format_ARGB32_Premultiplied);
    if (badge.isNull())
        return std::nullopt;
    // A new QImage holds undefined pixels; without the fill they would show through the
    // transparent parts of the source.
    badge.fill(Qt::transparent);
    {
        // The block ends the painter before the badge is saved.
        QPainter painter(&badge);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(QRectF(0, 0, width, height), source);
    }
    QByteArray png;
    QBuffer buffer(&png);
    if (!buffer.open(QIODevice::WriteOnly) || !badge.save(&buffer, "PNG"))
        return std::nullopt;
    return png;
}

} // namespace corvane
