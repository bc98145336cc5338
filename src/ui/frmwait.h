#pragma once

#include "ui/progress.h"

#include <QWidget>

class QLabel;
class QPushButton;

/**
 * The small title-less progress window: two lines of bold text on light grey,
 * a counter in the gap of the first line, the product icon at its right end.
 * Placed by its user over the window whose work it reports.
 */
class frmWait : public QWidget, public Progress {
    Q_OBJECT
public:
    explicit frmWait(QWidget* parent = nullptr);

    QLabel* Label1;   // "Processing..." as designed
    QLabel* Label2;   // "Please wait" as designed
    QLabel* lblCount; // the count
    QPushButton* cmdStop; // "Stop": shown only for work that offers stopping (OfferStop)

    /** Sets a label's text and repaints the window at once. */
    void SetText(QLabel* label, const QString& text);
    /** Repaints now (the window is updated while its owner keeps working). */
    void RepaintNow();
    /** Shows the Stop button (the window grows to hold it); a click emits StopClicked. */
    void OfferStop();

    // Progress.
    QWidget* Window() override { return this; }
    void SetCaption(const QString& text) override { SetText(Label1, text); }
    void SetDetail(const QString& text) override;
    void SetCount(const QString& text) override { SetText(lblCount, text); }
    void OfferStop(std::function<void()> onStop) override;
    void ShowNow() override;

Q_SIGNALS:
    void StopClicked();
};
