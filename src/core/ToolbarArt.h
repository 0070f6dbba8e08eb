#pragma once

#include <QIcon>
#include <QString>

// The button pictures of the program's toolbars: small glyphs drawn in code,
// one per button key ("open", "record", "first", ...). An unknown key gives a
// plain square, so a button always has a picture.
namespace ToolbarArt {
QIcon picture(const QString &key, int size = 24);
}
