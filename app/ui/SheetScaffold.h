#pragma once

#include <QLabel>
#include <QPauseAnimation>
#include <QScrollArea>
#include <QVariantAnimation>
#include <QWidget>

#include <optional>

namespace corvane {

// A vertical scroll area exactly as tall as its content, up to a maximum:
// shorter content never scrolls, taller content scrolls within the maximum.
class FittedScroll : public QScrollArea {
    Q_OBJECT
public:
    FittedScroll(qreal maxHeight, QWidget *content, QWidget *parent = nullptr);

    qreal maxHeight() const { return m_maxHeight; }
    // The width the area will be shown at, when its owner knows it: the width it asks for,
    // whatever its content's own hint (a wrapped paragraph's is wide), and until the area is
    // laid out the width its content is measured at rather than a placeholder's, so that it
    // is first shown at its settled size.
    void setShownWidth(int width);
    // The content's last measured height; none until it has been laid out.
    std::optional<int> measuredHeight() const { return m_height; }
    // For `ms` of animation time from now, a new height of the content is reached on the shared
    // arrival curve (the quick ease-out with reduced motion) rather than at once: for content
    // that changes its layout on purpose, such as a section coming or going, and not for a
    // field that grows as it is typed in. A section that leaves gives up its room only once it
    // has faded, so the time covers its way out.
    void glideChangesFor(int ms);
    bool glidesChanges() const { return m_glideWindow.state() == QAbstractAnimation::Running; }
    QAbstractAnimation *heightMotion() { return &m_glide; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void measure();
    // Takes `height`, gliding to it while changes glide.
    void takeHeight(int height);

    qreal m_maxHeight;
    std::optional<int> m_height;
    std::optional<int> m_shownWidth;
    // Set by the first resize: the viewport's width is then the real one.
    bool m_laidOut = false;
    QPauseAnimation m_glideWindow;
    QVariantAnimation m_glide;
};

// The common frame of simple sheets: a title row, a body, and a bottom row
// with a note at the left and the buttons at the right, at a fixed width on
// the sheet colour. The buttons' actions and the dismissal belong to the caller.
class SheetScaffold : public QWidget {
    Q_OBJECT
public:
    struct Parts {
        QString title;
        int width = 440;
        bool scrolls = true;
        QWidget *accessory = nullptr;
        QWidget *content = nullptr;
        QWidget *note = nullptr;
        QWidget *buttons = nullptr;
    };

    // Given its `parent`, the sheet, the body fits the window the sheet lies over.
    explicit SheetScaffold(Parts parts, QWidget *parent = nullptr);

    // The tallest a scrolling body may grow: the height it has to show in (`visibleHeight`)
    // less 260, kept within 240…620; 540 without a screen.
    static qreal bodyLimit(std::optional<qreal> visible);
    // The height a sheet holding `inSheet` has to show in: the main screen's visible height, or
    // the height of the window the sheet lies over when that is shorter, since a sheet spilling
    // past its window's foot hides its buttons there; none without a screen.
    static std::optional<int> visibleHeight(const QWidget *inSheet);
    // The room the bottom row of a sheet `width` wide leaves its note and buttons together.
    static int bottomRoom(int width);

    FittedScroll *scroll() const { return m_scroll; }
    // A sheet whose title follows its choices.
    void setTitle(const QString &title);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    FittedScroll *m_scroll = nullptr;
    QLabel *m_title = nullptr;
};

} // namespace corvane
