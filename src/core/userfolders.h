#pragma once

#include <QString>

/**
 * Where a folder picker opens: the user's music folder (XDG_MUSIC_DIR of
 * the user's folders, "~/Music" by default) when it exists, else the home
 * folder. Never the working folder the program happened to start in.
 */
QString MusicFolderToStart();
