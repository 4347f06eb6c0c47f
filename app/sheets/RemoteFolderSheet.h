#pragma once

#include <QDialog>

class QLineEdit;
class QStackedWidget;
class QVBoxLayout;

namespace corvane {

class FolderListing;
class PillButton;
class Store;

// The sheet that adds a folder of a remote runner as a project: a path field, the first
// subfolders of the typed path as the runner sees them (a click walks down into one), and
// "Agregar". The runner judges the path: the sheet sends it as typed, spaces and all.
class RemoteFolderSheet : public QDialog {
    Q_OBJECT
public:
    static constexpr int shownFolders = 8;

    explicit RemoteFolderSheet(Store &store, QWidget *parent = nullptr);

    // Adds the typed path, exactly as typed, as a project and closes; nothing without a path.
    void add();

    QLineEdit *pathField() const { return m_path; }
    PillButton *addButton() const { return m_add; }
    // The folder rows shown now, in order.
    QStringList shownRows() const;
    FolderListing *listing() const { return m_listing; }

    static bool addable(const QString &path);

private:
    void showFolders();

    Store &m_store;
    FolderListing *m_listing;
    QLineEdit *m_path = nullptr;
    QStackedWidget *m_box = nullptr;
    QVBoxLayout *m_rows = nullptr;
    PillButton *m_add = nullptr;
};

} // namespace corvane
