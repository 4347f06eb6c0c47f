#pragma once

#include <QAbstractButton>

namespace corvane {

namespace platform {
class Defaults;
}

// The conversation face's settings, under the card settings: how much of an
// agent's work shows (one choice row per level), how steps and their
// commands show, and how much moves while an agent works.
QWidget *buildConversationSettings(platform::Defaults &defaults, QWidget *parent = nullptr);

// What a stored motion level does, said under the motion picker; a value the
// picker does not know reads as the calm level, as the faces treat it.
QString motionAbout(const QString &motion);

class Radio;

// One detail level: a radio mark, its title and what it shows, across the
// whole width so a click anywhere on the row chooses it.
class DetailChoice : public QAbstractButton {
    Q_OBJECT
public:
    DetailChoice(QString value, const QString &title, const QString &about, QWidget *parent = nullptr);

    const QString &value() const { return m_value; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_value;
    Radio *m_radio;
};

} // namespace corvane
