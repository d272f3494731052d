#pragma once
// Contact sheets for reviewing the models without the game: the skeletons, every stage's
// pieces (each in its own colour and numbered, also shown in buttons at their button scale)
// and the fleshed dinosaurs in a few poses. Also the stage menu's fossil pictures.
#include <string>
#include <vector>

#include "models/Dinosaur.h"
#include "models/Partition.h"
#include "models/Skeleton.h"

namespace assetgen {

struct StagePreview {
    int stage = 0;
    const Skeleton* skeleton = nullptr;
    const std::vector<Piece>* pieces = nullptr;
    const std::vector<int>* scales = nullptr;
};

bool writeSkeletonSheet(const std::string& path, const std::vector<const Skeleton*>& skeletons,
                        const std::vector<std::string>& names);
bool writeStageSheet(const std::string& path, const StagePreview& stage);
bool writeDinosaurSheet(const std::string& path, const std::vector<const Dinosaur*>& dinosaurs);

// The stage menu's picture of a dinosaur: its assembled skeleton side-on, head to the right, in
// bone colour on a transparent background (RGBA, smoothed edges).
constexpr int kFossilPictureWidth = 600, kFossilPictureHeight = 280;  // twice the menu's slot
bool writeFossilPicture(const std::string& path, const Skeleton& skeleton);

}  // namespace assetgen
