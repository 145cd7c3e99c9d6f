#include <QGuiApplication>
#include <QString>
#include <cstdio>

#include "artwork.h"

// paint_artwork OUTPUT_DIR: writes background.png and icon.png there.
int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: paint_artwork OUTPUT_DIR\n");
        return 2;
    }
    const QString dir = QString::fromLocal8Bit(argv[1]);
    bool ok = paintBackground().save(dir + "/background.png");
    ok = paintIcon(64).save(dir + "/icon.png") && ok;
    if (!ok) {
        std::fprintf(stderr, "paint_artwork: cannot write to %s\n", argv[1]);
        return 1;
    }
    return 0;
}
