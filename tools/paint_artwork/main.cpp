#include <QGuiApplication>
#include <QString>
#include <cstdio>

#include "artwork.h"

// The sizes a desktop's icon theme looks for; each is painted at its own
// size, so that the small ones stay sharp instead of being scaled down.
constexpr int themeIconSizes[] = { 16, 22, 24, 32, 48, 64, 128, 256 };

// paint_artwork OUTPUT_DIR [ICON_DIR]: writes background.png and icon.png to
// OUTPUT_DIR and, when ICON_DIR is given, the menu icon at every theme size
// there as NNxNN/org.korvane.Korvane.png.
int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    if (argc != 2 && argc != 3) {
        std::fprintf(stderr, "usage: paint_artwork OUTPUT_DIR [ICON_DIR]\n");
        return 2;
    }
    const QString dir = QString::fromLocal8Bit(argv[1]);
    bool ok = paintBackground().save(dir + "/background.png");
    ok = paintIcon(64).save(dir + "/icon.png") && ok;
    if (argc == 3) {
        const QString iconDir = QString::fromLocal8Bit(argv[2]);
        for (int size : themeIconSizes)
            ok = paintIcon(size).save(QString("%1/%2x%2/org.korvane.Korvane.png").arg(iconDir).arg(size)) && ok;
    }
    if (!ok) {
        std::fprintf(stderr, "paint_artwork: cannot write to %s\n", argv[argc - 1]);
        return 1;
    }
    return 0;
}
