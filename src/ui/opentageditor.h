#pragma once

struct UiContext;

/**
 * Shows the tag editor (not modal) for context.state.TagFilePath, which the
 * caller has set. The Results and Favorites windows open it this way.
 */
void OpenTagEditor(UiContext& context);
