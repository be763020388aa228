#pragma once

#include "Host.h"

#include <QList>
#include <QQueue>
#include <QStringList>

#include <functional>

// A Host for tests: answers come from queues, every message box is recorded, the clock is
// fixed, and ending the program is only recorded.
class ScriptedHost : public Host
{
public:
    struct Shown
    {
        QString text;
        QString title;
        Buttons buttons;
    };
    // What a save dialog was opened with.
    struct SaveDialog
    {
        QString filter;
        QString defaultSuffix;
    };

    explicit ScriptedHost(const QString &programFolder = QString());

    // Answers for the next Yes/No boxes, in order. Without one a Yes/No box counts as
    // unanswered and gets No.
    void answerNext(Answer answer) { answers_.enqueue(answer); }
    void folderNext(std::optional<QString> folder) { folders_.enqueue(std::move(folder)); }
    void saveNameNext(std::optional<QString> name) { saveNames_.enqueue(std::move(name)); }
    // The file the next open dialog returns (none: cancelled, also when nothing is queued).
    void openNameNext(std::optional<QString> name) { openNames_.enqueue(std::move(name)); }
    void printerNext(bool accepted) { printers_.enqueue(accepted); }
    // Runs while the next message box is "open" (e.g. to look at files at that moment).
    void onNextMessage(std::function<void(const Shown &)> hook) { hooks_.enqueue(std::move(hook)); }

    void setNow(const QDateTime &now) { now_ = now; }
    void setProgramFolder(const QString &folder) { programFolder_ = folder; }
    void setCalculatorInstalled(bool installed) { calculatorInstalled_ = installed; }

    const QList<Shown> &shown() const { return shown_; }
    QStringList shownTexts() const;
    void clearShown() { shown_.clear(); }
    int unanswered() const { return unanswered_; }
    const QStringList &openedDocuments() const { return opened_; }
    const QStringList &folderPrompts() const { return folderPrompts_; }
    const QList<SaveDialog> &saveDialogs() const { return saveDialogs_; }
    // The folders the open dialogs started in.
    const QStringList &openFolders() const { return openFolders_; }
    int calculatorStarts() const { return calculatorStarts_; }
    bool programEnded() const { return endCount_ > 0; }
    int endCount() const { return endCount_; }

    // The queued name as it is: a dialog that added no suffix and asked nothing.
    std::optional<QString> saveFileName(QWidget *owner, const QString &filter,
                                        const QString &defaultSuffix) override;
    std::optional<QString> openFileName(QWidget *owner, const QString &folder,
                                        const QString &filter) override;
    std::optional<QString> browseForFolder(QWidget *owner, const QString &prompt) override;
    bool choosePrinter(QWidget *owner, QPrinter &printer) override;
    // Succeeds for a readable file, as a desktop with a word processor would.
    bool openDocument(const QString &path) override;
    bool restartCalculator() override;
    QDateTime now() const override { return now_; }
    QString programFolder() const override { return programFolder_; }
    QString executableName() const override { return QStringLiteral("jizhang"); }
    void endProgram() override { ++endCount_; }

protected:
    Answer messageBox(const QString &text, const QString &title, Buttons buttons) override;

private:
    QQueue<Answer> answers_;
    QQueue<std::optional<QString>> folders_;
    QQueue<std::optional<QString>> saveNames_;
    QQueue<std::optional<QString>> openNames_;
    QQueue<bool> printers_;
    QQueue<std::function<void(const Shown &)>> hooks_;
    QList<Shown> shown_;
    QStringList opened_;
    QStringList folderPrompts_;
    QList<SaveDialog> saveDialogs_;
    QStringList openFolders_;
    QDateTime now_;
    QString programFolder_;
    bool calculatorInstalled_ = true;
    int calculatorStarts_ = 0;
    int unanswered_ = 0;
    int endCount_ = 0;
};
