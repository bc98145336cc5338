/*
 * Joins the BuildInfo numbers into the version text and reuses it in the feedback subject, so both
 * show the same version.
 */
#include "core/version.h"

#include "buildinfo.h"

QString VersionText()
{
    return QStringLiteral("%1.%2.%3")
        .arg(BuildInfo::kVersionMajor)
        .arg(BuildInfo::kVersionMinor)
        .arg(BuildInfo::kVersionRevision);
}

QString FeedbackMailto()
{
    return QStringLiteral("mailto:") + QString::fromUtf8(BuildInfo::kSupportEmail)
           + QStringLiteral("?subject=Songhound - Version  ") + VersionText();
}
