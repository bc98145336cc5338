#pragma once

#include "mp3/moduletag.h"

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
 * The tag editor: one song's ID3v1 tag in editable fields beside the file's
 * MPEG information. Opens on the song in TagFilePath (read once, as it
 * opens) and never waits; there is one editor at a time (OpenTagEditor).
 * Save Changes writes the tag and closes; a write that fails is reported and
 * the window stays open with the user's changes.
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

private:
    void buildControls();
    void fillGenres();
    void showTag();
    void cmdSave_Click();

    UiHub& m_hub;
    QString m_path;
    TagInfo m_tag;
    bool m_hadTag = false;
    int m_shownGenreEntry = -1; // the genre entry shown when the tag was read
};
