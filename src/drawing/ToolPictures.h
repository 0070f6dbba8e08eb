#pragma once

#include <QIcon>

// The picture of the tool with the given id, and that of "Erase All".
QIcon toolPicture(int id);
QIcon eraseAllPicture();
