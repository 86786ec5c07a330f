#include "Trovalinth_Stagewright/Views/Inspector/InspectorContents.h"

#include "Trovalinth_Stagewright/Views/Foundation/UpdatePass.h"
#include "Trovalinth_Stagewright/Views/Inspector/PrimaryPropertyList.h"

#include <QPointer>
#include <QVBoxLayout>

namespace stagewright {

namespace {

// The Primary list of the document tab shown now: the pane keeps its content while the index stays,
// so a switch of document tab builds the list afresh for the new tab.
class PrimaryTabContent : public QWidget {
public:
    PrimaryTabContent(SceneSettings& sceneSettings, QWidget* parent)
        : QWidget(parent), sceneSettings_(sceneSettings) {
        setObjectName(QStringLiteral("primaryTabContent"));
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        UpdatePass& pass = UpdatePass::shared();
        pass.follow(&sceneSettings_, &SceneSettings::selectedProjectTabChanged);
        pass.structure(this, "primaryTabContent", [this] { rebuild(); });
    }
    ~PrimaryTabContent() override { UpdatePass::shared().release(this); }

private:
    void rebuild() {
        const projectTabPtr& shown = sceneSettings_.selectedProjectTab();
        if (list_ && tab_ == shown) return;
        if (list_) {
            UpdatePass::shared().release(list_);
            list_->hide();
            layout()->removeWidget(list_);
            list_->deleteLater();
            list_ = nullptr;
        }
        tab_ = shown;
        if (!shown) return;
        list_ = new primaryPropertyListView(sceneSettings_, shown, {}, this);
        layout()->addWidget(list_);
    }

    SceneSettings& sceneSettings_;
    projectTabPtr tab_;
    QPointer<QWidget> list_;
};

} // namespace

QWidget* makePrimaryPropertyList(SceneSettings& sceneSettings, QWidget* parent) {
    return new PrimaryTabContent(sceneSettings, parent);
}

} // namespace stagewright
