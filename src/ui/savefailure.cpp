/*
 * Builds the warning for a setting that could not be written and shows it through the hub's
 * message seam, over the given parent window.
 */
#include "ui/savefailure.h"

#include "core/seams.h"
#include "ui/uihub.h"

#include <QDir>
#include <QWidget>

using namespace Qt::StringLiterals;

void ReportNotSaved(UiHub& hub, const QString& file, QWidget* parent)
{
    hub.seams.messages.ShowMessage(
        u"Songhound - Settings"_s,
        u"Your change could not be saved to the file"_s + u"\r\n"_s
            + QDir::toNativeSeparators(file) + u"\r\n\r\n"_s
            + u"It holds until Songhound is closed."_s,
        MsgIcon::Warning, MsgButtons::Ok, parent);
}
