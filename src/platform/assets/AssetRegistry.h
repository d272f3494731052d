#pragma once
// Loads assets by path ("Fossils/Puzzle_0/Piece_0", "Audios/Triceratops/snd_walk") from the
// asset folders, trying each loader's file endings. Decoded assets are kept, so asking again
// for the same path is cheap; components may ask every time they need one. A path may name a
// part of a file after '#' ("Dinos/Triceratops#walk": a clip of a model); the loader then gets
// the file's name with that ending ("/.../Triceratops.glb#walk").
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <typeindex>
#include <vector>

#include "platform/core/Assets.h"

namespace fp {

class Log;

class AssetRegistry : public AssetProvider {
public:
    template <class T>
    using Loader = std::function<std::shared_ptr<T>(const std::string& file, std::string& error)>;

    AssetRegistry(std::vector<std::string> folders, Log* log);

    template <class T>
    void addLoader(std::vector<std::string> extensions, Loader<T> loader) {
        m_loaders[typeid(T)].push_back(
            {std::move(extensions), [loader](const std::string& file, std::string& error) -> std::shared_ptr<void> {
                 return loader(file, error);
             }});
    }

    // nullptr (and one log line) when the asset is missing or damaged.
    template <class T>
    std::shared_ptr<T> get(const std::string& path) {
        std::string error;
        auto asset = load(typeid(T), path, error);
        if (!asset && m_log) logFailure(path, error);
        return std::static_pointer_cast<T>(asset);
    }

    std::shared_ptr<void> load(std::type_index type, const std::string& path, std::string& error) override;
    // The file an asset path names, if any.
    std::optional<std::string> resolve(const std::string& path, const std::vector<std::string>& extensions) const;
    static bool isSafeAssetPath(const std::string& path);
    void clearCache() { m_cache.clear(); }
    const std::vector<std::string>& folders() const { return m_folders; }

private:
    struct Entry {
        std::vector<std::string> extensions;
        std::function<std::shared_ptr<void>(const std::string&, std::string&)> load;
    };
    void logFailure(const std::string& path, const std::string& error);

    std::vector<std::string> m_folders;
    Log* m_log;
    std::map<std::type_index, std::vector<Entry>> m_loaders;
    std::map<std::pair<std::type_index, std::string>, std::shared_ptr<void>> m_cache;
    std::map<std::string, bool> m_reported;
};

}  // namespace fp
