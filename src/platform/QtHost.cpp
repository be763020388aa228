/*
 * Implements Host for a Qt desktop. It uses message boxes with Chinese button texts, file and
 * folder dialogs, and the print dialog. Documents open through the desktop's associations,
 * calculators are found on the PATH, and the clock and program folder come from Qt. calculator_
 * keeps the last calculator started, so restartCalculator can end it before it starts another.
 * endProgram leaves the process at once, without running destructors.
 */
#include "QtHost.h"

#include <QApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QMessageBox>
#include <QMimeDatabase>
#include <QPrintDialog>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QUrl>

#include <cstdio>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

// The calculators we know, in order of preference.
const char16_t *const kCalculators[] = {u"gnome-calculator", u"galculator", u"kcalc",
                                        u"qalculate-gtk", u"xcalc"};

// Whether the desktop has a program for this type of document.
bool hasAssociatedProgram(const QString &path)
{
    const QString xdgMime = QStandardPaths::findExecutable(u"xdg-mime"_s);
    // A document counts as openable only when both xdg-mime and xdg-open are found on the PATH.
    if (xdgMime.isEmpty() || QStandardPaths::findExecutable(u"xdg-open"_s).isEmpty())
        return false;
    QProcess query;
    // Asks xdg-mime for the default application of the file's MIME type, which is guessed from the
    // path.
    query.start(xdgMime, {u"query"_s, u"default"_s, QMimeDatabase().mimeTypeForFile(path).name()});
    // Waits up to 5 seconds for the query. A timeout, a failed exit or empty output all mean no
    // associated program.
    return query.waitForFinished(5000) && query.exitCode() == 0 &&
           !query.readAllStandardOutput().trimmed().isEmpty();
}

} // namespace

QtHost::QtHost() = default;

QtHost::~QtHost() = default;

Host::Answer QtHost::messageBox(const QString &text, const QString &title, Buttons buttons)
{
    // Lines are broken by a carriage return alone in some of the program's texts.
    QString shown = text;
    // Only a carriage return that is not followed by a line feed is replaced, so "\r\n" stays one
    // break and is not doubled.
    shown.replace(QRegularExpression(u"\r(?!\n)"_s), u"\n"_s);
    QMessageBox box(QMessageBox::NoIcon, title, shown, QMessageBox::NoButton,
                    QApplication::activeWindow());
    // Short texts still get a box of a readable width. (A style sheet width on the label would
    // clip long texts: the box sizes itself before the sheet applies.)
    if (auto *grid = qobject_cast<QGridLayout *>(box.layout()))
        grid->addItem(new QSpacerItem(260, 0, QSizePolicy::Minimum, QSizePolicy::Fixed),
                      grid->rowCount(), 0, 1, grid->columnCount());
    if (buttons == Buttons::Ok) {
        box.addButton(u"确定"_s, QMessageBox::AcceptRole);
        box.exec();
        return Answer::Ok;
    }
    QPushButton *yes = box.addButton(u"是(&Y)"_s, QMessageBox::YesRole);
    QPushButton *no = box.addButton(u"否(&N)"_s, QMessageBox::NoRole);
    // Enter presses No for questions whose Yes would change data, and Yes otherwise.
    box.setDefaultButton(buttons == Buttons::YesNoDefaultNo ? no : yes);
    box.setEscapeButton(no);
    box.exec();
    // Closing the box or pressing Escape answers No, because only a click on Yes returns Yes.
    return box.clickedButton() == yes ? Answer::Yes : Answer::No;
}

std::optional<QString> QtHost::saveFileName(QWidget *owner, const QString &filter,
                                            const QString &defaultSuffix)
{
    // A dialog object is built instead of a static call, so the default suffix can be set.
    QFileDialog dialog(owner);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setNameFilter(filter);
    dialog.setDefaultSuffix(defaultSuffix);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    const QStringList files = dialog.selectedFiles();
    // Even after Accept, an empty selection counts as cancelled.
    if (files.isEmpty() || files.first().isEmpty())
        return std::nullopt;
    return files.first();
}

std::optional<QString> QtHost::openFileName(QWidget *owner, const QString &folder,
                                            const QString &filter)
{
    const QString name = QFileDialog::getOpenFileName(owner, QString(), folder, filter);
    if (name.isEmpty())
        return std::nullopt;
    return name;
}

std::optional<QString> QtHost::browseForFolder(QWidget *owner, const QString &prompt)
{
    // The folder browser starts in the home folder; an empty result means it was cancelled.
    const QString folder = QFileDialog::getExistingDirectory(owner, prompt, QDir::homePath());
    if (folder.isEmpty())
        return std::nullopt;
    return QFileInfo(folder).isDir() ? folder : QString();
}

bool QtHost::choosePrinter(QWidget *owner, QPrinter &printer)
{
    QPrintDialog dialog(&printer, owner);
    return dialog.exec() == QDialog::Accepted;
}

bool QtHost::openDocument(const QString &path)
{
    const QFileInfo file(path);
    // The file must exist, be readable and have an associated program before it is handed to the
    // desktop.
    if (!file.isFile() || !file.isReadable() || !hasAssociatedProgram(path))
        return false;
    return QDesktopServices::openUrl(QUrl::fromLocalFile(file.absoluteFilePath()));
}

bool QtHost::restartCalculator()
{
    // Only a calculator that is still running is killed, and the call waits up to 2 seconds for it
    // to end.
    if (calculator_ && calculator_->state() != QProcess::NotRunning) {
        calculator_->kill();
        calculator_->waitForFinished(2000);
    }
    // The first calculator found in kCalculators' order is started; if none is found the result is
    // false.
    for (const char16_t *name : kCalculators) {
        const QString program = QStandardPaths::findExecutable(QString::fromUtf16(name));
        if (program.isEmpty())
            continue;
        // The process belongs to the application object and deletes itself once it finishes.
        auto *process = new QProcess(qApp);
        QObject::connect(process, &QProcess::finished, process, &QObject::deleteLater);
        process->start(program, {});
        calculator_ = process;
        return true;
    }
    return false;
}

QDateTime QtHost::now() const
{
    return QDateTime::currentDateTime();
}

QString QtHost::programFolder() const
{
    return QCoreApplication::applicationDirPath();
}

QString QtHost::executableName() const
{
    return QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName();
}

void QtHost::endProgram()
{
    // _exit skips the flushing of C streams, so every output stream is flushed first; atexit
    // handlers and destructors still do not run.
    std::fflush(nullptr);
    ::_exit(0);
}
