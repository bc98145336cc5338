#include "ui/frmmain.h"

#include "ui/uicontext.h"

frmMain::frmMain(UiContext& context, QWidget* parent)
    : QMainWindow(parent), m_context(context)
{
    setObjectName(QStringLiteral("frmMain"));
    setWindowTitle(QStringLiteral("Songhound"));
}
