#include "Trovalinth_Stagewright/Views/Inspector/ShownTabContent.h"

#include "Trovalinth_Stagewright/Views/Foundation/UpdatePass.h"

#include <QVBoxLayout>

namespace stagewright {

ShownTabContent::ShownTabContent(SceneSettings& sceneSettings, Maker make, const char* name, QWidget* parent)
    : QWidget(parent), sceneSettings_(sceneSettings), make_(std::move(make)) {
    setObjectName(QString::fromLatin1(name));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    UpdatePass& pass = UpdatePass::shared();
    pass.follow(&sceneSettings_, &SceneSettings::selectedProjectTabChanged);
    pass.structure(this, name, [this] { rebuild(); });
}

ShownTabContent::~ShownTabContent() {
    UpdatePass::shared().release(this);
}

void ShownTabContent::rebuild() {
    const projectTabPtr& shown = sceneSettings_.selectedProjectTab();
    if (content_ && tab_ == shown) return;
    if (content_) {
        UpdatePass::shared().release(content_);
        content_->hide();
        layout()->removeWidget(content_);
        content_->deleteLater();
        content_ = nullptr;
    }
    tab_ = shown;
    if (!shown) return;
    content_ = make_(sceneSettings_, shown, this);
    layout()->addWidget(content_);
    // Shown in this pass, with this widget: a layout shows a child added to a visible widget only at the
    // event loop's next turn.
    content_->show();
}

} // namespace stagewright
