#pragma once

namespace corvane::platform {

// Corvane speaks Spanish whatever the desktop's language: Qt's own texts (standard
// dialog buttons, context menus of text fields) are loaded in Spanish too, and shortcuts
// read "Ctrl+Mayús+N" wherever Qt spells them (menus, and our tooltips through it); the file
// dialog names kinds of files in Spanish too ("Carpeta").
// Returns false when the translation files are missing; Qt's texts then stay English.
bool installSpanishQtTexts();

// Dates, times, day names and lists are written in Spanish too, with the conventions of the
// desktop's region where Spanish has them (es_MX, es_AR, …), else Spain's.
void useSpanishLocale();

} // namespace corvane::platform
