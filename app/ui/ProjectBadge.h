#pragma once

#include "link/Project.h"
#include "ui/PaintTracking.h"

#include <QColor>
#include <QHash>
#include <QImage>
#include <QRgb>
#include <QStringView>
#include <QWidget>

#include <array>
#include <optional>

class QPainter;

namespace corvane {

class Store;

// A project's face: a small rounded square beside its name wherever the
// application shows a project (sidebar, zones, cards, overview). It decides
// alone what it shows from the `Project` value: its logo once the Store has
// it, else a symbol, a text such as an emoji, or the name's first letter, in
// white on the project's colour.
class ProjectBadge : public QWidget {
    Q_OBJECT
public:
    // The automatic colours, picked by a hash of the project folder's name.
    static constexpr std::array<QRgb, 7> automatic{0x4A6CF0, 0xE0703F, 0x2FB58A, 0x9B6BF2,
                                                   0x2FA6C9, 0xE0527A, 0x5C6B8A};

    // The automatic colour of a folder name (its last path component), so two
    // checkouts of the same name share a colour wherever they live.
    static QRgb automaticColor(QStringView folderName);
    // The project's one colour, on the board as on its badge: its own colour
    // when that reads as hex, else the automatic colour of its folder.
    static QColor color(const Project &project);

    // What the badge draws besides the logo.
    struct Face {
        enum class Kind { letter, symbol, text };
        Kind kind = Kind::letter;
        QString content; // the letter, the symbol's name or the text
    };
    static Face face(const Project &project);

    // Draws the badge into `square`, at any painter scale. `logos` is the
    // Store's logo cache; the logo shows only when the icon asks for it.
    static void paint(QPainter &painter, const QRectF &square, const Project &project,
                      const QHash<QString, QImage> &logos);

    ProjectBadge(Store &store, Project project, qreal size, QWidget *parent = nullptr);

    const Project &project() const { return m_project; }
    // A new project value from a snapshot; a new logo key loads its picture.
    void setProject(Project project);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void loadLogo();

    Store &m_store;
    Project m_project;
    qreal m_size;
    PaintTracking m_tracking{this};
};

} // namespace corvane
