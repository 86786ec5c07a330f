// Test entry point: a headless GUI application so fonts, images and painting work without a display.
#ifdef TROVALINTH_WIDGET_TESTS
#include <QApplication>
using TestApplication = QApplication;
#else
#include <QGuiApplication>
using TestApplication = QGuiApplication;
#endif
#include <QThreadPool>

#include <cstdlib>
#include <gtest/gtest.h>

int main(int argc, char** argv) {
    if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    TestApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    const int result = RUN_ALL_TESTS();
    // Let the shared pool's threads end before the leak check stops the process's threads: a pool
    // thread that expires while the check suspends the others can bring the check down.
    QThreadPool::globalInstance()->waitForDone();
    return result;
}
