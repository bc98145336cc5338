#pragma once

#include <QString>
#include <QStringList>

class QObject;

// Side effects the program has on the world outside it, each behind one small
// interface. The real implementations live in core/coreseams.h (Qt Core) and
// ui/uiseams.h (Qt Gui/Widgets); tests use the doubles of tests/support.
// A file, address or name is never pasted into a shell command line.

/** Hands a file or address to the program the desktop has registered for it. */
class IShell {
public:
    virtual ~IShell() = default;
    /**
     * operation is "open"/"Open" (any other verb, such as "Exit", does nothing
     * here); target is a local file path or an address with a scheme
     * ("http:", "https:", "mailto:"). The outcome is not reported.
     */
    virtual void ShellOpen(const QString& operation, const QString& target) = 0;
};

enum class MsgIcon { None, Information, Warning, Question, Critical };
enum class MsgButtons { Ok, OkCancel, YesNo, YesNoCancel };
enum class MsgAnswer { Ok, Cancel, Yes, No };

/** Message boxes. Texts use CR LF for line breaks, as the program writes them. */
class IMessages {
public:
    virtual ~IMessages() = default;
    virtual MsgAnswer ShowMessage(const QString& title, const QString& text, MsgIcon icon,
                                  MsgButtons buttons, QObject* parent = nullptr) = 0;
};

/** The desktop's folder browser. Empty text when the user cancelled. */
class IFolderPicker {
public:
    virtual ~IFolderPicker() = default;
    virtual QString PickFolder(const QString& title, QObject* parent = nullptr) = 0;
};

/** Blocking pauses of the button flashes (milliseconds; events are not handled). */
class IPauses {
public:
    virtual ~IPauses() = default;
    virtual void Pause(int milliseconds) = 0;
};

/** The system beep. */
class IBeep {
public:
    virtual ~IBeep() = default;
    virtual void Beep() = 0;
};

/** The user's desktop folder (without a final separator); empty when there is none. */
class IDesktop {
public:
    virtual ~IDesktop() = default;
    virtual QString DesktopFolder() = 0;
};

/**
 * The "drives": root paths of the mounted real file systems ("/", "/media/usb";
 * "C:/" on Windows), in the system's order.
 */
class IDrives {
public:
    virtual ~IDrives() = default;
    virtual QStringList Drives() = 0;
};

/** The seams handed to every window. */
struct Seams {
    IShell& shell;
    IMessages& messages;
    IFolderPicker& folderPicker;
    IPauses& pauses;
    IBeep& beep;
    IDesktop& desktop;
    IDrives& drives;
};
