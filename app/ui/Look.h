#pragma once

#include <QObject>

namespace corvane {

// The application's appearance: Fusion with our own light and dark palettes.
// "light" and "dark" fix it; anything else follows the desktop's colour scheme
// live; selections and links take the accent. Widgets repaint through the
// palette change Qt sends them.
class Look : public QObject {
    Q_OBJECT
public:
    enum class Choice { light, dark, system };

    static Look &shared();

    // Exact "light" or "dark"; any other text (other letter case too) is system.
    static Choice choiceFrom(QStringView stored);

    void apply(Choice choice);
    Choice choice() const { return m_choice; }
    bool dark() const { return m_dark; }

signals:
    void changed(bool dark);

private:
    Look();
    void refresh();
    void setPalette();

    Choice m_choice = Choice::system;
    bool m_dark = false;
    bool m_applied = false;
};

} // namespace corvane
