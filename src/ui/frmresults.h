#pragma once

#include <QWidget>

struct UiContext;
class QLabel;
class QListWidget;

/**
 * The Results window: the matches of the last search, one row per path, at
 * most 3001 rows. Loaded by each search that finds something; it reads the
 * result list once, as it opens.
 */
class frmResults : public QWidget {
    Q_OBJECT
public:
    explicit frmResults(UiContext& context, QWidget* parent = nullptr);
    ~frmResults() override;

    /** Fills the rows from the result list. */
    void RefreshResultsForm();

    QLabel* lblMatches;
    QLabel* lblsearch;
    QListWidget* ListView1;

    static constexpr int kMaxRows = 3001;

private:
    UiContext& m_context;
};
