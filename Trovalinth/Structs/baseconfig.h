#pragma once
// The workspace defaults the engine offers programs built on it, and the optional-field form in
// which an application defaults file stores the first four of them.

#include "Trovalinth/Globals/enumerations.h"
#include "Trovalinth/Structs/recordsupport.h"
#include "platform/geometry/geometry.h"

namespace trovalinth {

// Every key is required; the enumerations are coded by their raw values, the point and the size as
// lists of two numbers.
struct BaseConfig {
    using Self = BaseConfig;
    bool darkMode = false;
    imageType defaultImageType = imageType::png;
    soundType defaultSoundType = soundType::wav;
    imageScaling defaultImageScale = imageScaling::x2;
    sceneOrientationType defaultSceneOrientation = sceneOrientationType::landscape;
    std::string defaultScaleMode = "aspectFit"; // a scale-mode description
    platform::CGPoint defaultAnchorPoint{0.5, 0.5};
    platform::CGSize defaultSceneSize{1024, 768};

    static constexpr auto fieldList() {
        return platform::plist::FieldList{PLIST_FIELD(darkMode),
                                          PLIST_FIELD(defaultImageType),
                                          PLIST_FIELD(defaultSoundType),
                                          PLIST_FIELD(defaultImageScale),
                                          PLIST_FIELD(defaultSceneOrientation),
                                          PLIST_FIELD(defaultScaleMode),
                                          PLIST_FIELD(defaultAnchorPoint),
                                          PLIST_FIELD(defaultSceneSize)};
    }
};

// Case names as text; turning them into cases is the loader's work.
struct LoadedConfig {
    using Self = LoadedConfig;
    std::optional<bool> darkMode;
    std::optional<std::string> defaultImageType;
    std::optional<std::string> defaultSoundType;
    std::optional<std::string> defaultImageScale;

    static constexpr auto fieldList() {
        return platform::plist::FieldList{PLIST_FIELD(darkMode), PLIST_FIELD(defaultImageType),
                                          PLIST_FIELD(defaultSoundType), PLIST_FIELD(defaultImageScale)};
    }
};

} // namespace trovalinth
