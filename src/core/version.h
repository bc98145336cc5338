#pragma once

#include <QString>

/** "major.minor.revision", each without leading zeros (for example 1.0.0). */
QString VersionText();

/** The support e-mail address with the feedback subject: "mailto:...?subject=Songhound - Version  1.0.0". */
QString FeedbackMailto();
