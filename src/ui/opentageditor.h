#pragma once

struct UiContext;

/**
 * Shows the tag editor on the song in TagFilePath (the caller sets it first).
 * There is one editor: when it is already open it only comes to the front,
 * still on the song it was opened with. Never waits for the editor to close.
 */
void OpenTagEditor(UiContext& context);
