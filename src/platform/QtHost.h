/*
 * Declares the Host that the running program uses. Each Host hook is overridden here: the file and
 * folder dialogs, the printer choice, opening a document, restarting the calculator, the clock,
 * the program's folder and name, and ending the program. Its only state is the pointer to the
 * calculator process.
 */
#pragma once

#include "Host.h"

#include <QPointer>

class QProcess;

// The Host of the running program: real dialogs, the system clock, xdg-open, the process.
class QtHost : public Host
{
public:
    QtHost();
    ~QtHost() override;

    std::optional<QString> saveFileName(QWidget *owner, const QString &filter,
                                        const QString &defaultSuffix) override;
    std::optional<QString> openFileName(QWidget *owner, const QString &folder,
                                        const QString &filter) override;
    std::optional<QString> browseForFolder(QWidget *owner, const QString &prompt) override;
    bool choosePrinter(QWidget *owner, QPrinter &printer) override;
    bool openDocument(const QString &path) override;
    bool restartCalculator() override;
    QDateTime now() const override;
    QString programFolder() const override;
    QString executableName() const override;
    [[noreturn]] void endProgram() override;

protected:
    Answer messageBox(const QString &text, const QString &title, Buttons buttons) override;

private:
    // QPointer becomes null by itself once the QProcess object is deleted, so a finished process
    // reads as null here rather than dangling.
    QPointer<QProcess> calculator_;
};
