#pragma once
// Where components get their assets: by path, on demand. The asset registry implements this;
// the content loader asks it for the assets that scene files name.
#include <memory>
#include <string>
#include <typeindex>

#include "platform/core/Node.h"
#include "platform/core/Registry.h"

namespace fp {

class AssetProvider {
public:
    virtual ~AssetProvider() = default;
    // nullptr with `error` set when the asset is missing or damaged.
    virtual std::shared_ptr<void> load(std::type_index type, const std::string& path, std::string& error) = 0;
};

// A node tree to copy from: a prefab from content or a model's node tree.
struct Prefab {
    std::unique_ptr<Node> root;
};
template <>
struct IsAsset<Prefab> : std::true_type {};

}  // namespace fp
