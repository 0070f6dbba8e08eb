#pragma once

#include "platform/widgets/AsxToolbar.h"

#include <QIcon>
#include <QString>

// The button pictures of the web, YouTube and whiteboard bars, drawn in code
// by button key, and the few helpers their designs share.
namespace PanelArt {

QIcon picture(const QString &key, int size = 20);

// A button without caption: key, tool tip and the picture of its key.
ToolbarButtonDesign button(const QString &key, const QString &toolTip, int size = 20);
ToolbarButtonDesign separator();

} // namespace PanelArt
