// The fakes are header-only; this unit gives their library a body.
#include "RecordingShell.h"
#include "ScriptedDialogs.h"
#include "ScriptedMessageBoxes.h"
