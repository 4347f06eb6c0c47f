#pragma once

#include <QDialog>
#include <QList>
#include <QString>

namespace corvane {

// "Atajos de teclado": the keyboard shortcuts of the board and of the chosen
// agent, in two columns. It only lists them; the menus and the board serve them.
class ShortcutsSheet : public QDialog {
    Q_OBJECT
public:
    struct Row {
        QString label;
        QString keys;
        // The keys that reach the command from a terminal, where its own keys are the program's;
        // empty where its own keys reach it there too.
        QString terminalKeys = {};
    };
    struct Group {
        QString title;
        QList<Row> rows;
    };

    // The whole table, in the application's language.
    static QList<Group> groups();
    // The line under the table: with a terminal in use, its program has Ctrl with a letter, and
    // the outlined keys are the ones to use there.
    static QString terminalNote();

    explicit ShortcutsSheet(QWidget *parent = nullptr);
};

} // namespace corvane
