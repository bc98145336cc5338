#pragma once

#include "core/seams.h"

/**
 * Hands files and addresses to the desktop: a file to its default application
 * through GIO where there is one (LaunchDefaultApplication), else, and every
 * address, through QDesktopServices. "Exit" and other verbs do nothing.
 */
class DesktopShell final : public IShell {
public:
    void ShellOpen(const QString& operation, const QString& target) override;
};

/** QMessageBox with the given title, text, icon and buttons. */
class BoxMessages final : public IMessages {
public:
    MsgAnswer ShowMessage(const QString& title, const QString& text, MsgIcon icon,
                          MsgButtons buttons, QObject* parent = nullptr) override;
};

/** QFileDialog::getExistingDirectory. */
class DialogFolderPicker final : public IFolderPicker {
public:
    QString PickFolder(const QString& title, QObject* parent = nullptr) override;
};

/** QApplication::beep. */
class SystemBeep final : public IBeep {
public:
    void Beep() override;
};

/** True when target is an address with a scheme the shell hands to a browser or mail program. */
bool IsAddress(const QString& target);
