#pragma once

// Custom.ini as the program first writes it, for tests that start from it.

#include "appearance/customkeys.h"
#include "core/appstate.h"
#include "core/savefile.h"

#include <QStringList>

inline const QStringList kDefaultCustomLines = {
    QStringLiteral("[Settings]"),          QStringLiteral("Background="),
    QStringLiteral("TitleVis="),           QStringLiteral("Songhound=ffffff"),
    QStringLiteral("HoundImage="),         QStringLiteral("Underline="),
    QStringLiteral("LabelsVis="),          QStringLiteral("LabelsColor=ffffff"),
    QStringLiteral("FoldersVis=1"),        QStringLiteral("FoldersColor=ff0080"),
    QStringLiteral("Searching...=ffffff"), QStringLiteral("SearchProgress="),
    QStringLiteral("CountResults=ffffff"), QStringLiteral("ButtonsColor=00ff00"),
    QStringLiteral("PlayFavButtonVis=1"),  QStringLiteral("EditFavButtonVis=1"),
    QStringLiteral("PlayallButtonVis=1"),  QStringLiteral("Variable1="),
    QStringLiteral("Variable2="),          QStringLiteral("Variable3="),
    QStringLiteral("Variable4="),
};

/** Writes the first Custom.ini into the data folder of state. */
inline bool WriteTestDefaultCustomIni(const AppState& state)
{
    return WriteFileAtomically(CustomIniFile(state), JoinLinesCrLf(kDefaultCustomLines));
}
