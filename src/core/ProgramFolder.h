#pragma once

#include <QString>

// The program folder holds the read-only resources (cursors, countdown
// pictures, backgrounds, PPT.png): the "resources" folder beside the
// executable. VANTOREL_PROGRAM_FOLDER overrides it (tests, relocated installs).
QString programFolder();
QString programFile(const QString &name);
