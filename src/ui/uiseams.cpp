#include "ui/uiseams.h"

#include "core/pathbytes.h"
#include "core/userfolders.h"
#include "ui/desktoplaunch.h"
#include "ui/twips.h"

#include <QApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QTimer>
#include <QUrl>

bool IsAddress(const QString& target)
{
    return target.startsWith(u"http://", Qt::CaseInsensitive)
           || target.startsWith(u"https://", Qt::CaseInsensitive)
           || target.startsWith(u"mailto:", Qt::CaseInsensitive);
}

void DesktopShell::ShellOpen(const QString& operation, const QString& target)
{
    if (operation.compare(u"open", Qt::CaseInsensitive) != 0 || target.isEmpty())
        return;
    if (IsAddress(target)) {
        QDesktopServices::openUrl(QUrl(target));
        return;
    }
    const QString path = QFileInfo(target).isAbsolute() ? target : QDir::current().filePath(target);
    // The desktop's default application through GIO where there is one: xdg-open
    // outside GNOME and KDE fails on a name that is not UTF-8.
    if (LaunchDefaultApplication(PathToBytes(path)))
        return;
    QDesktopServices::openUrl(FileUrlOf(path));
}

MsgAnswer BoxMessages::ShowMessage(const QString& title, const QString& text, MsgIcon icon,
                                   MsgButtons buttons, QObject* parent)
{
    // Over a window that is not on the screen (the first-run question comes
    // before the main window shows) the box stands in the screen's middle.
    QWidget* owner = qobject_cast<QWidget*>(parent);
    if (owner && !owner->window()->isVisible())
        owner = nullptr;
    QMessageBox box(owner);
    if (!owner) {
        // The box takes its final size only as it shows: centred once it has it.
        QTimer::singleShot(0, &box, [&box] { Twips::CentreOnScreen(&box); });
    }
    box.setWindowTitle(title);
    box.setTextFormat(Qt::PlainText);
    QString shown = text;
    shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    box.setText(shown);
    switch (icon) {
    case MsgIcon::None: box.setIcon(QMessageBox::NoIcon); break;
    case MsgIcon::Information: box.setIcon(QMessageBox::Information); break;
    case MsgIcon::Warning: box.setIcon(QMessageBox::Warning); break;
    case MsgIcon::Question: box.setIcon(QMessageBox::Question); break;
    case MsgIcon::Critical: box.setIcon(QMessageBox::Critical); break;
    }
    switch (buttons) {
    case MsgButtons::Ok: box.setStandardButtons(QMessageBox::Ok); break;
    case MsgButtons::OkCancel: box.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel); break;
    case MsgButtons::YesNo: box.setStandardButtons(QMessageBox::Yes | QMessageBox::No); break;
    case MsgButtons::YesNoCancel:
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
        break;
    }
    switch (box.exec()) {
    case QMessageBox::Cancel: return MsgAnswer::Cancel;
    case QMessageBox::Yes: return MsgAnswer::Yes;
    case QMessageBox::No: return MsgAnswer::No;
    default: return buttons == MsgButtons::OkCancel && box.clickedButton() == nullptr
                        ? MsgAnswer::Cancel
                        : MsgAnswer::Ok;
    }
}

QString DialogFolderPicker::PickFolder(const QString& title, QObject* parent)
{
    // A parent that is not a widget becomes null and the dialog has no owner. Cancelling returns
    // an empty string.
    return QFileDialog::getExistingDirectory(qobject_cast<QWidget*>(parent), title,
                                             MusicFolderToStart());
}

void SystemBeep::Beep()
{
    QApplication::beep();
}
