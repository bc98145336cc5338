#include "ui/opentageditor.h"

#include "ui/frmmain.h"
#include "ui/frmtag.h"
#include "ui/uicontext.h"

void OpenTagEditor(UiContext& context)
{
    frmTag* tag = context.tag;
    if (!tag)
        tag = new frmTag(context, context.main);
    tag->show();
    tag->raise();
    tag->activateWindow();
}
