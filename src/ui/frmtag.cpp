/*
 * Shows one song's tags in editable boxes beside its file information, and writes them back on
 * request. The constructor builds and sizes the controls, then reads the song and fills them;
 * m_shown and m_shownGenreEntry keep what was shown. HasChanges compares the controls with these
 * two, and closeEvent uses the answer to decide whether to ask. Both ways of saving, the button
 * and the question on closing, go through saveTags and tell the hub only after a successful write.
 */
#include "ui/frmtag.h"

#include "core/appstate.h"
#include "core/pathbytes.h"
#include "core/seams.h"
#include "core/utilities.h"
#include "mp3/fileinfo.h"
#include "mp3/moduletag.h"
#include "mp3/tagedit.h"
#include "mp3/tagsave.h"
#include "ui/pictures.h"
#include "ui/textfit.h"
#include "ui/twips.h"
#include "ui/uihub.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

using namespace Qt::StringLiterals;

namespace {

// The window's inner area, in twips.
constexpr double kClientWidth = 8400;
// The lowest control, lblCaution, ends at 4740 + 255 = 4995, which leaves 165 twips beneath it.
constexpr double kClientHeight = 5160;

constexpr double kDateBoxWidth = 1500; // "2021-03-04" and a little room

const QColor kLightGrey(0xe0, 0xe0, 0xe0);
const QColor kLabelBlue(0x00, 0x00, 0xc0);

} // namespace

// CustomizeWindowHint turns off the default title bar buttons, so only those named here are asked
// for.
frmTag::frmTag(UiHub& hub, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint
                          | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint),
      m_hub(hub)
{
    setObjectName(u"frmTag"_s);
    setWindowTitle(u"ID3 Tag Editor and File Info"_s);
    // A close that is accepted also deletes the editor, so code that runs after close() must not
    // use its members.
    setAttribute(Qt::WA_DeleteOnClose);
    setModal(false);
    m_hub.tag = this;
    buildControls();
    // As designed where the texts fit; larger where they need it (a large desktop font).
    TextFitOptions fit;
    fit.lines.insert(txtFileName, 2); // a long path on two lines
    // Done before the song is loaded, so the size depends on the captions and the font, not on the
    // length of a tag.
    const LayoutStretch stretch = FitToText(this, fit);
    setFixedSize(stretch.X(Twips::ToPixelsX(kClientWidth)), stretch.Y(Twips::ToPixelsY(kClientHeight)));
    Twips::CentreOnScreen(this);

    // Loading: every step stands on its own.
    fillGenres();
    // The copy ties the editor to this song: a save goes to m_path even if TagFilePath has changed
    // since. The genres are in the box by now, as showTag has to find its entry among them.
    m_path = m_hub.state.TagFilePath;
    m_tags = ReadSongTags(m_path);
    txtFileName->setPlainText(ShownPath(QDir::toNativeSeparators(m_path)));
    showTag();
    txtfileDetails->setPlainText(FileInfoText(m_path));
}

frmTag::~frmTag() = default;

// Positions and sizes are in twips. Qt's Tab key follows the order in which the controls are
// created, so moving a block here also changes the order of the fields for the keyboard.
void frmTag::buildControls()
{
    auto label = [this](const QString& name, const QString& text, double left, double top,
                        double width, double height) {
        auto* l = new QLabel(text, this);
        l->setObjectName(name);
        l->setTextFormat(Qt::PlainText);
        Twips::Place(l, left, top, width, height);
        return l;
    };
    auto textBox = [this](const QString& name, int maxLength, double left, double top,
                          double width) {
        auto* t = new QLineEdit(this);
        t->setObjectName(name);
        // The ID3v1 width at first; showTag lifts it when the song has an ID3v2 tag.
        t->setMaxLength(maxLength);
        Twips::Place(t, left, top, width, 315);
        return t;
    };
    auto infoBox = [this](const QString& name) {
        auto* t = new QPlainTextEdit(this);
        t->setObjectName(name);
        // The text can still be selected and copied.
        t->setReadOnly(true);
        // No bar is needed, since the box wraps its lines at its width by default.
        t->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        QPalette pal = t->palette();
        pal.setColor(QPalette::Base, kLightGrey);
        t->setPalette(pal);
        return t;
    };
    auto line = [this](const QString& name, QFrame::Shape shape, double left, double top,
                       double width, double height) {
        auto* f = new QFrame(this);
        f->setObjectName(name);
        f->setFrameShape(shape);
        f->setFrameShadow(QFrame::Sunken);
        Twips::Place(f, left, top, width, height);
        return f;
    };

    txtFileName = infoBox(u"txtFileName"_s);
    Twips::Place(txtFileName, 120, 120, 8160, 500);
    txtFileName->setAccessibleName(u"File"_s);
    Line1 = line(u"Line1"_s, QFrame::HLine, 120, 660, 8160, 30);

    Label4 = label(u"Label4"_s, u"Tag Info"_s, 120, 760, 3960, 255);
    Label8 = label(u"Label8"_s, u"File Info"_s, 4440, 760, 3840, 255);
    for (QLabel* l : {Label4, Label8}) {
        QFont f = l->font();
        f.setBold(true);
        l->setFont(f);
    }

    // The tag fields, left of the vertical line.
    constexpr double kLabelLeft = 120;
    constexpr double kFieldLeft = 1140;
    // The fields end at 1140 + 2980 = 4120, short of the vertical line at 4260.
    constexpr double kFieldWidth = 2980;
    constexpr double kRow = 420;
    // Moves down one kRow per field: Title at 1110, Artist at 1530, and so on to Comment at 3210,
    // whose box ends at 3525, above Line2 at 3800. Captions sit 30 lower to line up with the text
    // in the boxes.
    double top = 1110;
    Label1 = label(u"Label1"_s, u"Title"_s, kLabelLeft, top + 30, 1000, 255);
    txtSongTitle = textBox(u"txtSongTitle"_s, TagLayout::kTitle, kFieldLeft, top, kFieldWidth);
    top += kRow;
    Label2 = label(u"Label2"_s, u"Artist"_s, kLabelLeft, top + 30, 1000, 255);
    txtArtist = textBox(u"txtArtist"_s, TagLayout::kArtist, kFieldLeft, top, kFieldWidth);
    top += kRow;
    Label3 = label(u"Label3"_s, u"Genre"_s, kLabelLeft, top + 30, 1000, 255);
    cboGenre = new QComboBox(this);
    cboGenre->setObjectName(u"cboGenre"_s);
    cboGenre->setEditable(false);
    Twips::Place(cboGenre, kFieldLeft, top, kFieldWidth, 315);
    top += kRow;
    Label6 = label(u"Label6"_s, u"Year"_s, kLabelLeft, top + 30, 1000, 255);
    txtYear = textBox(u"txtYear"_s, TagLayout::kYear, kFieldLeft, top, 900);
    top += kRow;
    Label5 = label(u"Label5"_s, u"Album"_s, kLabelLeft, top + 30, 1000, 255);
    txtAlbum = textBox(u"txtAlbum"_s, TagLayout::kAlbum, kFieldLeft, top, kFieldWidth);
    top += kRow;
    Label7 = label(u"Label7"_s, u"Comment"_s, kLabelLeft, top + 30, 1000, 255);
    txtComment = textBox(u"txtComment"_s, TagLayout::kComment, kFieldLeft, top, kFieldWidth);
    // Each box is announced by its caption.
    Label1->setBuddy(txtSongTitle);
    Label2->setBuddy(txtArtist);
    Label3->setBuddy(cboGenre);
    Label6->setBuddy(txtYear);
    Label5->setBuddy(txtAlbum);
    Label7->setBuddy(txtComment);
    for (QLabel* l : {Label1, Label2, Label3, Label6, Label5, Label7}) {
        QPalette pal = l->palette();
        pal.setColor(QPalette::WindowText, kLabelBlue);
        l->setPalette(pal);
    }

    Line3 = line(u"Line3"_s, QFrame::VLine, 4260, 760, 30, 2980);
    txtfileDetails = infoBox(u"txtfileDetails"_s);
    Twips::Place(txtfileDetails, 4440, 1110, 3840, 2520);
    txtfileDetails->setAccessibleName(u"File Info"_s);

    Line2 = line(u"Line2"_s, QFrame::HLine, 120, 3800, 8160, 30);
    cmdSave = new QPushButton(u"&Save Changes"_s, this);
    cmdSave->setObjectName(u"cmdSave"_s);
    // The two buttons span 2520 to 5880, which leaves 2520 twips on either side of the 8400 wide
    // window.
    Twips::Place(cmdSave, 2520, 3920, 1560, 375);
    cmdCancel = new QPushButton(u"&Close"_s, this);
    cmdCancel->setObjectName(u"cmdCancel"_s);
    Twips::Place(cmdCancel, 4320, 3920, 1560, 375);
    cmdCancel->setDefault(true); // Enter closes without saving

    lblNote = label(u"lblNote"_s,
                    u"Note:  The ID3v1 standard for MP3 tags limits the number of characters to 30"_s,
                    120, 4440, 8160, 255);
    lblCaution = label(
        u"lblCaution"_s,
        u"Caution:  Do not attempt to save changes to a song if it is currently playing."_s, 120,
        4740, 8160, 255);
    for (QLabel* l : {lblNote, lblCaution}) {
        l->setFont(DesignedFont(l->font(), 7.5));
        l->setAlignment(Qt::AlignCenter);
    }

    connect(cmdSave, &QPushButton::clicked, this, &frmTag::cmdSave_Click);
    // close() leads to closeEvent, so this button also asks about unsaved changes.
    connect(cmdCancel, &QPushButton::clicked, this, &QDialog::close);
}

void frmTag::fillGenres()
{
    // Each entry carries its genre byte, so the alphabetical order does not
    // matter; the empty entry carries none and comes first.
    const QStringList& names = FillGenres();
    // Having no data, this entry is read as "no genre" by saveTags.
    cboGenre->addItem(QString());
    for (qsizetype index : SortedOrder(names))
        cboGenre->addItem(names.at(index), int(index));
}

void frmTag::showTag()
{
    // Must come before the texts are set, because a QLineEdit cuts a text to the maximum length in
    // force.
    if (m_tags.v2) {
        // Whole texts: the ID3v2 tag holds them, only the ID3v1 copy is cut; the year box fits a whole date.
        for (QLineEdit* box : {txtSongTitle, txtArtist, txtYear, txtAlbum, txtComment})
            box->setMaxLength(32767);
        txtYear->setFixedWidth(Twips::ToPixelsX(kDateBoxWidth));
    }
    if (!m_tags.v1 && !m_tags.v2) {
        for (QLineEdit* box : {txtSongTitle, txtArtist, txtYear, txtAlbum, txtComment})
            box->clear();
        // Not even the empty entry is selected, so choosing that one later counts as a change.
        cboGenre->setCurrentIndex(-1);
        m_shownGenreEntry = -1;
        // Read back from the cleared controls, so that HasChanges starts out false.
        m_shown = typedFields();
        return;
    }
    m_shown = FieldsAsShown(m_tags);
    txtSongTitle->setText(m_shown.title);
    txtArtist->setText(m_shown.artist);
    txtYear->setText(m_shown.year);
    txtAlbum->setText(m_shown.album);
    txtComment->setText(m_shown.comment);
    for (QLineEdit* box : {txtSongTitle, txtArtist, txtYear, txtAlbum, txtComment})
        box->setCursorPosition(0); // a long text shows its start
    int entry = 0; // no name: the empty entry
    // The lookup goes by the byte and not by position: byte 17 is found wherever the sorting has
    // put its name.
    if (const std::optional<quint8> byte = GenreByteOf(m_shown.genre))
        entry = cboGenre->findData(int(*byte));
    else if (!m_shown.genre.isEmpty()) {
        // A genre the list does not have is shown as it is, and kept unless another is chosen.
        cboGenre->insertItem(1, m_shown.genre, -1);
        // Just below the empty entry. Its data of -1 is no genre byte, so it cannot be mistaken
        // for one from the list.
        entry = 1;
    }
    cboGenre->setCurrentIndex(entry);
    m_shownGenreEntry = cboGenre->currentIndex();
    // Takes the text of the entry, which typedFields reads as well, so an untouched genre compares
    // equal even if the tag spelled it differently.
    m_shown.genre = cboGenre->currentText();
}

ShownFields frmTag::typedFields() const
{
    ShownFields typed;
    typed.title = txtSongTitle->text();
    typed.artist = txtArtist->text();
    typed.album = txtAlbum->text();
    typed.year = txtYear->text();
    typed.comment = txtComment->text();
    typed.genre = cboGenre->currentText();
    return typed;
}

bool frmTag::HasChanges() const
{
    const ShownFields typed = typedFields();
    // The genre is compared by entry and not by text; saveTags uses the same test, so both agree
    // on whether it was changed.
    return cboGenre->currentIndex() != m_shownGenreEntry || typed.title != m_shown.title
           || typed.artist != m_shown.artist || typed.album != m_shown.album || typed.year != m_shown.year
           || typed.comment != m_shown.comment;
}

void frmTag::reject()
{
    close(); // Escape: as the close box, which asks about changes first
}

void frmTag::closeEvent(QCloseEvent* event)
{
    // Saving does not update m_shown, so HasChanges would still be true after cmdSave_Click; the
    // flag keeps it from asking about changes just written.
    if (m_closingSaved || !HasChanges()) {
        event->accept();
        return;
    }
    const MsgAnswer answer = m_hub.seams.messages.ShowMessage(
        u"Songhound - Tag Editor"_s, u"Save the changes to the tag of this song?"_s, MsgIcon::Question,
        MsgButtons::YesNoCancel, this);
    if (answer == MsgAnswer::No) {
        event->accept();
        return;
    }
    // saveTags runs only on Yes. If it fails, control falls through to ignore() below.
    if (answer == MsgAnswer::Yes && saveTags()) {
        event->accept();
        // The members can still be used here, as the editor is deleted only after this handler has
        // returned.
        m_hub.AnnounceTagSaved(m_path);
        return;
    }
    event->ignore(); // Cancel, or a save that failed (reported): the editor stays with the changes
}

void frmTag::cmdSave_Click()
{
    if (!saveTags())
        return;
    // Both are copied before close(), which may delete the editor along with m_hub and m_path.
    UiHub& hub = m_hub;
    const QString path = m_path;
    // Set only after a successful write, and before close(), whose handler reads it.
    m_closingSaved = true;
    close();
    // The Results row last clicked shows the new details, whichever window opened the editor.
    hub.AnnounceTagSaved(path);
}

bool frmTag::saveTags()
{
    // Stays empty while the genre is as it was shown, which is how the plan can tell "not touched"
    // from "no genre chosen".
    std::optional<quint8> chosen;
    if (cboGenre->currentIndex() != m_shownGenreEntry) {
        // The empty entry has no valid data and becomes -1, then kNoGenre; an entry that carries
        // 17 gives 17.
        const int data = cboGenre->currentData().isValid() ? cboGenre->currentData().toInt() : -1;
        chosen = data >= 0 ? quint8(data) : kNoGenre; // the empty entry: no genre
    }
    // The plan is made from the tags as they were read together with the boxes as they stand; the
    // file is written by the next call.
    const TagSavePlan plan = PlanTagSave(m_tags, typedFields(), chosen);
    const TagSaveResult saved = SaveSongTags(m_path, plan.id3v1, plan.edit);
    if (!saved.ok()) {
        QString why;
        switch (saved.failure) {
        case TagSaveFailure::NotMpeg: why = u"No MPEG audio frame was found in it: it is not an MP3 file."_s; break;
        case TagSaveFailure::ReadOnly: why = u"The file is read-only."_s; break;
        case TagSaveFailure::Missing: why = u"The file is missing."_s; break;
        // Other failures carry the system's own reason.
        default: why = u"The system says: "_s + saved.reason + u'.'; break;
        }
        m_hub.seams.messages.ShowMessage(
            u"Songhound - Tag Editor"_s,
            u"The tag could not be saved to the file:\r\n"_s + ShownPath(QDir::toNativeSeparators(m_path))
                + u"\r\n\r\n"_s + why + u"\r\nYour changes are still in the editor."_s,
            MsgIcon::Warning, MsgButtons::Ok, this);
        return false;
    }
    return true;
}
