#pragma once
// The image picker: a grid of thumbnails of the workspace images of one element kind. A tap closes the
// popover the picker is shown in, writes the image's name into the caller's value and sends the edit to
// the shown tab's scene through the edit operation of the picker's model kind. CustomButtonStyle is the
// look of the small buttons that open it.

#include "Trovalinth_Stagewright/Model/SceneSettings.h"
#include "Trovalinth_Stagewright/Views/Foundation/Binding.h"

#include <QImage>
#include <QProxyStyle>
#include <QWidget>

#include <optional>
#include <string>
#include <vector>

class QListView;

namespace stagewright {

// A green, rounded button look: padding 6, green at 0.6 behind white text, a 1-point green border
// inside the edge, corner radius 6, the whole button at 0.5 while pressed. Applies to push buttons.
class CustomButtonStyle : public QProxyStyle {
    Q_OBJECT
public:
    CustomButtonStyle();

    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget = nullptr) const override;
    QSize sizeFromContents(ContentsType type, const QStyleOption* option, const QSize& size,
                           const QWidget* widget = nullptr) const override;

    // The style every such button shares.
    static CustomButtonStyle* shared();
};

class ImageGridModel;

class CustomImagePickerView : public QWidget {
    Q_OBJECT
public:
    static constexpr int minimumColumnWidth = 60;
    static constexpr int thumbnailSize = 60;

    // objectType, property and modelType are taken now and kept: later changes of the caller's values do
    // not reach a picker already shown.
    CustomImagePickerView(SceneSettings& sceneSettings, projectTabPtr selectedTab, Binding<std::string> value,
                          Binding<bool> showingImagePopover, sceneObjectType objectType,
                          publishedElementList property, modelType modelType, QWidget* parent = nullptr);
    ~CustomImagePickerView() override;

    sceneObjectType objectType() const { return objectType_; }
    publishedElementList property() const { return property_; }
    modelType editKind() const { return modelType_; }

    // The entries shown, in order.
    const std::vector<fileItem>& entries() const;
    // The thumbnail of one entry (read now inside the build's access, or empty after a refusal).
    QImage previewImage(const fileItem& entry);
    void selectImage(const fileItem& entry);

    QListView* grid() const { return grid_; }
    // The columns the grid shows at its current width.
    int columnCount() const;

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void rebuild();
    void layoutGrid();

    SceneSettings& settings_;
    projectTabPtr selectedTab_;
    Binding<std::string> value_;
    Binding<bool> showingImagePopover_;
    const sceneObjectType objectType_;
    const publishedElementList property_;
    const modelType modelType_;
    QListView* grid_ = nullptr;
    ImageGridModel* model_ = nullptr;
    // Whether this build of the grid may read the workspace's images, and why not.
    bool accessGranted_ = false;
    bool accessAsked_ = false;
    std::string refusal_;
};

} // namespace stagewright
