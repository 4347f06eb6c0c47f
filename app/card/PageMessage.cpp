/*
 * Reads a page's JSON text into one typed message or none. parse() checks size and shape, then
 * read() picks the message by its "type" and fetches most texts through a Reader, which returns
 * nothing for a missing and an oversized text alike but remembers the second. parse() looks at
 * that mark last, and it overrules whatever read() returned.
 */
#include "card/PageMessage.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace corvane::PageMessage {

namespace {

// A text value within the size every text but a file's contents keeps to.
struct Reader {
    const QJsonObject &body;
    // Stays set once raised, so one oversized text among several is enough to drop the message.
    bool tooLarge = false;

    std::optional<QString> text(const char *key)
    {
        const QJsonValue value = body.value(QLatin1String(key));
        if (!value.isString())
            return std::nullopt;
        QString text = value.toString();
        // Counted in UTF-16 units: 65536 pass, 65537 do not.
        if (text.size() > kMaxText) {
            tooLarge = true;
            return std::nullopt;
        }
        return text;
    }

    std::optional<QString> trimmed(const char *key)
    {
        // The size is tested before trimming, so surrounding blanks count towards it.
        std::optional<QString> value = text(key);
        if (value)
            value = value->trimmed();
        if (value && value->isEmpty())
            value.reset();
        return value;
    }

    // A missing key and a value that is not a boolean both read as false: "open": "yes" means not
    // open.
    bool flag(const char *key) { return body.value(QLatin1String(key)).toBool(false); }
};

std::optional<Message> read(const QString &type, Reader &reader, const QString &pageAgentID)
{
    if (type == u"terminal")
        return Terminal{};
    if (type == u"escape")
        return Escape{};
    if (type == u"reload")
        return Reload{};
    if (type == u"scheduleDraft")
        return ScheduleDraft{reader.text("prompt")};
    if (type == u"suggestion") {
        std::optional<RoutineOffer> offer = RoutineOffer::fromMessage(reader.body, pageAgentID);
        if (!offer)
            return std::nullopt;
        // The offer is read straight from the body, past Reader::text(), so these texts are
        // measured here and raise the same mark.
        for (const QString &text : {offer->agentID, offer->name, offer->prompt, offer->projectID, offer->into,
                                    offer->schedule.kind, offer->schedule.time.value_or(QString()),
                                    offer->model.value_or(QString()), offer->accountID.value_or(QString())})
            reader.tooLarge = reader.tooLarge || text.size() > kMaxText;
        return Suggestion{std::move(*offer)};
    }
    if (type == u"focus") {
        if (std::optional<QString> agent = reader.text("agent"))
            return Focus{*agent};
        return std::nullopt;
    }
    if (type == u"newAgent")
        return NewAgent{reader.text("project"), reader.trimmed("prompt"), reader.trimmed("name")};
    if (type == u"fileSheet")
        return FileSheet{reader.flag("open")};
    if (type == u"save") {
        const std::optional<QString> name = reader.text("name");
        // Not fetched through text(), since a file may exceed kMaxText; the limit on the whole
        // message bounds it instead.
        const QJsonValue data = reader.body.value(QLatin1String("data"));
        if (!name || !data.isString())
            return std::nullopt;
        QByteArray::FromBase64Result bytes = QByteArray::fromBase64Encoding(data.toString().toLatin1(),
                                                                            QByteArray::AbortOnBase64DecodingErrors);
        // Non-Latin-1 characters become "?" above, which the strict decoding refuses.
        if (!bytes)
            return std::nullopt;
        return Save{*name, std::move(*bytes)};
    }
    if (type == u"openFile") {
        if (std::optional<QString> path = reader.text("path"))
            return OpenFile{*path, reader.text("with")};
        return std::nullopt;
    }
    if (type == u"dictate")
        return Dictate{reader.flag("on"), reader.text("lang").value_or(QString())};
    return std::nullopt;
}

} // namespace

std::optional<Message> parse(QByteArrayView json, const QString &pageAgentID)
{
    // Tested before the bytes are copied and parsed, so an oversized message costs neither.
    if (json.size() > kMaxBytes)
        return std::nullopt;
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(json.toByteArray(), &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    const QJsonObject body = document.object();
    const QJsonValue type = body.value(QLatin1String("type"));
    if (!type.isString())
        return std::nullopt;
    Reader reader{body};
    std::optional<Message> message = read(type.toString(), reader, pageAgentID);
    // An optional text that was too large looks missing to read(): a newAgent with a prompt of
    // 70000 characters comes back as one without a prompt, and is dropped here.
    if (reader.tooLarge)
        return std::nullopt;
    return message;
}

} // namespace corvane::PageMessage
