#pragma once

#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

class QPrinter;
class QWidget;

// Everything a person or the operating system answers: message boxes, file and folder
// dialogs, the printer choice, opening documents, the calculator, the clock, the program's
// own folder and name, and ending the process. Windows receive a Host; nothing else in the
// program shows a dialog, reads the clock or ends the process. Tests give a scripted one.
class Host
{
public:
    // YesNoDefaultNo: a question whose Yes would change or drop the user's data, so that Enter
    // (and Escape) answer No.
    enum class Buttons { Ok, YesNo, YesNoDefaultNo };
    enum class Answer { Ok, Yes, No };

    // Something shown while a handler works (a progress dialog) that must never stand over or
    // behind a message box: it registers with the host while its work runs, and every message box
    // finishes it first.
    class Progress
    {
    public:
        virtual void finish() = 0;

    protected:
        ~Progress() = default;
    };

    virtual ~Host() = default;

    // A message box without icon. An empty title means the application title "青木记账".
    Answer ask(const QString &text, const QString &title, Buttons buttons)
    {
        for (Progress *progress : QList(progress_))
            progress->finish();
        return messageBox(text, title.isEmpty() ? applicationTitle() : title, buttons);
    }
    // OK-only box with the application title.
    void tell(const QString &text) { ask(text, QString(), Buttons::Ok); }
    static QString applicationTitle() { return QStringLiteral("青木记账"); }

    // Save dialog showing the files that match `filter` (a Qt name filter such as
    // "Excel 工作簿 (*.xlsx)"), adding `defaultSuffix` ("xlsx") to a name typed without one, so
    // that its own question about replacing a file names the real file: none when cancelled.
    virtual std::optional<QString> saveFileName(QWidget *owner, const QString &filter,
                                                const QString &defaultSuffix) = 0;
    // Open dialog for one existing file, starting in `folder` and showing the files that match
    // `filter` (a Qt name filter such as "备份文件 (*.bak)"): none when cancelled.
    virtual std::optional<QString> openFileName(QWidget *owner, const QString &folder,
                                                const QString &filter) = 0;
    // Folder browser with a prompt: none when cancelled, "" when the chosen item is not a
    // folder of the file system; otherwise the path as the system gives it.
    virtual std::optional<QString> browseForFolder(QWidget *owner, const QString &prompt) = 0;
    // Printer dialog on the given printer: false when cancelled.
    virtual bool choosePrinter(QWidget *owner, QPrinter &printer) = 0;
    // Opens a document with its associated program: false when it is missing, unreadable or
    // nothing is associated with its type.
    virtual bool openDocument(const QString &path) = 0;
    // Ends the calculator this program started before, if it still runs, and starts a new one:
    // false when no calculator is installed.
    virtual bool restartCalculator() = 0;

    virtual QDateTime now() const = 0;
    // The folder of the executable, without a trailing separator.
    virtual QString programFolder() const = 0;
    // The executable's name without extension.
    virtual QString executableName() const = 0;

    // Ends the program at once: no further handler, close event or destructor runs. (A scripted
    // Host only records it; handlers therefore return right after calling it.)
    virtual void endProgram() = 0;

    // A progress registers for the time its work runs.
    void progressStarted(Progress *progress) { progress_.append(progress); }
    void progressEnded(Progress *progress) { progress_.removeOne(progress); }

protected:
    virtual Answer messageBox(const QString &text, const QString &title, Buttons buttons) = 0;

private:
    QList<Progress *> progress_;
};
