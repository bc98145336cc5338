#pragma once

#include "mp3/songtags.h"

#include <QDialog>

#include <optional>

class UiHub;
class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

/**
 * The tag editor: one song's tags in editable fields, as players show them
 * (each field from the ID3v2 tag, else from the ID3v1 tag), beside the
 * file's MPEG information. Opens on the song in TagFilePath (read once, as it
 * opens) and never waits; there is one editor at a time (OpenTagEditor).
 * With an ID3v2 tag the boxes take whole texts; without one they keep the
 * ID3v1 widths. Save Changes writes the tags (SaveSongTags) and closes; a
 * write that fails is reported with its reason and the window stays open
 * with the user's changes. Closing with changes not saved (Close, Enter,
 * Escape, the close box) asks first: save, drop them, or stay.
 */
class frmTag : public QDialog {
    Q_OBJECT
public:
    explicit frmTag(UiHub& hub, QWidget* parent = nullptr);
    ~frmTag() override;

    /** The song this editor shows (TagFilePath as it opened). */
    QString FilePath() const { return m_path; }

    QPlainTextEdit* txtFileName;
    QLabel* Label4;
    QLabel* Label1;
    QLabel* Label2;
    QLabel* Label3;
    QLabel* Label6;
    QLabel* Label5;
    QLabel* Label7;
    QLineEdit* txtSongTitle;
    QLineEdit* txtArtist;
    QComboBox* cboGenre;
    QLineEdit* txtYear;
    QLineEdit* txtAlbum;
    QLineEdit* txtComment;
    QLabel* Label8;
    QPlainTextEdit* txtfileDetails;
    QPushButton* cmdSave;
    QPushButton* cmdCancel;
    QLabel* lblNote;
    QLabel* lblCaution;
    QFrame* Line1;
    QFrame* Line2;
    QFrame* Line3;

    /** True when a field or the genre differs from what the editor opened with. */
    bool HasChanges() const;

protected:
    void closeEvent(QCloseEvent* event) override;
    void reject() override;

private:
    void buildControls();
    void fillGenres();
    void showTag();
    void cmdSave_Click();
    /** Writes the tags as the fields stand; false (reported to the user) when the write failed. */
    bool saveTags();
    ShownFields typedFields() const;

    UiHub& m_hub;
    QString m_path;
    SongTags m_tags;
    ShownFields m_shown;        // what the boxes showed as the editor opened
    int m_shownGenreEntry = -1; // the genre entry shown when the tags were read
    bool m_closingSaved = false;
};
