#pragma once

#include <QColor>
#include <QPointer>
#include <QStringList>
#include <QWidget>

#include <functional>

#include <QFrame>
class QGridLayout;
class QHBoxLayout;
class QLabel;
class QVBoxLayout;

namespace corvane {

// The pieces the sidebar's notices share: a row that opens a detail, the detail's popup,
// its title and its list of notes.
namespace NoticeParts {

// A label showing `text` as it is, never as markup.
QLabel *label(const QString &text, qreal pointSize, QFont::Weight weight = QFont::Normal, bool secondary = false);
// A label showing the picture `draw` makes in the accent, made again for every new accent.
QLabel *inAccent(std::function<QPixmap(const QColor &accent)> draw);

// A popup beside `anchor`, 300 wide, with a column 12 apart inset 14; closing deletes it.
QFrame *detailPopup(QWidget *anchor);
QVBoxLayout *column(QFrame *popup);
void addTitle(QVBoxLayout *column, const QString &title, const QString &subtitle);
// The notes as dotted lines; scrolls past what the screen of `near` leaves room for.
QWidget *notesList(const QStringList &notes, const QWidget *near);
void addDivider(QVBoxLayout *column);
// The foot of a detail: a link on the leading side when `open` is given, then room for the
// buttons the caller adds on the trailing side.
QHBoxLayout *footRow(QVBoxLayout *column, const QString &link = {}, std::function<void()> open = {});
// Where a popup of `size` opens beside `anchor` (global coordinates): past its trailing edge
// and centred on it, moved as little as it takes to stay whole within `screen`.
QPoint besideWithin(const QRect &anchor, const QSize &popup, const QRect &screen);
// Sizes the popup to its content and places it beside `anchor` on the anchor's screen.
void keepBeside(QWidget *anchor, QFrame *popup);
void showBeside(QWidget *anchor, QFrame *popup);

} // namespace NoticeParts

// A notice of the column that opens a detail when clicked: a symbol over a title and a subtitle.
class NoticeRow : public QWidget {
    Q_OBJECT
public:
    using Fill = std::function<void(QFrame *popup, QVBoxLayout *column)>;

    // A symbol in the accent before a title over a subtitle. `fillDetail` fills the column of a new
    // detail popup each time it opens.
    NoticeRow(const QString &symbol, const QString &title, const QString &subtitle, Fill fillDetail,
              QWidget *parent = nullptr);
    // A lower row: `leading` (in a column 20 wide), a one-line title, then `trailing` at the end.
    NoticeRow(QWidget *leading, const QString &title, QWidget *trailing, Fill fillDetail, QWidget *parent = nullptr);

    void openDetail();
    QFrame *detail() const { return m_detail.data(); }

protected:
    void mousePressEvent(QMouseEvent *event) override;

private:
    QGridLayout *grid();

    Fill m_fillDetail;
    QPointer<QFrame> m_detail;
};

} // namespace corvane
