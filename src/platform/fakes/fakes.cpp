// The fakes are header-only; this unit gives their library a body.
#include "platform/fakes/web/FakeBrowser.h"
#include "platform/fakes/widgets/RecordingShell.h"
#include "platform/fakes/widgets/ScriptedDialogs.h"
#include "platform/fakes/widgets/ScriptedMessageBoxes.h"
