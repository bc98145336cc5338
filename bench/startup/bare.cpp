// The yardstick of the start-up benchmark: a bare QMainWindow, shown at once,
// ending after its first paint the same way the program does
// (SONGHOUND_EXIT_AFTER_SHOWN=1, src/app/firstpaint.cpp).
#include "app/firstpaint.h"

#include <QApplication>
#include <QMainWindow>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QMainWindow window;
    window.setWindowTitle(QStringLiteral("bare"));
    window.resize(400, 300);
    ExitAfterFirstPaintIfAsked(&window);
    window.show();
    return app.exec();
}
