#include "ui/opentageditor.h"

#include "ui/uicontext.h"

// The tag editor window is shown here once it is part of the program.
void OpenTagEditor(UiContext& context)
{
    Q_UNUSED(context);
}
