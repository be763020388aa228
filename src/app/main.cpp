#include "ExitBackup.h"
#include "Guarded.h"
#include "QtHost.h"
#include "frmLogin.h"

#include <QApplication>
#include <QDir>
#include <QFont>
#include <QIcon>
#include <QLocale>
#include <QScreen>

using namespace Qt::StringLiterals;

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    // The look must not depend on the environment's language: Chinese glyphs and locale.
    QLocale::setDefault(QLocale(QLocale::Chinese, QLocale::China));
    QFont font = app.font();
    font.setFamilies({u"Noto Sans CJK SC"_s, u"WenQuanYi Micro Hei"_s});
    app.setFont(font);
    app.setWindowIcon(
        QIcon(QDir(QCoreApplication::applicationDirPath()).filePath(u"jizhang.svg"_s)));

    QtHost host;
    guarded(host, [&] { ExitBackup::recoverAtStart(host); });
    frmLogin login(host);
    login.show();
    login.move(login.screen()->availableGeometry().center() - login.rect().center());
    return app.exec();
}
