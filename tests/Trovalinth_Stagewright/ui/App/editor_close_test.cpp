// The editor's main window taken down while a sheet over it is still open (the application quitting):
// the sheet goes with its window, and what its closing changes in the model reaches no window that is
// already half taken down (the sanitizers stop the test if it does).

#include "app_fixture.h"

#include "Trovalinth_Stagewright/Views/Inspector/InspectorView.h"

#include <QPointer>

namespace stagewright {
namespace {

using EditorCloseTest = test::SampleAppTest;

TEST_F(EditorCloseTest, TheMainWindowGoesWithThePhysicsSheetOpen) {
    ASSERT_NO_FATAL_FAILURE(openSampleLevel());
    ASSERT_NO_FATAL_FAILURE(selectWithRows(sceneObjectType::obstacles, 0));
    inspector()->setImagePhysicsPresented(true);
    test::flush();
    QCoreApplication::processEvents();
    QPointer<QDialog> sheet = inspector()->imagePhysicsSheet();
    ASSERT_TRUE(sheet && sheet->isVisible());
    app.reset();
    test::flush();
    EXPECT_FALSE(sheet);
}

} // namespace
} // namespace stagewright
