#pragma once

// Test doubles of the seams: they record what the program asked for and give
// scripted answers.

#include "core/seams.h"

#include <QList>
#include <QPair>
#include <QQueue>

#include <functional>

struct RecordingShell final : IShell {
    QList<QPair<QString, QString>> calls; // (operation, target)
    void ShellOpen(const QString& operation, const QString& target) override
    {
        calls.append({operation, target});
    }
};

struct ShownMessage {
    QString title;
    QString text;
    MsgIcon icon;
    MsgButtons buttons;
};

/**
 * Answers from a queue; when it is empty, Ok (or Yes for Yes/No and Yes/No/Cancel questions).
 * whileShown, when set, runs while each box is "open" (a test acts there).
 */
struct ScriptedMessages final : IMessages {
    QList<ShownMessage> shown;
    QQueue<MsgAnswer> answers;
    std::function<void(const ShownMessage&)> whileShown;
    MsgAnswer ShowMessage(const QString& title, const QString& text, MsgIcon icon,
                          MsgButtons buttons, QObject* = nullptr) override
    {
        shown.append({title, text, icon, buttons});
        if (whileShown)
            whileShown(shown.last());
        if (!answers.isEmpty())
            return answers.dequeue();
        return buttons == MsgButtons::YesNo || buttons == MsgButtons::YesNoCancel ? MsgAnswer::Yes : MsgAnswer::Ok;
    }
};

/** Gives the queued folders in turn; empty (cancelled) when none is left. */
struct PresetFolderPicker final : IFolderPicker {
    QQueue<QString> folders;
    QStringList titles;
    QString PickFolder(const QString& title, QObject* = nullptr) override
    {
        titles.append(title);
        return folders.isEmpty() ? QString() : folders.dequeue();
    }
};

struct NoPauses final : IPauses {
    QList<int> pauses;
    void Pause(int milliseconds) override { pauses.append(milliseconds); }
};

struct CountingBeep final : IBeep {
    int count = 0;
    void Beep() override { ++count; }
};

struct FixedDesktop final : IDesktop {
    QString folder;
    QString DesktopFolder() override { return folder; }
};

struct FixedDrives final : IDrives {
    QStringList roots;
    QStringList Drives() override { return roots; }
};

/** One of each double, with the Seams bundle over them. */
struct FakeSeams {
    RecordingShell shell;
    ScriptedMessages messages;
    PresetFolderPicker folderPicker;
    NoPauses pauses;
    CountingBeep beep;
    FixedDesktop desktop;
    FixedDrives drives;
    Seams seams{shell, messages, folderPicker, pauses, beep, desktop, drives};
};
