// korva-host: the host application of the incoming-invoice module. It owns the Qt
// application and the main window, and opens the module's windows.
#include "host/HostOptions.h"

#include <QApplication>
#include <QLabel>
#include <QMainWindow>
#include <QPixmap>
#include <QTimer>
#include <QVBoxLayout>
#include <cstdio>

int main(int argc, char** argv)
{
    QStringList args;
    for (int i = 1; i < argc; ++i)
        args << QString::fromLocal8Bit(argv[i]);
    HostOptions opt;
    if (auto err = parseHostOptions(args, opt)) {
        std::fprintf(stderr, "korva-host: %s\n%s", qPrintable(*err), qPrintable(hostUsage()));
        return 2;
    }
    if (opt.help) {
        std::fputs(qPrintable(hostUsage()), stdout);
        return 0;
    }
    if (!opt.screenshot.isEmpty())
        qputenv("QT_QPA_PLATFORM", "offscreen");
    else if (!displayAvailable()) {
        std::fputs("korva-host: no display available (DISPLAY and WAYLAND_DISPLAY are not set).\n"
                   "Run it inside a desktop session, or use --screenshot FILE.png to render the window off screen.\n",
                   stderr);
        return 3;
    }

    QApplication app(argc, argv);
    QApplication::setApplicationName("korva-host");

    QMainWindow main;
    main.setObjectName("F_Principal");
    main.setWindowTitle(QStringLiteral("Korva — Notas de Entrada"));
    auto* label = new QLabel(QStringLiteral("Módulo de Notas de Entrada"), &main);
    label->setAlignment(Qt::AlignCenter);
    main.setCentralWidget(label);
    main.resize(1024, 700);

    if (!opt.screenshot.isEmpty()) {
        main.show();
        QApplication::processEvents();
        if (!main.grab().save(opt.screenshot, "PNG")) {
            std::fprintf(stderr, "korva-host: could not write %s\n", qPrintable(opt.screenshot));
            return 1;
        }
        return 0;
    }
    main.show();
    return app.exec();
}
