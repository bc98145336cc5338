#pragma once

#include <QString>

class QWidget;
class UiHub;

/**
 * Tells the user that a setting they changed could not be written to file
 * (a read-only data folder, a full disk). The change still holds for this run.
 */
void ReportNotSaved(UiHub& hub, const QString& file, QWidget* parent);
