#pragma once
// The records of the bundled workspace templates and of the sample workspace, built with the engine's
// own record types so that the files written from them are what the engine's loaders read.

#include "Trovalinth/Structs/genericobject.h"
#include "Trovalinth/Structs/level.h"

#include <string>
#include <vector>

namespace samplegen {

struct WorkspaceLists {
    std::vector<trovalinth::GenericObject> objects; // "ObjectList.plist", a bare list
    trovalinth::ObstacleConfig obstacles;           // "ObstacleList.plist"
    trovalinth::CharacterConfig characters;         // "CharacterList.plist"
};

// The lists a new workspace starts with: one definition of every kind, all showing the placeholder
// image, which is the only image a new workspace has.
WorkspaceLists templateLists();

// The sample workspace's lists and its one level.
WorkspaceLists sampleLists();
trovalinth::SceneConfig sampleLevel();

// The sound files the sample's records name: file name (with extension) and its samples (mono,
// 16-bit, 22050 Hz).
struct Sound {
    std::string fileName;
    std::vector<int16_t> samples;
};
std::vector<Sound> sampleSounds();
constexpr int soundSampleRate = 22050;

} // namespace samplegen
