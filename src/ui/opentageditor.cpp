#include "ui/opentageditor.h"

#include "ui/frmmain.h"
#include "ui/frmtag.h"
#include "ui/uicontext.h"

void OpenTagEditor(UiContext& context)
{
    if (frmTag* open = context.tag) {
        open->raise(); // still on the song it was opened with
        open->activateWindow();
        return;
    }
    (new frmTag(context, context.main))->show();
}
