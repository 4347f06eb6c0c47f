/*
 * Uses Qt's modified flag as the record of whether the user has typed: followRunner() overwrites
 * only unmodified fields, and typedText() reports only modified ones.
 */
#include "ui/FollowedText.h"

#include "link/Observation.h"

#include <QLineEdit>
#include <QPlainTextEdit>

namespace corvane {

namespace {

// A field's following of the runner's text, living as the field's child.
class Following : public QObject {
public:
    Following(QLineEdit *field, std::function<std::optional<QString>()> runner) : QObject(field)
    {
        // The update is set before track() is called. Capturing the bare field pointer works
        // because this object is the field's child and goes with it.
        m_tracker.setUpdate([field, runner = std::move(runner)] {
            if (const std::optional<QString> value = runner())
                followRunner(field, *value);
        });
        m_tracker.track();
    }

private:
    UpdateTracker m_tracker;
};

} // namespace

void followRunner(QLineEdit *field, const QString &runner)
{
    if (field->isModified()) {
        // Equal texts need no writing; clearing the flag is enough for the next call to follow
        // again.
        if (field->text() == runner)
            field->setModified(false);
        return;
    }
    // Setting the text leaves the field unmodified: the user has still typed nothing.
    if (field->text() != runner)
        field->setText(runner);
}

void followRunner(QPlainTextEdit *field, const QString &runner)
{
    QTextDocument *document = field->document();
    if (document->isModified()) {
        if (field->toPlainText() == runner)
            document->setModified(false);
        return;
    }
    // Writing an equal text would still reset the cursor and the undo history.
    if (field->toPlainText() != runner)
        field->setPlainText(runner);
}

void keepFollowing(QLineEdit *field, std::function<std::optional<QString>()> runner)
{
    new Following(field, std::move(runner));
}

// A field the user has emptied gives an empty string, not none.
std::optional<QString> typedText(const QLineEdit *field)
{
    return field->isModified() ? std::optional(field->text()) : std::nullopt;
}

std::optional<QString> typedText(const QPlainTextEdit *field)
{
    return field->document()->isModified() ? std::optional(field->toPlainText()) : std::nullopt;
}

} // namespace corvane
