/*
 * Builds the form that edits a project's name, colour, face and image, and turns the user's picks
 * into calls on the Store. It holds only the project's id and looks the project up in the current
 * snapshot whenever it needs it, since the project may change or vanish while the form is open.
 * refresh, the callback given to Follow, rewrites the header and rebuilds the choice buttons.
 * Naming is a mode kept in m_naming: startNaming swaps the title button for the field, and
 * finishNaming or cancelNaming swaps it back.
 */
#include "sidebar/ProjectLookEditor.h"

#include "link/Names.h"

#include "sidebar/EmojiPicker.h"
#include "sidebar/Follow.h"
#include "sidebar/LookChoices.h"
#include "sidebar/LookTiles.h"
#include "sidebar/SidebarPaint.h"
#include "store/Held.h"
#include "store/Store.h"
#include "ui/ClearLayout.h"
#include "ui/ClosesWithSubject.h"
#include "ui/FollowedText.h"
#include "ui/FormLineField.h"
#include "ui/Labels.h"
#include "ui/Painting.h"
#include "ui/Popover.h"
#include "ui/ProjectBadge.h"
#include "ui/QuietButton.h"
#include "ui/Theme.h"
#include "ui/ToneLabel.h"

#include <QDragEnterEvent>
#include <QFileDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QMimeDatabase>
#include <QPainter>
#include <QPushButton>
#include <QStackedLayout>
#include <QTimer>
#include <QVBoxLayout>

namespace corvane {

namespace {

QLabel *sectionTitle(const QString &text, QWidget *parent)
{
    return new ToneLabel(text, 12, QFont::Medium, BUI::text2, parent);
}

} // namespace

ProjectLookEditor::ProjectLookEditor(Store &store, QString projectID, bool renaming, QWidget *parent)
    : QWidget(parent)
    , m_store(store)
    , m_projectID(std::move(projectID))
    , m_title(new QStackedLayout)
    , m_titleButton(new QPushButton(this))
    , m_name(new FormLineField(this))
    , m_subtitle(new ToneLabel({}, 11, QFont::Normal, BUI::text2, this))
    , m_swatches(new QHBoxLayout)
    , m_faces(new QHBoxLayout)
    , m_symbols(new QGridLayout)
    , m_follow(new Follow(this, [this] { refresh(); }))
{
    setAcceptDrops(true);
    // 296 of content plus the two side margins of 20 makes 336.
    setFixedWidth(contentWidth + 40);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(20, 20, 20, 20);
    column->setSpacing(16);

    auto *header = new QHBoxLayout;
    header->setSpacing(10);
    // The badge needs a project to start from; without one m_badge stays null, which refresh
    // checks for.
    if (const std::optional<Project> found = project()) {
        m_badge = new ProjectBadge(m_store, *found, 36, this);
        header->addWidget(m_badge);
    }
    auto *titles = new QVBoxLayout;
    titles->setSpacing(2);
    m_titleButton->setFlat(true);
    m_titleButton->setCursor(Qt::PointingHandCursor);
    m_titleButton->setFont(Painting::font(14, QFont::DemiBold));
    m_titleButton->setToolTip(tr("Cambiar el nombre en Corvane"));
    m_titleButton->setStyleSheet(QStringLiteral("text-align: left; padding: 0; border: none;"));
    connect(m_titleButton, &QPushButton::clicked, this, &ProjectLookEditor::startNaming);
    m_name->setFont(Painting::font(14, QFont::DemiBold));
    m_name->setAccessibleName(tr("Nombre"));
    // The field receives its keys before this form does, so Escape has to be caught by a filter on
    // it.
    m_name->installEventFilter(this);
    // Qt emits this on Return and also when the field loses focus, so clicking elsewhere finishes
    // the naming too.
    connect(m_name, &QLineEdit::editingFinished, this, &ProjectLookEditor::finishNaming);
    // Until the user types, the field shows the name the runner gives the project meanwhile.
    keepFollowing(m_name, [this] {
        const std::optional<Project> found = project();
        return found ? std::optional(found->name) : std::nullopt;
    });
    m_title->addWidget(m_titleButton);
    m_title->addWidget(m_name);
    titles->addLayout(m_title);
    // The 46 is the badge's 36 plus the header spacing of 10, which leaves 250 for the texts.
    // refresh reads this maximum back to shorten both the title and the path.
    m_subtitle->setMaximumWidth(contentWidth - 46);
    titles->addWidget(m_subtitle);
    header->addLayout(titles, 1);
    column->addLayout(header);

    auto *colour = new QVBoxLayout;
    colour->setSpacing(7);
    colour->addWidget(sectionTitle(tr("Color"), this));
    colour->addLayout(m_swatches);
    column->addLayout(colour);

    auto *face = new QVBoxLayout;
    face->setSpacing(8);
    face->addWidget(sectionTitle(tr("Ícono"), this));
    m_faces->setSpacing(8);
    face->addLayout(m_faces);
    m_symbols->setHorizontalSpacing(8);
    m_symbols->setVerticalSpacing(8);
    face->addLayout(m_symbols);
    column->addLayout(face);

    m_follow->run();
    // This comes last because startNaming calls refresh, which fills the widgets and layouts set
    // up above.
    if (renaming)
        startNaming();
}

// Gives a copy, so a caller's project stays the same while it works with it, or nullopt when the
// snapshot has no project with this id.
std::optional<Project> ProjectLookEditor::project() const
{
    for (const Project &project : m_store.snapshot.get().projects) {
        if (project.id == m_projectID)
            return project;
    }
    return std::nullopt;
}

void ProjectLookEditor::refresh()
{
    const std::optional<Project> found = project();
    // Without its project the whole form is disabled and keeps its last texts and choices; it is
    // enabled again if the id comes back in a later snapshot.
    setEnabled(found.has_value());
    if (!found)
        return;
    if (m_badge)
        m_badge->setProject(*found);
    // A long name ends in "…" before the pencil, which always shows.
    const QString pencil = QStringLiteral("  ✎");
    const QFontMetrics titleMetrics(m_titleButton->font());
    // The pencil's width is taken off before shortening: with 250 available and a pencil 20 wide,
    // the name gets 228.
    m_titleButton->setText(
        Labels::menuText(titleMetrics.elidedText(
            found->name, Qt::ElideRight, m_subtitle->maximumWidth() - titleMetrics.horizontalAdvance(pencil) - 2))
        + pencil);
    m_name->setPlaceholderText(LookChoices::folderName(*found));
    const QFontMetrics metrics(m_subtitle->font());
    // The path is cut on the left, so its last part, the folder itself, stays readable.
    m_subtitle->setText(m_naming ? tr("Solo cambia en Corvane, no en la carpeta.")
                                 : metrics.elidedText(found->path, Qt::ElideLeft, m_subtitle->maximumWidth()));
    fillChoices(*found);
}

// Rebuilds all three rows from nothing, because the tiles and swatches cannot change their chosen
// state once made. Clearing the layouts first is what allows refresh to call this any number of
// times.
void ProjectLookEditor::fillChoices(const Project &project)
{
    clearLayout(m_swatches);
    clearLayout(m_faces);
    clearLayout(m_symbols);
    // Each pick fills one of the three values and passes nullopt for the others. An empty QString
    // is a value of its own, used for the automatic colour and the letter face, so the two must
    // not be swapped. The project is looked up again at the click, as the one this row was built
    // from may be outdated.
    const auto send = [this](std::optional<QString> name, std::optional<QString> color, std::optional<QString> icon) {
        if (const std::optional<Project> current = this->project())
            m_store.setLook(*current, name, color, icon);
    };

    // Number 0 is the automatic swatch and i + 1 is palette entry i, so the third palette colour
    // is 3. With nullopt every comparison below is false and no swatch is ringed.
    const std::optional<int> swatch = LookChoices::chosenSwatch(project);
    const bool coloursApply = LookChoices::coloursApply(project);
    auto *automatic = new Swatch(QColor::fromRgb(ProjectBadge::automaticColor(LookChoices::folderName(project))),
                                 swatch == 0, QStringLiteral("wand.and.stars"), this);
    automatic->setToolTip(coloursApply ? tr("Automático: sale de la carpeta") : tr("El logo ya trae sus colores"));
    connect(automatic, &QAbstractButton::clicked, this, [send] { send(std::nullopt, QString(), std::nullopt); });
    m_swatches->addWidget(automatic);
    for (int i = 0; i < int(std::size(LookChoices::swatches)); ++i) {
        m_swatches->addStretch(1);
        const QRgb rgb = LookChoices::swatches[i];
        auto *button = new Swatch(QColor::fromRgb(rgb), swatch == i + 1, QString(), this);
        if (!coloursApply)
            button->setToolTip(tr("El logo ya trae sus colores"));
        connect(button, &QAbstractButton::clicked, this,
                [send, rgb] { send(std::nullopt, LookChoices::hex(rgb), std::nullopt); });
        m_swatches->addWidget(button);
    }
    // The row also holds the stretches put between swatches; their widget() is null, so they are
    // skipped.
    for (int i = 0; i < m_swatches->count(); ++i) {
        if (QWidget *widget = m_swatches->itemAt(i)->widget())
            widget->setEnabled(coloursApply);
    }

    const LookChoices::Face face = LookChoices::chosenFace(project);
    // The helper itself is used only during this call and may capture by reference, but the click
    // handler outlives it and therefore copies send and icon.
    const auto tile = [&](LookTile::Content content, bool chosen, const QString &icon, const QString &tip) {
        auto *button = new LookTile(std::move(content), chosen, this);
        button->setToolTip(tip);
        connect(button, &QAbstractButton::clicked, this, [send, icon] { send(std::nullopt, std::nullopt, icon); });
        return button;
    };
    m_faces->addWidget(tile({project.name.left(1).toUpper(), {}, {}, 13}, face.kind == LookChoices::Face::Kind::letter,
                            QString(), tr("La primera letra del nombre")));
    if (LookChoices::hasPicture(project)) {
        const std::optional<QString> key = project.logoKey();
        // A key with no picture loaded yet gives a null image. The tile then shows the "photo"
        // symbol, and the logo is requested; a later refresh that finds it draws the picture
        // instead.
        const QImage logo = key ? m_store.logos.get().value(*key) : QImage();
        if (logo.isNull())
            m_store.loadLogo(project);
        m_faces->addWidget(tile({{}, logo.isNull() ? QStringLiteral("photo") : QString(), logo, 13},
                                face.kind == LookChoices::Face::Kind::logo, QStringLiteral("logo"),
                                project.image ? tr("Tu imagen") : tr("El logo del proyecto")));
    }
    const bool emojiChosen = face.kind == LookChoices::Face::Kind::emoji;
    // Reading *project.icon relies on chosenFace reporting an emoji only for a project that has an
    // icon. A chosen emoji is drawn as text at 16, otherwise the tile shows a symbol at 14.
    auto *emoji = new LookTile(emojiChosen ? LookTile::Content{*project.icon, {}, {}, 16}
                                           : LookTile::Content{{}, QStringLiteral("face.smiling"), {}, 14},
                               emojiChosen, this);
    emoji->setToolTip(tr("Elegir un emoji"));
    connect(emoji, &QAbstractButton::clicked, this, [this, emoji] { openEmojiPicker(emoji); });
    m_faces->addWidget(emoji);
    auto *image = new LookTile({{}, QStringLiteral("photo.badge.plus"), {}, 13}, false, this);
    image->setToolTip(project.image ? tr("Cambiar tu imagen (o arrástrala aquí)")
                                    : tr("Usar una imagen tuya (o arrástrala aquí)"));
    connect(image, &QAbstractButton::clicked, this, &ProjectLookEditor::pickImage);
    m_faces->addWidget(image);
    m_faces->addStretch(1);
    // Only an image of the user's own can be removed, so the button is missing for a project that
    // just has a logo.
    if (project.image) {
        QPushButton *remove = quietButton(tr("Quitar imagen"));
        remove->setParent(this);
        remove->setCursor(Qt::PointingHandCursor);
        connect(remove, &QPushButton::clicked, this, [this] {
            if (const std::optional<Project> current = this->project())
                m_store.removeImage(*current);
        });
        m_faces->addWidget(remove);
    }

    const QStringList &symbols = LookChoices::symbols();
    // Eight tiles of 30 with seven gaps of 8 fill the 296 of contentWidth exactly, so changing any
    // of these numbers affects the others. Symbol 10 lands in row 1, column 2. The icon sent
    // carries the "sf:" prefix, while face.symbol is compared without it.
    for (qsizetype i = 0; i < symbols.size(); ++i) {
        const bool chosen = face.kind == LookChoices::Face::Kind::symbol && face.symbol == symbols[i];
        m_symbols->addWidget(tile({{}, symbols[i], {}, 13}, chosen, QStringLiteral("sf:") + symbols[i], QString()),
                             int(i / 8), int(i % 8));
    }
}

void ProjectLookEditor::startNaming()
{
    const std::optional<Project> found = project();
    if (!found)
        return;
    m_name->setText(found->name);
    m_name->setModified(false);
    // The flag is set before refresh, which chooses the subtitle by it: the note about the name
    // instead of the path.
    m_naming = true;
    m_title->setCurrentWidget(m_name);
    refresh();
    // Focus waits for the next turn of the event loop, because the constructor may call this
    // before the form is on screen. With the field as context, the call is dropped if the field is
    // deleted first.
    QTimer::singleShot(0, m_name, [name = m_name] {
        name->setFocus(Qt::OtherFocusReason);
        name->selectAll();
    });
}

void ProjectLookEditor::finishNaming()
{
    // Swapping the field out can take its focus and emit editingFinished again. The flag is
    // cleared before the swap, so that second call ends here and the name is sent once.
    if (!m_naming)
        return;
    m_naming = false;
    m_title->setCurrentWidget(m_titleButton);
    // Only a name the user typed is sent: the field left as it opened keeps the runner's name.
    const std::optional<QString> typed = typedText(m_name);
    if (const std::optional<Project> found = project(); found && typed) {
        // nameToSend may decide that there is nothing to send; the refresh below still runs, to
        // bring the path back into the subtitle.
        if (const std::optional<QString> name = LookChoices::nameToSend(*found, *typed))
            m_store.setLook(*found, name, std::nullopt, std::nullopt);
    }
    refresh();
}

void ProjectLookEditor::cancelNaming()
{
    // Clearing the flag before the swap matters: the field losing its focus may call finishNaming,
    // which would otherwise send the name being given up.
    m_naming = false;
    m_title->setCurrentWidget(m_titleButton);
    refresh();
}

bool ProjectLookEditor::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_name && event->type() == QEvent::KeyPress
        && static_cast<QKeyEvent *>(event)->key() == Qt::Key_Escape) {
        cancelNaming();
        // The key stops here, so Escape leaves the field without also closing a popup around the
        // form.
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void ProjectLookEditor::pickEmoji(const QString &gathered)
{
    const std::optional<Project> found = project();
    if (!found)
        return;
    if (const std::optional<QString> icon = LookChoices::emojiToSend(*found, gathered))
        m_store.setLook(*found, std::nullopt, std::nullopt, icon);
}

void ProjectLookEditor::openEmojiPicker(QWidget *anchor)
{
    auto *popover = new Popover(this);
    auto *layout = new QVBoxLayout(popover);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *picker = new EmojiPicker(popover);
    layout->addWidget(picker);
    // The picker may stay open across several snapshots, so pickEmoji looks the project up anew
    // each time.
    connect(picker, &EmojiPicker::gathered, this, &ProjectLookEditor::pickEmoji);
    popover->showBeside(anchor, anchor->rect());
}

// Stops at the first image: of a web address, a text file and two PNG files, only the first PNG is
// uploaded. True means that a file was handed to the Store and says nothing about how the upload
// ends.
bool ProjectLookEditor::useImages(const QList<QUrl> &urls)
{
    const std::optional<Project> found = project();
    if (!found)
        return false;
    const QMimeDatabase types;
    for (const QUrl &url : urls) {
        if (!url.isLocalFile())
            continue;
        if (types.mimeTypeForFile(url.toLocalFile()).name().startsWith(u"image/")) {
            m_store.uploadImage(*found, url.toLocalFile());
            return true;
        }
    }
    return false;
}

void ProjectLookEditor::pickImage()
{
    const std::optional<Project> found = project();
    if (!found)
        return;
    // The parent is the one behind this window, not the form, so the dialog is not destroyed along
    // with a popover that closes.
    auto *dialog = new QFileDialog(window()->parentWidget(),
                                   tr("Elige una imagen para %1").arg(Names::inLine(found->name)));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setFileMode(QFileDialog::ExistingFile);
    dialog->setMimeTypeFilters({QStringLiteral("image/png"), QStringLiteral("image/jpeg"), QStringLiteral("image/gif"),
                                QStringLiteral("image/webp"), QStringLiteral("image/svg+xml"),
                                QStringLiteral("application/octet-stream")});
    dialog->setLabelText(QFileDialog::Accept, tr("Usar imagen"));
    // The popover may close while the user picks: the picture goes to the project as the runner
    // holds it then, and to no project once it is gone.
    const Held<Project> held(m_store, m_projectID);
    ClosesWithSubject::install(dialog, [held] { return bool(held); });
    // The handler captures the Store and held instead of this, and has the dialog as its context,
    // because the form may be gone by the time a file is chosen.
    connect(dialog, &QFileDialog::fileSelected, dialog, [store = &m_store, held](const QString &file) {
        if (held)
            store->uploadImage(*held.get(), file);
    });
    // open() returns at once instead of waiting for the choice, so everything must be connected
    // before it; WA_DeleteOnClose then disposes of the dialog.
    dialog->open();
}

void ProjectLookEditor::paintEvent(QPaintEvent *)
{
    if (!m_dropping)
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPen pen(SidebarPaint::accentInk(this), 2);
    pen.setDashPattern({3, 2});
    painter.setPen(pen);
    // The dashes run 7 from the edge, within the margin of 20, so the form's child widgets do not
    // cover them.
    painter.drawPath(Painting::rounded(QRectF(rect()).adjusted(7, 7, -7, -7), Radius::lg));
}

void ProjectLookEditor::dragEnterEvent(QDragEnterEvent *event)
{
    if (!event->mimeData()->hasUrls())
        return;
    // Any drag with URLs is accepted at this point; whether one of them is an image is decided at
    // the drop, by useImages.
    event->acceptProposedAction();
    m_dropping = true;
    update();
}

void ProjectLookEditor::dragLeaveEvent(QDragLeaveEvent *)
{
    m_dropping = false;
    update();
}

void ProjectLookEditor::dropEvent(QDropEvent *event)
{
    // A drop is not followed by a leave event, so the outline has to be taken away here as well.
    m_dropping = false;
    update();
    if (useImages(event->mimeData()->urls()))
        event->acceptProposedAction();
    else
        event->ignore();
}

} // namespace corvane
