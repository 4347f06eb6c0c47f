// Actions on projects: adding and removing, look, picture, git, logos and the tool check.
#include "store/Store.h"

#include "link/Guarded.h"
#include "link/RunnerError.h"

#include <QBuffer>
#include <QCoroNetworkReply>
#include <QImageReader>
#include <QJsonDocument>
#include <QNetworkReply>
#include <QPainter>

#include <cmath>

namespace corvane {

namespace {

// The cache key of a project's logo: its own picture first, else the runner's find.
std::optional<QString> logoKey(const Project &project)
{
    if (project.image)
        return project.id + QStringLiteral("/image/") + *project.image;
    if (project.logo)
        return project.id + QLatin1Char('/') + *project.logo;
    return std::nullopt;
}

} // namespace

void Store::addProject(const QString &path)
{
    send("POST", QStringLiteral("api/projects"), Body{{QStringLiteral("path"), path}});
}

void Store::setBrowser(const Project &project, const QString &value)
{
    send("PATCH", projectPath(project.id), Body{{QStringLiteral("browser"), value}});
}

void Store::setLook(const Project &project, const std::optional<QString> &name,
                    const std::optional<QString> &color, const std::optional<QString> &icon)
{
    const auto entry = [](const std::optional<QString> &value) {
        return value ? std::optional<QJsonValue>(*value) : std::nullopt;
    };
    send("PATCH", projectPath(project.id),
         Body{{QStringLiteral("name"), entry(name)},
              {QStringLiteral("color"), entry(color)},
              {QStringLiteral("icon"), entry(icon)}});
}

void Store::uploadImage(const Project &project, const QString &file)
{
    const std::optional<QByteArray> png = badgePNG(file, 256);
    if (!png) {
        m_problem.set(QStringLiteral("No se pudo abrir esa imagen."));
        return;
    }
    attempt([path = projectPath(project.id, QStringLiteral("/logo")), bytes = *png](Endpoint runner) -> QCoro::Task<> {
        RunnerRequest request = runner.request(path, "PUT");
        request.http.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("image/png"));
        std::unique_ptr<QNetworkReply> reply(request.send(bytes));
        co_await qCoro(reply.get()).waitForFinished();
        const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
        if (status.isNull())
            throw TransportError(reply->error(), reply->errorString());
        if (status.toInt() >= 200 && status.toInt() <= 299)
            co_return;
        const QJsonValue error = QJsonDocument::fromJson(reply->readAll()).object().value(QStringLiteral("error"));
        throw RunnerError(error.isString() ? error.toString() : QStringLiteral("No se pudo guardar la imagen."));
    });
}

void Store::removeImage(const Project &project)
{
    send("DELETE", projectPath(project.id, QStringLiteral("/logo")));
}

QCoro::Task<> Store::removeProject(Project project)
{
    const QString message = project.image
        ? QStringLiteral("La carpeta no se toca. La imagen que le pusiste se borra.")
        : QStringLiteral("La carpeta no se toca. Puedes volver a agregarla cuando quieras.");
    QCoro::Task<bool> asking = confirm(QStringLiteral("¿Quitar %1 de Corvane?").arg(project.name), message,
                                       QStringLiteral("Quitar"), true, {}, std::nullopt);
    if (co_await guarded(this, std::move(asking)))
        send("DELETE", projectPath(project.id));
}

QCoro::Task<> Store::loadLogo(Project project)
{
    const std::optional<QString> key = logoKey(project);
    if (!key || logos.peek().contains(*key))
        co_return;
    const std::optional<Endpoint> runner = endpoint.peek();
    if (!runner)
        co_return;
    std::unique_ptr<QNetworkReply> reply(runner->request(projectPath(project.id, QStringLiteral("/logo")), "GET").send());
    co_await guarded(this, qCoro(reply.get()).waitForFinished());
    if (reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt() != 200)
        co_return;
    QImage image;
    if (!image.loadFromData(reply->readAll()))
        co_return;
    QHash<QString, QImage> loaded = logos.peek();
    loaded.insert(*key, image);
    m_logos.set(std::move(loaded));
}

QCoro::Task<> Store::git(QString action, Project project, std::optional<QString> folder)
{
    const std::optional<Endpoint> runner = endpoint.peek();
    if (!runner)
        co_return;
    const std::optional<Body> body = Body{{QStringLiteral("folder"), folder ? std::optional<QJsonValue>(*folder) : std::nullopt},
                    {QStringLiteral("action"), action}};
    const QString path = projectPath(project.id, QStringLiteral("/git"));
    try {
        co_await guarded(this, runner->call(QByteArrayLiteral("POST"), path, body));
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
        const QString path = QStringLiteral("api/recheck");
        co_await runner->call(QByteArrayLiteral("POST"), path);
    } catch (const std::exception &) {
        // A failed re-check changes nothing the user could act on.
    }
}

std::optional<QByteArray> Store::badgePNG(const QString &file, int side)
{
    QImageReader reader(file);
    reader.setAutoTransform(true);
    const QImage source = reader.read();
    if (source.isNull() || source.width() <= 0 || source.height() <= 0)
        return std::nullopt;
    const double scale = double(side) / std::max(source.width(), source.height());
    const int width = std::max(1, int(std::lround(source.width() * scale)));
    const int height = std::max(1, int(std::lround(source.height() * scale)));
    QImage badge(width, height, QImage::Format_ARGB32_Premultiplied);
    if (badge.isNull())
        return std::nullopt;
    badge.fill(Qt::transparent);
    {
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
