#include <QApplication>
#include <QWidget>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QWidget window;
    window.setWindowTitle(QStringLiteral("Dovran防灾"));
    window.resize(1280, 800);
    window.show();
    return QApplication::exec();
}
