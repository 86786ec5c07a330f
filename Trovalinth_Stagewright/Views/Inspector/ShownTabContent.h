#pragma once
// The content of an inspector tab for the document tab shown now. The pane keeps its content while the
// tab index stays, so a switch of document tab builds the content afresh for the new tab.

#include "Trovalinth_Stagewright/Model/SceneSettings.h"

#include <QPointer>
#include <QWidget>
#include <functional>

namespace stagewright {

class ShownTabContent : public QWidget {
public:
    using Maker = std::function<QWidget*(SceneSettings&, const projectTabPtr&, QWidget* parent)>;

    ShownTabContent(SceneSettings& sceneSettings, Maker make, const char* name, QWidget* parent = nullptr);
    ~ShownTabContent() override;

    // The content built for the shown tab (nullptr while no tab is shown).
    QWidget* content() const { return content_; }

private:
    void rebuild();

    SceneSettings& sceneSettings_;
    Maker make_;
    projectTabPtr tab_;
    QPointer<QWidget> content_;
};

} // namespace stagewright
