#pragma once

#include "runner/Reply.h"

#include <QStringList>
#include <QUrlQuery>

#include <functional>
#include <vector>

namespace corvane::runner {

class Runner;

// The runner's HTTP interface under "api/": one route per request the client
// sends. Bad input is answered 400 and unknown ids 404, each with a Spanish
// "error", and never changes anything. A change is answered once it is on the disk, and
// refused (507) when it cannot be put there.
class Api {
public:
    struct Request {
        QByteArray method;
        QStringList path; // the segments after "api", percent-decoded
        QUrlQuery query;
        QByteArray body;
        QByteArray contentType;
    };

    explicit Api(Runner &runner);

    // Calls `answer` with the reply: at once for a request that changes nothing, once its
    // changes are saved for one that does.
    void handle(const Request &request, std::function<void(const Reply &)> answer);

private:
    // Gives the reply once the request's changes are saved, after doing what had to wait for
    // that (ending a program, removing a file); may throw an ApiError.
    using Finish = std::function<Reply()>;
    using Handler = std::function<Finish(const QStringList &ids, const Request &request)>;
    struct Route {
        QByteArray method;
        QStringList pattern; // "*" stands for an id
        Handler handler;
    };

    void add(const char *method, const QString &pattern, Handler handler);
    void addAgentRoutes();
    void addProjectRoutes();
    void addOtherRoutes();

    Runner &m_runner;
    std::vector<Route> m_routes;
};

// Sub-folders of `path` for the folder picker: of the folder itself, or, for a
// partial path, the folders of its parent whose names begin with the last part.
QJsonArray subFolders(const QString &path);

} // namespace corvane::runner
