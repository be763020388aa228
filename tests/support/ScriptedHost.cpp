/*
 * Plays the host side of the program for tests. Message boxes and dialogs take their answers from
 * queues filled beforehand, and each call is recorded for the test to check afterwards. The clock
 * and program folder are plain fields the test can set.
 */
#include "ScriptedHost.h"

#include <QFileInfo>

// A fixed clock, so dates the program shows do not depend on the day the tests run.
ScriptedHost::ScriptedHost(const QString &programFolder)
    : now_(QDate(2026, 12, 12), QTime(9, 30, 15)), programFolder_(programFolder)
{}

QStringList ScriptedHost::shownTexts() const
{
    QStringList texts;
    for (const Shown &box : shown_)
        texts << box.text;
    return texts;
}

Host::Answer ScriptedHost::messageBox(const QString &text, const QString &title, Buttons buttons)
{
    const Shown box{text, title, buttons};
    shown_ << box;
    // Each hook is used for one box only, and it runs before any answer is taken.
    if (!hooks_.isEmpty())
        hooks_.dequeue()(box);
    // Ok-only boxes take nothing from the queue, so queued answers are kept for the Yes/No boxes.
    if (buttons == Buttons::Ok)
        return Answer::Ok;
    if (answers_.isEmpty()) {
        ++unanswered_;
        return Answer::No;
    }
    return answers_.dequeue();
}

std::optional<QString> ScriptedHost::saveFileName(QWidget *, const QString &filter,
                                                  const QString &defaultSuffix)
{
    saveDialogs_ << SaveDialog{filter, defaultSuffix};
    // An empty queue means the dialog was cancelled.
    return saveNames_.isEmpty() ? std::nullopt : saveNames_.dequeue();
}

std::optional<QString> ScriptedHost::openFileName(QWidget *, const QString &folder, const QString &)
{
    openFolders_ << folder;
    return openNames_.isEmpty() ? std::nullopt : openNames_.dequeue();
}

std::optional<QString> ScriptedHost::browseForFolder(QWidget *, const QString &prompt)
{
    folderPrompts_ << prompt;
    return folders_.isEmpty() ? std::nullopt : folders_.dequeue();
}

bool ScriptedHost::choosePrinter(QWidget *, QPrinter &)
{
    // With nothing queued, the print dialog counts as cancelled.
    return !printers_.isEmpty() && printers_.dequeue();
}

bool ScriptedHost::openDocument(const QString &path)
{
    const QFileInfo file(path);
    if (!file.isFile() || !file.isReadable())
        return false;
    opened_ << path;
    return true;
}

bool ScriptedHost::restartCalculator()
{
    if (!calculatorInstalled_)
        return false;
    ++calculatorStarts_;
    return true;
}
