/*
 * Turns an asset path and a type into a decoded asset and keeps successes in a cache keyed by
 * both. A load looks in the cache first, splits off a '#' part, then goes through the type's
 * loaders in the order they were added; the first one for which resolve() finds a file decides the
 * outcome. Failures are not cached, so a later request searches the folders again, while
 * logFailure() holds the log to one line per path.
 */
#include "platform/assets/AssetRegistry.h"

#include "platform/core/Log.h"
#include "platform/storage/Files.h"

namespace fp {

AssetRegistry::AssetRegistry(std::vector<std::string> folders, Log* log) : m_folders(std::move(folders)), m_log(log) {}

bool AssetRegistry::isSafeAssetPath(const std::string& path) {
    if (path.empty() || path[0] == '/' || path.find('\\') != std::string::npos || path.find('\0') != std::string::npos)
        return false;
    size_t start = 0;
    // The bound includes path.size() so that a trailing slash is noticed: for "a/" start becomes
    // 2, the last part is empty and the path is refused.
    while (start <= path.size()) {
        size_t slash = path.find('/', start);
        std::string part = path.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
        if (part.empty() || part == "." || part == "..") return false;
        if (slash == std::string::npos) break;
        start = slash + 1;
    }
    return true;
}

std::optional<std::string> AssetRegistry::resolve(const std::string& path,
                                                  const std::vector<std::string>& extensions) const {
    if (!isSafeAssetPath(path)) return std::nullopt;
    for (auto& folder : m_folders) {
        std::string base = folder + "/" + path;
        for (auto& ext : extensions)
            if (fileExists(base + ext)) return base + ext;
        // A path that already carries one of the endings is taken as it stands, but only after the
        // appended endings found nothing in this folder.
        if (fileExists(base) && !extensions.empty()) {
            for (auto& ext : extensions)
                if (base.size() > ext.size() && base.compare(base.size() - ext.size(), ext.size(), ext) == 0)
                    return base;
        }
    }
    return std::nullopt;
}

std::shared_ptr<void> AssetRegistry::load(std::type_index type, const std::string& path, std::string& error) {
    auto key = std::make_pair(type, path);
    if (auto it = m_cache.find(key); it != m_cache.end()) return it->second;
    // "Dinos/Triceratops#walk": the file is found without the part, and its loader is given
    // "<file>#walk" to pick that part out.
    const size_t hash = path.find('#');
    const std::string filePath = path.substr(0, hash);
    const std::string part = hash == std::string::npos ? std::string() : path.substr(hash);
    if (!isSafeAssetPath(filePath) || part == "#") {
        error = "not a path inside the asset folders";
        return nullptr;
    }
    auto loaders = m_loaders.find(type);
    if (loaders == m_loaders.end()) {
        error = "no loader for this kind of asset";
        return nullptr;
    }
    for (auto& entry : loaders->second) {
        auto file = resolve(filePath, entry.extensions);
        if (!file) continue;
        std::string why;
        auto asset = entry.load(*file + part, why);
        // A file that was found but does not load ends the search; later loaders are not tried.
        if (!asset) {
            error = *file + ": " + why;
            return nullptr;
        }
        m_cache[key] = asset;
        return asset;
    }
    error = "not found in the asset folders";
    return nullptr;
}

void AssetRegistry::logFailure(const std::string& path, const std::string& error) {
    // The log pointer is not checked here: get() calls this only when there is a log.
    if (m_reported[path]) return;
    m_reported[path] = true;
    m_log->write("asset " + path + ": " + error);
}

}  // namespace fp
