/*
 * Turns a typed path into a project. Each edit of the field sets whether the add button is enabled
 * and asks the listing for folders; when the listing reports a change, the rows are rebuilt from
 * it. A click on a row writes its path into the field, which sends it round the same loop as
 * typing. Adding hands the field's text to the store and then accepts the dialog.
 */
#include "sheets/RemoteFolderSheet.h"

#include "sheets/FolderListing.h"
#include "store/Store.h"
#include "ui/ClearLayout.h"
#include "ui/HandCursor.h"
#include "ui/HoverFill.h"
#include "ui/Painting.h"
#include "ui/PillButton.h"
#include "ui/PillField.h"
#include "ui/SheetScaffold.h"
#include "ui/Theme.h"
#include "ui/ToneLabel.h"

#include <QFontDatabase>
#include <QHBoxLayout>
#include <QPainter>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace corvane {

namespace {

constexpr int folderSheetWidth = 520;
constexpr int boxHeight = 160;

// The well of the folder box, clipped to its rounded corners.
class FolderBox : public QStackedWidget {
public:
    using QStackedWidget::QStackedWidget;

protected:
    // Fills only the ground: the current page is a child widget, which Qt paints afterwards, on
    // top.
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.fillPath(Painting::rounded(rect(), Radius::md), BUI::well.resolve(this));
    }
};

// One folder of the list: its path as the runner spells it, lit under the pointer.
class FolderRow : public QPushButton {
public:
    // The button's text stays the whole path and is shortened only while painting, so shownRows()
    // reads back full paths.
    explicit FolderRow(const QString &path, QWidget *parent = nullptr)
        : QPushButton(path, parent)
        , m_fill(new HoverFill(
              this, [](const QRectF &r) { return Painting::rounded(r, Radius::sm); }, std::nullopt, BUI::soft))
    {
        setFont(Painting::font(TextSize::body));
        // Eight rows of 19 take 152 of the box's 160 and leave 8 for the list's top and bottom
        // margins. A change to this height, to shownFolders or to boxHeight has to keep that sum.
        setFixedHeight(19);
        // A long path takes the list's width and gives up its middle, rather than widening it.
        setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
        // A push button inside a dialog is auto-default unless told otherwise, and could then take
        // Return away from the add button. Without focus, a click on a row also leaves the
        // keyboard in the path field.
        setAutoDefault(false);
        setFocusPolicy(Qt::NoFocus);
        HandCursor::install(this);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        m_fill->paint(painter);
        painter.setPen(palette().color(QPalette::WindowText));
        painter.setFont(font());
        const QRectF room = QRectF(rect()).adjusted(Space::md, 0, -Space::md, 0);
        painter.drawText(room, Qt::AlignVCenter | Qt::AlignLeft,
                         Painting::oneLine(text(), font(), room.width(), Qt::ElideMiddle));
    }

private:
    HoverFill *m_fill;
};

} // namespace

// Refuses only the empty string: a single space passes, as nothing is trimmed.
bool RemoteFolderSheet::addable(const QString &path)
{
    return !path.isEmpty();
}

// The listing gets a function instead of an endpoint, so the endpoint is read when the function
// runs, not when the sheet is built. It holds the store by reference, so the store must outlive
// the sheet.
RemoteFolderSheet::RemoteFolderSheet(Store &store, QWidget *parent)
    : QDialog(parent), m_store(store), m_listing(new FolderListing([&store] { return store.endpoint.peek(); }, this))
{
    setWindowModality(Qt::WindowModal);
    setWindowTitle(tr("Agregar una carpeta del servidor"));

    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(Space::lg);
    m_path = new PillField;
    m_path->setPlaceholderText(tr("/ruta/al/proyecto"));
    m_path->setAccessibleName(tr("Ruta"));
    QFont mono = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    mono.setPixelSize(TextSize::body);
    m_path->setFont(mono);
    column->addWidget(m_path);

    m_box = new FolderBox;
    m_box->setFixedHeight(boxHeight);
    auto *hint = new ToneLabel(tr("Escribe una ruta y aquí salen sus carpetas."), TextSize::small, QFont::Normal,
                               BUI::text3);
    hint->setAlignment(Qt::AlignCenter);
    // The order of insertion matters: the hint becomes page 0 and the list page 1, the indexes
    // showFolders() switches between.
    m_box->addWidget(hint);
    auto *list = new QWidget;
    m_rows = new QVBoxLayout(list);
    m_rows->setContentsMargins(Space::xs, Space::xs, Space::xs, Space::xs);
    m_rows->setSpacing(0);
    m_box->addWidget(list);
    column->addWidget(m_box);

    auto *buttons = new QWidget;
    auto *row = new QHBoxLayout(buttons);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(Space::md);
    auto *cancel = new PillButton(tr("Cancelar"), PillButton::Kind::soft);
    m_add = new PillButton(tr("Agregar"), PillButton::Kind::primary);
    // Return in the path field, or anywhere in the sheet, adds once a path is typed.
    m_add->setDefault(true);
    // The field starts empty and has sent no textChanged yet, so the disabled state is set by
    // hand.
    m_add->setEnabled(false);
    row->addWidget(cancel);
    row->addWidget(m_add);

    auto *frame = new SheetScaffold(
        {tr("Agregar una carpeta del servidor"), folderSheetWidth, true, nullptr, content, nullptr, buttons}, this);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(frame);
    // The dialog keeps to its layout's size hint and cannot be resized by the user.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_add, &QPushButton::clicked, this, &RemoteFolderSheet::add);
    // textChanged also fires for setText(), unlike textEdited; that is what makes a click on a row
    // list the subfolders of its folder.
    connect(m_path, &QLineEdit::textChanged, this, [this](const QString &path) {
        m_add->setEnabled(addable(path));
        m_listing->list(path);
    });
    connect(m_listing, &FolderListing::foldersChanged, this, &RemoteFolderSheet::showFolders);

    m_listing->list(QString());
    // Waits for the next turn of the event loop. With the field as context, the call is dropped if
    // the field is destroyed first.
    QTimer::singleShot(0, m_path, qOverload<>(&QWidget::setFocus));
}

void RemoteFolderSheet::showFolders()
{
    clearLayout(m_rows);
    // Of 12 folders the first 8 stay; a shorter list comes back whole.
    const QStringList folders = m_listing->folders().mid(0, shownFolders);
    for (const QString &folder : folders) {
        auto *row = new FolderRow(folder);
        // The path is captured by copy, because the row outlives this local list.
        connect(row, &QPushButton::clicked, this, [this, folder] { m_path->setText(folder); });
        m_rows->addWidget(row);
    }
    // Takes up the spare height, so that two or three rows stay together at the top.
    m_rows->addStretch(1);
    m_box->setCurrentIndex(folders.isEmpty() ? 0 : 1);
}

// The closing stretch is an item without a widget; the cast gives null for it and it is skipped.
QStringList RemoteFolderSheet::shownRows() const
{
    QStringList shown;
    for (int i = 0; i < m_rows->count(); ++i)
        if (auto *row = qobject_cast<QPushButton *>(m_rows->itemAt(i)->widget()))
            shown << row->text();
    return shown;
}

// Checks the path itself instead of relying on the disabled button, as it can also be called
// directly.
void RemoteFolderSheet::add()
{
    const QString path = m_path->text();
    if (!addable(path))
        return;
    m_store.addProject(path);
    accept();
}

} // namespace corvane
