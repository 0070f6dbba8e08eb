// The fakes are header-only; this unit gives their library a body.
#include "FakeBrowser.h"
#include "RecordingShell.h"
#include "ScriptedDialogs.h"
#include "ScriptedMessageBoxes.h"
