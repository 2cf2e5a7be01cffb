#pragma once
// The reason a file operation failed, in the interface language. Qt hands on the system's
// English text (strerror); the usual reasons have catalogue entries, and any other is left
// out rather than shown in a second language.
#include "sys/translate.h"

#include <QString>

// The reason for `systemText` (a QFile::errorString()), translated; empty when unknown.
QString FileProblem(const QString &systemText);
// "Filen <path> kan inte skrivas: <reason>", or without the reason when it is unknown.
QString CannotWriteFile(const QString &path, const QString &systemText);

// "Kan inte läsa bilden <path>: <reason>", or without the reason when it is unknown.
QString CannotReadPicture(const QString &path, const QString &systemText);

// Why a picture was refused: its contents are no picture this program reads.
inline const char *const NotAPictureText = N_("filen är ingen läsbar SVG-bild");

// Why an output target was refused: it exists and is no regular file.
inline const char *const NotARegularFileText = N_("målet finns och är ingen vanlig fil");
