/*
 * Starts the program. It fixes a Chinese locale, Qt's own Chinese texts and CJK fonts, and sets
 * the window icon. It refuses to run while another process holds the program lock. It then
 * recovers the exit backup and shows the login window centred on its screen before entering the
 * event loop.
 */
#include "ExitBackup.h"
#include "Guarded.h"
#include "ProgramLock.h"
#include "QtHost.h"
#include "frmLogin.h"

#include <QApplication>
#include <QDir>
#include <QFont>
#include <QIcon>
#include <QLibraryInfo>
#include <QLocale>
#include <QScreen>
#include <QTranslator>

using namespace Qt::StringLiterals;

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    // The look must not depend on the environment's language: Chinese glyphs and locale.
    const QLocale chinese(QLocale::Chinese, QLocale::China);
    QLocale::setDefault(chinese);
    QTranslator qtTexts; // Qt's own dialogs (file and folder choosers, printing) in Chinese
    if (qtTexts.load(chinese, u"qtbase"_s, u"_"_s,
                     QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        app.installTranslator(&qtTexts);
    QFont font = app.font();
    font.setFamilies({u"Noto Sans CJK SC"_s, u"WenQuanYi Micro Hei"_s});
    app.setFont(font);
    app.setWindowIcon(
        QIcon(QDir(QCoreApplication::applicationDirPath()).filePath(u"jizhang.svg"_s)));

    QtHost host;
    // Kept as a local so it lasts until main returns, through app.exec().
    const ProgramLock running(host.programFolder());
    if (running.heldByAnother()) {
        host.tell(u"程序已在运行。"_s);
        return 0;
    }
    // A failed recovery is reported by guarded, and the program still goes on to the login window.
    guarded(host, [&] { ExitBackup::recoverAtStart(host); });
    frmLogin login(host);
    login.show();
    // The window is moved after show(); its rect's centre is placed on the centre of its screen's
    // available area.
    login.move(login.screen()->availableGeometry().center() - login.rect().center());
    return app.exec();
}
