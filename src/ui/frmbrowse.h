#pragma once

#include <QDialog>
#include <QListWidget>
#include <QTreeWidget>

class UiHub;
class QComboBox;
class QLabel;
class QMimeData;
class QPushButton;

/** The song browser's file list: reports the start of a drag to the window. */
class BrowseFileList : public QListWidget {
    Q_OBJECT
public:
    using QListWidget::QListWidget;
Q_SIGNALS:
    void dragStarted();

protected:
    void startDrag(Qt::DropActions supportedActions) override;
};

/**
 * The song browser: a drive list (the mounted volumes), the folder tree of the
 * current drive and the MP3 files of the current folder; Add (also Enter and a
 * double-click) makes the selected file a favourite. Opens beside the
 * Favorites window on the drive and folder remembered by its Close button.
 */
class frmBrowse : public QDialog {
    Q_OBJECT
public:
    explicit frmBrowse(UiHub& hub, QWidget* parent = nullptr);
    ~frmBrowse() override;

    /** The drive list's drive as it shows it ("/", "/media/usb", "C:\"). */
    QString DriveText() const;
    /** The folder list's current folder (native separators). */
    QString FolderPath() const { return m_folder; }
    /**
     * Shows drive (an entry of the drive list) with its root folder. False,
     * with nothing changed, when it is not in the list or cannot be read.
     */
    bool SetDrive(const QString& drive);
    /** Opens folder (on the current drive) in the folder tree. False, with nothing changed, when it cannot be. */
    bool SetFolder(const QString& folder);
    /** Full path of the file selected in the file list; empty when none is. */
    QString ChosenFilePath() const;
    /** What dragging a file out carries: the chosen file, offered for copying; null without one. */
    QMimeData* DragMimeData() const;

    QComboBox* Drive1;
    QTreeWidget* Dir1;
    BrowseFileList* File1;
    QPushButton* cmdAdd;
    QPushButton* cmdCancel;
    QLabel* Label1;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void buildControls();
    void openRemembered();
    void keepOnScreen();
    void layoutControls();
    struct TextFitOptions fitOptions() const;
    /** The file-list follow-up: the list is read again (changed only when the folder's files changed). */
    void refreshFiles();
    QTreeWidgetItem* folderItem(const QString& path, const QString& name);
    void fillFolder(QTreeWidgetItem* item);

    void Drive1_Change(int index);
    void Dir1_Change(QTreeWidgetItem* item);
    void File1_Click(QListWidgetItem* item);
    void File1_DblClick();
    void File1_OLEStartDrag();
    void cmdAdd_Click();
    void cmdCancel_Click();

    UiHub& m_hub;
    QString m_drive;  // the drive list's entry (a root as the drives seam gives it)
    QString m_folder; // the folder shown, native separators
    bool m_settingFolder = false;
};
