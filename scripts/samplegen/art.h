#pragma once
// The pictures of the bundled sample workspace and the workspace templates, painted with QPainter in one
// flat style: soft vertical gradients, a dark outline, light from the upper left. Element images are
// painted at twice their size in points (the workspace default image scale is x2); the background
// layers at their size in points (the editor stretches them to the scene anyway).
//
// Everything is deterministic: the same program paints the same pixels.

#include <QImage>

#include <vector>

namespace samplegen {

// Backgrounds (874 x 402): a sky gradient, rolling hills that tile horizontally, clouds and the sun.
QImage paintSky();
QImage paintHills();
QImage paintClouds();

// Ground tiles (128 x 96 and 128 x 64 points), both tiling horizontally; the dirt tile continues the
// grass tile's dirt below it when the two are stacked.
QImage paintGroundGrass();
QImage paintGroundDirt();

// Obstacles.
QImage paintCrate();                       // 64 x 64 points
std::vector<QImage> paintMushroomFrames(); // 80 x 64 points, a bounce in four frames
QImage paintSawBlade();                    // 72 x 72 points
QImage paintFloatingPlatform();            // 128 x 32 points

// Characters, facing left.
std::vector<QImage> paintSlimeIdle(); // 64 x 48 points, four frames
std::vector<QImage> paintSlimeMove(); // four frames
std::vector<QImage> paintSlimeDie();  // three frames
std::vector<QImage> paintBeeFly();    // 56 x 48 points, three frames
std::vector<QImage> paintBeeDie();    // two frames

// Collectibles and checkpoints.
QImage paintCheckpointFlag(); // 48 x 96 points
QImage paintCoin();           // 32 x 32 points
QImage paintShield();         // 40 x 48 points
enum class Gem { ruby, sapphire, emerald };
QImage paintGem(Gem gem); // 32 x 32 points

// The level-end window and its button.
QImage paintLevelEndWindow(); // 320 x 200 points
QImage paintReplayButton();   // 64 x 64 points

// The image shown for a missing or not yet chosen picture (64 x 64 points).
QImage paintPlaceholder();

} // namespace samplegen
