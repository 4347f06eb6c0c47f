/*
 * Splits a command line into words with GLib's shell parser and turns its failures into Spanish
 * messages; `error` is written only on failure and must not be null.
 */
#include "runner/CommandLine.h"

#include <glib.h>

namespace corvane::runner {

QStringList splitCommand(const QString &command, QString *error)
{
    // GLib reads a C string: a NUL inside would cut the command short unseen.
    if (command.contains(QChar(0))) {
        *error = QStringLiteral("El comando no puede contener caracteres nulos.");
        return {};
    }
    gchar **argv = nullptr;
    GError *failure = nullptr;
    // The count is not asked for because the array ends in a null pointer. `git commit -m "a b"`
    // gives four words, the last being `a b`.
    if (!g_shell_parse_argv(command.toUtf8().constData(), nullptr, &argv, &failure)) {
        if (g_error_matches(failure, G_SHELL_ERROR, G_SHELL_ERROR_EMPTY_STRING))
            *error = QStringLiteral("Falta el comando que debe correr.");
        else if (g_error_matches(failure, G_SHELL_ERROR, G_SHELL_ERROR_BAD_QUOTING))
            *error = QStringLiteral("El comando tiene comillas sin cerrar o termina en una barra invertida.");
        else
            *error = QStringLiteral("No pude leer el comando.");
        g_error_free(failure);
        return {};
    }
    QStringList words;
    for (gchar **word = argv; *word; ++word)
        words << QString::fromUtf8(*word);
    // The words were copied into QStrings above, so GLib's array can go.
    g_strfreev(argv);
    return words;
}

} // namespace corvane::runner
