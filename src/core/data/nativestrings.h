#pragma once
// The translators' catalogue of the texts that live in the system database (product, type,
// accessory and data-field names) and the interface language names: "exported.po", every
// text once with the table, key field and key of its first occurrence, msgstr left empty.
#include "data/connection.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>

namespace NativeStrings {

// One PO string literal: quotes and backslashes escaped, tab and line feed as \t and \n,
// carriage returns left out, other control characters as three-digit octal escapes (which
// end by themselves, so the next character is never read into them); NUL, which no catalogue
// text can hold, is left out.
QString PoQuote(const QString &text);

// The whole catalogue, built from the system database behind `sys`; `entries` receives the
// number of texts. A missing table or column raises EDatabaseError.
QByteArray Catalogue(TConnection &sys, const QDateTime &now, int *entries = nullptr);

// Writes the catalogue of the open system database to `fileName`, replacing the file only
// once it is complete; returns the number of texts. A file that cannot be written raises
// EError and leaves the old file as it was.
int ExportNativeStrings(const QString &fileName);
int ExportNativeStrings(TConnection &sys, const QString &fileName);

// Where the translators keep the file: Language/exported.po beside the program's parent folder.
QString DefaultFile();

} // namespace NativeStrings
