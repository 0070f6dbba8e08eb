#pragma once

#include <QCursor>
#include <QString>

#include <optional>

// A Windows cursor file (.cur): its first image with its hot spot. Nothing
// when the file is missing or unreadable.
std::optional<QCursor> loadCursorFile(const QString &path);

// The program folder's cursor of that name (as "draw.cur", "WAIT02.CUR").
std::optional<QCursor> programCursor(const QString &name);
