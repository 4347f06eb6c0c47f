#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>

#include <functional>

namespace corvane {

// The object a conversation page's script reaches over the web channel: the page's shim
// hands every message over as JSON text.
class PageBridge : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    std::function<void(const QByteArray &)> onMessage;

public slots:
    void post(const QString &json)
    {
        if (onMessage)
            onMessage(json.toUtf8());
    }
};

} // namespace corvane
