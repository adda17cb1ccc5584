// The widget tests' main: one QApplication for the whole run, offscreen unless a platform is set.
// Offscreen, the desktop is two screens of the sizes a counter has: 1600x1000 (the first) and
// 1366x768 (the commonest point-of-sale screen), side by side.

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

int main(int argc, char** argv) {
    QTemporaryDir pasta;
    const QByteArray plataforma = qgetenv("QT_QPA_PLATFORM");
    if (plataforma.isEmpty() || plataforma == "offscreen") {
        const QString telas = pasta.filePath("telas.json");
        QFile arquivo(telas);
        if (arquivo.open(QIODevice::WriteOnly))
            arquivo.write(R"({"screens": [)"
                          R"({"name": "Tela1600", "x": 0, "y": 0, "width": 1600, "height": 1000},)"
                          R"({"name": "Tela1366", "x": 1600, "y": 0, "width": 1366, "height": 768}]})");
        arquivo.close();
        qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" + telas.toUtf8());
    }
#ifdef QUENDO_LOCALE_TESTE
    // The user's locale, which QApplication switches the process to.
    qputenv("LC_ALL", QUENDO_LOCALE_TESTE);
#endif
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
