// The yardstick of the start-up bench: the smallest Qt Widgets program, a
// label in a window, built against the same Qt as the recorder.
#include <QApplication>
#include <QLabel>

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "xcb");
    QApplication app(argc, argv);
    QLabel label(QStringLiteral("A label in a window"));
    label.setWindowTitle(QStringLiteral("Minimal Qt Widgets window"));
    label.resize(320, 120);
    label.show();
    return app.exec();
}
